// processBlock cost per rate band, layout, precision and block size, against the engine alone.
#include "platform/ProductConstants.h"
#include "processor/PluginProcessor.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>


namespace
{
// Converts the value from the parameter's own units into its 0 to 1 range before setting it, so
// callers can pass plain units such as 9 or -2.
void setPlain (PluginProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Every effect active, so the model does its full work. */
void activateEverything (PluginProcessor& p)
{
    setPlain (p, ParameterIds::driveId, 9.0f);
    setPlain (p, ParameterIds::sagId, 60.0f);
    setPlain (p, ParameterIds::biasId, 35.0f);
    setPlain (p, ParameterIds::mismatchId, 40.0f);
    setPlain (p, ParameterIds::mixId, 20.0f);
    setPlain (p, ParameterIds::trimId, -2.0f);
}

// A fixed seed of 11 gives every run, and both precisions, the same noise, each sample in the
// range -0.4 to 0.4.
template <typename Sample>
void fillNoise (juce::AudioBuffer<Sample>& buffer)
{
    juce::Random random (11);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, static_cast<Sample> (0.4f * (2.0f * random.nextFloat() - 1.0f)));
}

// With kIsRate and kInvert, ns_per_frame is CPU seconds per frame. For example, 1000 iterations of
// 512 frames give 512,000 frames.
void reportRate (benchmark::State& state, double rate, int block)
{
    const auto frames = static_cast<double> (state.iterations()) * block;
    state.counters["ns_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of audio per second of CPU.
    state.counters["realtime_x"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
}

/** The benchmark's arguments: host rate, channel count, block size. */
struct Setup
{
    // Reads the arguments in the order that arguments() registers them: rate, channels, block.
    explicit Setup (const benchmark::State& state)
        : rate (static_cast<double> (state.range (0))),
          channels (static_cast<int> (state.range (1))),
          block (static_cast<int> (state.range (2)))
    {
        // The effects are set before prepareToPlay, so preparing already sees every effect active.
        activateEverything (processor);
        processor.setPlayConfigDetails (channels, channels, rate, block);
        processor.prepareToPlay (rate, block);
    }

    const double rate;
    const int channels, block;
    PluginProcessor processor;
};

template <typename Sample>
void processBlock (benchmark::State& state)
{
    Setup setup (state);
    auto& p = setup.processor;
    const auto channels = setup.channels;
    const auto block = setup.block;

    // The source stays untouched and is copied into the buffer each iteration, so every block
    // processes the same noise, not the previous block's output.
    juce::AudioBuffer<Sample> source (channels, block), buffer (channels, block);
    fillNoise (source);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, source, ch, 0, block);
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRate (state, setup.rate, block);
}

/** The engine alone on the same material: the processor's own overhead is the difference. */
void engineOnly (benchmark::State& state)
{
    Setup setup (state);
    auto& p = setup.processor;
    const auto channels = setup.channels;
    const auto block = setup.block;
    // The engine is driven directly here, so the smoothing targets are handed over once, with the
    // mono flag, before the loop.
    p.updateSmoothingTargets (channels == 1);

    juce::AudioBuffer<double> source (2, block), buffer (2, block);
    fillNoise (source);
    for (auto _ : state)
    {
        buffer.copyFrom (0, 0, source, 0, 0, block);
        buffer.copyFrom (1, 0, source, channels == 1 ? 0 : 1, 0, block);
        p.engine.process (buffer.getReadPointer (0), buffer.getReadPointer (1),
                          buffer.getWritePointer (0), buffer.getWritePointer (1), block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRate (state, setup.rate, block);
}

// Registers 4 rates times 2 channel counts times 2 block sizes, 16 runs for each benchmark that
// applies it.
void arguments (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "rate", "channels", "block" });
    for (const auto rate : { 44100, 48000, 96000, 192000 })
        for (const auto channels : { 1, 2 })
            for (const auto block : { 64, 512 })
                b->Args ({ rate, channels, block });
}
} // namespace

BENCHMARK (processBlock<float>)->Apply (arguments);
BENCHMARK (processBlock<double>)->Apply (arguments);
BENCHMARK (engineOnly)->Apply (arguments);

int main (int argc, char** argv)
{
    return j294bench::runWithJuce (argc, argv);
}
