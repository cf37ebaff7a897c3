// A sync of the durable writes that fails on purpose: what every writer does when the disk cannot
// confirm a sync, or when a file system offers no sync of folders.
#pragma once

#include "platform/DurableFiles.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace j294test
{
/** Puts a sync of its own in the seam while it lives: it fails with the given errno from the given
    call on (counted from 1), or only for folders when onlyFolders; it counts every call. */
class FailingSyncs
{
public:
    explicit FailingSyncs (int firstToFail, int errorToGive = EIO, bool onlyFolders = false)
    {
        failFrom = firstToFail;
        error = errorToGive;
        foldersOnly = onlyFolders;
        calls = 0;
        saved = j294::durable_detail::syncDescriptor;
        j294::durable_detail::syncDescriptor = [] (int fd)
        {
            struct stat info {};
            const auto isFolder = ::fstat (fd, &info) == 0 && S_ISDIR (info.st_mode);
            if (++calls < failFrom || (foldersOnly && ! isFolder))
                return ::fsync (fd);
            errno = error;
            return -1;
        };
    }
    ~FailingSyncs() { j294::durable_detail::syncDescriptor = saved; }
    FailingSyncs (const FailingSyncs&) = delete;
    FailingSyncs& operator= (const FailingSyncs&) = delete;

    static inline int failFrom = 0, calls = 0, error = 0;
    static inline bool foldersOnly = false;

private:
    int (*saved) (int) = nullptr;
};
} // namespace j294test
