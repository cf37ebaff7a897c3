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

/** Plans a SAVE (saveAs false: over the loaded preset, renaming it when name changed) or a SAVE AS
    (a new preset called name in folder). name is trimmed by the caller. */
SavePlan planSave (const juce::File& loaded, juce::int64 loadedModificationTime, const juce::File& folder,
                   bool saveAs, const juce::String& name);

/** "" when the file may be written, else the folder or read-only message. */
juce::String checkSaveTarget (const juce::File& file);

/** Why the loaded preset's file is gone: folder gone, a folder in its place, or the file gone. */
juce::String describeMissingLoadedPreset (const juce::File& loaded);

/** Whether the file changed on disk (time, or the case of its name) since the time was noted. */
bool isStale (const juce::File& file, juce::int64 loadedModificationTime);

/** The name under which the file's folder lists the file ("" when no entry matches in any case). */
juce::String caseVariantOnDisk (const juce::File& file);
