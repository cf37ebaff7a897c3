// Writes and moves that survive a power cut: data synced before it replaces anything, and the folder
// synced after a name changed in it. After a failure errno tells why (the cleanup keeps it).
#pragma once

#include <juce_core/juce_core.h>

namespace j294
{
/** Writes the bytes into a new file at temporary (which must not exist yet), syncs them to the disk
    and closes it. False on any failure (short write, failed sync or close), with the file removed. */
bool writeNewFileDurably (const juce::File& temporary, const void* data, size_t size);

/** Replaces target with the bytes: they are written and synced under the temporary name beside it
    (writeNewFileDurably), renamed over the target, and the folder is synced so that the rename
    itself survives. False on any failure; a failure before the rename leaves the old file exactly as
    it was, and a failed sync of the folder is reported too, since the new name may not survive. */
bool replaceFileDurably (const juce::File& target, const juce::File& temporary, const void* data, size_t size);

/** replaceFileDurably with a hidden temporary name of its own beside the target. */
bool replaceFileDurably (const juce::File& target, const void* data, size_t size);

/** Syncs a folder's entries to the disk, so that a file created, renamed or moved in it survives a
    power cut. */
bool syncFolder (const juce::File& folder);

namespace durable_detail
{
/** The sync of an open file or folder (fsync); tests put a failing one here. */
extern int (*syncDescriptor) (int descriptor);
}
}
