// j294host's "bench" command: times the plug-in's processBlock the way a host drives it.
#pragma once

#include <juce_core/juce_core.h>

namespace j294host
{
/** Loads the bundle, applies the settings, prepares it and feeds it the named signal block by block,
    timing only the processBlock calls; prints seconds of audio per second of processing. Arguments
    after the bundle: [--signal NAME] [--rate R] [--block N] [--seconds S] [PARAM=TEXT ...].
    Returns the process exit code. */
int runBenchmark (const juce::File& bundle, const juce::StringArray& args);
} // namespace j294host
