// What the picture tools share: a private home for tools that build a processor, and PNG writing.
#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace j294tools
{
/** A fresh folder "/tmp/j294-<name>-XXXXXX" that no other process has (mkdtemp makes it, mode 0700);
    an empty path when none could be made. */
inline std::string makeFreshFolder (const std::string& name)
{
    std::string pattern = "/tmp/j294-" + name + "-XXXXXX";
    return mkdtemp (pattern.data()) != nullptr ? pattern : std::string();
}

/** Points HOME and the XDG data and config folders into folder. */
inline void pointHomeAt (const std::string& folder)
{
    setenv ("HOME", folder.c_str(), 1);
    setenv ("XDG_DATA_HOME", (folder + "/.local/share").c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
}

/** The processor writes its Default preset, settings and mappings under the user's folders: this
    points HOME and the XDG data and config folders at a fresh folder under /tmp instead. Returns
    that folder, or an empty File when none could be made. */
inline juce::File usePrivateHome (const std::string& toolName)
{
    const auto pattern = makeFreshFolder (toolName);
    if (pattern.empty())
        return {};

    pointHomeAt (pattern);
    return juce::File (pattern);
}

/** Removes a folder (a private home, say) and everything in it, and nothing outside it. The walk holds
    one folder open at a time by its descriptor, enters a sub-folder only through that descriptor and
    never through a link (O_NOFOLLOW: a link standing in a folder's place meanwhile is removed as the
    link it is), and climbs back only to the very folder it came from, so no path another program
    changes can lead it elsewhere; a tree nested deeper than the descriptor limit goes too. Entries
    are named by their bytes, whatever they are: JUCE's own recursive delete builds a string from
    every name, which overruns a buffer on names that are not UTF-8 (some tests make them on purpose).
    A folder of the user's own that may be listed but not entered or changed is given those rights
    first; one that still cannot be entered is left whole, and the walk goes on with the rest. A link
    or a file at path is removed itself, trailing slashes or not. What is left behind is told on
    standard error, and added to left when given. True when nothing is left. */
inline bool removeTree (std::string path, std::vector<std::string>* left = nullptr)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();  // "link/" would have the kernel follow the link
    if (path.empty() || path == "/")
        return false;

    const auto leave = [left] (const std::string& what, int error)
    {
        std::fprintf (stderr, "removeTree: left %s (%s)\n", what.c_str(), std::strerror (error));
        if (left != nullptr)
            left->push_back (what);
    };
    // The names in an open folder, "." and ".." left out.
    const auto namesIn = [] (int folder)
    {
        std::vector<std::string> names;
        if (auto* listing = ::fdopendir (::fcntl (folder, F_DUPFD_CLOEXEC, 0)))
        {
            while (const auto* entry = ::readdir (listing))
                if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
                    names.emplace_back (entry->d_name);
            ::closedir (listing);
        }
        return names;
    };
    // Opens a folder to empty it, giving one of the user's own the rights that takes; -1 with errno
    // when it cannot be opened or entered.
    const auto openFolder = [] (int at, const char* name)
    {
        const int fd = ::openat (at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 || ::faccessat (fd, ".", W_OK | X_OK, AT_EACCESS) == 0)
            return fd;
        struct stat info {};
        if (::fstat (fd, &info) == 0 && info.st_uid == ::geteuid())
            ::fchmod (fd, (info.st_mode & 07777) | S_IRWXU);
        if (::faccessat (fd, ".", X_OK, AT_EACCESS) == 0)
            return fd;
        const auto error = errno;
        ::close (fd);
        errno = error;
        return -1;
    };

    int current = openFolder (AT_FDCWD, path.c_str());
    if (current < 0)
    {
        if (errno == ELOOP || errno == ENOTDIR)
            return ::unlink (path.c_str()) == 0;
        if (errno != ENOENT)
            leave (path, errno);
        return errno == ENOENT;
    }

    // The folders above the current one: where each is, the name the walk went down by, and what
    // is still to be removed in it.
    struct Above
    {
        dev_t device;
        ino_t inode;
        std::string name;
        std::vector<std::string> rest;
        bool whole;  // nothing of that folder was left so far
    };
    std::vector<Above> above;
    const auto here = [&path, &above]
    {
        auto where = path;
        for (const auto& level : above)
            where += "/" + level.name;
        return where;
    };
    auto entries = namesIn (current);
    auto whole = true;
    auto folderWhole = true;  // nothing of the current folder was left so far
    for (;;)
    {
        if (! entries.empty())
        {
            const auto name = std::move (entries.back());
            entries.pop_back();
            if (::unlinkat (current, name.c_str(), 0) == 0 || errno == ENOENT)
                continue;
            const auto error = errno;
            const int child = error == EISDIR ? openFolder (current, name.c_str()) : -1;
            struct stat there {};
            if (child < 0 || ::fstat (current, &there) != 0)
            {
                leave (here() + "/" + name, child < 0 && error == EISDIR ? errno : error);
                if (child >= 0)
                    ::close (child);
                whole = folderWhole = false;
                continue;
            }
            above.push_back ({ there.st_dev, there.st_ino, name, std::move (entries), folderWhole });
            ::close (current);
            current = child;
            entries = namesIn (current);
            folderWhole = true;
            continue;
        }

        if (above.empty())
            break;
        // Back up to the folder the walk came from, and only to it: a folder moved meanwhile ends
        // the walk rather than let it go on anywhere else.
        const int parent = ::openat (current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close (current);
        struct stat there {};
        if (parent < 0 || ::fstat (parent, &there) != 0 || there.st_dev != above.back().device
            || there.st_ino != above.back().inode)
        {
            if (parent >= 0)
                ::close (parent);
            leave (here(), EXDEV);
            return false;
        }
        current = parent;
        const auto name = above.back().name;
        const auto childWhole = folderWhole;
        entries = std::move (above.back().rest);
        folderWhole = above.back().whole;
        above.pop_back();
        if (::unlinkat (current, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        {
            // What was left inside it was told already.
            if (childWhole)
                leave (here() + "/" + name, errno);
            whole = folderWhole = false;
        }
    }
    ::close (current);
    if (::rmdir (path.c_str()) == 0)
        return whole;
    if (whole)
        leave (path, errno);
    return false;
}

inline bool removeTree (const juce::File& folder)
{
    return removeTree (folder.getFullPathName().toStdString());
}

/** Writes the image as a PNG file, replacing any file of that name. */
inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

/** The frame of a picture tool that builds processors: a private home, JUCE started, the output folder
    (the first argument, else defaultFolder) made. render gets the folder and returns how many pictures
    failed; the result is the tool's exit code. */
inline int runPictureTool (int argc, char** argv, const char* toolName, const char* defaultFolder,
                           const std::function<int (const juce::File& folder)>& render)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : defaultFolder);
    const auto home = usePrivateHome (toolName);
    if (home == juce::File())
    {
        std::fprintf (stderr, "could not make a private home folder\n");
        return 1;
    }

    int failures = 1;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        if (folder.createDirectory())
            failures = render (folder);
        else
            std::fprintf (stderr, "could not create %s\n", folder.getFullPathName().toRawUTF8());
    }
    removeTree (home);
    return failures == 0 ? 0 : 1;
}

/** writePng, then one line on standard output that says what was written or that it failed. */
inline bool writePngAndReport (const juce::Image& image, const juce::File& file)
{
    const auto ok = writePng (image, file);
    std::printf ("%s %s\n", ok ? "wrote" : "FAILED", file.getFullPathName().toRawUTF8());
    return ok;
}
} // namespace j294tools
