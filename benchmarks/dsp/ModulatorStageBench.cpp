// Cost of the modulator stage: per sample at the 4x rate of 48 kHz, and the table build in prepare.
#include "dsp/ModulatorStage.h"

#include <benchmark/benchmark.h>

#include <cmath>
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
} // namespace

static void BM_StageProcess192k (benchmark::State& state)
{
    auto stage = std::make_unique<ModulatorStage> (pushPullTriodeCoefficients);
    stage->setControlTargets (0.6, 0.4, 0.5, 0.9);
    stage->prepare (stageRate);
    std::vector<double> sourceI (blockSize), sourceQ (blockSize), i (blockSize), q (blockSize);
    fillCarrier (sourceI, sourceQ, 0);

    // Every control keeps ramping (new targets each block) and the drift clock runs on.
    bool flip = false;
    for (auto _ : state)
    {
        flip = ! flip;
        stage->setControlTargets (flip ? 0.7 : 0.5, flip ? 0.45 : 0.15, flip ? 0.6 : 0.3, 0.9);
        i = sourceI;
        q = sourceQ;
        StageBlock block { i.data(), q.data(), blockSize, stageRate };
        stage->process (block);
        benchmark::DoNotOptimize (i.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_StageProcess192k);

static void BM_StagePrepareBuildsTables (benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto stage = std::make_unique<ModulatorStage> (pushPullTriodeCoefficients);
        state.ResumeTiming();
        stage->prepare (stageRate);
        benchmark::DoNotOptimize (stage->tableSets[0].curves[0][0][3000]);
    }
}
BENCHMARK (BM_StagePrepareBuildsTables)->Unit (benchmark::kMillisecond);

static void BM_StagePrepareUnchangedCoefficients (benchmark::State& state)
{
    auto stage = std::make_unique<ModulatorStage> (pushPullTriodeCoefficients);
    stage->prepare (stageRate);
    for (auto _ : state)
        stage->prepare (stageRate);
}
BENCHMARK (BM_StagePrepareUnchangedCoefficients)->Unit (benchmark::kMicrosecond);
