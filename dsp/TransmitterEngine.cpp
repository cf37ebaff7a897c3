// The transmitter engine: rate bands, filter design, the polyphase rate changes and the AM-stereo codec.
#include "dsp/TransmitterEngine.h"

#include "dsp/CodecConstants.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace j294::core::codec;
constexpr double twoPi = 6.283185307179586;
constexpr double decibelsToNepers = 0.11512925464970229; // ln(10) / 20
constexpr double decoderInPhaseShare = 0.05;

int rampLength (double seconds, double sampleRate) noexcept
{
    return std::max (1, static_cast<int> (std::lround (seconds * sampleRate)));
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

/** The decoder: the envelope gives the sum, the phase the difference (less the pilot); depth and drive
    are undone. It holds no state from sample to sample, so the compiler runs it on several samples at
    once; without fused multiply-adds both builds round alike. */
__attribute__ ((target_clones ("avx2", "default")))
void decode (const double* __restrict inPhase, const double* __restrict quadrature,
             const double* __restrict inverseDepths, const double* __restrict inverseGains,
             const double* __restrict pilots, double* out0, double* out1, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        double iValue = inPhase[i];
        const double qValue = quadrature[i];
        const double magnitude = std::sqrt (iValue * iValue + qValue * qValue);
        iValue = std::max (iValue, std::max (carrierFloor, decoderInPhaseShare * magnitude));

        const double sum = (magnitude - 1.0) * inverseDepths[i];
        const double difference = ((qValue / iValue) * magnitude - pilots[i]) * inverseDepths[i];
        out0[i] = (sum + difference) * inverseGains[i];
        out1[i] = (sum - difference) * inverseGains[i];
    }
}

/** A control's values for the block: stepped while it ramps, else its one value. */
bool controlValues (j294::core::LinearSmoother& control, double* values, int n) noexcept
{
    if (! control.isRamping())
    {
        std::fill (values, values + n, control.current);
        return false;
    }
    for (int i = 0; i < n; ++i)
        values[i] = control.next();
    return true;
}

/** Replaces the values by their reciprocals, taking one division for a block whose value did not move. */
void invert (double* values, int n, bool varying) noexcept
{
    if (varying)
    {
        for (int i = 0; i < n; ++i)
            values[i] = 1.0 / values[i];
    }
    else if (n > 0)
    {
        std::fill (values, values + n, 1.0 / values[0]);
    }
}

/** Pilot values for `n` steps from `phase`, which moves on; all 0 with the pilot off. */
void pilotValues (const j294::core::EngineKernels& kernels, bool pilotOn, double& phase, double increment,
                  double* pilots, int n) noexcept
{
    double running = phase; // in a register: the stores to `pilots` could otherwise alias it
    for (int i = 0; i < n; ++i)
        pilots[i] = advance (running, increment);
    phase = running;
    if (pilotOn)
        kernels.sines (pilots, pilotLevel, pilots, n);
    else
        std::fill (pilots, pilots + n, 0.0);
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
    const int block = std::max (0, samplesPerBlock);
    {
        const auto lowPass = j294::core::designLowPass199 (band.cutoffHz, sampleRate);
        const auto halfBand = j294::core::designHalfBand97();
        for (int c = 0; c < 2; ++c)
        {
            upsampler2x[c].build (lowPass, block);
            upsampler4x[c].build (halfBand, 2 * block);
            downsampler2x[c].build (lowPass, 2 * block);
            downsampler4x[c].build (halfBand, 4 * block);
        }
    }

    const auto oversampledSize = static_cast<size_t> (oversamplingFactor * block);
    oversampledLeft.assign (oversampledSize, 0.0);
    oversampledRight.assign (oversampledSize, 0.0);
    const auto twiceRateSize = oversamplingFactor == 4 ? static_cast<size_t> (2 * block) : 0;
    twiceRateLeft.assign (twiceRateSize, 0.0);
    twiceRateRight.assign (twiceRateSize, 0.0);

    oversampledRate = oversamplingFactor * sampleRate;
    inPhase.assign (oversampledSize, 0.0);
    quadrature.assign (oversampledSize, 0.0);
    depthPerSample.assign (oversampledSize, 0.0);
    pilotPerSample.assign (oversampledSize, 0.0);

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

void TransmitterEngine::setVectorPath (j294::core::VectorPath path) noexcept
{
    kernels = &j294::core::kernelsFor (path);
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
    double result = 0.0;
    if (kernels->carrierKnees (&amplitude, &result, 1))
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

    const auto& k = *kernels;
    double* const left = oversampledLeft.data();
    double* const right = oversampledRight.data();
    if (factor == 2)
    {
        upsampler2x[0].process (k, in0, left, numSamples);
        upsampler2x[1].process (k, in1, right, numSamples);
    }
    else
    {
        upsampler2x[0].process (k, in0, twiceRateLeft.data(), numSamples);
        upsampler2x[1].process (k, in1, twiceRateRight.data(), numSamples);
        upsampler4x[0].process (k, twiceRateLeft.data(), left, 2 * numSamples);
        upsampler4x[1].process (k, twiceRateRight.data(), right, 2 * numSamples);
    }

    encodeStageDecode (left, right, left, right, oversampled);

    if (factor == 2)
    {
        downsampler2x[0].process (k, left, out0, oversampled);
        downsampler2x[1].process (k, right, out1, oversampled);
    }
    else
    {
        downsampler4x[0].process (k, left, twiceRateLeft.data(), oversampled);
        downsampler4x[1].process (k, right, twiceRateRight.data(), oversampled);
        downsampler2x[0].process (k, twiceRateLeft.data(), out0, 2 * numSamples);
        downsampler2x[1].process (k, twiceRateRight.data(), out1, 2 * numSamples);
    }
}

void TransmitterEngine::encodeStageDecode (const double* in0, const double* in1, double* out0, double* out1,
                                           int numSamples) noexcept
{
    const int n = std::min (numSamples, static_cast<int> (inPhase.size()));

    // The decoder's pilot repeats the encoder's values exactly when both phases start in step.
    const bool pilotsInStep = decoderPilotPhase == encoderPilotPhase;

    // The controls' ramps and the pilot's phase step sample by sample; the rest runs a vector at a time.
    double* const depths = depthPerSample.data();
    double* const gains = gainPerSample.data();
    const bool depthMoves = controlValues (depthSmoother, depths, n);
    const bool driveMoves = controlValues (driveSmoother, gains, n);
    kernels->exponentials (gains, decibelsToNepers, gains, driveMoves ? n : std::min (n, 1));
    if (! driveMoves && n > 0)
        std::fill (gains + 1, gains + n, gains[0]);

    double* const pilots = pilotPerSample.data();
    pilotValues (*kernels, pilotEnabled, encoderPilotPhase, pilotIncrement, pilots, n);

    j294::core::EncoderBlock encoder { in0, in1, depths, gains, pilots, inPhase.data(), quadrature.data(), n,
                                       stereoEncoder };
    kernels->encode (encoder);
    if (encoder.overRange)
        overRangeFlag.store (true, std::memory_order_relaxed);
    if (encoder.clipped)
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
        pilotValues (*kernels, pilotEnabled, decoderPilotPhase, pilotIncrement, pilots, n);
    }
    // The decoder undoes depth and drive with the encoder's values of them.
    invert (depths, n, depthMoves);
    invert (gains, n, driveMoves);
    decode (inPhase.data(), quadrature.data(), depths, gains, pilots, out0, out1, n);
}
