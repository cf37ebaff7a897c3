// The modulator stage: table preparation, the per-sample envelope model, drift, limits and meters.
#include "dsp/ModulatorStage.h"

#include <algorithm>
#include <cmath>

namespace j294::stage
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double negativeFloor = 0.999;                 // deepest negative modulation
constexpr double minimumEnvelope = 1.0 - negativeFloor; // 0.0010000000000000009 in doubles
constexpr double kneeHalfWidth = 0.02;
constexpr int driftStepShift = 11;                      // drift steps of 2048 samples
constexpr double driftStepSamples = 2048.0;
constexpr double driftCentre = -0.0083;                 // where the regulator holds the carrier
constexpr double regulatorStep = 0.00625;
constexpr double regulatorWindow = 0.01;
constexpr double regulatorFadeSeconds = 1.5;

int rampLength (double seconds, double sampleRate) noexcept
{
    return std::max (1, static_cast<int> (std::lround (seconds * sampleRate)));
}

/** The stage works through a block in runs of this many samples: the passes over a run that hold no
    state from sample to sample (magnitudes, the final scaling) are split off so that the compiler runs
    them on several samples at once, and their scratch arrays stay on the stack. */
constexpr int runLength = 256;

// Built for AVX2 and for plain x86-64 alike; without FMA both round every operation the same way.
__attribute__ ((target_clones ("avx2", "default")))
void magnitudesOf (const double* __restrict inPhase, const double* __restrict quadrature, double* __restrict magnitudes,
                   int count) noexcept
{
    for (int n = 0; n < count; ++n)
        magnitudes[n] = std::sqrt (inPhase[n] * inPhase[n] + quadrature[n] * quadrature[n]);
}

/** Scales each carrier vector from its magnitude to its new envelope, keeping its phase. */
__attribute__ ((target_clones ("avx2", "default")))
void scaleToEnvelopes (double* __restrict inPhase, double* __restrict quadrature, const double* __restrict magnitudes,
                       const double* __restrict envelopes, int count) noexcept
{
    for (int n = 0; n < count; ++n)
    {
        const double gain = envelopes[n] / std::max (minimumEnvelope, magnitudes[n]);
        inPhase[n] *= gain;
        quadrature[n] *= gain;
    }
}

/** Linear interpolation between two neighbouring curve points. */
inline double lerp (const double* curve, int cell, double frac) noexcept
{
    return curve[cell] + (curve[cell + 1] - curve[cell]) * frac;
}

/** Where a bias setting puts the stage: the lower of the two neighbouring bias points with the fraction
    toward the next one, and the lift of the asymmetry followers (0.3 at Bias 0 %, gone from 25 % on). */
struct BiasPlacement
{
    int lowerPoint = 0;
    double fraction = 0.0;
    double lift = 0.0;
};

inline BiasPlacement placeBias (double biasAmount) noexcept
{
    BiasPlacement placement;
    const double u = 1.0 - 4.0 * biasAmount;
    placement.lift = u < 0.0 ? 0.0 : 0.3 * std::min (1.0, u);
    if (biasAmount > 0.0)
    {
        const double position = std::min (biasAmount, 1.0) * 4.0;
        placement.lowerPoint = std::min (static_cast<int> (position), 3);
        placement.fraction = position - placement.lowerPoint;
    }
    return placement;
}

/** The controls while any of them ramps: stepped at every sample, on copies kept in registers. */
struct RampingControls
{
    core::LinearSmoother sag, bias, mismatch;
    double sagAmount = 0.0, mismatchAmount = 0.0;
    BiasPlacement placement {};

    void next() noexcept
    {
        sagAmount = sag.next();
        placement = placeBias (bias.next());
        mismatchAmount = mismatch.next();
    }

    void storeInto (core::LinearSmoother& sagRamp, core::LinearSmoother& biasRamp,
                    core::LinearSmoother& mismatchRamp) const noexcept
    {
        sagRamp = sag;
        biasRamp = bias;
        mismatchRamp = mismatch;
    }
};

/** The controls while none of them ramps, which is most of the time: the per-sample work they need is
    done once, and the compiler keeps the fixed curves' addresses out of the loop. */
struct SteadyControls
{
    const double sagAmount, mismatchAmount;
    const BiasPlacement placement;

    SteadyControls (const core::LinearSmoother& sag, const core::LinearSmoother& bias,
                    const core::LinearSmoother& mismatch) noexcept
        : sagAmount (sag.current), mismatchAmount (mismatch.current), placement (placeBias (bias.current))
    {
    }

    void next() noexcept {}
    void storeInto (core::LinearSmoother&, core::LinearSmoother&, core::LinearSmoother&) const noexcept {}
};
} // namespace

double carrierWander (double t) noexcept
{
    return 0.012 * (std::sin (twoPi * t / 2820.0 + 0.9) + std::sin (twoPi * t / 1140.0 + 2.3)
                    + std::sin (twoPi * t / 438.0 + 4.1))
           + 0.004 * (std::sin (twoPi * t / 97.0 + 1.7) + std::sin (twoPi * t / 41.0 + 5.2));
}

ModulatorStage::ModulatorStage()
{
    // Both slots start on the shared all-zero set, so even a stage never prepared reads valid tables.
    tableSets[0] = core::CurveSetCache::processWide().acquire (modelCoefficients, false);
    tableSets[1] = tableSets[0];
}

ModulatorStage::ModulatorStage (const core::ModelCoefficients& coefficients)
    : ModulatorStage()
{
    setModelCoefficients (coefficients);
}

void ModulatorStage::setModelCoefficients (const core::ModelCoefficients& coefficients) noexcept
{
    modelCoefficients = coefficients;
    coefficientsValid = true;
}

void ModulatorStage::rebuildCurveTables()
{
    // Assigning lets go of the set this slot held before; this runs off the audio thread.
    tableSets[1 - activeSet] = core::CurveSetCache::processWide().acquire (modelCoefficients, coefficientsValid);
}

void ModulatorStage::prepare (double sampleRate)
{
    // A set already built from these very coefficients would come out identical, so it is kept without
    // even asking the cache.
    const auto& held = *tableSets[activeSet];
    const bool upToDate =
        held.valid && coefficientsValid && core::sameCoefficients (held.coefficients, modelCoefficients);
    if (! upToDate)
        tableSets[activeSet] = core::CurveSetCache::processWide().acquire (modelCoefficients, coefficientsValid);
    // Nothing reads the inactive slot before the next rebuild fills it; pointing it at the active set lets
    // go of a set an earlier switch retired, here rather than on the audio thread.
    tableSets[1 - activeSet] = tableSets[activeSet];

    for (auto* smoother : { &sagSmoother, &biasSmoother, &mismatchSmoother })
    {
        smoother->length = rampLength (0.05, sampleRate);
        smoother->snap();
    }
    sagSmoother.setTarget (sagTarget);
    biasSmoother.setTarget (biasTarget);
    mismatchSmoother.setTarget (mismatchTarget);

    sagAttack = 1.0 - std::exp (-1.0 / (0.06 * sampleRate));
    sagRelease = 1.0 - std::exp (-1.0 / (0.6 * sampleRate));
    asymmetryCoefficient = 1.0 - std::exp (-1.0 / (40.0 * sampleRate));
    dcCoefficient = 1.0 - std::exp (-1.0 / (180.0 * sampleRate));
    peakDecay = std::exp (-1.0 / (0.6 * sampleRate));
    // The drift clock must count at a finite rate for its positions to stay in range.
    driftRate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;

    reset();
}

void ModulatorStage::reset()
{
    sagFollower = 0.0;
    supplyDrop = 0.0;
    regulatorOffset = 0.0;
    regulatorPrevious = 0.0;
    regulatorStepTime = -1e9;
    driftOffset = driftCentre;
    asymmetryPositive = 0.318;
    asymmetryNegative = 0.282;
    dcEstimate = 0.3;
    peakState = 0.0;
    driftClock = 0;
    lastDriftStep = -1;
    lastRegulatorSecond = -1;
    regulatorCursor = 0;
    regulatorSkippedSecond = -1;
    modulationPeak.store (0.0f, std::memory_order_relaxed);
    supplyLevel.store (0.0f, std::memory_order_relaxed);
    negLimitFlag.store (false, std::memory_order_relaxed);
    over125Flag.store (false, std::memory_order_relaxed);
    negWarnFlag.store (false, std::memory_order_relaxed);
    snapSmoothers();
}

void ModulatorStage::setControlTargets (double sag, double bias, double mismatch, double negWarn) noexcept
{
    sagTarget = sag;
    biasTarget = bias;
    mismatchTarget = mismatch;
    negWarnLevel = negWarn;
    sagSmoother.setTarget (sag);
    biasSmoother.setTarget (bias);
    mismatchSmoother.setTarget (mismatch);
}

void ModulatorStage::snapSmoothers() noexcept
{
    sagSmoother.snap();
    biasSmoother.snap();
    mismatchSmoother.snap();
}

void ModulatorStage::setDriftClock (double seconds) noexcept
{
    // llround of a NaN, an infinity or a time beyond the int64 range is undefined; none may reach it.
    if (! std::isfinite (seconds))
        return;
    const double clamped = std::clamp (seconds, 0.0, maximumDriftSeconds);
    driftClock = std::max<std::int64_t> (0, std::llround (clamped * driftRate));
}

//==============================================================================
double ModulatorStage::regulatorValue (double t) const noexcept
{
    const double k = (t - regulatorStepTime) / regulatorFadeSeconds;
    if (k >= 1.0)
        return regulatorOffset;
    if (k <= 0.0)
        return regulatorPrevious;
    return regulatorPrevious + k * (regulatorOffset - regulatorPrevious);
}

void ModulatorStage::runRegulatorTest (std::int64_t second) noexcept
{
    const double s = static_cast<double> (second);
    const double d = carrierWander (s) - regulatorOffset;
    if (d > regulatorWindow || d < -regulatorWindow)
    {
        regulatorPrevious = regulatorValue (s);
        regulatorOffset += d > regulatorWindow ? regulatorStep : -regulatorStep;
        regulatorStepTime = s;
    }
}

void ModulatorStage::runPendingRegulatorTests() noexcept
{
    while (regulatorCursor <= lastRegulatorSecond && regulatorBudget > 0)
    {
        if (regulatorCursor != regulatorSkippedSecond)
        {
            runRegulatorTest (regulatorCursor);
            --regulatorBudget;
        }
        ++regulatorCursor;
    }
}

void ModulatorStage::updateDrift (std::int64_t step) noexcept
{
    lastDriftStep = step;
    const double t = static_cast<double> (step) * driftStepSamples / driftRate;
    const auto second = static_cast<std::int64_t> (std::floor (t));

    if (second != lastRegulatorSecond)
    {
        if (second != lastRegulatorSecond + 1)
        {
            // The clock jumped: rebuild the regulator from second 0, stopping short of the second landed on.
            regulatorOffset = 0.0;
            regulatorPrevious = 0.0;
            regulatorStepTime = -1e9;
            regulatorCursor = 0;
            regulatorSkippedSecond = second;
        }
        lastRegulatorSecond = second;
    }

    runPendingRegulatorTests();

    // While a long replay is still being worked off, the carrier sits where the regulator holds it.
    driftOffset = regulatorReplayPending() ? driftCentre : carrierWander (t) + driftCentre - regulatorValue (t);
}

//==============================================================================
void ModulatorStage::process (core::StageBlock& block)
{
    regulatorBudget = maximumRegulatorTestsPerBlock;
    if (regulatorReplayPending())
    {
        runPendingRegulatorTests();
        if (! regulatorReplayPending())
            lastDriftStep = -1; // evaluate the caught-up drift at the next sample
    }

    if (sagSmoother.isRamping() || biasSmoother.isRamping() || mismatchSmoother.isRamping())
        shapeEnvelope<RampingControls> (block);
    else
        shapeEnvelope<SteadyControls> (block);
}

template <typename Controls>
void ModulatorStage::shapeEnvelope (core::StageBlock& block) noexcept
{
    // Only read through the held pointer: no reference is taken or dropped here.
    const auto& set = *tableSets[activeSet];
    const int numSamples = block.numSamples;
    double* const inPhase = block.inPhase;
    double* const quadrature = block.quadrature;

    // Work on local copies: the block's arrays could alias members as far as the compiler knows.
    Controls controls { sagSmoother, biasSmoother, mismatchSmoother };
    const double warnLevel = negWarnLevel;
    const double attack = sagAttack, release = sagRelease;
    const double asymmetryRate = asymmetryCoefficient, dcRate = dcCoefficient, decay = peakDecay;
    double follower = sagFollower, drop = supplyDrop;
    double positiveSide = asymmetryPositive, negativeSide = asymmetryNegative, dc = dcEstimate;
    double peak = peakState;
    std::int64_t clock = driftClock;
    double drift = 1.0 + driftOffset;
    double inverseDrift = 1.0 / drift;
    bool over125 = false, negWarn = false, negLimit = false;

    double magnitudes[runLength], envelopes[runLength];
    for (int runStart = 0; runStart < numSamples; runStart += runLength)
    {
        const int count = std::min (runLength, numSamples - runStart);
        double* const runI = inPhase + runStart;
        double* const runQ = quadrature + runStart;
        magnitudesOf (runI, runQ, magnitudes, count);

        for (int n = 0; n < count; ++n)
        {
            controls.next();
            const double b = magnitudes[n] - 1.0;
            const double lift = controls.placement.lift;
            double positive = lift, negative = lift;
            if (b > 0.0)
                positive = std::min (b, 1.2) + lift;
            else if (b < 0.0)
                negative = lift - b;

            positiveSide += (1.06 * positive - positiveSide) * asymmetryRate;
            negativeSide += (0.94 * negative - negativeSide) * asymmetryRate;
            dc += ((positiveSide + negativeSide) / 2.0 - dc) * dcRate;

            peak *= decay;
            if (b < 0.0)
            {
                peak = std::max (-b, peak);
            }
            else
            {
                peak = std::max (b, peak);
                over125 |= b > 1.25;
            }

            const double mix = std::clamp ((positiveSide - negativeSide + 0.12 * dc) * 0.06 + controls.mismatchAmount, 0.0, 1.0);

            const std::int64_t step = clock >> driftStepShift;
            if (step != lastDriftStep)
            {
                updateDrift (step);
                drift = 1.0 + driftOffset;
                inverseDrift = 1.0 / drift;
            }
            ++clock;

            // Position on the curves; a NaN deviation fails the test and reads cell 0.
            const double x = b * inverseDrift;
            int cell = 0;
            double frac = 0.0;
            if (x > -4.0)
            {
                const double t = (std::min (x, 4.0) + 4.0) * 512.0;
                cell = std::min (static_cast<int> (t), 4095);
                frac = t - cell;
            }

            const int p = controls.placement.lowerPoint;
            const double biasFrac = controls.placement.fraction;
            const auto& lower = set.curves[static_cast<size_t> (p)];
            const auto& upper = set.curves[static_cast<size_t> (p + 1)];
            const double matchedLow = lerp (lower[0].data(), cell, frac);
            const double matchedHigh = lerp (upper[0].data(), cell, frac);
            const double mismatchedLow = lerp (lower[1].data(), cell, frac);
            const double mismatchedHigh = lerp (upper[1].data(), cell, frac);
            const double matched = matchedLow + (matchedHigh - matchedLow) * biasFrac;
            const double mismatched = mismatchedLow + (mismatchedHigh - mismatchedLow) * biasFrac;
            double y = (matched + (mismatched - matched) * mix) * drift;

            // Soft limit of positive peaks: always below 125 %.
            if (y > 1.0)
                y = 1.0 + 0.25 * std::tanh (4.0 * (y - 1.0));

            // Supply sag follows the output with a 60 ms attack and a 0.6 s release.
            const double level = std::abs (y);
            follower += (level - follower) * (level > follower ? attack : release);
            const double rho = controls.sagAmount * 0.15 * follower;
            y *= 1.0 - rho;
            drop = 1.0 - (1.0 - rho) * drift;

            negWarn |= y < -warnLevel;
            negLimit |= y < -negativeFloor;

            // Envelope with a quadratic knee into the negative floor.
            const double s = y + negativeFloor;
            double envelope;
            if (s >= kneeHalfWidth)
                envelope = y + 1.0;
            else if (s <= -kneeHalfWidth)
                envelope = minimumEnvelope;
            else
                envelope = ((s + kneeHalfWidth) * (s + kneeHalfWidth) / 0.08 - negativeFloor) + 1.0;

            envelopes[n] = envelope;
        }
        scaleToEnvelopes (runI, runQ, magnitudes, envelopes, count);
    }

    controls.storeInto (sagSmoother, biasSmoother, mismatchSmoother);
    sagFollower = follower;
    supplyDrop = drop;
    asymmetryPositive = positiveSide;
    asymmetryNegative = negativeSide;
    dcEstimate = dc;
    peakState = peak;
    driftClock = clock;

    // Flags only ever go to true here; the reader clears them with an exchange.
    if (over125)
        over125Flag.store (true, std::memory_order_relaxed);
    if (negWarn)
        negWarnFlag.store (true, std::memory_order_relaxed);
    if (negLimit)
        negLimitFlag.store (true, std::memory_order_relaxed);
    modulationPeak.store (static_cast<float> (peakState), std::memory_order_relaxed);
    supplyLevel.store (static_cast<float> (supplyDrop), std::memory_order_relaxed);
}

} // namespace j294::stage
