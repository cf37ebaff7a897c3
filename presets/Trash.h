// Moving presets and folders into the freedesktop home Trash, with the info record a file manager
// needs to put them back.
#pragma once

#include <juce_core/juce_core.h>

/** Moves item (a file or a folder with its content) into the home Trash. True only when this call
    moved it there; false when it stays where it was or was not there to move. Never copies, never
    replaces anything in the Trash, and never leaves an info record without its item. */
bool moveToTrash (const juce::File& item);

/** The Trash's percent-encoding of a path: unreserved bytes and "/" stay, every other UTF-8 byte
    becomes "%" and two upper-case hexadecimal digits. */
juce::String percentEncodeTrashPath (const juce::String& path);

/** The content of an info record: "[Trash Info]", "Path=" and "DeletionDate=" lines. */
juce::String trashInfoContent (const juce::String& absolutePath, const juce::Time& deletionTime);
