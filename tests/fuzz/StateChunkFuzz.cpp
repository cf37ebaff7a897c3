// libFuzzer target: host state chunks through PluginProcessor::setStateInformation, then a save.
// One processor serves the whole run, in a private home so no user folder is touched.
#include "processor/PluginProcessor.h"
#include "tools/support/ToolSupport.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{
PluginProcessor* processor = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static const auto home = j294tools::usePrivateHome ("fuzz").getFullPathName().toStdString();
    if (home.empty())
        std::abort();
    // libFuzzer ends a timed run through exit(), so the private home goes with it.
    std::atexit ([] { std::filesystem::remove_all (home); });

    // Started for the whole run and never shut down: a static initialiser object would be torn down
    // after JUCE's own static registry, at exit.
    juce::initialiseJuce_GUI();
    processor = new PluginProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    processor->setStateInformation (data, static_cast<int> (size > INT_MAX ? INT_MAX : size));
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    return 0;
}
