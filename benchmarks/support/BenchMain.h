// A benchmark main for code that uses JUCE: a private home, JUCE started once, Google Benchmark.
#pragma once

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace j294bench
{
/** Runs the registered benchmarks with HOME and the XDG folders pointed at a fresh temporary
    folder (processors write their Default preset and read their settings), then removes it. */
inline int runWithJuce (int argc, char** argv)
{
    std::string home = "/tmp/j294-bench-XXXXXX";
    if (mkdtemp (home.data()) == nullptr)
        return 1;
    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);

    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        benchmark::Initialize (&argc, argv);
        if (! benchmark::ReportUnrecognizedArguments (argc, argv))
        {
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            result = 0;
        }
    }
    juce::File (home).deleteRecursively();
    return result;
}
} // namespace j294bench
