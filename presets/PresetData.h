// One preset in memory: what a preset file holds, what the processor captures and applies, and what
// the A/B store keeps twice.
#pragma once

#include <juce_core/juce_core.h>

#include <map>

struct PresetData
{
    /** Display name; a read sets it to the file name without extension. */
    juce::String name;
    /** The description (stored as the extra value "j294_presetnote"). */
    juce::String note;
    /** Tags in stored order (stored as the extra value "j294_presettags"). */
    juce::StringArray tags;
    /** Format number from the root's "fmt" attribute; the writer always writes 1. */
    int fmt = 1;
    /** Channel mode (0 none, 1 MID, 2 SIDE, 3 L, 4 R). Nothing sets these yet; copies carry them. */
    bool hasChannelMode = false;
    int channelMode = 0;
    /** Parameter ID to plain (not normalised) value, ordered by ID in code-point order. */
    std::map<juce::String, float> params;
    /** Carried along by copies; nothing reads or stores it. */
    bool flag = false;
    /** Further extra values by key; not stored by the writer. */
    std::map<juce::String, juce::String> extras;
};
