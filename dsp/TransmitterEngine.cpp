// The transmitter engine: rate bands, filter design, the polyphase rate changes and the AM-stereo codec.
#include "dsp/TransmitterEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double decibelsToNepers = 0.11512925464970229; // ln(10) / 20
constexpr double pilotLevel = 0.05;
constexpr double stereoSpan = 5.7;
constexpr double inverseStereoSpan = 1.0 / stereoSpan;
constexpr double differenceShare = 0.955;
constexpr double turnCos = 0.99966; // the difference vector turned by 1.5 degrees
constexpr double turnSin = 0.02617;
constexpr double carrierFloor = 1e-6;
constexpr double kneeHalfWidth = 0.02;
constexpr double decoderInPhaseShare = 0.05;

int rampLength (double seconds, double sampleRate) noexcept
{
    return std::max (1, static_cast<int> (std::lround (seconds * sampleRate)));
}

/** The carrier knee: bends amplitudes onto the floor with a quadratic joint; notes amplitudes below it. */
inline double kneeOf (double amplitude, bool& clipped) noexcept
{
    clipped |= amplitude < carrierFloor;
    const double d = amplitude - carrierFloor;
    if (d >= kneeHalfWidth)
        return amplitude;
    if (d <= -kneeHalfWidth)
        return carrierFloor;
    return carrierFloor + (d + kneeHalfWidth) * (d + kneeHalfWidth) / 0.08;
}

/** A pilot phase that trails by `samples` steps, brought into [0, 2 pi). */
double trailingPhase (int samples, double increment) noexcept
{
    double phase = -samples * increment;
    while (phase < 0.0)
        phase += twoPi;
    return phase;
}

/** Advances a pilot phase by one step and returns the phase it had. */
inline double advance (double& phase, double increment) noexcept
{
    const double current = phase;
    phase = current + increment;
    if (phase >= twoPi)
        phase -= twoPi;
    return current;
}

// The encoder and decoder passes below hold no state from sample to sample, so the compiler runs them on
// several samples at once; like the rate changes they are built for AVX2 and for plain x86-64 alike,
// with the same rounding in both.

/** Scales each carrier vector (I, Q) to its amplitude, keeping its phase. */
__attribute__ ((target_clones ("avx2", "default")))
void scaleToCarrier (double* __restrict turnedI, double* __restrict turnedQ, const double* __restrict carriers,
                     int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const double iValue = turnedI[i], qValue = turnedQ[i];
        const double scale = carriers[i] / std::sqrt (iValue * iValue + qValue * qValue);
        turnedI[i] = iValue * scale;
        turnedQ[i] = qValue * scale;
    }
}

/** The decoder: the envelope gives the sum, the phase the difference (less the pilot); depth and drive
    are undone. The reciprocals are taken per sample, which costs little once several samples share
    one division. */
__attribute__ ((target_clones ("avx2", "default")))
void decode (const double* __restrict inPhase, const double* __restrict quadrature, const double* __restrict depths,
             const double* __restrict gains, const double* __restrict pilots, double* out0, double* out1,
             int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const double inverseDepth = 1.0 / depths[i];
        const double inverseGain = 1.0 / gains[i];
        double iValue = inPhase[i];
        const double qValue = quadrature[i];
        const double magnitude = std::sqrt (iValue * iValue + qValue * qValue);
        iValue = std::max (iValue, std::max (carrierFloor, decoderInPhaseShare * magnitude));

        const double sum = (magnitude - 1.0) * inverseDepth;
        const double difference = ((qValue / iValue) * magnitude - pilots[i]) * inverseDepth;
        out0[i] = (sum + difference) * inverseGain;
        out1[i] = (sum - difference) * inverseGain;
    }
}

// The rate changes run both channels through one loop, so each coefficient is loaded once for two delay
// lines. They are built twice, for 256-bit vectors where the CPU has AVX2 and for plain x86-64 (the
// filter steps are forced inline, so each build has its own dot products), and the loader picks one at
// start-up. FMA is left out on purpose: both builds then round every product and sum alike, so the
// output does not depend on the machine.
__attribute__ ((target_clones ("avx2", "default")))
void upsampleStereo (PolyphaseInterpolator (&first)[2], PolyphaseInterpolator (&second)[2], int factor,
                     const double* in0, const double* in1, double* up0, double* up1, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        double u0[2], u1[2]; // the two phases, indexed by channel
        PolyphaseInterpolator::processPair (first[0], first[1], in0[i], in1[i], u0[0], u1[0], u0[1], u1[1]);
        if (factor == 2)
        {
            up0[2 * i] = u0[0];
            up0[2 * i + 1] = u1[0];
            up1[2 * i] = u0[1];
            up1[2 * i + 1] = u1[1];
        }
        else
        {
            PolyphaseInterpolator::processPair (second[0], second[1], u0[0], u0[1], up0[4 * i], up0[4 * i + 1],
                                                up1[4 * i], up1[4 * i + 1]);
            PolyphaseInterpolator::processPair (second[0], second[1], u1[0], u1[1], up0[4 * i + 2], up0[4 * i + 3],
                                                up1[4 * i + 2], up1[4 * i + 3]);
        }
    }
}

__attribute__ ((target_clones ("avx2", "default")))
void downsampleStereo (PolyphaseDecimator (&last)[2], PolyphaseDecimator (&first)[2], int factor, const double* down0,
                       const double* down1, double* out0, double* out1, int oversampled) noexcept
{
    int written = 0;
    for (int j = 0; j < oversampled; ++j)
    {
        double value0 = down0[j], value1 = down1[j];
        if (factor == 4 && ! PolyphaseDecimator::processPair (first[0], first[1], value0, value1, value0, value1))
            continue;
        double result0, result1;
        if (PolyphaseDecimator::processPair (last[0], last[1], value0, value1, result0, result1))
        {
            out0[written] = result0;
            out1[written] = result1;
            ++written;
        }
    }
}
} // namespace

TransmitterEngine::RateBand TransmitterEngine::rateBandFor (double sampleRate) noexcept
{
    if (std::isnan (sampleRate))
        return { 1, 22677.0, 0 };
    if (sampleRate < 44100.0)
        return { 4, 0.46485260770975056 * sampleRate, 123 }; // 20500 Hz scaled with the rate
    if (sampleRate < 46000.0)
        return { 4, 20500.0, 123 };
    if (sampleRate < 50000.0)
        return { 4, 21500.0, 123 };
    if (sampleRate < 90000.0)
        return { 2, 22597.0, 99 };
    if (sampleRate < 100000.0)
        return { 2, 22677.0, 99 };
    return { 1, 22677.0, 0 }; // the filters are built but not used
}

void TransmitterEngine::prepare (int samplesPerBlock, double sampleRate)
{
    const auto band = rateBandFor (sampleRate);
    oversamplingFactor = band.factor;
    {
        const auto lowPass = j294::core::designLowPass199 (band.cutoffHz, sampleRate);
        const auto halfBand = j294::core::designHalfBand97();
        for (int c = 0; c < 2; ++c)
        {
            upsampler2x[c].build (lowPass);
            upsampler4x[c].build (halfBand);
            downsampler2x[c].build (lowPass);
            downsampler4x[c].build (halfBand);
        }
    }

    const auto oversampledSize = static_cast<size_t> (oversamplingFactor * std::max (0, samplesPerBlock));
    oversampledLeft.assign (oversampledSize, 0.0);
    oversampledRight.assign (oversampledSize, 0.0);

    oversampledRate = oversamplingFactor * sampleRate;
    inPhase.assign (oversampledSize, 0.0);
    quadrature.assign (oversampledSize, 0.0);
    depthPerSample.assign (oversampledSize, 0.0);
    pilotPerSample.assign (oversampledSize, 0.0);
    carrierPerSample.assign (oversampledSize, 0.0);

    depthSmoother.rate = oversampledRate;
    depthSmoother.range = 0.45;
    depthSmoother.length = rampLength (0.005, oversampledRate);
    depthSmoother.setTarget (depthSetting);
    depthSmoother.snap();

    driveSmoother.range = 64.0;
    driveSmoother.rate = oversampledRate;
    driveSmoother.length = rampLength (0.005, oversampledRate);
    driveSmoother.snap();

    gainPerSample.assign (oversampledSize, 1.0);

    pilotIncrement = pilotRadiansPerSecond / oversampledRate;
    encoderPilotPhase = 0.0;
    if (transmitterStage != nullptr)
    {
        stageLatency = transmitterStage->getLatencySamples();
        decoderPilotPhase = trailingPhase (stageLatency, pilotIncrement);
        transmitterStage->prepare (oversampledRate);
    }
    else
    {
        stageLatency = 0;
    }
    restartPilots();

    depthSmoother.snap();
    if (transmitterStage != nullptr)
        transmitterStage->reset();

    latencySamples = band.latency;
}

void TransmitterEngine::restartPilots() noexcept
{
    encoderPilotPhase = 0.0;
    decoderPilotPhase = trailingPhase (stageLatency, pilotIncrement);
}

void TransmitterEngine::reset() noexcept
{
    restartPilots();
    depthSmoother.snap();
    if (transmitterStage != nullptr)
        transmitterStage->reset();
    for (int c = 0; c < 2; ++c)
    {
        upsampler2x[c].clear();
        upsampler4x[c].clear();
        downsampler2x[c].clear();
        downsampler4x[c].clear();
    }
}

void TransmitterEngine::setDepthTarget (double depth) noexcept
{
    depthSetting = depth;
    depthSmoother.setTarget (depth);
}

void TransmitterEngine::setDriveTarget (double driveDb) noexcept
{
    driveSmoother.setTarget (driveDb);
}

void TransmitterEngine::setChannelMode (bool mono) noexcept
{
    pilotEnabled = ! mono;
    stereoEncoder = ! mono;
}

void TransmitterEngine::snapSmoothers() noexcept
{
    depthSmoother.snap();
    driveSmoother.snap();
}

double TransmitterEngine::carrierKnee (double amplitude) noexcept
{
    bool clipped = false;
    const double result = kneeOf (amplitude, clipped);
    if (clipped)
        encoderClipFlag.store (true, std::memory_order_relaxed);
    return result;
}

//==============================================================================
void TransmitterEngine::process (const double* in0, const double* in1, double* out0, double* out1, int numSamples) noexcept
{
    const int factor = oversamplingFactor;
    if (factor == 1)
    {
        encodeStageDecode (in0, in1, out0, out1, numSamples);
        return;
    }

    if (oversampledLeft.size() < static_cast<size_t> (factor * std::max (0, numSamples)))
        numSamples = static_cast<int> (oversampledLeft.size()) / factor;
    const int oversampled = factor * numSamples;

    upsampleStereo (upsampler2x, upsampler4x, factor, in0, in1, oversampledLeft.data(), oversampledRight.data(),
                    numSamples);

    encodeStageDecode (oversampledLeft.data(), oversampledRight.data(), oversampledLeft.data(), oversampledRight.data(),
                       oversampled);

    downsampleStereo (downsampler2x, downsampler4x, factor, oversampledLeft.data(), oversampledRight.data(), out0, out1,
                      oversampled);
}

void TransmitterEngine::encodeStageDecode (const double* in0, const double* in1, double* out0, double* out1,
                                           int numSamples) noexcept
{
    const int n = std::min (numSamples, static_cast<int> (inPhase.size()));

    // The decoder's pilot repeats the encoder's values exactly when both phases start in step.
    const bool pilotsInStep = decoderPilotPhase == encoderPilotPhase;

    // Local copies: the sample arrays could alias members as far as the compiler knows.
    auto depth = depthSmoother;
    auto drive = driveSmoother;
    double encoderPhase = encoderPilotPhase;
    const double increment = pilotIncrement;
    const bool pilotOn = pilotEnabled, stereo = stereoEncoder;
    bool overRange = false, clipped = false;
    double cachedDb = drive.current;
    double gain = std::exp (cachedDb * decibelsToNepers);
    double* const turnedI = inPhase.data();
    double* const turnedQ = quadrature.data();
    double* const carriers = carrierPerSample.data();
    for (int i = 0; i < n; ++i)
    {
        const double d = depth.next();
        const double db = drive.next();
        if (db != cachedDb)
        {
            cachedDb = db;
            gain = std::exp (db * decibelsToNepers);
        }
        depthPerSample[static_cast<size_t> (i)] = d;
        gainPerSample[static_cast<size_t> (i)] = gain;

        const double a = in0[i];
        const double b = in1[i];
        overRange |= std::abs ((a - b) * (0.5 * d) * gain) > 1.0;

        const double phase = advance (encoderPhase, increment);
        const double pilot = pilotOn ? pilotLevel * std::sin (phase) : 0.0;
        pilotPerSample[static_cast<size_t> (i)] = pilot;

        const double sum = (b * gain + a * gain) * 0.5 * d;
        const double difference = (a * gain - b * gain) * 0.5;

        // The carrier's components before they are scaled to its amplitude (in the next pass).
        if (stereo)
        {
            const double m = 1.0 + stereoSpan * std::tanh (sum * inverseStereoSpan);
            const double k = std::tanh (difference * d * inverseStereoSpan) * stereoSpan * differenceShare;
            const double carrier = kneeOf (m, clipped);
            carriers[i] = carrier;
            turnedI[i] = turnSin * k + carrier;
            turnedQ[i] = turnCos * k + pilot;
        }
        else
        {
            const double carrier = kneeOf (1.0 + sum, clipped);
            carriers[i] = carrier;
            turnedI[i] = carrier;
            turnedQ[i] = difference * d + pilot;
        }
    }
    scaleToCarrier (turnedI, turnedQ, carriers, n);

    depthSmoother = depth;
    driveSmoother = drive;
    encoderPilotPhase = encoderPhase;
    if (overRange)
        overRangeFlag.store (true, std::memory_order_relaxed);
    if (clipped)
        encoderClipFlag.store (true, std::memory_order_relaxed);

    if (transmitterStage != nullptr)
    {
        j294::core::StageBlock block { inPhase.data(), quadrature.data(), n, oversampledRate };
        transmitterStage->process (block);
    }
    if (n <= 0)
        return;

    if (pilotsInStep)
    {
        // Same start, same steps: the decoder's phase ends where the encoder's did, and the encoder's
        // pilot values (0 with the pilot off) are the decoder's.
        decoderPilotPhase = encoderPilotPhase;
    }
    else
    {
        double decoderPhase = decoderPilotPhase;
        for (int i = 0; i < n; ++i)
        {
            const double phase = advance (decoderPhase, increment);
            pilotPerSample[static_cast<size_t> (i)] = pilotOn ? pilotLevel * std::sin (phase) : 0.0;
        }
        decoderPilotPhase = decoderPhase;
    }
    decode (inPhase.data(), quadrature.data(), depthPerSample.data(), gainPerSample.data(), pilotPerSample.data(),
            out0, out1, n);
}
