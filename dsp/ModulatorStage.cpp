// The modulator stage: table preparation, the per-sample envelope model, drift, limits and meters.
#include "dsp/ModulatorStage.h"

#include "dsp/CurveReading.h"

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

/** The stage works through a block in runs of at most this many samples, one pass per part of the
    model: the recursive followers run on their own, sample after sample, and the parts that hold no
    state from sample to sample (magnitudes, curve reading, soft limit, knee and scaling) run as plain
    loops over the run, which the compiler can pipeline or run on several samples at once. Scratch
    arrays of a run stay on the stack. */
constexpr int runLength = 256;

// Built for AVX2 and for plain x86-64 alike; without FMA both round every operation the same way.
__attribute__ ((target_clones ("avx2", "default")))
void magnitudesOf (const double* __restrict inPhase, const double* __restrict quadrature, double* __restrict magnitudes,
                   int count) noexcept
{
    for (int n = 0; n < count; ++n)
        magnitudes[n] = std::sqrt (inPhase[n] * inPhase[n] + quadrature[n] * quadrature[n]);
}

/** The limit flags a run raised. */
struct RunFlags
{
    bool over125 = false, negWarn = false, negLimit = false;
};

/** The envelope of a stage output y, with a quadratic knee into the negative floor. */
inline double envelopeOf (double y) noexcept
{
    // Every piece is worked out before one is chosen, so the choice compiles to selects and the
    // loops around this run on several samples at once.
    const double s = y + negativeFloor;
    const double knee = ((s + kneeHalfWidth) * (s + kneeHalfWidth) / 0.08 - negativeFloor) + 1.0;
    const double linear = y + 1.0;
    // A NaN fails both tests and takes the knee, which keeps it NaN.
    return s >= kneeHalfWidth ? linear : (s <= -kneeHalfWidth ? minimumEnvelope : knee);
}

/** Turns each output into its envelope and scales the carrier vector from its magnitude to that
    envelope, keeping its phase; notes the negative limits the outputs reached. */
__attribute__ ((target_clones ("avx2", "default")))
void scaleToEnvelopes (double* __restrict inPhase, double* __restrict quadrature, const double* __restrict magnitudes,
                       const double* __restrict outputs, double warnLevel, RunFlags& flags, int count) noexcept
{
    int warn = 0, limit = 0;
    for (int n = 0; n < count; ++n)
    {
        const double y = outputs[n];
        warn |= y < -warnLevel;
        limit |= y < -negativeFloor;
        const double gain = envelopeOf (y) / std::max (minimumEnvelope, magnitudes[n]);
        inPhase[n] *= gain;
        quadrature[n] *= gain;
    }
    flags.negWarn |= warn != 0;
    flags.negLimit |= limit != 0;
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

using CurveCell = ModulatorStage::CurveCell;

/** A cell of the curves blended between the bias points below and above a setting. Each point is blended
    before the cell is read between its points, so a cell blended once for a resting setting reads the
    same as one blended sample by sample while the setting ramps. */
inline CurveCell blendCell (const core::CurveTableSet& set, int lowerPoint, double fraction, int cell) noexcept
{
    const auto& lower = set.curves[static_cast<size_t> (lowerPoint)];
    const auto& upper = set.curves[static_cast<size_t> (lowerPoint + 1)];
    auto blend = [&] (int family, int point)
    {
        const double below = lower[static_cast<size_t> (family)][static_cast<size_t> (point)];
        return below + (upper[static_cast<size_t> (family)][static_cast<size_t> (point)] - below) * fraction;
    };
    const double matched = blend (0, cell), mismatched = blend (1, cell);
    return { matched, blend (0, cell + 1) - matched, mismatched, blend (1, cell + 1) - mismatched };
}

/** The controls while any of them ramps: stepped through a run before its passes, which then read the
    value of each sample. */
struct RampingControls
{
    core::LinearSmoother sag, bias, mismatch;
    double sagAmounts[runLength], mismatchAmounts[runLength];
    BiasPlacement placements[runLength];

    RampingControls (const core::LinearSmoother& sagRamp, const core::LinearSmoother& biasRamp,
                     const core::LinearSmoother& mismatchRamp) noexcept
        : sag (sagRamp), bias (biasRamp), mismatch (mismatchRamp)
    {
    }

    void stepThrough (int count) noexcept
    {
        for (int n = 0; n < count; ++n)
        {
            sagAmounts[n] = sag.next();
            placements[n] = placeBias (bias.next());
            mismatchAmounts[n] = mismatch.next();
        }
    }

    double sagAt (int n) const noexcept { return sagAmounts[n]; }
    double mismatchAt (int n) const noexcept { return mismatchAmounts[n]; }
    const BiasPlacement& placementAt (int n) const noexcept { return placements[n]; }

    CurveCell cellAt (const core::CurveTableSet& set, int n, int cell) const noexcept
    {
        return blendCell (set, placements[n].lowerPoint, placements[n].fraction, cell);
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
    done once, and the compiler keeps the fixed curves' addresses out of the loops. */
struct SteadyControls
{
    const double sagAmount, mismatchAmount;
    const BiasPlacement placement;
    const CurveCell* cells = nullptr; ///< blended for `placement` by the stage

    SteadyControls (const core::LinearSmoother& sag, const core::LinearSmoother& bias,
                    const core::LinearSmoother& mismatch) noexcept
        : sagAmount (sag.current), mismatchAmount (mismatch.current), placement (placeBias (bias.current))
    {
    }

    void stepThrough (int) noexcept {}
    double sagAt (int) const noexcept { return sagAmount; }
    double mismatchAt (int) const noexcept { return mismatchAmount; }
    const BiasPlacement& placementAt (int) const noexcept { return placement; }
};

/** The slow followers of the modulation's two sides and their mean, and the decaying peak. */
struct ModulationFollowers
{
    double positiveSide, negativeSide, dc, peak;
    double sideRate, dcRate, peakDecay;

    /** Runs the followers through a run and gives each sample's mismatch mix (clamped to 0 .. 1).
        Returns true when a modulation went beyond 125 %. */
    template <typename Controls>
    bool follow (const double* magnitudes, const Controls& controls, double* mixes, int count) noexcept
    {
        // In registers for the run: the stores to `mixes` could otherwise alias the members.
        double positive = positiveSide, negative = negativeSide, mean = dc, swing = peak;
        const double sideKeep = 1.0 - sideRate, dcKeep = 1.0 - dcRate;
        const double positiveShare = 1.06 * sideRate, negativeShare = 0.94 * sideRate, meanShare = 0.5 * dcRate;
        bool over125 = false;
        for (int n = 0; n < count; ++n)
        {
            // The sides of a noisy signal alternate at random: min and max instead of branches keep the
            // processor from guessing. Their argument order makes a NaN deviation drive neither side.
            const double b = magnitudes[n] - 1.0;
            const double lift = controls.placementAt (n).lift;
            const double positiveDrive = std::min (std::max (0.0, b), 1.2) + lift;
            const double negativeDrive = lift - std::min (0.0, b);
            // Each follower is its old value times (1 - rate) plus its input times the rate: the input's
            // share is worked out beside the recursion, which then waits for one multiply and one add.
            positive = positive * sideKeep + positiveDrive * positiveShare;
            negative = negative * sideKeep + negativeDrive * negativeShare;
            mean = mean * dcKeep + (positive + negative) * meanShare;

            swing = std::max (std::abs (b), swing * peakDecay);
            over125 |= b > 1.25;

            mixes[n] = std::clamp ((positive - negative + 0.12 * mean) * 0.06 + controls.mismatchAt (n), 0.0, 1.0);
        }
        positiveSide = positive;
        negativeSide = negative;
        dc = mean;
        peak = swing;
        return over125;
    }
};

/** The tube pair's static transfer: each sample's deviation, scaled by the drift, read off the curves
    blended for its bias setting, mixed between the matched and mismatched pair and scaled back by the
    drift. */
template <typename Controls>
void readCurves (const core::CurveTableSet& set, const double* magnitudes, const double* mixes,
                 const Controls& controls, double drift, double inverseDrift, double* outputs, int count) noexcept
{
    for (int n = 0; n < count; ++n)
    {
        double frac;
        const int cell = curveCellOf (magnitudes[n], inverseDrift, frac);
        outputs[n] = transferOf (controls.cellAt (set, n, cell), frac, mixes[n], drift);
    }
}

void readCurves (const core::CurveTableSet&, const double* magnitudes, const double* mixes,
                 const SteadyControls& controls, double drift, double inverseDrift, double* outputs, int count) noexcept
{
    readRestingCurves (controls.cells, magnitudes, mixes, drift, inverseDrift, outputs, count);
}

/** Soft limit of positive peaks: always below 125 %. */
inline void limitPositivePeaks (double* outputs, int count) noexcept
{
    for (int n = 0; n < count; ++n)
        if (outputs[n] > 1.0)
            outputs[n] = 1.0 + 0.25 * std::tanh (4.0 * (outputs[n] - 1.0));
}

/** The plate supply sags under the output, followed with a 60 ms attack and a 0.6 s release. */
struct SupplySag
{
    double follower, attack, release;

    /** Lowers each output by its sag; returns the sag of the run's last sample (0 for an empty run). */
    template <typename Controls>
    double apply (double* outputs, const Controls& controls, int count) noexcept
    {
        double level = follower, rho = 0.0;
        const double attackKeep = 1.0 - attack, releaseKeep = 1.0 - release;
        for (int n = 0; n < count; ++n)
        {
            const double y = outputs[n];
            const double magnitude = std::abs (y);
            // As the followers above: one multiply and one add wait for the previous level.
            level = magnitude > level ? level * attackKeep + magnitude * attack
                                      : level * releaseKeep + magnitude * release;
            rho = controls.sagAt (n) * 0.15 * level;
            outputs[n] = y * (1.0 - rho);
        }
        follower = level;
        return rho;
    }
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

    // Only read through the held pointer: no reference is taken or dropped here.
    const auto& set = *tableSets[activeSet];
    if (sagSmoother.isRamping() || biasSmoother.isRamping() || mismatchSmoother.isRamping())
    {
        RampingControls controls { sagSmoother, biasSmoother, mismatchSmoother };
        shapeEnvelope (block, set, controls);
        controls.storeInto (sagSmoother, biasSmoother, mismatchSmoother);
    }
    else
    {
        SteadyControls controls { sagSmoother, biasSmoother, mismatchSmoother };
        controls.cells = restingCurves (set, controls.placement.lowerPoint, controls.placement.fraction);
        shapeEnvelope (block, set, controls);
    }
}

const ModulatorStage::CurveCell* ModulatorStage::restingCurves (const core::CurveTableSet& set, int lowerPoint,
                                                                double fraction) noexcept
{
    auto& blended = blendedCurves;
    auto& cells = *blended.cells;
    // Another set at the same address would hold other coefficients; the same coefficients give the
    // same curves. A NaN fraction never comes from placeBias.
    const bool current = blended.set == &set && blended.valid == set.valid
                         && core::sameCoefficients (blended.coefficients, set.coefficients)
                         && blended.lowerPoint == lowerPoint && blended.fraction == fraction;
    if (! current)
    {
        for (int cell = 0; cell < curveCells; ++cell)
            cells[static_cast<size_t> (cell)] = blendCell (set, lowerPoint, fraction, cell);
        blended.set = &set;
        blended.valid = set.valid;
        blended.coefficients = set.coefficients;
        blended.lowerPoint = lowerPoint;
        blended.fraction = fraction;
    }
    return cells.data();
}

template <typename Controls>
void ModulatorStage::shapeEnvelope (core::StageBlock& block, const core::CurveTableSet& set,
                                    Controls& controls) noexcept
{
    const int numSamples = block.numSamples;

    // Work on local copies: the block's arrays could alias members as far as the compiler knows.
    ModulationFollowers followers { asymmetryPositive, asymmetryNegative, dcEstimate, peakState,
                                    asymmetryCoefficient, dcCoefficient, peakDecay };
    SupplySag sag { sagFollower, sagAttack, sagRelease };
    const double warnLevel = negWarnLevel;
    std::int64_t clock = driftClock;
    double drift = 1.0 + driftOffset;
    double inverseDrift = 1.0 / drift;
    double drop = supplyDrop;
    RunFlags flags;

    double magnitudes[runLength], mixes[runLength], outputs[runLength];
    for (int runStart = 0; runStart < numSamples;)
    {
        // The drift factor holds for a whole drift step, so a run never reaches into the next step.
        const std::int64_t step = clock >> driftStepShift;
        if (step != lastDriftStep)
        {
            updateDrift (step);
            drift = 1.0 + driftOffset;
            inverseDrift = 1.0 / drift;
        }
        const auto untilNextStep = ((step + 1) << driftStepShift) - clock;
        const int count =
            static_cast<int> (std::min<std::int64_t> (std::min (runLength, numSamples - runStart), untilNextStep));
        clock += count;

        double* const runI = block.inPhase + runStart;
        double* const runQ = block.quadrature + runStart;
        controls.stepThrough (count);
        magnitudesOf (runI, runQ, magnitudes, count);
        flags.over125 |= followers.follow (magnitudes, controls, mixes, count);
        readCurves (set, magnitudes, mixes, controls, drift, inverseDrift, outputs, count);
        limitPositivePeaks (outputs, count);
        const double rho = sag.apply (outputs, controls, count);
        drop = 1.0 - (1.0 - rho) * drift;
        scaleToEnvelopes (runI, runQ, magnitudes, outputs, warnLevel, flags, count);
        runStart += count;
    }

    sagFollower = sag.follower;
    supplyDrop = drop;
    asymmetryPositive = followers.positiveSide;
    asymmetryNegative = followers.negativeSide;
    dcEstimate = followers.dc;
    peakState = followers.peak;
    driftClock = clock;

    // Flags only ever go to true here; the reader clears them with an exchange.
    if (flags.over125)
        over125Flag.store (true, std::memory_order_relaxed);
    if (flags.negWarn)
        negWarnFlag.store (true, std::memory_order_relaxed);
    if (flags.negLimit)
        negLimitFlag.store (true, std::memory_order_relaxed);
    modulationPeak.store (static_cast<float> (peakState), std::memory_order_relaxed);
    supplyLevel.store (static_cast<float> (supplyDrop), std::memory_order_relaxed);
}

} // namespace j294::stage
