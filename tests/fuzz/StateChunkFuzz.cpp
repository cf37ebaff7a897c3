// libFuzzer target: host state chunks through PluginProcessor::setStateInformation, then a save. Beyond
// crashes it checks that what was saved comes back: a fresh instance loading the save saves the same
// bytes. One processor takes the inputs for the whole run, in a private home so no user folder is touched.
#include "FailOnAssertion.h"
#include "processor/PluginProcessor.h"
#include "tools/support/ToolSupport.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{
PluginProcessor* processor = nullptr;
juce::MemoryBlock* lastChecked = nullptr;

juce::String asText (const juce::MemoryBlock& chunk)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
    return xml != nullptr ? xml->toString() : juce::String ("(no XML)");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static const auto home = j294tools::usePrivateHome ("fuzz").getFullPathName().toStdString();
    if (home.empty())
        std::abort();
    // libFuzzer ends a timed run through exit(), so the private home goes with it.
    std::atexit ([] { j294tools::removeTree (home); });

    // Started for the whole run, not by a static initialiser object: that would be torn down after JUCE's
    // own static registry, at exit. Handlers registered with atexit run before the statics constructed
    // earlier are destroyed, so JUCE is shut down while its singletons' holders still exist.
    juce::initialiseJuce_GUI();
    j294fuzz::failOnAssertion();
    processor = new PluginProcessor();
    lastChecked = new juce::MemoryBlock();
    std::atexit ([]
    {
        delete processor;
        delete lastChecked;
        juce::shutdownJuce_GUI();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    processor->setStateInformation (data, static_cast<int> (size > INT_MAX ? INT_MAX : size));
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    // A refused chunk leaves the state as it was, so every state an accepted chunk made is checked
    // once: the first time it is saved.
    if (saved == *lastChecked)
        return 0;
    *lastChecked = saved;

    PluginProcessor fresh;
    fresh.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    juce::MemoryBlock savedAgain;
    fresh.getStateInformation (savedAgain);
    if (savedAgain != saved)
    {
        std::cerr << "state did not survive a save and load:\n" << asText (saved) << "\nsaved again:\n"
                  << asText (savedAgain) << std::endl;
        std::abort();
    }
    return 0;
}
