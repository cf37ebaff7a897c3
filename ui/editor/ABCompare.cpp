// A/B comparison as the editor shows it: the slot names and modified-mark baselines it keeps per slot,
// the messages, and the fresh baseline after every load.
#include "ui/editor/PluginEditor.h"

#include "platform/ProductConstants.h"

#include <algorithm>

namespace
{
juce::String slotLetter (int slot)
{
    return slot == 0 ? "A" : "B";
}
} // namespace

void PluginEditor::copyABSlot()
{
    if (bankBar == nullptr)
        return;

    auto& slots = pluginProcessor.abSlots;
    const auto current = (size_t) juce::jlimit (0, 1, slots.current);
    slots.names[current] = bankBar->presetName;
    slots.baselines[current] = modifiedBaseline;
    slots.copyToOtherSlot();

    showMessage ("A/B - copied " + slotLetter ((int) current) + " over " + slotLetter (1 - (int) current)
                 + "; both slots now match.");
}

void PluginEditor::switchABSlot (int targetSlot)
{
    auto& slots = pluginProcessor.abSlots;
    if (bankBar == nullptr || targetSlot == slots.current || ! juce::isPositiveAndBelow (targetSlot, 2))
        return;

    const auto current = (size_t) juce::jlimit (0, 1, slots.current);
    slots.names[current] = bankBar->presetName;
    slots.baselines[current] = modifiedBaseline;

    const auto target = (size_t) targetSlot;
    if (slots.switchToSlot (targetSlot) == 2)
    {
        bankBar->setPresetName (slots.names[target]);
        modifiedBaseline = slots.baselines[target];
        // The bypass state is heard on both slots alike; it never counts as a change of the sound.
        if (const auto* bypass = pluginProcessor.apvts.getRawParameterValue (ParameterIds::bypassId))
            modifiedBaseline[ParameterIds::bypassId] = bypass->load();
        showMessage ("A/B - now on " + slotLetter (targetSlot) + ": " + slots.names[target] + ".");
    }
    else
    {
        showMessage ("A/B - " + slotLetter (targetSlot) + " started from " + slotLetter (1 - targetSlot)
                     + "; change something, then compare.");
    }

    updateModifiedMark();
    if (abSwitchIcon != nullptr)
        abSwitchIcon->repaint();
    if (abCopyIcon != nullptr)
        abCopyIcon->repaint();
}

void PluginEditor::takeModifiedBaseline()
{
    modifiedBaseline = pluginProcessor.abSlots.currentBaseline();
}

void PluginEditor::presetLoaded (const juce::String& name)
{
    bankBar->setPresetName (name);
    bankBrowser->loadedName = name;
    takeModifiedBaseline();
    pluginProcessor.abSlots.baselines[(size_t) juce::jlimit (0, 1, pluginProcessor.abSlots.current)] = modifiedBaseline;
    bankBar->setModified (false);
}

void PluginEditor::updateModifiedMark()
{
    if (bankBar == nullptr || modifiedBaseline.empty())
        return;
    auto& tree = pluginProcessor.apvts;
    const auto differs = std::any_of (modifiedBaseline.begin(), modifiedBaseline.end(), [&tree] (const auto& entry)
    {
        // Dump Info is the editor's own signal to the host, flipped on view changes: never a change
        // of the sound, even in a baseline that holds it.
        if (entry.first == ParameterIds::infoDumpId)
            return false;
        const auto* raw = tree.getRawParameterValue (entry.first);
        // NaN on either side counts as a change.
        return raw != nullptr && ! (raw->load() == entry.second);
    });
    bankBar->setModified (differs);
}
