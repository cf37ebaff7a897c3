// readdir with the entry's kind and no string built from its name.
#include "platform/DirectoryReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace j294
{
namespace directory_detail
{
// Wraps readdir so that folder names stay raw bytes. Every public constructor ends in the private
// descriptor constructor: a failed open records its errno, and a good descriptor is adopted into a
// DIR stream that next then reads. Each entry gets its kind from the directory entry, or from
// fstatat when the entry does not say. Folders are always opened through the replaceable
// openFolder hook.
int (*openFolder) (int, const char*, int) = [] (int at, const char* path, int flags) { return ::openat (at, path, flags); };
}

namespace
{
// O_DIRECTORY makes a non-folder fail the open with ENOTDIR, and O_CLOEXEC keeps the descriptor
// out of programs the process later executes.
constexpr int folderOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

EntryKind kindOfMode (mode_t mode)
{
    if (S_ISDIR (mode)) return EntryKind::folder;
    if (S_ISREG (mode)) return EntryKind::file;
    if (S_ISLNK (mode)) return EntryKind::link;
    return EntryKind::other;
}

EntryKind kindOfType (unsigned char type)
{
    switch (type)
    {
        case DT_DIR: return EntryKind::folder;
        case DT_REG: return EntryKind::file;
        case DT_LNK: return EntryKind::link;
        default:     return EntryKind::other;
    }
}
} // namespace

// When fdopendir fails, no DIR owns the descriptor, so it is closed here; openFailure stays 0, and
// failed() still reports true.
DirectoryReader::DirectoryReader (int openedDescriptor)
{
    if (openedDescriptor < 0)
    {
        openFailure = errno;
        return;
    }
    dir.reset (::fdopendir (openedDescriptor));
    if (dir == nullptr)
        ::close (openedDescriptor);
}

DirectoryReader::DirectoryReader (const juce::File& folder)
    : DirectoryReader (folder == juce::File() ? -1
                                              : directory_detail::openFolder (AT_FDCWD, folder.getFullPathName().toRawUTF8(), folderOpenFlags))
{
}

DirectoryReader::DirectoryReader (const DirectoryReader& parent, const char* rawName)
    : DirectoryReader (parent.isOpen() ? parent.descriptor() : -1, rawName)
{
}

// O_NOFOLLOW refuses a link as the last name, so a name that leads elsewhere fails instead of
// being entered.
DirectoryReader::DirectoryReader (int folder, const char* rawName)
    : DirectoryReader (directory_detail::openFolder (folder, rawName, folderOpenFlags | O_NOFOLLOW))
{
}

bool DirectoryReader::Entry::hasUtf8Name() const noexcept
{
    return isWellFormedUtf8 (rawName, std::strlen (rawName));
}

int DirectoryReader::descriptor() const noexcept
{
    return dir != nullptr ? ::dirfd (dir.get()) : -1;
}

bool DirectoryReader::next (Entry& entry)
{
    if (dir == nullptr)
        return false;

    for (;;)
    {
        // readdir tells its end from an error only through errno.
        errno = 0;
        const auto* found = ::readdir (dir.get());
        if (found == nullptr)
        {
            // errno still 0 means the folder's end was reached; any other value marks the listing
            // incomplete.
            readFailed = errno != 0;
            return false;
        }

        const char* name = found->d_name;
        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
            continue;

        entry.rawName = name;
        entry.kind = kindOfType (found->d_type);
        // DT_UNKNOWN means the file system gave no type, so the kind is looked up without
        // following links; an entry removed meanwhile reads as other.
        if (found->d_type == DT_UNKNOWN)
        {
            struct stat info {};
            entry.kind = ::fstatat (descriptor(), name, &info, AT_SYMLINK_NOFOLLOW) == 0 ? kindOfMode (info.st_mode)
                                                                                         : EntryKind::other;
        }
        return true;
    }
}
}
