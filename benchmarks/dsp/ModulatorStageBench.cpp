// Cost of the modulator stage: per sample at the 4x rate of 48 kHz, and the table build or share in prepare.
#include "dsp/ModulatorStage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using j294::core::StageBlock;
using j294::stage::ModulatorStage;
using j294::stage::pushPullTriodeCoefficients;

namespace
{
constexpr double stageRate = 192000.0;
constexpr int blockSize = 2048; // 512 host samples at 4x

/** A carrier modulated 90 % by 1 kHz with a wandering phase, as the encoder would hand it over. */
void fillCarrier (std::vector<double>& i, std::vector<double>& q, int offset)
{
    for (size_t n = 0; n < i.size(); ++n)
    {
        const double t = static_cast<double> (static_cast<int> (n) + offset) / stageRate;
        const double magnitude = 1.0 + 0.9 * std::sin (2.0 * M_PI * 1000.0 * t);
        const double phase = 0.3 * std::sin (2.0 * M_PI * 440.0 * t);
        i[n] = magnitude * std::cos (phase);
        q[n] = magnitude * std::sin (phase);
    }
}

/** Times the stage on the same source block over and over; beforeBlock runs before
    each, inside the timing (new control targets are part of what a host block costs). */
template <typename BeforeBlock>
void timeBlocks (benchmark::State& state, ModulatorStage& stage, const std::vector<double>& sourceI,
                 const std::vector<double>& sourceQ, BeforeBlock&& beforeBlock)
{
    std::vector<double> i (blockSize), q (blockSize);
    for (auto _ : state)
    {
        beforeBlock();
        i = sourceI;
        q = sourceQ;
        StageBlock block { i.data(), q.data(), blockSize, stageRate };
        stage.process (block);
        benchmark::DoNotOptimize (i.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

static void BM_StageProcess192k (benchmark::State& state)
{
    auto stage = std::make_unique<ModulatorStage> (pushPullTriodeCoefficients);
    stage->setControlTargets (0.6, 0.4, 0.5, 0.9);
    stage->prepare (stageRate);
    std::vector<double> sourceI (blockSize), sourceQ (blockSize);
    fillCarrier (sourceI, sourceQ, 0);

    // Every control keeps ramping (new targets each block) and the drift clock runs on.
    bool flip = false;
    timeBlocks (state, *stage, sourceI, sourceQ, [&]
    {
        flip = ! flip;
        stage->setControlTargets (flip ? 0.7 : 0.5, flip ? 0.45 : 0.15, flip ? 0.6 : 0.3, 0.9);
    });
}
BENCHMARK (BM_StageProcess192k);

/** Steady controls on a noisy carrier, the common case in a session: the controls rest, the signal
    swings both ways at random, so nothing in the model settles into a predictable pattern. */
static void BM_StageSteadyNoise192k (benchmark::State& state)
{
    auto stage = std::make_unique<ModulatorStage> (pushPullTriodeCoefficients);
    stage->setControlTargets (0.6, 0.4, 0.5, 0.9);
    stage->prepare (stageRate);
    std::vector<double> sourceI (blockSize), sourceQ (blockSize);
    std::uint32_t seed = 294;
    auto random = [&seed] { seed = seed * 1664525u + 1013904223u; return (seed >> 8) / 16777216.0; };
    for (size_t n = 0; n < sourceI.size(); ++n)
    {
        const double magnitude = 0.2 + 1.6 * random();
        const double phase = 0.6 * random() - 0.3;
        sourceI[n] = magnitude * std::cos (phase);
        sourceQ[n] = magnitude * std::sin (phase);
    }

    timeBlocks (state, *stage, sourceI, sourceQ, [] {});
}
BENCHMARK (BM_StageSteadyNoise192k);

/** A stage prepared with coefficients no other stage holds: the full table build. */
static void BM_StagePrepareBuildsTables (benchmark::State& state)
{
    // Each round takes a snapshot one step of the last double away from the previous round's, so the
    // cache never has it (the bisections do not read the output scale, so the work is the same).
    auto coefficients = pushPullTriodeCoefficients;
    for (auto _ : state)
    {
        state.PauseTiming();
        coefficients.outputScale = std::nextafter (coefficients.outputScale, 2.0 * coefficients.outputScale);
        auto stage = std::make_unique<ModulatorStage> (coefficients);
        state.ResumeTiming();
        stage->prepare (stageRate);
        benchmark::DoNotOptimize (stage->tableSets[0]->curves[0][0][3000]);
        state.PauseTiming();
        stage.reset(); // freeing the set is not part of the build
        state.ResumeTiming();
    }
}
BENCHMARK (BM_StagePrepareBuildsTables)->Unit (benchmark::kMillisecond);

/** A further instance prepared while another one holds the same coefficients: it shares their tables. */
static void BM_StagePrepareSharesTables (benchmark::State& state)
{
    auto first = std::make_unique<ModulatorStage> (pushPullTriodeCoefficients);
    first->prepare (stageRate);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto stage = std::make_unique<ModulatorStage> (pushPullTriodeCoefficients);
        state.ResumeTiming();
        stage->prepare (stageRate);
        benchmark::DoNotOptimize (stage->tableSets[0]->curves[0][0][3000]);
        state.PauseTiming();
        const bool shared = stage->tableSets[0] == first->tableSets[0];
        stage.reset();
        state.ResumeTiming();
        if (! shared)
        {
            state.SkipWithError ("the instances did not share their tables");
            break;
        }
    }
}
BENCHMARK (BM_StagePrepareSharesTables)->Unit (benchmark::kMicrosecond);

static void BM_StagePrepareUnchangedCoefficients (benchmark::State& state)
{
    auto stage = std::make_unique<ModulatorStage> (pushPullTriodeCoefficients);
    stage->prepare (stageRate);
    for (auto _ : state)
        stage->prepare (stageRate);
}
BENCHMARK (BM_StagePrepareUnchangedCoefficients)->Unit (benchmark::kMicrosecond);
