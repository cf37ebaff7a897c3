// Reading a folder of the user's the way real disks hold it: names in any bytes, links anywhere.
#pragma once

#include "platform/OutsideText.h"

#include <juce_core/juce_core.h>

#include <dirent.h>
#include <memory>
#include <optional>

namespace j294
{
enum class EntryKind
{
    folder,
    file,    // a regular file
    link,    // a symbolic link, wherever it leads
    other    // a pipe, a device, a socket, or an entry that vanished while it was read
};

/** One folder's entries straight from readdir. JUCE's directory iterators build a juce::String from
    every name, which overruns a buffer on a name that is not UTF-8 (an old archive's Latin-1 names),
    so every walk of the user's folders goes through this instead and turns a name into a string only
    once it is known to be UTF-8. */
class DirectoryReader
{
public:
    /** Opens the folder at the given path. */
    explicit DirectoryReader (const juce::File& folder);

    /** Opens the sub-folder rawName of an open reader, never through a link, whatever bytes the name
        holds (a folder with a name that is not UTF-8 still has contents to count). */
    DirectoryReader (const DirectoryReader& parent, const char* rawName);

    /** Opens the folder rawName in the open folder (a descriptor of either kind, FolderWithin's among
        them), never through a link: the folder the bank's walk reached, not whatever its path names. */
    DirectoryReader (int folder, const char* rawName);

    bool isOpen() const noexcept { return dir != nullptr; }
    /** errno of the open when the folder did not open, else 0. A name that is a link, where the
        reader never follows one, gives ENOTDIR (as anything else that is no folder does) or ELOOP. */
    int openError() const noexcept { return openFailure; }
    /** True when the folder did not open or reading it stopped at an error instead of at its end:
        the entries next gave are then not all the folder holds. */
    bool failed() const noexcept { return dir == nullptr || readFailed; }
    int descriptor() const noexcept;

    struct Entry
    {
        /** The name's bytes; valid until the next call of next. */
        const char* rawName = nullptr;
        EntryKind kind = EntryKind::other;

        bool isHidden() const noexcept { return rawName[0] == '.'; }
        /** Whether the name is UTF-8, checked without building a string. */
        bool hasUtf8Name() const noexcept;
        /** The name as a string, or nothing when it is not UTF-8: such an entry cannot be reached
            through juce::File, so it is left out like a hidden one. */
        std::optional<juce::String> name() const { return textFromOutside (rawName); }
    };

    /** The next entry other than "." and ".."; false at the end or when the folder did not open.
        The kind comes from the directory entry, or from the file system without following a link
        when the directory does not say. */
    bool next (Entry& entry);

private:
    struct Closer
    {
        void operator() (DIR* d) const noexcept { ::closedir (d); }
    };
    std::unique_ptr<DIR, Closer> dir;
    bool readFailed = false;
    int openFailure = 0;

    explicit DirectoryReader (int openedDescriptor);
};

namespace directory_detail
{
/** How every folder is opened (openat): by the readers, and by the bank's walk from its root
    (FolderWithin). Tests put one here that changes the disk at that very moment. */
extern int (*openFolder) (int at, const char* path, int flags);
}
}
