// Reading a parameter's value out of a hosted plug-in's state chunk, as the module itself stored it,
// and the bytes of a preset file as the module writes one.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>
#include <memory>
#include <string>

namespace hosttest
{
/** The module's own state inside a state chunk the hosting side saved (wrapped there,
    base64-encoded); null when it cannot be read. */
inline std::unique_ptr<juce::XmlElement> storedModuleState (const juce::MemoryBlock& chunk)
{
    const auto head = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
    if (head == nullptr)
        return nullptr;
    juce::MemoryBlock component;
    component.fromBase64Encoding (head->getChildElementAllSubText ("IComponent", {}));
    return juce::AudioProcessor::getXmlFromBinary (component.getData(), static_cast<int> (component.getSize()));
}

/** A parameter's plain value in a state chunk the hosting side saved; NaN when it cannot be read.
    Read from the chunk because a change the plug-in makes on its own (a MIDI-mapped controller, a
    preset it loads) reaches the host's edit controller but not the hosting side's parameter cache. */
inline float storedPlainValue (const juce::MemoryBlock& chunk, const juce::String& id)
{
    const auto state = storedModuleState (chunk);
    if (state == nullptr)
        return std::numeric_limits<float>::quiet_NaN();
    for (const auto* p : state->getChildWithTagNameIterator ("PARAM"))
        if (p->getStringAttribute ("id") == id)
            return static_cast<float> (p->getDoubleAttribute ("value"));
    return std::numeric_limits<float>::quiet_NaN();
}

/** A preset file's bytes that set Drive (in dB) and leave everything else at its default. */
inline std::string presetFileBytes (float driveDb)
{
    juce::XmlElement root ("J294");
    root.setAttribute ("fmt", 1);
    auto* drive = root.createNewChildElement ("PARAM");
    drive->setAttribute ("id", "vn_j294_drive_s");
    drive->setAttribute ("value", driveDb);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

inline float storedPlainValue (juce::AudioPluginInstance& instance, const juce::String& id)
{
    juce::MemoryBlock chunk;
    instance.getStateInformation (chunk);
    return storedPlainValue (chunk, id);
}
} // namespace hosttest
