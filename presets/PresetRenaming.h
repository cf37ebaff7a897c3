// Renaming a preset or a folder of the bank, and making a new folder: each checks the names, moves
// on disk without ever replacing anything, carries the stars along and says what happened.
#pragma once

#include "presets/PresetData.h"
#include "presets/SavePlanning.h"

#include <juce_core/juce_core.h>

/** A preset as it was when RENAME opened: the rename works on this file and these contents, and
    refuses when the file changed since. */
struct PresetRenameSnapshot
{
    PresetData record;
    juce::File file;
    juce::String oldName;
    /** Noted before the record was read. */
    FileStamp stamp;
};

/** What a RENAME of a preset did. */
struct PresetRenameOutcome
{
    /** False when nothing changed on disk; message then says why. */
    bool renamed = false;
    /** The file now holding the preset (the snapshot's own when the name was kept). */
    juce::File target;
    /** The record as written: the new name (with any mode suffix), description and tags. */
    PresetData record;
    /** The sentence to show: the refusal, or the rename with what did not follow it. */
    juce::String message;
};

/** Renames the snapshot's preset to name with the given description and tags text: checks them,
    refuses a file that is gone or changed on disk since the snapshot, moves it without replacing
    another preset, moves its star and rewrites its contents. Keeping the name rewrites the file in
    place. name is trimmed by the caller. */
PresetRenameOutcome renamePreset (const PresetRenameSnapshot& snapshot, const juce::String& name,
                                  const juce::String& descriptionText, const juce::String& tagsText);

/** What a folder rename or a new folder did. */
struct FolderEditOutcome
{
    enum class Result
    {
        done,
        /** A rename to the folder's own name: nothing to do. */
        unchanged,
        refused
    };
    Result result = Result::refused;
    /** The folder renamed or made. */
    juce::File target;
    /** The sentence to show (empty when unchanged). */
    juce::String message;
};

/** Renames the folder to name inside its parent without replacing anything, moving the stars of the
    presets inside with it. name is trimmed by the caller. */
FolderEditOutcome renameBankFolder (const juce::File& folder, const juce::String& name);

/** Makes a folder called name inside parent (which is empty when no folder was picked). */
FolderEditOutcome createBankFolder (const juce::File& parent, const juce::String& name);
