// Turning the processor's parameters into a preset record and back; the start-up Default preset.
#include "platform/ParameterGesture.h"
#include "platform/ProductConstants.h"
#include "platform/UserFileRead.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/PresetTexts.h"
#include "processor/PluginProcessor.h"

#include <cmath>

PresetData PluginProcessor::capturePresetRecord (const juce::String& name, const juce::String& note)
{
    PresetData record;
    for (auto* parameter : getParameters())
    {
        // A parameter without an ID cannot be keyed in the record, so it is skipped.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        if (withId == nullptr || withId->paramID == ParameterIds::infoDumpId)
            continue;
        // A parameter the tree does not know returns null here and stays out of the record.
        if (auto* raw = apvts.getRawParameterValue (withId->paramID))
        {
            // Conversion residue such as a trim at 0 dB is stored as a clean 0.
            const auto value = raw->load();
            record.params[withId->paramID] = std::abs (value) < 0.0001f ? 0.0f : value;
        }
    }
    record.name = applyModeSuffix (name, false, 0);
    record.note = applyModeNote (note, false, 0);
    return record;
}

// Same capture with an empty name and note, but without bypass, so anything that applies a slot
// record through applyParameterSnapshot leaves bypass where it is.
PresetData PluginProcessor::captureSlotRecord()
{
    auto record = capturePresetRecord ({}, {});
    record.params.erase (ParameterIds::bypassId);
    return record;
}

// Only IDs present in the record are touched, and IDs the tree does not know are ignored. Values
// are plain, so each is converted to the 0 to 1 range that setValueNotifyingHost expects.
void PluginProcessor::applyParameterSnapshot (const PresetData& record)
{
    for (const auto& [id, value] : record.params)
    {
        // Exact comparison with the current plain value: an unchanged parameter sends nothing to
        // the host and records no edit.
        if (auto* raw = apvts.getRawParameterValue (id); raw != nullptr && raw->load() == value)
            continue;
        // One complete gesture per changed value: the host records one edit for each.
        if (auto* parameter = apvts.getParameter (id))
            j294::asOneGesture (parameter, [parameter, plain = value] { parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain)); });
    }
}

// Works on a copy of the record and gives every ranged parameter the record lacks its default,
// converted to plain units. A missing parameter is therefore reset rather than keeping the
// previous value. Bypass and the info dump are never filled in, so they change only if the record
// itself carries them. The A/B slots are then seeded under the given name.
void PluginProcessor::applyPresetRecord (const PresetData& record, const juce::String& name)
{
    auto complete = record;
    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || ranged->paramID == ParameterIds::infoDumpId || ranged->paramID == ParameterIds::bypassId)
            continue;
        if (apvts.getParameter (ranged->paramID) != nullptr && complete.params.count (ranged->paramID) == 0)
            complete.params[ranged->paramID] = ranged->convertFrom0to1 (ranged->getDefaultValue());
    }
    applyParameterSnapshot (complete);
    abSlots.seedFromCurrentState (name);
}

// The flag is set before the file is read. A missing or unreadable Default, or one holding no
// parameters, is therefore not retried by this instance.
void PluginProcessor::loadStartupDefaultPreset()
{
    if (startupDefaultLoaded)
        return;
    startupDefaultLoaded = true;

    PresetData record;
    if (! readPresetFile (defaultPresetFile(), record) || record.params.empty())
        return;

    // The Default never changes the bypass state.
    if (auto* bypass = apvts.getRawParameterValue (ParameterIds::bypassId))
        record.params[ParameterIds::bypassId] = bypass->load();
    else
        record.params.erase (ParameterIds::bypassId);

    applyPresetRecord (record, "Default");
    // Only the name changes here; the loaded file and stamp stay as they were.
    const juce::ScopedLock lock (stateLock);
    currentPresetName = "Default";
}

// Captures the current parameters as the Default only when nothing at all exists at its path. On
// failure it leaves a message for takeStartupDefaultError and does not throw.
void PluginProcessor::writeStartupDefaultIfMissing()
{
    // Anything already there, even a pipe or a dangling link, is left as it is.
    const auto file = defaultPresetFile();
    if (j294::somethingAt (file))
        return;
    // A failed write leaves no file; the next instance tries again. The first editor says why.
    if (writePresetFile (file, capturePresetRecord ("Default", startupDefaultNote)))
        return;

    // An existing folder points to permissions or space; a missing one means the folder itself
    // could not be made.
    const auto folder = file.getParentDirectory();
    const auto reason = folder.isDirectory() ? juce::String ("the preset folder is not writable, or the disk is full.")
                                             : "the preset folder " + folder.getFullPathName().quoted() + " could not be created.";
    const juce::ScopedLock lock (stateLock);
    // Overwrites any message not yet taken.
    startupDefaultError = "The startup Default could not be written: " + reason;
}

void PluginProcessor::setCurrentPresetRecord (const juce::File& file, const juce::String& name)
{
    // The stamp is taken before the lock is: no file access while the host may be waiting for it.
    setCurrentPresetRecord (file, name, stampOf (file));
}

// Turns a modification time that was read earlier into a stamp without touching the file again.
void PluginProcessor::setCurrentPresetRecord (const juce::File& file, const juce::String& name,
                                              juce::int64 modificationTimeAsRead)
{
    setCurrentPresetRecord (file, name, stampFromTime (modificationTimeAsRead));
}

// All four fields change together under one lock, so a reader never pairs one file with another
// file's stamp. currentPresetMtime mirrors the stamp's time.
void PluginProcessor::setCurrentPresetRecord (const juce::File& file, const juce::String& name, const FileStamp& stampAsRead)
{
    const juce::ScopedLock lock (stateLock);
    currentPresetFile = file;
    currentPresetMtime = stampAsRead.modificationTime;
    currentPresetStamp = stampAsRead;
    currentPresetName = name;
}

juce::File PluginProcessor::getCurrentPresetFile()
{
    const juce::ScopedLock lock (stateLock);
    return currentPresetFile;
}

PluginProcessor::LoadedPresetRecord PluginProcessor::getLoadedPresetRecord()
{
    const juce::ScopedLock lock (stateLock);
    // File and stamp are read under one lock, so they always belong together.
    return { currentPresetFile, currentPresetStamp };
}

juce::String PluginProcessor::getCurrentPresetName()
{
    const juce::ScopedLock lock (stateLock);
    return currentPresetName;
}

void PluginProcessor::renewLoadedPresetStamp (const juce::File& file)
{
    // As in setCurrentPresetRecord: the stamp is taken before the lock is.
    const auto stamp = stampOf (file);
    const juce::ScopedLock lock (stateLock);
    // The stamp is kept only if the file is still the loaded one. If another preset was loaded
    // after stampOf ran, nothing changes.
    if (currentPresetFile != file)
        return;
    currentPresetMtime = stamp.modificationTime;
    currentPresetStamp = stamp;
}

void PluginProcessor::moveLoadedPresetRecord (const juce::File& oldFolder, const juce::File& newFolder)
{
    const juce::ScopedLock lock (stateLock);
    // Nothing happens when no file is loaded or when it lies outside the moved folder. An empty
    // result from rebaseBelow keeps the old path.
    if (currentPresetFile == juce::File() || ! currentPresetFile.isAChildOf (oldFolder))
        return;
    if (const auto moved = rebaseBelow (currentPresetFile, oldFolder, newFolder); moved != juce::File())
        currentPresetFile = moved;
}

void PluginProcessor::forgetLoadedPresetWithin (const juce::File& trashed)
{
    const juce::ScopedLock lock (stateLock);
    // Clears the record when the trashed item is the loaded file itself or any folder containing
    // it. The preset name is kept.
    if (currentPresetFile == juce::File() || ! (currentPresetFile == trashed || currentPresetFile.isAChildOf (trashed)))
        return;
    currentPresetFile = juce::File();
    currentPresetMtime = 0;
    currentPresetStamp = {};
}

juce::String PluginProcessor::takeStartupDefaultError()
{
    juce::String error;
    const juce::ScopedLock lock (stateLock);
    // Swapping under the lock hands each message out once and leaves it empty; the result is empty
    // when nothing failed.
    std::swap (error, startupDefaultError);
    return error;
}

void PluginProcessor::SlotSeeder::handleAsyncUpdate()
{
    juce::String name;
    {
        // Copies the name under the lock and releases the lock before seeding.
        const juce::ScopedLock lock (owner->stateLock);
        name = owner->slotSeederName;
    }
    owner->abSlots.seedFromCurrentState (name);
}
