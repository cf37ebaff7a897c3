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

/** The processor writes its Default preset, settings and mappings under the user's folders: this
    points HOME and the XDG data and config folders at a fresh folder under /tmp instead. Returns
    that folder, or an empty File when none could be made. */
inline juce::File usePrivateHome (const std::string& toolName)
{
    const auto pattern = makeFreshFolder (toolName);
    if (pattern.empty())
        return {};

    setenv ("HOME", pattern.c_str(), 1);
    setenv ("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    return juce::File (pattern);
}

/** Removes a folder (a private home, say) and everything in it, and nothing outside it. The walk holds
    one folder open at a time by its descriptor, enters a sub-folder only through that descriptor and
    never through a link (O_NOFOLLOW: a link standing in a folder's place meanwhile is removed as the
    link it is), and climbs back only to the very folder it came from, so no path another program
    changes can lead it elsewhere; a tree nested deeper than the descriptor limit goes too. Entries
    are named by their bytes, whatever they are: JUCE's own recursive delete builds a string from
    every name, which overruns a buffer on names that are not UTF-8 (some tests make them on purpose).
    A link or a file at path is removed itself. True when nothing is left. */
inline bool removeTree (const std::string& path)
{
    if (path.empty() || path == "/")
        return false;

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
    const auto openFolder = [] (int at, const char* name)
    {
        return ::openat (at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    };

    int current = openFolder (AT_FDCWD, path.c_str());
    if (current < 0)
        return (errno == ELOOP || errno == ENOTDIR) ? ::unlink (path.c_str()) == 0 : errno == ENOENT;

    // The folders above the current one: where each is, the name the walk went down by, and what
    // is still to be removed in it.
    struct Above
    {
        dev_t device;
        ino_t inode;
        std::string name;
        std::vector<std::string> rest;
    };
    std::vector<Above> above;
    auto entries = namesIn (current);
    auto whole = true;
    for (;;)
    {
        if (! entries.empty())
        {
            const auto name = std::move (entries.back());
            entries.pop_back();
            if (::unlinkat (current, name.c_str(), 0) == 0 || errno == ENOENT)
                continue;
            const int child = errno == EISDIR ? openFolder (current, name.c_str()) : -1;
            struct stat here {};
            if (child < 0 || ::fstat (current, &here) != 0)
            {
                if (child >= 0)
                    ::close (child);
                whole = false;
                continue;
            }
            above.push_back ({ here.st_dev, here.st_ino, name, std::move (entries) });
            ::close (current);
            current = child;
            entries = namesIn (current);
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
            return false;
        }
        current = parent;
        if (::unlinkat (current, above.back().name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            whole = false;
        entries = std::move (above.back().rest);
        above.pop_back();
    }
    ::close (current);
    return ::rmdir (path.c_str()) == 0 && whole;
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
