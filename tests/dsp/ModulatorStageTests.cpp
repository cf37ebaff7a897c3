// The modulator stage: pass-through without coefficients, shared tables, limits and knee, flags, meters
// and the drift regulator.
#include "dsp/ModulatorStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <future>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

using j294::core::CurveTableSet;
using j294::core::StageBlock;
using j294::stage::ModulatorStage;
using j294::stage::pushPullTriodeCoefficients;

namespace
{
constexpr double rate = 192000.0;

std::unique_ptr<ModulatorStage> preparedStage (bool withCoefficients, double sag = 0.0, double bias = 0.0,
                                               double mismatch = 0.0)
{
    auto stage = withCoefficients ? std::make_unique<ModulatorStage> (pushPullTriodeCoefficients)
                                  : std::make_unique<ModulatorStage>();
    stage->setControlTargets (sag, bias, mismatch, 0.95);
    stage->prepare (rate);
    return stage;
}

/** Hands the stage a set of its own with every curve flat at y, in place of the shared one it reads. */
void useFlatCurves (ModulatorStage& stage, double y)
{
    auto set = std::make_shared<CurveTableSet>();
    set->coefficients.outputScale = y; // sets with other curves have other coefficients, as the cache's do
    for (auto& biasCurves : set->curves)
        for (auto& curve : biasCurves)
            curve.fill (y);
    stage.tableSets[stage.activeSet] = std::move (set);
}

/** A stage whose curves are all flat at y and whose drift factor is pinned at exactly 1 for the next
    2048 samples, so one sample of carrier magnitude 1 shows the limits and the knee on their own. */
std::unique_ptr<ModulatorStage> flatStage (double y)
{
    auto stage = preparedStage (false);
    useFlatCurves (*stage, y);
    stage->driftOffset = 0.0;
    stage->lastDriftStep = 0;
    return stage;
}

/** Output magnitude of one sample of carrier (1, 0). */
double runOne (ModulatorStage& stage, double magnitude = 1.0)
{
    double i = magnitude, q = 0.0;
    StageBlock block { &i, &q, 1, rate };
    stage.process (block);
    return std::hypot (i, q);
}

/** The regulator as specified, replayed in full for seconds 0 .. end - 1. */
struct ReferenceRegulator
{
    double offset = 0.0, previous = 0.0, stepTime = -1e9;

    double value (double t) const
    {
        const double k = (t - stepTime) / 1.5;
        return k >= 1.0 ? offset : k <= 0.0 ? previous : previous + k * (offset - previous);
    }

    void replay (std::int64_t end)
    {
        for (std::int64_t s = 0; s < end; ++s)
        {
            const double d = j294::stage::carrierWander (static_cast<double> (s)) - offset;
            if (d > 0.01 || d < -0.01)
            {
                previous = value (static_cast<double> (s));
                offset += d > 0.01 ? 0.00625 : -0.00625;
                stepTime = static_cast<double> (s);
            }
        }
    }
};

void processSilence (ModulatorStage& stage, int samples)
{
    std::vector<double> i (static_cast<size_t> (samples), 1.0), q (static_cast<size_t> (samples), 0.0);
    StageBlock block { i.data(), q.data(), samples, rate };
    stage.process (block);
}
} // namespace

TEST (ModulatorStage, SteadyCarrierOfMagnitudeOneKeepsMagnitudeAndPhase)
{
    // B = 0 reads every curve at rest, where all of them are 0, whatever the controls and the drift do.
    struct Case { double sag, bias, mismatch; };
    for (const auto& c : { Case { 0, 0, 0 }, Case { 1, 0.3, 0.5 }, Case { 0.5, 1, 1 }, Case { 1, 0.62, 0.1 } })
    {
        auto stage = preparedStage (true, c.sag, c.bias, c.mismatch);
        stage->setDriftClock (1234.5);
        constexpr int n = 5000;
        std::vector<double> i (n), q (n), phase (n);
        for (int k = 0; k < n; ++k)
        {
            phase[static_cast<size_t> (k)] = 0.37 * k;
            i[static_cast<size_t> (k)] = std::cos (phase[static_cast<size_t> (k)]);
            q[static_cast<size_t> (k)] = std::sin (phase[static_cast<size_t> (k)]);
        }
        StageBlock block { i.data(), q.data(), n, rate };
        stage->process (block);
        for (size_t k = 0; k < n; ++k)
        {
            ASSERT_NEAR (std::hypot (i[k], q[k]), 1.0, 1e-15) << k;
            ASSERT_NEAR (std::atan2 (q[k], i[k]), std::remainder (phase[k], 2.0 * M_PI), 1e-12) << k;
        }
    }
}

TEST (ModulatorStage, WithoutCoefficientsTheCarrierPassesAtConstantAmplitude)
{
    auto stage = preparedStage (false);
    EXPECT_FALSE (stage->tableSets[stage->activeSet]->valid);
    for (double magnitude : { 0.001, 0.2, 1.0, 1.7, 6.5 })
    {
        double i = magnitude * std::cos (1.1), q = magnitude * std::sin (1.1);
        StageBlock block { &i, &q, 1, rate };
        stage->process (block);
        EXPECT_NEAR (std::hypot (i, q), 1.0, 1e-12) << magnitude;
        EXPECT_NEAR (std::atan2 (q, i), 1.1, 1e-12) << magnitude;
    }
    EXPECT_EQ (runOne (*stage, 0.0), 0.0);
}

TEST (ModulatorStage, StageBuiltWithCoefficientsHasRealCurvesAfterPrepare)
{
    auto stage = preparedStage (true);
    const auto& set = *stage->tableSets[stage->activeSet];
    EXPECT_TRUE (set.valid);
    EXPECT_GT (set.curves[0][0][3000], 0.5);
    // And a half-modulated carrier is reshaped by the tubes, not flattened to 1.
    EXPECT_GT (runOne (*stage, 1.5), 1.4);
}

TEST (ModulatorStage, RebuildFillsOnlyTheInactiveSet)
{
    auto stage = preparedStage (false);
    stage->setModelCoefficients (pushPullTriodeCoefficients);
    stage->rebuildCurveTables();
    EXPECT_EQ (stage->activeSet, 0);
    EXPECT_FALSE (stage->tableSets[0]->valid);
    EXPECT_EQ (stage->tableSets[0]->curves[0][0][3000], 0.0);
    EXPECT_TRUE (stage->tableSets[1]->valid);
    EXPECT_GT (stage->tableSets[1]->curves[0][0][3000], 0.5);
}

TEST (ModulatorStage, StagesShareTheTablesOfTheSameCoefficientsOnly)
{
    auto other = pushPullTriodeCoefficients;
    other.tubeMismatch = 0.1;
    auto first = preparedStage (true);
    auto second = preparedStage (true);
    auto changed = std::make_unique<ModulatorStage> (other);
    changed->prepare (rate);
    auto plainA = preparedStage (false);
    auto plainB = preparedStage (false);

    const auto* shared = first->tableSets[first->activeSet].get();
    EXPECT_EQ (second->tableSets[second->activeSet].get(), shared);
    EXPECT_NE (changed->tableSets[changed->activeSet].get(), shared);
    EXPECT_EQ (changed->tableSets[changed->activeSet]->coefficients.tubeMismatch, 0.1);
    EXPECT_EQ (plainA->tableSets[plainA->activeSet].get(), plainB->tableSets[plainB->activeSet].get());
    EXPECT_NE (plainA->tableSets[plainA->activeSet].get(), shared);
}

TEST (ModulatorStage, RebuildWithNewCoefficientsLeavesTheOldSetToItsOtherHolders)
{
    auto other = pushPullTriodeCoefficients;
    other.biasAtFull = -20.0;
    auto keeper = preparedStage (true);
    auto changer = preparedStage (true);
    const std::weak_ptr<const CurveTableSet> old = keeper->tableSets[keeper->activeSet];
    const double oldPoint = old.lock()->curves[4][0][3000];

    changer->setModelCoefficients (other);
    changer->rebuildCurveTables();
    const auto& rebuilt = changer->tableSets[1 - changer->activeSet];
    EXPECT_NE (rebuilt, old.lock());
    EXPECT_TRUE (rebuilt->valid);
    EXPECT_TRUE (j294::core::sameCoefficients (rebuilt->coefficients, other));
    EXPECT_NE (rebuilt->curves[4][0][3000], oldPoint);
    EXPECT_EQ (changer->tableSets[changer->activeSet], old.lock()); // still playing the old set until the switch

    changer->activeSet = 1 - changer->activeSet;
    changer->prepare (rate);
    EXPECT_EQ (keeper->tableSets[keeper->activeSet], old.lock());
    EXPECT_EQ (keeper->tableSets[keeper->activeSet]->curves[4][0][3000], oldPoint);
    keeper.reset();
    EXPECT_TRUE (old.expired());
}

TEST (ModulatorStage, ASetRetiredBySwitchingIsFreedByPrepareNotByProcess)
{
    auto stage = preparedStage (true);
    const std::weak_ptr<const CurveTableSet> old = stage->tableSets[stage->activeSet];
    auto other = pushPullTriodeCoefficients;
    other.tubeMismatch = 0.3;
    stage->setModelCoefficients (other);
    stage->rebuildCurveTables();
    stage->activeSet = 1 - stage->activeSet; // what the owner does under its audio lock

    // The stage is the old set's last holder: processing must not be where it is freed.
    processSilence (*stage, 4096);
    EXPECT_FALSE (old.expired());
    stage->prepare (rate);
    EXPECT_TRUE (old.expired());
    EXPECT_TRUE (j294::core::sameCoefficients (stage->tableSets[stage->activeSet]->coefficients, other));
}

TEST (ModulatorStage, ConcurrentPreparesShareOneValidSet)
{
    constexpr int threads = 4;
    std::vector<std::unique_ptr<ModulatorStage>> stages;
    for (int n = 0; n < threads; ++n)
        stages.push_back (std::make_unique<ModulatorStage> (pushPullTriodeCoefficients));

    std::promise<void> go;
    const std::shared_future<void> start = go.get_future().share();
    std::vector<std::thread> workers;
    for (auto& stage : stages)
        workers.emplace_back ([&stage, start] {
            start.wait();
            stage->prepare (rate);
        });
    go.set_value();
    for (auto& worker : workers)
        worker.join();

    const auto& first = stages.front()->tableSets[stages.front()->activeSet];
    EXPECT_TRUE (first->valid);
    EXPECT_TRUE (j294::core::sameCoefficients (first->coefficients, pushPullTriodeCoefficients));
    for (const auto& stage : stages)
        EXPECT_EQ (stage->tableSets[stage->activeSet], first);
}

TEST (ModulatorStage, SmoothersRampOverFiftyMilliseconds)
{
    auto stage = preparedStage (true);
    for (const auto* s : { &stage->sagSmoother, &stage->biasSmoother, &stage->mismatchSmoother })
        EXPECT_EQ (s->length, 9600);
    stage->setControlTargets (1.0, 0.5, 0.25, 0.95);
    EXPECT_EQ (stage->sagSmoother.countdown, 9600);
    processSilence (*stage, 9600);
    EXPECT_EQ (stage->sagSmoother.current, 1.0);
    EXPECT_EQ (stage->biasSmoother.current, 0.5);
    EXPECT_EQ (stage->mismatchSmoother.current, 0.25);
}

TEST (ModulatorStage, FlagThresholds)
{
    struct Case { double curveValue, magnitude; bool over125, negWarn, negLimit; };
    const Case cases[] = {
        { 0.0, 2.25, false, false, false },     // B = 1.25 exactly
        { 0.0, 2.2501, true, false, false },    // B just above 1.25
        { -0.95, 1.0, false, false, false },    // y at the NEG WARN level
        { -0.951, 1.0, false, true, false },
        { -0.999, 1.0, false, true, false },    // y at the floor
        { -0.9995, 1.0, false, true, true },
    };
    for (const auto& c : cases)
    {
        auto stage = flatStage (c.curveValue);
        runOne (*stage, c.magnitude);
        EXPECT_EQ (stage->over125Flag.exchange (false), c.over125) << c.curveValue << " " << c.magnitude;
        EXPECT_EQ (stage->negWarnFlag.exchange (false), c.negWarn) << c.curveValue;
        EXPECT_EQ (stage->negLimitFlag.exchange (false), c.negLimit) << c.curveValue;
    }
}

TEST (ModulatorStage, FlagsAreStickyUntilTaken)
{
    auto stage = flatStage (-0.9995);
    runOne (*stage);
    useFlatCurves (*stage, 0.0);
    runOne (*stage);
    EXPECT_TRUE (stage->negLimitFlag.exchange (false));
    EXPECT_FALSE (stage->negLimitFlag.exchange (false));
}

TEST (ModulatorStage, SoftLimitAndNegativeKnee)
{
    // Carrier magnitude 1: the output magnitude is the envelope itself.
    struct Case { double y, envelope; };
    const Case cases[] = {
        { 1.0, 2.0 },
        { 1.1, 2.0 + 0.25 * std::tanh (0.4) },
        { 3.0, 2.0 + 0.25 * std::tanh (8.0) },
        { -0.5, 0.5 },
        { -0.999, 0.02 * 0.02 / 0.08 - 0.999 + 1.0 },
        { -0.9995, 0.0195 * 0.0195 / 0.08 - 0.999 + 1.0 },
        { -1.019, 1.0 - 0.999 },
        { -3.0, 1.0 - 0.999 },
    };
    for (const auto& c : cases)
    {
        auto stage = flatStage (c.y);
        EXPECT_NEAR (runOne (*stage), c.envelope, 1e-15) << c.y;
    }
    auto deep = flatStage (-3.0);
    EXPECT_EQ (runOne (*deep), 0.0010000000000000009);
}

TEST (ModulatorStage, ZeroLengthBlockStillPublishesTheMeters)
{
    auto stage = preparedStage (true);
    stage->peakState = 0.5;
    stage->supplyDrop = 0.25;
    StageBlock empty { nullptr, nullptr, 0, rate };
    stage->process (empty);
    EXPECT_EQ (stage->modulationPeak.load(), 0.5f);
    EXPECT_EQ (stage->supplyLevel.load(), 0.25f);
}

TEST (ModulatorStage, PeakMeterFollowsTheDeepestSwing)
{
    auto stage = preparedStage (true);
    runOne (*stage, 0.3); // B = -0.7
    EXPECT_NEAR (stage->modulationPeak.load(), 0.7f, 1e-6f);
}

namespace
{
/** What a stage made of a stream: the carrier, the flags it raised and its meter values. */
struct StageRun
{
    std::vector<double> i, q;
    bool over125 = false, negWarn = false, negLimit = false;
    float modulationPeak = 0.0f, supplyLevel = 0.0f;
};

/** A noisy carrier driven into every limit in its first samples only, then moderate: a limit that a
    later part of a long block forgot would go unflagged. */
void limitsThenNoise (std::vector<double>& i, std::vector<double>& q)
{
    std::uint32_t seed = 7;
    auto random = [&seed] { seed = seed * 1664525u + 1013904223u; return (seed >> 8) / 16777216.0; };
    for (size_t n = 0; n < i.size(); ++n)
    {
        const double magnitude = n == 3 ? 0.0 : n == 5 ? 2.4 : 0.4 + 1.2 * random();
        const double phase = 6.0 * random() - 3.0;
        i[n] = magnitude * std::cos (phase);
        q[n] = magnitude * std::sin (phase);
    }
}

/** Runs a stream through a fresh stage in chunks of the pattern's sizes (repeated). The drift clock
    starts off a drift step's edge, and the controls get new targets at `retargetAt`, so ramps begin and
    end inside chunks and drift steps change inside them. */
StageRun runInChunks (const std::vector<int>& pattern, int length, int retargetAt)
{
    auto stage = preparedStage (true, 0.6, 0.4, 0.5);
    stage->setControlTargets (0.6, 0.4, 0.5, 0.8); // a NEG WARN level the deep trough reaches
    stage->snapSmoothers();
    stage->setDriftClock (1000.0 / rate); // 1000 samples: the next drift step begins 1048 samples in
    StageRun run;
    run.i.resize (static_cast<size_t> (length));
    run.q.resize (static_cast<size_t> (length));
    limitsThenNoise (run.i, run.q);
    for (int start = 0, k = 0; start < length; ++k)
    {
        const int count = std::min (pattern[static_cast<size_t> (k) % pattern.size()], length - start);
        if (start <= retargetAt && retargetAt < start + count)
        {
            // Split the chunk where the new targets arrive.
            StageBlock before { run.i.data() + start, run.q.data() + start, retargetAt - start, rate };
            stage->process (before);
            stage->setControlTargets (0.1, 0.9, 0.05, 0.8);
            StageBlock after { run.i.data() + retargetAt, run.q.data() + retargetAt, start + count - retargetAt,
                               rate };
            stage->process (after);
        }
        else
        {
            StageBlock block { run.i.data() + start, run.q.data() + start, count, rate };
            stage->process (block);
        }
        start += count;
    }
    run.over125 = stage->over125Flag.load();
    run.negWarn = stage->negWarnFlag.load();
    run.negLimit = stage->negLimitFlag.load();
    run.modulationPeak = stage->modulationPeak.load();
    run.supplyLevel = stage->supplyLevel.load();
    return run;
}
} // namespace

TEST (ModulatorStage, AnyChunkingGivesTheBitsOfSampleBySampleProcessing)
{
    // Sample by sample, every part of the model runs strictly in order: that is the reference. Longer
    // chunks are worked through in runs, across drift steps (at 1048 and 3096 samples) and the 50 ms
    // ramps (9600 samples from 1500 on).
    constexpr int length = 12000, retargetAt = 1500;
    const auto reference = runInChunks ({ 1 }, length, retargetAt);
    // The fixture must reach the limits, or a flag lost between runs could not show.
    ASSERT_TRUE (reference.over125);
    ASSERT_TRUE (reference.negWarn);

    const std::vector<int> patterns[] = { { length }, { 256 }, { 257, 1, 2047, 30 }, { 4096, 5, 511 } };
    for (const auto& pattern : patterns)
    {
        const auto run = runInChunks (pattern, length, retargetAt);
        const auto label = ::testing::PrintToString (pattern);
        for (size_t n = 0; n < static_cast<size_t> (length); ++n)
        {
            ASSERT_EQ (run.i[n], reference.i[n]) << label << " sample " << n;
            ASSERT_EQ (run.q[n], reference.q[n]) << label << " sample " << n;
        }
        EXPECT_EQ (run.over125, reference.over125) << label;
        EXPECT_EQ (run.negWarn, reference.negWarn) << label;
        EXPECT_EQ (run.negLimit, reference.negLimit) << label;
        EXPECT_EQ (run.modulationPeak, reference.modulationPeak) << label;
        EXPECT_EQ (run.supplyLevel, reference.supplyLevel) << label;
    }
}

TEST (ModulatorStage, RestingControlsReadTheCurvesOfTheSetAndBiasInForce)
{
    // Resting controls read curves blended once for their bias setting: a new set or a new resting bias
    // must be blended anew, as if the stage had never blended any.
    struct Case
    {
        const char* change;
        void (*apply) (ModulatorStage&);
    };
    const Case cases[] = {
        { "switched set",
          [] (ModulatorStage& stage)
          {
              auto other = pushPullTriodeCoefficients;
              other.tubeMismatch = 0.3;
              stage.setModelCoefficients (other);
              stage.rebuildCurveTables();
              stage.activeSet = 1 - stage.activeSet;
          } },
        { "bias snapped",
          [] (ModulatorStage& stage)
          {
              stage.setControlTargets (0.6, 0.7, 0.5, 0.9);
              stage.snapSmoothers();
          } },
    };
    constexpr int length = 1024;
    for (const auto& c : cases)
    {
        // `change` null: the block after the first one sees no change.
        auto run = [&] (void (*change) (ModulatorStage&), bool forgetBlend)
        {
            auto stage = preparedStage (true, 0.6, 0.4, 0.5);
            std::vector<double> i (2 * length), q (2 * length);
            limitsThenNoise (i, q);
            StageBlock first { i.data(), q.data(), length, rate };
            stage->process (first);
            if (change != nullptr)
                change (*stage);
            if (forgetBlend)
                stage->blendedCurves.set = nullptr;
            StageBlock second { i.data() + length, q.data() + length, length, rate };
            stage->process (second);
            return std::vector<double> (i.begin() + length, i.end());
        };
        const auto changed = run (c.apply, false);
        EXPECT_EQ (changed, run (c.apply, true)) << c.change;
        EXPECT_NE (changed, run (nullptr, false)) << c.change << " must change the sound for this test to tell";
    }
}

TEST (DriftRegulator, RunningClockTestsEverySecondInTurn)
{
    auto stage = preparedStage (true);
    for (std::int64_t seconds = 1; seconds <= 12; ++seconds)
    {
        processSilence (*stage, static_cast<int> (rate)); // one more second of clock
        EXPECT_EQ (stage->lastRegulatorSecond, seconds - 1);
        EXPECT_FALSE (stage->regulatorReplayPending());
        ReferenceRegulator reference;
        reference.replay (seconds);
        EXPECT_EQ (stage->regulatorOffset, reference.offset);
        EXPECT_EQ (stage->regulatorStepTime, reference.stepTime);
    }
}

TEST (DriftRegulator, JumpReplaysFromZeroUpToTheSecondLandedOn)
{
    auto stage = preparedStage (true);
    stage->setDriftClock (3.2);
    processSilence (*stage, 64);
    stage->setDriftClock (10.5);
    processSilence (*stage, 64);
    EXPECT_EQ (stage->lastRegulatorSecond, 10);
    EXPECT_FALSE (stage->regulatorReplayPending());
    ReferenceRegulator reference;
    reference.replay (10); // seconds 0..9; 10 itself is not tested
    EXPECT_EQ (stage->regulatorOffset, reference.offset);
    EXPECT_EQ (stage->regulatorPrevious, reference.previous);
    EXPECT_EQ (stage->regulatorStepTime, reference.stepTime);
    const double t = std::floor (10.5 * rate / 2048.0) * 2048.0 / rate;
    EXPECT_DOUBLE_EQ (stage->driftOffset, j294::stage::carrierWander (t) - 0.0083 - reference.value (t));
}

TEST (DriftRegulator, LongReplayIsSpreadOverBlocksAndEndsWhereTheFullReplayWould)
{
    auto stage = preparedStage (true);
    constexpr std::int64_t landed = 20 * 3600; // twenty hours into the timeline
    stage->setDriftClock (static_cast<double> (landed) + 0.25);
    processSilence (*stage, 256);
    EXPECT_TRUE (stage->regulatorReplayPending());
    EXPECT_LE (stage->regulatorCursor, ModulatorStage::maximumRegulatorTestsPerBlock + 1);
    EXPECT_EQ (stage->driftOffset, -0.0083); // held at the regulated centre meanwhile

    int blocks = 1;
    while (stage->regulatorReplayPending() && blocks < 1000)
    {
        const auto before = stage->regulatorCursor;
        processSilence (*stage, 256);
        EXPECT_LE (stage->regulatorCursor - before, ModulatorStage::maximumRegulatorTestsPerBlock + 1);
        ++blocks;
    }
    EXPECT_EQ (blocks, static_cast<int> ((landed + ModulatorStage::maximumRegulatorTestsPerBlock - 1)
                                         / ModulatorStage::maximumRegulatorTestsPerBlock));
    ReferenceRegulator reference;
    reference.replay (landed);
    EXPECT_EQ (stage->regulatorOffset, reference.offset);
    EXPECT_EQ (stage->regulatorStepTime, reference.stepTime);
    EXPECT_NE (stage->driftOffset, -0.0083);
}

TEST (DriftRegulator, BogusHostTimesNeverReachTheClockUnclamped)
{
    auto stage = preparedStage (true);
    stage->setDriftClock (5.0);
    for (double bogus : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity() })
    {
        stage->setDriftClock (bogus);
        EXPECT_EQ (stage->driftClock, 5 * 192000) << bogus;
    }
    stage->setDriftClock (1e300);
    EXPECT_EQ (stage->driftClock, static_cast<std::int64_t> (ModulatorStage::maximumDriftSeconds * rate));
    stage->setDriftClock (-3.0);
    EXPECT_EQ (stage->driftClock, 0);
}
