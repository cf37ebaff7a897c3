// What a folder holds, for tests that compare trees before and after: read with the plug-in's own
// directory reader, never JUCE's iterator, which overruns a buffer on a name that is not UTF-8 (the
// hostile-name tests make such names on purpose).
#pragma once

#include "platform/DirectoryReader.h"
#include "platform/OutsideText.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace j294test
{
/** One entry below the listed folder. */
struct TreeEntry
{
    /** Its path below the folder, "/" between names; a name that is not UTF-8 is shown with each
        of its bytes above 0x7f as "\xNN". */
    juce::String path;
    j294::EntryKind kind = j294::EntryKind::other;
    /** A regular file's bytes, when asked for; empty for everything else. */
    std::string bytes;
};

/** A name as a string whatever its bytes: itself when it is UTF-8, else with "\xNN" for each byte
    above 0x7f, so two names that differ in their bytes never show alike. */
inline juce::String shownName (const char* raw)
{
    if (const auto text = j294::textFromOutside (raw))
        return *text;
    std::string shown;
    for (const auto* p = raw; *p != 0; ++p)
    {
        const auto byte = static_cast<unsigned char> (*p);
        if (byte < 0x80)
        {
            shown += static_cast<char> (byte);
            continue;
        }
        char escaped[8];
        std::snprintf (escaped, sizeof (escaped), "\\x%02x", byte);
        shown += escaped;
    }
    return juce::String (shown);
}

namespace tree_detail
{
inline std::string fileBytes (int folder, const char* name)
{
    std::string bytes;
    const int fd = ::openat (folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read (fd, buffer, sizeof (buffer))) > 0;)
        bytes.append (buffer, static_cast<size_t> (got));
    ::close (fd);
    return bytes;
}

inline void walk (j294::DirectoryReader& reader, const juce::String& below, bool recursive, bool withBytes,
                  std::vector<TreeEntry>& entries)
{
    j294::DirectoryReader::Entry entry;
    while (reader.next (entry))
    {
        const auto path = (below.isEmpty() ? juce::String() : below + "/") + shownName (entry.rawName);
        entries.push_back ({ path, entry.kind,
                             withBytes && entry.kind == j294::EntryKind::file ? fileBytes (reader.descriptor(), entry.rawName)
                                                                               : std::string() });
        if (recursive && entry.kind == j294::EntryKind::folder)
        {
            j294::DirectoryReader sub (reader, entry.rawName);
            walk (sub, path, recursive, withBytes, entries);
        }
    }
}
} // namespace tree_detail

/** Every entry below folder (only its own entries unless recursive), hidden ones included, links
    listed but never entered, in the order the folders give them. withBytes reads each regular file. */
inline std::vector<TreeEntry> treeEntries (const juce::File& folder, bool recursive = true, bool withBytes = false)
{
    std::vector<TreeEntry> entries;
    j294::DirectoryReader reader (folder);
    tree_detail::walk (reader, {}, recursive, withBytes, entries);
    return entries;
}

/** Every entry below folder by its path, links listed but not entered, with each regular file's
    bytes: two snapshots compare equal when nothing below the folder changed. */
inline std::map<juce::String, std::string> treeBytes (const juce::File& folder)
{
    std::map<juce::String, std::string> bytes;
    for (auto& entry : treeEntries (folder, true, true))
        bytes[entry.path] = std::move (entry.bytes);
    return bytes;
}
} // namespace j294test
