// Timing the plug-in in a host: the real-time factor of processBlock alone, as a host's audio thread
// sees it (the VST3 wrapper, the processor and the engine), without loading, preparing or file output.
#include "HostBenchmark.h"

#include "HostSession.h"
#include "tools/support/TestSignals.h"

#include <chrono>
#include <iostream>

namespace j294host
{
namespace
{
struct BenchOptions
{
    juce::String signal = "noise";
    double seconds = 20.0;
    RenderOptions render;
};

bool parse (const juce::StringArray& args, BenchOptions& options)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        auto next = [&]() { return i + 1 < args.size() ? args[++i] : juce::String(); };
        if (arg == "--signal")
            options.signal = next();
        else if (arg == "--rate")
            options.render.sampleRate = next().getDoubleValue();
        else if (arg == "--block")
            options.render.blockSize = next().getIntValue();
        else if (arg == "--seconds")
            options.seconds = next().getDoubleValue();
        else if (arg.contains ("="))
            options.render.settings.emplace_back (arg.upToFirstOccurrenceOf ("=", false, false),
                                                  arg.fromFirstOccurrenceOf ("=", false, false));
        else
            return false;
    }
    // Bounds keep the signal buffer sane: at most ten minutes of audio.
    return options.render.sampleRate >= 8000.0 && options.render.sampleRate <= 768000.0
           && options.render.blockSize >= 1 && options.render.blockSize <= 65536
           && options.seconds > 0.0 && options.seconds <= 600.0;
}
} // namespace

int runBenchmark (const juce::File& bundle, const juce::StringArray& args)
{
    BenchOptions options;
    if (! parse (args, options))
    {
        std::cerr << "usage: j294host bench BUNDLE [--signal NAME] [--rate R] [--block N] [--seconds S]"
                     " [PARAM=TEXT ...]\n";
        return 2;
    }

    const auto rate = options.render.sampleRate;
    const auto blockSize = options.render.blockSize;
    const auto frames = static_cast<int> (options.seconds * rate);
    juce::AudioBuffer<float> input;
    if (! makeTestSignal (options.signal, rate, frames, input))
    {
        std::cerr << "j294host: unknown signal: " << options.signal << "\n";
        return 1;
    }

    juce::String error;
    auto instance = loadPlugin (bundle, rate, blockSize, error);
    if (instance == nullptr || ! applySettings (*instance, options.render.settings, error))
    {
        std::cerr << "j294host: " << error << "\n";
        return 1;
    }

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    if (! instance->setBusesLayout (layout))
    {
        std::cerr << "j294host: the plug-in refuses the stereo layout\n";
        return 1;
    }
    instance->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    instance->setRateAndBufferSizeDetails (rate, blockSize);
    instance->prepareToPlay (rate, blockSize);

    // The block the host hands over: the signal is copied in before each call, as a host fills its
    // buffers; that copy is a few hundred nanoseconds against tens of microseconds of processing.
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const auto blocks = frames / blockSize;
    std::chrono::steady_clock::duration busy {};
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, b * blockSize, blockSize);
        const auto start = std::chrono::steady_clock::now();
        instance->processBlock (block, midi);
        busy += std::chrono::steady_clock::now() - start;
    }
    instance->releaseResources();

    const auto processed = static_cast<double> (blocks) * blockSize / rate;
    const auto seconds = std::chrono::duration<double> (busy).count();
    std::cout << "plug-in: " << instance->getName() << "\n"
              << "signal: " << options.signal << ", " << processed << " s at " << rate << " Hz, block "
              << blockSize << "\n"
              << "processing: " << seconds << " s\n"
              << "realtime_x: " << (seconds > 0.0 ? processed / seconds : 0.0) << "\n";
    return 0;
}
} // namespace j294host
