// A sync of the durable writes that fails on purpose: what every writer does when the disk cannot
// confirm a sync, or when a file system offers no sync of folders. And one that lets another program
// change the disk at the very moment a write waits on it.
#pragma once

#include "platform/DurableFiles.h"

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

/** Puts a sync of its own in the seam while it lives: at the given call (counted from 1 over every
    sync, of data and of folders) it runs the action once, then syncs as usual. The action stands for
    another program that works on the disk while the operation waits for it. */
class ActionAtSync
{
public:
    ActionAtSync (int atCall, std::function<void()> toRun)
    {
        at = atCall;
        calls = 0;
        action = std::move (toRun);
        saved = j294::durable_detail::syncDescriptor;
        j294::durable_detail::syncDescriptor = [] (int fd)
        {
            if (++calls == at && action)
                std::exchange (action, nullptr)();
            return ::fsync (fd);
        };
    }
    ~ActionAtSync()
    {
        j294::durable_detail::syncDescriptor = saved;
        action = nullptr;
    }
    ActionAtSync (const ActionAtSync&) = delete;
    ActionAtSync& operator= (const ActionAtSync&) = delete;

    /** True once the action ran. */
    static bool ran() { return calls >= at; }

    static inline int at = 0, calls = 0;
    static inline std::function<void()> action;

private:
    int (*saved) (int) = nullptr;
};
} // namespace j294test
