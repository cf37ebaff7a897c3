// The two A/B comparison slots: each a sound, the name it came from and a baseline of values.
#pragma once

#include "presets/PresetData.h"

#include <array>
#include <map>

class PluginProcessor;

class ABSlotStore
{
public:
    explicit ABSlotStore (PluginProcessor* ownerToUse) : owner (ownerToUse) {}

    /** Both slots take the live sound (without Bypass) under the given name. */
    void seedFromCurrentState (const juce::String& name);
    /** The raw value of every parameter that makes the sound (all but Dump Info), by ID: what the
        modified mark compares with. */
    std::map<juce::String, float> currentBaseline() const;

    /** 0: nothing done; 1: the empty target became a copy of the current slot; 2: the target's
        sound was applied. The live sound is stored in the current slot first. */
    int switchToSlot (int slot);

    /** The other slot takes the live sound with the current slot's name and baseline. */
    void copyToOtherSlot();

    PluginProcessor* owner;
    std::array<PresetData, 2> slots;
    std::array<bool, 2> valid { false, false };
    int current = 0;
    std::array<juce::String, 2> names { juce::String ("INIT"), juce::String ("INIT") };
    std::array<std::map<juce::String, float>, 2> baselines;
};
