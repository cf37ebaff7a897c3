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

/** Removes every child of this tag, compared ignoring case as XmlElement::getChildByName does, without
    its debug assertion on a match that differs in case (a chunk from elsewhere may spell a tag so). */
void removeChildrenNamed (juce::XmlElement& parent, const char* tag)
{
    for (auto* child = parent.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (child->getTagName().equalsIgnoreCase (tag))
            parent.removeChildElement (child, true);
        child = next;
    }
}

/** Readies a restored document for the parameter tree, at every depth. Text between elements goes: the
    tree has nothing to hold it, and JUCE flags text handed to ValueTree::fromXml as misuse. Of an
    attribute repeated on one element only the first copy stays: the tree would keep every copy and read
    the first, so the checks below would see one value while a later save wrote another. */
void tidyForTree (juce::XmlElement& element)
{
    element.deleteAllTextElements();

    juce::StringArray names, values;
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        if (names.contains (element.getAttributeName (i)))
            continue;
        names.add (element.getAttributeName (i));
        values.add (element.getAttributeValue (i));
    }
    if (names.size() < element.getNumAttributes())
    {
        element.removeAllAttributes();
        for (int i = 0; i < names.size(); ++i)
            element.setAttribute (names[i], values[i]);
    }

    for (auto* child : element.getChildIterator())
        tidyForTree (*child);
}

/** The VU calibrations the meter offers, in dBFS. */
bool isVuCalibrationStep (double v)
{
    return v == -18.0 || v == -14.0 || v == -10.0 || v == -6.0;
}
} // namespace

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);

    // Each parameter's element carries the value the parameter holds. The tree alone can miss it: a
    // restored value the parameter snapped or clamped, or left out so the default applied, stays in the
    // tree as it came whenever the parameter itself did not move. A parameter a host set to NaN stays so
    // until the next housekeeping pass; the chunk carries its default instead, and no non-finite number
    // reaches the XML writer.
    auto tree = apvts.copyState();
    for (auto child : tree)
    {
        const auto id = child.getProperty ("id").toString();
        auto* parameter = apvts.getParameter (id);
        auto* plain = apvts.getRawParameterValue (id);
        if (parameter == nullptr || plain == nullptr)
            continue;
        const auto value = plain->load();
        child.setProperty ("value", std::isfinite (value) ? value : parameter->convertFrom0to1 (parameter->getDefaultValue()),
                           nullptr);
    }

    auto xml = tree.createXml();
    if (xml == nullptr)
        return;

    removeChildrenNamed (*xml, "ABSlots");

    // A loaded chunk leaves these in the tree; written afresh, they always come last and in this order,
    // so one state saves as the same bytes whether or not it came from a load (hosts compare chunks to
    // see whether a session changed).
    for (const auto* key : { &StateKeys::versionKey, &StateKeys::negWarnKey, &StateKeys::vuCalKey,
                             &StateKeys::scopeViewKey, &StateKeys::loadedNameKey, &StateKeys::loadedPathKey,
                             &StateKeys::loadedMtimeKey, &StateKeys::formatKey })
        xml->removeAttribute (*key);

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
    // Tags compare ignoring case, as hasTagName does, without its debug assertion.
    const auto accepted = xml != nullptr && xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString());
    if (accepted)
    {
        tidyForTree (*xml);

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

        // Mappings and A/B slots live elsewhere: a chunk that carries them never applies them, nor keeps
        // a second copy in the tree.
        for (const auto* tag : { "J294MIDIMAP", "ABSlots" })
            removeChildrenNamed (*xml, tag);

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
        currentPresetStamp = {};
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
            currentPresetStamp = stampFromTime (time);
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

bool PluginProcessor::hasStoredEditorWidth()
{
    const juce::ScopedLock lock (stateLock);
    return apvts.state.hasProperty (StateKeys::widthKey) || apvts.state.hasProperty (StateKeys::legacyWidthKey);
}

void PluginProcessor::storeEditorWidth (int width)
{
    const juce::ScopedLock lock (stateLock);
    editorWidth.exchange (width);
    apvts.state.setProperty (StateKeys::widthKey, width, nullptr);
}
