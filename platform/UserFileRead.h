// Reading files that stand in the user's folders, or at a path the plug-in was given: whatever is
// there (a pipe, a device, a huge file, a link to either) must never block or exhaust the host.
#pragma once

#include <juce_core/juce_core.h>

namespace j294
{
enum class Links
{
    follow,   // the path may be a link to a regular file (config files kept by a dotfile manager)
    refuse    // a link at the last component is unreadable (the preset bank lists no links)
};

enum class FileReadStatus
{
    ok,
    missing,     // nothing at the path, or a link to nothing
    unreadable   // not a regular file, over the limit, a refused link, a loop, no permission, I/O error
};

struct FileBytes
{
    FileReadStatus status = FileReadStatus::missing;
    juce::MemoryBlock data;

    bool ok() const noexcept { return status == FileReadStatus::ok; }
};

/** Reads the whole file when it is a regular file of at most maxBytes. The file is opened without
    blocking (a pipe never waits for a writer), checked on the opened descriptor to be a regular
    file within the limit, and read for at most maxBytes + 1 bytes, so a file that grows while it
    is read is refused rather than read without end. */
FileBytes readUserFile (const juce::File& file, juce::int64 maxBytes, Links links);

/** True when anything at all stands at the path: a file, a folder, a pipe, or a link even when it
    leads nowhere. A default is only ever written where this is false. */
bool somethingAt (const juce::File& file);
}
