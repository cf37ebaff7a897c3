// j294host: loads a VST3 bundle and reports on it, renders audio through it, checks its state, times it,
// or measures what its open editor costs.
#include "HostBenchmark.h"
#include "HostSession.h"
#include "WindowCost.h"
#include "platform/OutsideText.h"
#include "tools/support/TestSignals.h"

#include <iostream>

namespace
{
// Prints the synopsis of every command and the known signal names. Returns 2, unlike fail's 1, so
// a bad command line and a failed run exit with different codes.
int usage()
{
    std::cerr << "usage:\n"
                 "  j294host info BUNDLE\n"
                 "  j294host render BUNDLE [--in WAV | --signal NAME] --out WAV [--rate R] [--block N]\n"
                 "                  [--seconds S] [--double] [--cc CC=VALUE ...] [PARAM=TEXT ...]\n"
                 "  j294host state BUNDLE\n"
                 "  j294host bench BUNDLE [--signal NAME] [--rate R] [--block N] [--seconds S] [PARAM=TEXT ...]\n"
                 "  j294host window BUNDLE [--signal NAME] [--seconds S] [--width W] [PARAM=TEXT ...]\n"
                 "signals: "
              << j294host::testSignalNames().joinIntoString (", ") << "\n";
    return 2;
}

int fail (const juce::String& message)
{
    std::cerr << "j294host: " << message << "\n";
    return 1;
}

// Converts a linear level to dBFS with two decimals: 0.5 gives "-6.02 dBFS". Zero or negative
// levels print "-inf dBFS" without going through the logarithm.
juce::String dbText (double linear)
{
    return linear > 0.0 ? juce::String (juce::Decibels::gainToDecibels (linear, -300.0), 2) + " dBFS" : "-inf dBFS";
}

// Parses its options, then builds the input, loads the plug-in at the chosen rate and block size,
// renders, writes the WAV and prints a report, in that order. Any failure stops at that step with
// exit code 1.
int runRender (const juce::File& bundle, const juce::StringArray& args)
{
    j294host::RenderOptions options;
    juce::File inFile, outFile;
    // The signal name and length are used only when no --in file is given.
    juce::String signal = "program";
    double seconds = 4.0;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Consumes the argument after a flag by advancing i. A flag given last gets an empty
        // string, so "--rate" at the end yields a rate of 0 and fails the check below.
        auto next = [&]() { return i + 1 < args.size() ? args[++i] : juce::String(); };
        // An argument that is neither a known flag nor contains "=" ends parsing with the usage
        // text.
        if (arg == "--in")
            inFile = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg == "--out")
            outFile = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg == "--signal")
            signal = next();
        else if (arg == "--rate")
            options.sampleRate = next().getDoubleValue();
        else if (arg == "--block")
            options.blockSize = next().getIntValue();
        else if (arg == "--seconds")
            seconds = next().getDoubleValue();
        else if (arg == "--double")
            options.doublePrecision = true;
        else if (arg == "--cc")
        {
            // "--cc 74=100" adds a control change with number 74 and value 100. Without "=", the
            // whole text becomes the number and the value is 0.
            const auto spec = next();
            options.controlChanges.push_back ({ spec.upToFirstOccurrenceOf ("=", false, false).getIntValue(),
                                                spec.fromFirstOccurrenceOf ("=", false, false).getIntValue(), 0 });
        }
        else if (arg.contains ("="))
            options.settings.emplace_back (arg.upToFirstOccurrenceOf ("=", false, false),
                                           arg.fromFirstOccurrenceOf ("=", false, false));
        else
            return usage();
    }

    // Rejects a missing --out, a rate under 8000 Hz, a block under one sample or a non-positive
    // length. The length is checked even when --in makes it unused.
    if (outFile == juce::File() || options.sampleRate < 8000.0 || options.blockSize < 1 || seconds <= 0.0)
        return usage();

    juce::AudioBuffer<float> input;
    juce::String error;
    if (inFile != juce::File())
    {
        if (! j294host::readWav (inFile, input, options.sampleRate, error))
            return fail (error);
    }
    else if (! j294host::makeTestSignal (signal, options.sampleRate,
                                         static_cast<int> (seconds * options.sampleRate), input))
        return fail ("unknown signal: " + signal);

    // The plug-in is loaded only after the input exists, so a bad file or signal name fails before
    // it is touched.
    auto instance = j294host::loadPlugin (bundle, options.sampleRate, options.blockSize, error);
    if (instance == nullptr)
        return fail (error);

    juce::AudioBuffer<float> output;
    j294host::RenderResult result;
    if (! j294host::render (*instance, input, output, options, result, error))
        return fail (error);
    if (! j294host::writeWav (outFile, output, options.sampleRate, error))
        return fail (error);

    std::cout << "bundle: " << bundle.getFullPathName() << "\n"
              << "plug-in: " << instance->getName() << "\n"
              << "rendered: " << output.getNumSamples() << " samples, " << output.getNumChannels()
              << " channels at " << options.sampleRate << " Hz ("
              << (options.doublePrecision ? "double" : "single") << " precision, block "
              << options.blockSize << ")\n"
              << "latency: " << result.latencySamples << " samples\n"
              << "input:  RMS " << dbText (result.input.rms) << ", peak " << dbText (result.input.peak) << "\n"
              << "output: RMS " << dbText (result.output.rms) << ", peak " << dbText (result.output.peak) << "\n"
              << "written: " << outFile.getFullPathName() << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Keeps JUCE's GUI subsystems alive for the whole run, which the window command needs to open
    // its editor window.
    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
    {
        // An argument that is not valid UTF-8 aborts the run, naming its position in argv.
        const auto arg = j294::textFromOutside (argv[i]);
        if (! arg.has_value())
            return fail ("argument " + juce::String (i) + " is not UTF-8 text");
        args.add (*arg);
    }
    if (args.size() < 2)
        return usage();

    const auto command = args[0];
    // A relative bundle path resolves against the working directory.
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
    // Drops the command and bundle so each runner sees only its own options.
    args.removeRange (0, 2);

    if (command == "info")
    {
        juce::String error;
        const auto text = j294host::describePlugin (bundle, error);
        // An empty description means loading failed, with the reason left in error.
        if (text.isEmpty())
            return fail (error);
        std::cout << text;
        return 0;
    }
    if (command == "render")
        return runRender (bundle, args);
    if (command == "bench")
        return j294host::runBenchmark (bundle, args);
    if (command == "window")
        return j294host::runWindowCost (bundle, args);
    if (command == "state")
    {
        juce::String report;
        const auto ok = j294host::stateRoundTrip (bundle, report);
        // The report is printed whether or not the round trip passed; only the exit code tells the
        // two apart.
        std::cout << report;
        return ok ? 0 : 1;
    }
    return usage();
}
