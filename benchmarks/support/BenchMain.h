// A benchmark main for code that uses JUCE: a private home, JUCE started once, Google Benchmark.
#pragma once

#include "tools/support/ToolSupport.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <functional>

namespace j294bench
{
/** Runs the registered benchmarks with HOME and the XDG folders pointed at a fresh temporary
    folder (processors write their Default preset and read their settings), then removes it.
    beforeRunning, when given, prepares shared fixtures once JUCE is up and the arguments are read. */
inline int runWithJuce (int argc, char** argv, const std::function<void()>& beforeRunning = {})
{
    const auto home = j294tools::usePrivateHome ("bench");
    if (home == juce::File())
        return 1;

    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        benchmark::Initialize (&argc, argv);
        if (! benchmark::ReportUnrecognizedArguments (argc, argv))
        {
            if (beforeRunning)
                beforeRunning();
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            result = 0;
        }
    }
    j294tools::removeTree (home);
    return result;
}
} // namespace j294bench
