// Save planning and stale checks of the preset store.
#include "presets/SavePlanning.h"

#include "platform/DirectoryReader.h"
#include "platform/ProductConstants.h"
#include "presets/PresetBank.h"
#include "presets/PresetRules.h"

#include <sys/stat.h>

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

// Quotes without sanitising, unlike quotedDisplayName.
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

// Compares every field, so a time-only stamp from stampFromTime, whose full is false, never equals
// a full stamp from stampOf.
bool FileStamp::operator== (const FileStamp& other) const noexcept
{
    return modificationTime == other.modificationTime && full == other.full && modifiedNs == other.modifiedNs
           && changedNs == other.changedNs && size == other.size && device == other.device && inode == other.inode;
}

FileStamp stampOf (const juce::File& file)
{
    struct stat info {};
    // An empty File or a failed stat gives a default stamp, whose zero modification time never
    // matches a noted one.
    if (file == juce::File() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    constexpr juce::int64 nsPerSecond = 1000000000;
    FileStamp stamp;
    // Whole seconds in milliseconds, with the fraction dropped: tv_sec 10 and tv_nsec 500000000
    // give 10000 here and 10500000000 in modifiedNs.
    stamp.modificationTime = (juce::int64) info.st_mtim.tv_sec * 1000;
    stamp.full = true;
    stamp.modifiedNs = (juce::int64) info.st_mtim.tv_sec * nsPerSecond + info.st_mtim.tv_nsec;
    // No one can set the status-change time: a rewrite touched back to its old time still shows here.
    stamp.changedNs = (juce::int64) info.st_ctim.tv_sec * nsPerSecond + info.st_ctim.tv_nsec;
    // Size, device and inode also take part, so a different file put at the same path with the
    // same times still compares unequal.
    stamp.size = (juce::int64) info.st_size;
    stamp.device = (juce::uint64) info.st_dev;
    stamp.inode = (juce::uint64) info.st_ino;
    return stamp;
}

// Only the time is set and full stays false, so isStale compares this stamp by its millisecond
// time alone.
FileStamp stampFromTime (juce::int64 modificationTime)
{
    FileStamp stamp;
    stamp.modificationTime = modificationTime;
    return stamp;
}

SavePlan planSave (const juce::File& loaded, juce::int64 loadedModificationTime, const juce::File& folder,
                   bool saveAs, const juce::String& name)
{
    return planSave (loaded, stampFromTime (loadedModificationTime), folder, saveAs, name);
}

SavePlan planSave (const juce::File& loaded, const FileStamp& loadedStamp, const juce::File& folder,
                   bool saveAs, const juce::String& name)
{
    if (const auto problem = validatePresetName (name); problem.isNotEmpty())
        return refusal (capitaliseFirstLetter (problem));

    const auto fileName = name + ProductNames::presetExtension;
    SavePlan plan;

    // SAVE overwrites the loaded preset; under a new name it becomes a rename inside the loaded
    // preset's folder.
    if (! saveAs)
    {
        if (loaded == juce::File())
            return refusal (nothingLoadedMessage);
        if (! loaded.existsAsFile())
            return refusal (describeMissingLoadedPreset (loaded));

        if (isStale (loaded, loadedStamp))
            return refusal (changedOnDiskMessage);

        const auto t = childInFolder (loaded.getParentDirectory(), fileName);
        if (t == juce::File())
            return refusal (outsideFolderMessage);

        plan.target = t;
        // Same path: the plan writes in place and removes nothing.
        if (t.getFullPathName() == loaded.getFullPathName())
            return plan;

        if (t.existsAsFile())
            return refusal ("Renaming to " + quoted (name) + " would overwrite an existing preset. Rename or delete it first.");

        // Under a new name the old file is set for removal, except the default preset file, which
        // is left where it is.
        if (loaded != defaultPresetFile())
            plan.fileToRemove = loaded;
        return plan;
    }

    // SAVE AS writes into the chosen folder and never onto the loaded preset or any other existing
    // file.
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

juce::String linkToNoPresetMessage (const juce::File& link)
{
    return quoted (link.getFileNameWithoutExtension())
           + " is a link that leads to no preset in the bank, so it was left as it is. Point it at a preset or remove it, then save again.";
}

juce::String checkSaveTarget (const juce::File& file)
{
    // A save over a link writes the preset it leads to, and only where the bank would list the link.
    struct stat info {};
    // lstat looks at the link itself; a link is refused only when the bank finds no preset behind
    // it.
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode)
        && BankLinks (presetBankRoot()).presetBehind (file) == juce::File())
        return linkToNoPresetMessage (file);

    // Only a path that exists as a file and lacks write access is refused as locked; a missing
    // file passes.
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

bool isStale (const juce::File& file, const FileStamp& noted)
{
    // A zero noted time means nothing was noted, so nothing is ever stale against it.
    if (noted.modificationTime == 0)
        return false;
    const auto now = stampOf (file);
    // A missing file reports no time and so counts as changed.
    if (noted.full ? now != noted : now.modificationTime != noted.modificationTime)
        return true;

    // With a matching stamp the file is still stale when the folder lists its name only in another
    // letter case: "Pad" noted while the folder holds "PAD".
    const auto onDisk = caseVariantOnDisk (file);
    return onDisk.isNotEmpty() && onDisk != file.getFileName();
}

bool isStale (const juce::File& file, juce::int64 loadedModificationTime)
{
    return isStale (file, stampFromTime (loadedModificationTime));
}

juce::String caseVariantOnDisk (const juce::File& file)
{
    const auto name = file.getFileName();
    j294::DirectoryReader reader (file.getParentDirectory());
    j294::DirectoryReader::Entry entry;

    juce::String remembered;
    // Reads the whole folder; an exact match returns at once, otherwise the last name equal apart
    // from letter case is kept, and the result is empty when neither appears.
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
