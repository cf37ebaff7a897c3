// The host state chunk: the parameter tree as XML with the view settings and the loaded preset.
#include "platform/NumberText.h"
#include "platform/ProductConstants.h"
#include "presets/Favourites.h"
#include "presets/PresetFile.h"
#include "presets/PresetTexts.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
// A state chunk is a few kilobytes; anything far larger or deeper is not ours and could exhaust the
// host's stack in the XML parser.
constexpr int maxStateBytes = 65536;
constexpr int maxStateNesting = 64;

constexpr int minEditorWidth = 455;
constexpr int maxEditorWidth = 2275;
constexpr double minNegWarn = 80.0, maxNegWarn = 95.0;

/** The VU calibrations the meter offers, in dBFS. */
bool isVuCalibrationStep (double v)
{
    return v == -18.0 || v == -14.0 || v == -10.0 || v == -6.0;
}
} // namespace

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);

    // A parameter a host set to NaN stays so until the next housekeeping pass; the chunk carries its
    // default instead, and no non-finite number reaches the XML writer.
    auto tree = apvts.copyState();
    for (auto child : tree)
    {
        const auto& value = child.getProperty ("value");
        if (value.isDouble() && ! std::isfinite (static_cast<double> (value)))
            if (auto* parameter = apvts.getParameter (child.getProperty ("id").toString()))
                child.setProperty ("value", parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
    }

    auto xml = tree.createXml();
    if (xml == nullptr)
        return;

    if (auto* slots = xml->getChildByName ("ABSlots"))
        xml->removeChildElement (slots, true);

    xml->setAttribute (StateKeys::versionKey, JucePlugin_VersionString);
    xml->setAttribute (StateKeys::negWarnKey, static_cast<double> (negWarnThreshold.load()));
    xml->setAttribute (StateKeys::vuCalKey, static_cast<double> (vuCalibration.load()));
    xml->setAttribute (StateKeys::scopeViewKey, scopeView.load());
    xml->setAttribute (StateKeys::loadedNameKey, currentPresetName);
    xml->setAttribute (StateKeys::loadedPathKey, bankKeyForFile (currentPresetFile));
    xml->setAttribute (StateKeys::loadedMtimeKey, juce::String (currentPresetMtime));
    xml->setAttribute (StateKeys::formatKey, 1);

    copyXmlToBinary (*xml, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 1 || sizeInBytes > maxStateBytes)
        return;
    if (xmlNestingDepth (static_cast<const char*> (data), sizeInBytes) > maxStateNesting)
        return;

    auto xml = getXmlFromBinary (data, sizeInBytes);
    const auto accepted = xml != nullptr && xml->hasTagName (apvts.state.getType().toString());
    if (accepted)
    {
        // A non-finite value loses its attribute, so the parameter takes its default; a finite one is
        // written back in plain form, so the parameter tree never reads the text it came in. Every
        // child is checked, not only PARAM elements: the parameter tree binds any child whose id
        // names a parameter, whatever its tag.
        for (auto* child : xml->getChildIterator())
        {
            if (! child->hasAttribute ("value"))
                continue;
            const auto value = j294::readDecimal (child->getStringAttribute ("value"));
            if (std::isfinite (value))
                child->setAttribute ("value", value);
            else
                child->removeAttribute ("value");
        }

        const auto& widthAttribute = xml->hasAttribute (StateKeys::widthKey) ? StateKeys::widthKey : StateKeys::legacyWidthKey;
        if (xml->hasAttribute (widthAttribute))
            editorWidth.store (juce::jlimit (minEditorWidth, maxEditorWidth, xml->getIntAttribute (widthAttribute)));

        // Mappings and A/B slots live elsewhere: a chunk that carries them never applies them.
        for (const auto* tag : { "J294MIDIMAP", "ABSlots" })
            if (auto* child = xml->getChildByName (tag))
                xml->removeChildElement (child, true);

        if (xml->hasAttribute (StateKeys::negWarnKey))
        {
            const auto v = j294::readDecimal (xml->getStringAttribute (StateKeys::negWarnKey));
            negWarnThreshold.store (static_cast<float> (std::isfinite (v) ? juce::jlimit (minNegWarn, maxNegWarn, v) : maxNegWarn));
            xml->removeAttribute (StateKeys::negWarnKey);
        }
        if (xml->hasAttribute (StateKeys::vuCalKey))
        {
            const auto v = j294::readDecimal (xml->getStringAttribute (StateKeys::vuCalKey));
            vuCalibration.store (static_cast<float> (isVuCalibrationStep (v) ? v : -18.0));
            xml->removeAttribute (StateKeys::vuCalKey);
        }
        if (xml->hasAttribute (StateKeys::scopeViewKey))
        {
            const auto v = xml->getIntAttribute (StateKeys::scopeViewKey);
            scopeView.store (v >= 0 && v <= 2 ? v : 0);
            xml->removeAttribute (StateKeys::scopeViewKey);
        }
    }

    // The loaded preset is derived again from the tree, also when the chunk held nothing usable. The
    // editor writes the window width into this tree under the same lock.
    juce::ValueTree tree;
    juce::String name;
    {
        const juce::ScopedLock lock (stateLock);
        if (accepted)
            apvts.replaceState (juce::ValueTree::fromXml (*xml));
        tree = apvts.copyState();
        name = sanitiseDisplayText (tree.getProperty (StateKeys::loadedNameKey).toString());
        currentPresetName = name;
        currentPresetFile = juce::File();
        currentPresetMtime = 0;
    }

    const auto key = tree.getProperty (StateKeys::loadedPathKey).toString();
    if (key.isNotEmpty())
    {
        const auto file = fileForBankKey (key);
        if (file != juce::File() && file.existsAsFile())
        {
            const auto time = tree.getProperty (StateKeys::loadedMtimeKey).toString().getLargeIntValue();
            const juce::ScopedLock lock (stateLock);
            currentPresetFile = file;
            currentPresetMtime = time;
        }
    }

    const auto seedName = name.isEmpty() ? juce::String ("INIT") : name;
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && mm->isThisTheMessageThread())
    {
        abSlots.seedFromCurrentState (seedName);
    }
    else
    {
        {
            const juce::ScopedLock lock (stateLock);
            slotSeederName = seedName;
        }
        slotSeeder.triggerAsyncUpdate();
    }

    ++stateLoadCounter;
}
