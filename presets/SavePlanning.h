// Deciding what a SAVE or SAVE AS will write, and noticing presets changed on disk since they were
// loaded. Pure verdicts: nothing here writes.
#pragma once

#include <juce_core/juce_core.h>

/** What a save will do. With error set, target and fileToRemove are empty. */
struct SavePlan
{
    /** The file to write. */
    juce::File target;
    /** Only for a SAVE under a changed name: the loaded file, written in place and then moved to
        target. Never the startup preset. */
    juce::File fileToRemove;
    /** "" when the save may go ahead, else the sentence to show. */
    juce::String error;
};

/** What a preset file was when it was loaded or last written, for telling later whether anyone
    changed it since: its modification and status-change times to the nanosecond, its size and which
    file it is (device and inode). A rewrite within the same second, a replacement by another file
    and a rewrite touched back to the old time all show. A host state carries only the whole-second
    time, so a record restored from one compares that alone. */
struct FileStamp
{
    /** Milliseconds since 1970 at whole-second resolution, as the host state stores it; 0 when
        nothing was noted, which never counts as changed. */
    juce::int64 modificationTime = 0;
    /** False when only modificationTime is known. */
    bool full = false;
    juce::int64 modifiedNs = 0, changedNs = 0, size = 0;
    juce::uint64 device = 0, inode = 0;

    bool operator== (const FileStamp& other) const noexcept;
    bool operator!= (const FileStamp& other) const noexcept { return ! operator== (other); }
};

/** The file's stamp as it is now (links followed, as a bank link's preset is read through them);
    nothing noted when there is no file to look at. */
FileStamp stampOf (const juce::File& file);

/** A stamp of which only the whole-second time is known (0: nothing noted). */
FileStamp stampFromTime (juce::int64 modificationTime);

/** Plans a SAVE (saveAs false: over the loaded preset, renaming it when name changed) or a SAVE AS
    (a new preset called name in folder). name is trimmed by the caller. */
SavePlan planSave (const juce::File& loaded, const FileStamp& loadedStamp, const juce::File& folder,
                   bool saveAs, const juce::String& name);
/** planSave with only the loaded preset's whole-second time known. */
SavePlan planSave (const juce::File& loaded, juce::int64 loadedModificationTime, const juce::File& folder,
                   bool saveAs, const juce::String& name);

/** "" when the file may be written, else the folder, read-only or link message (a link may be written
    through only where the bank's link rule lets it stand for a preset). */
juce::String checkSaveTarget (const juce::File& file);

/** Why a save through the link was refused: it leads to no preset of the bank. */
juce::String linkToNoPresetMessage (const juce::File& link);

/** Why the loaded preset's file is gone: folder gone, a folder in its place, or the file gone. */
juce::String describeMissingLoadedPreset (const juce::File& loaded);

/** Whether the file changed on disk since the stamp was noted: any part of the stamp differs, or
    the case of its name changed. The one check behind SAVE, RENAME, the tags form and the loaded
    preset's record. */
bool isStale (const juce::File& file, const FileStamp& noted);
/** isStale with only the whole-second time noted. */
bool isStale (const juce::File& file, juce::int64 loadedModificationTime);

/** The name under which the file's folder lists the file ("" when no entry matches in any case). */
juce::String caseVariantOnDisk (const juce::File& file);
