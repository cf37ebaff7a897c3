// Save planning and stale checks of the preset store.
#include "presets/SavePlanning.h"

#include "platform/DirectoryReader.h"
#include "platform/ProductConstants.h"
#include "presets/PresetBank.h"
#include "presets/PresetRules.h"

namespace
{
const char* const nothingLoadedMessage = "Nothing loaded to overwrite. Use SAVE AS (or load a preset first).";
const char* const changedOnDiskMessage = "Changed on disk since you loaded it (another instance, or the file manager). "
                                         "Reload it, or use SAVE AS.";
const char* const folderGoneMessage = "The folder that held the loaded preset was renamed, moved or deleted outside J294. "
                                      "J294 does not guess which folder it became. Open the preset again, or use SAVE AS.";
const char* const folderInPlaceMessage = "A folder now has the loaded preset's name. The preset file is gone. Use SAVE AS.";
const char* const fileGoneMessage = "The loaded preset's file is gone (moved or deleted outside J294). Use SAVE AS.";
const char* const saveAsOntoLoadedMessage = "That IS the loaded preset. Use SAVE.";
const char* const outsideFolderMessage = "That name would put the preset outside its folder. Pick another name.";

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

SavePlan refusal (const juce::String& message)
{
    SavePlan plan;
    plan.error = message;
    return plan;
}
} // namespace

SavePlan planSave (const juce::File& loaded, juce::int64 loadedModificationTime, const juce::File& folder,
                   bool saveAs, const juce::String& name)
{
    if (const auto problem = validatePresetName (name); problem.isNotEmpty())
        return refusal (capitaliseFirstLetter (problem));

    const auto fileName = name + ProductNames::presetExtension;
    SavePlan plan;

    if (! saveAs)
    {
        if (loaded == juce::File())
            return refusal (nothingLoadedMessage);
        if (! loaded.existsAsFile())
            return refusal (describeMissingLoadedPreset (loaded));

        if (isStale (loaded, loadedModificationTime))
            return refusal (changedOnDiskMessage);

        const auto t = childInFolder (loaded.getParentDirectory(), fileName);
        if (t == juce::File())
            return refusal (outsideFolderMessage);

        plan.target = t;
        if (t.getFullPathName() == loaded.getFullPathName())
            return plan;

        if (t.existsAsFile())
            return refusal ("Renaming to " + quoted (name) + " would overwrite an existing preset. Rename or delete it first.");

        if (loaded != defaultPresetFile())
            plan.fileToRemove = loaded;
        return plan;
    }

    const auto t = childInFolder (folder, fileName);
    if (t == juce::File())
        return refusal (outsideFolderMessage);

    if (loaded != juce::File() && t.getFullPathName() == loaded.getFullPathName())
        return refusal (saveAsOntoLoadedMessage);

    if (t.existsAsFile())
        return refusal (quoted (name) + " is taken here. Pick another name, or rename the other one first.");

    plan.target = t;
    return plan;
}

juce::String checkSaveTarget (const juce::File& file)
{
    if (file.isDirectory())
        return quoted (file.getFileName()) + " is a folder on disk, not a preset. Move it or remove it, then try again.";

    if (! file.existsAsFile() || file.hasWriteAccess())
        return {};

    return quoted (file.getFileNameWithoutExtension()) + " is locked (read-only). Unlock it, then save again.";
}

juce::String describeMissingLoadedPreset (const juce::File& loaded)
{
    if (! loaded.getParentDirectory().isDirectory())
        return folderGoneMessage;
    if (loaded.isDirectory())
        return folderInPlaceMessage;
    return fileGoneMessage;
}

bool isStale (const juce::File& file, juce::int64 loadedModificationTime)
{
    if (loadedModificationTime == 0)
        return false;
    if (file.getLastModificationTime().toMilliseconds() != loadedModificationTime)
        return true;

    const auto onDisk = caseVariantOnDisk (file);
    return onDisk.isNotEmpty() && onDisk != file.getFileName();
}

juce::String caseVariantOnDisk (const juce::File& file)
{
    const auto name = file.getFileName();
    j294::DirectoryReader reader (file.getParentDirectory());
    j294::DirectoryReader::Entry entry;

    juce::String remembered;
    while (reader.next (entry))
    {
        // A name that is not UTF-8 cannot be the same name in other letter case.
        const auto entryName = entry.name();
        if (! entryName.has_value())
            continue;
        if (*entryName == name)
            return name;
        if (entryName->equalsIgnoreCase (name))
            remembered = *entryName;
    }
    return remembered;
}
