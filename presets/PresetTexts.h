// Cleaning of preset names and descriptions before they are shown or stored: display-text
// sanitising and removal of channel-mode marks.
#pragma once

#include "platform/DurableFiles.h"

#include <juce_core/juce_core.h>

/** Separator between a preset name and a channel-mode name: a space, an em dash, a space. */
extern const juce::String modeSeparator;

/** Separator with which the favourites list is joined into one settings value. */
extern const juce::String favouritesSeparator;

/** The sentence added to a message when a preset's new file is in place but the disk did not confirm
    it (the folder's sync failed after the rename). */
extern const juce::String unconfirmedWriteNote;

/** The sentence added instead when the folder's sync could not be asked for at all: J294 may not read
    the folder, so the disk was never asked. */
extern const juce::String unsyncedFolderNote;

/** The note a message about a write gets: empty when the write (and the one after it, if given) was
    confirmed or failed, else the sentence for the cause of the first unconfirmed one. */
juce::String unconfirmedNoteFor (const j294::DurableWrite& write, const j294::DurableWrite& then = {});

/** The refusal of anything the bank would do where a folder on the way from the bank root is a link
    now: the bank never follows a link to a folder. */
extern const juce::String folderLinkMessage;

/** Drops control characters, direction marks and the byte-order mark, trims, and cuts to at most
    1024 UTF-8 bytes at a code-point boundary. */
juce::String sanitiseDisplayText (const juce::String& text);

/** A name as messages show it: sanitised and between double quotes, added even when the name starts
    or ends with one of its own (which juce::String::quoted would take for its own quote). */
juce::String quotedDisplayName (const juce::String& name);

/** The name without channel-mode suffixes (" — MID" and the like). Mode 0 only removes. */
juce::String applyModeSuffix (const juce::String& name, bool append, int mode);

/** The note without leading channel-mode sentences ("Saved in MID mode." and the like). */
juce::String applyModeNote (const juce::String& note, bool prepend, int mode);
