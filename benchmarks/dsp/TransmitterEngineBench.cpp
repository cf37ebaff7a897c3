// Cost of the whole transmitter engine per host frame, by rate band, with every effect active.
#include "dsp/ModulatorStage.h"
#include "dsp/TransmitterEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using j294::stage::ModulatorStage;
using j294::stage::pushPullTriodeCoefficients;

namespace
{
constexpr int hostBlock = 512;

struct Rig
{
    std::unique_ptr<ModulatorStage> stage = std::make_unique<ModulatorStage> (pushPullTriodeCoefficients);
    TransmitterEngine engine { stage.get() };
    std::vector<double> sourceLeft, sourceRight, left, right;
    bool flip = false;

    Rig (double rate, bool mono)
    {
        engine.setChannelMode (mono);
        engine.setDepthTarget (0.9);
        engine.setDriveTarget (6.0);
        stage->setControlTargets (0.6, 0.4, 0.5, 0.9);
        engine.prepare (hostBlock, rate);
        for (int n = 0; n < hostBlock; ++n)
        {
            const double t = n / rate;
            sourceLeft.push_back (0.5 * std::sin (2.0 * M_PI * 440.0 * t) + 0.2 * std::sin (2.0 * M_PI * 3100.0 * t));
            sourceRight.push_back (0.4 * std::sin (2.0 * M_PI * 660.0 * t + 0.3));
        }
    }

    /** One host block with every control ramping toward a new target and the drift clock running. */
    void block()
    {
        flip = ! flip;
        engine.setDriveTarget (flip ? 9.0 : 3.0);
        engine.setDepthTarget (flip ? 0.92 : 0.85);
        stage->setControlTargets (flip ? 0.7 : 0.5, flip ? 0.45 : 0.15, flip ? 0.6 : 0.3, 0.9);
        left = sourceLeft;
        right = sourceRight;
        engine.process (left.data(), right.data(), left.data(), right.data(), hostBlock);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }
};

void reportPerFrame (benchmark::State& state, double rate)
{
    const double frames = static_cast<double> (state.iterations()) * hostBlock;
    // Seconds of CPU per frame, which the console shows scaled (as bench_processor does), e.g. "260.1ns".
    state.counters["ns_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
}
} // namespace

static void BM_EngineStereo (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    Rig rig (rate, false);
    for (auto _ : state)
        rig.block();
    reportPerFrame (state, rate);
}
BENCHMARK (BM_EngineStereo)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000);

/** The same on each build of the kernels this CPU runs (0 generic, 1 AVX2, 2 AVX-512): what machines
    without the newer instruction sets get. */
static void BM_EngineStereoOnPath (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const auto path = static_cast<j294::core::VectorPath> (state.range (1));
    if (! j294::core::canRun (path))
    {
        state.SkipWithError ("this CPU cannot run that path");
        return;
    }
    Rig rig (rate, false);
    rig.engine.setVectorPath (path);
    for (auto _ : state)
        rig.block();
    reportPerFrame (state, rate);
}
BENCHMARK (BM_EngineStereoOnPath)->ArgNames ({ "rate", "path" })->ArgsProduct ({ { 48000, 96000 }, { 0, 1, 2 } });

static void BM_EngineMono (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    Rig rig (rate, true);
    for (auto _ : state)
        rig.block();
    reportPerFrame (state, rate);
}
BENCHMARK (BM_EngineMono)->Arg (48000);

/** Preparing a new engine and stage for a rate: the filter designs and the stage's curve tables. */
static void BM_EnginePrepare (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto stage = std::make_unique<ModulatorStage> (pushPullTriodeCoefficients);
        auto engine = std::make_unique<TransmitterEngine> (stage.get());
        state.ResumeTiming();
        engine->prepare (hostBlock, rate);
        benchmark::DoNotOptimize (engine->getLatencySamples());
    }
}
BENCHMARK (BM_EnginePrepare)->Arg (44100)->Arg (96000)->Arg (192000)->Unit (benchmark::kMillisecond);

/** The rate changes alone (no stage, mono codec), to split the engine's time between filters and model. */
static void BM_EngineFiltersOnly (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    TransmitterEngine engine;
    engine.setChannelMode (true);
    engine.prepare (hostBlock, rate);
    std::vector<double> left (hostBlock, 0.1), right (hostBlock, 0.2);
    for (auto _ : state)
    {
        engine.process (left.data(), right.data(), left.data(), right.data(), hostBlock);
        benchmark::DoNotOptimize (left.data());
    }
    reportPerFrame (state, rate);
}
BENCHMARK (BM_EngineFiltersOnly)->Arg (48000)->Arg (96000);

/** The encoder, stage and decoder alone at the 4x rate of 48 kHz: one host block's worth of samples. */
static void BM_EngineCodecAndStage192k (benchmark::State& state)
{
    Rig rig (192000.0, false);
    std::vector<double> left (4 * hostBlock), right (4 * hostBlock);
    for (size_t n = 0; n < left.size(); ++n)
    {
        left[n] = rig.sourceLeft[n % hostBlock];
        right[n] = rig.sourceRight[n % hostBlock];
    }
    rig.engine.prepare (4 * hostBlock, 192000.0);
    for (auto _ : state)
    {
        auto l = left, r = right;
        rig.engine.encodeStageDecode (l.data(), r.data(), l.data(), r.data(), 4 * hostBlock);
        benchmark::DoNotOptimize (l.data());
    }
    reportPerFrame (state, 48000.0);
}
BENCHMARK (BM_EngineCodecAndStage192k);
