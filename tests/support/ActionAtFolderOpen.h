// Another program that changes the disk at the very moment the plug-in opens a folder: for a listing,
// or for a step of the bank's walk from its root.
#pragma once

#include "platform/DirectoryReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <utility>

namespace j294test
{
/** Puts an opener of its own in the folder-open seam while it lives: at the first open that `when`
    picks (given the name or path opened and the open's flags), it runs before just before that open
    and after just after it, once each; every other open goes on as usual. */
class ActionAtFolderOpen
{
public:
    using Picker = std::function<bool (const std::string& path, int flags)>;

    ActionAtFolderOpen (Picker whenToAct, std::function<void()> beforeOpen, std::function<void()> afterOpen = {})
    {
        when = std::move (whenToAct);
        before = std::move (beforeOpen);
        after = std::move (afterOpen);
        acted = false;
        saved = j294::directory_detail::openFolder;
        j294::directory_detail::openFolder = [] (int at, const char* path, int flags)
        {
            if (acted || ! when (path, flags))
                return ::openat (at, path, flags);
            acted = true;
            if (before)
                before();
            const int fd = ::openat (at, path, flags);
            // What the open told stays for its caller, whatever the action does.
            const auto error = errno;
            if (after)
                after();
            errno = error;
            return fd;
        };
    }
    ~ActionAtFolderOpen()
    {
        j294::directory_detail::openFolder = saved;
        when = nullptr;
        before = after = nullptr;
    }
    ActionAtFolderOpen (const ActionAtFolderOpen&) = delete;
    ActionAtFolderOpen& operator= (const ActionAtFolderOpen&) = delete;

    /** True once the actions ran. */
    static bool ran() { return acted; }

    /** Picks any open: the first one. */
    static bool first (const std::string&, int) { return true; }

    /** Picks an open of the folder called name: one for a listing, or one that is a step of the walk
        (a path descriptor, O_PATH). */
    static Picker opening (std::string name, bool walkStep)
    {
        return [name = std::move (name), walkStep] (const std::string& path, int flags)
        {
            const auto slash = path.find_last_of ('/');
            const auto last = slash == std::string::npos ? path : path.substr (slash + 1);
            return last == name && ((flags & O_PATH) != 0) == walkStep;
        };
    }

private:
    static inline Picker when;
    static inline std::function<void()> before, after;
    static inline bool acted = false;
    int (*saved) (int, const char*, int) = nullptr;
};
}
