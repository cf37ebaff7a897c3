// Shared fixture for the controller-map tests: a real processor's parameters and clean mapping folders.
#pragma once

#include "midi/MidiCcMap.h"
#include "platform/ProductConstants.h"
#include "platform/UserFolders.h"
#include "processor/PluginProcessor.h"
#include "support/TempHome.h"
#include "tools/support/ToolSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace j294test
{
using Mappings = std::vector<std::pair<int, juce::String>>;

/** A mapping document binding each (controller, ID) pair, as a mapping file holds it. */
inline juce::XmlElement mappingXml (const Mappings& mappings)
{
    juce::XmlElement root (MidiCcMap::rootTag);
    for (const auto& [cc, id] : mappings)
    {
        auto* child = root.createNewChildElement ("map");
        child->setAttribute ("cc", cc);
        child->setAttribute ("param", id);
    }
    return root;
}

/** Set by every test that looks up the mapping folder, which runs the once-per-process folder move;
    a test of that move needs a process in which nothing did so yet (ctest runs each test alone). */
inline bool mappingFolderLookedUp = false;

inline juce::File configMidiFolder()
{
    return j294::userConfigFolder().getChildFile ("Velloran MIDI");
}

inline juce::File homeMidiFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Velloran MIDI");
}

inline void writeText (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
}

inline std::string fileBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return "<unreadable>";
    return std::string (static_cast<const char*> (data.getData()), data.getSize());
}

/** Records every normalised value handed to a parameter, exactly as the caller passed it (the
    stored value may be snapped to the parameter's interval). */
struct ValueRecorder : juce::AudioProcessorParameter::Listener
{
    explicit ValueRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ValueRecorder() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& parameter;
    std::vector<float> values;
};

/** Empties both mapping folders and marks the one-time folder move as done, so a test starts from
    nothing even when tests share one process (running the binary directly). */
inline void startWithEmptyMappingFolders()
{
    j294tools::removeTree (configMidiFolder());
    j294tools::removeTree (homeMidiFolder());
    mappingFolderLookedUp = true;
}

/** A processor's parameter tree and a map built on it, in an empty mapping folder. */
class MapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        startWithEmptyMappingFolders();
        map.initialise();
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.apvts.getParameter (id); }

    /** Replaces the bindings with the given (controller, ID) pairs and clears dirty. */
    void bind (const Mappings& mappings)
    {
        ASSERT_TRUE (map.loadFromXml (mappingXml (mappings)));
        map.dirty = false;
    }

    PluginProcessor processor;
    MidiCcMap map { &processor.apvts };
};
} // namespace j294test
