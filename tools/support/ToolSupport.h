// What the picture tools share: a private home for tools that build a processor, and PNG writing.
#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <functional>
#include <string>
#include <unistd.h>

namespace j294tools
{
/** The processor writes its Default preset, settings and mappings under the user's folders: this
    points HOME and the XDG data and config folders at a fresh folder under /tmp instead. Returns
    that folder, or an empty File when none could be made. */
inline juce::File usePrivateHome (const std::string& toolName)
{
    std::string pattern = "/tmp/j294-" + toolName + "-XXXXXX";
    if (mkdtemp (pattern.data()) == nullptr)
        return {};

    setenv ("HOME", pattern.c_str(), 1);
    setenv ("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    return juce::File (pattern);
}

/** Removes a folder (a private home, say) and everything in it, links removed and never followed.
    Entries are named by their bytes, whatever they are: JUCE's own recursive delete builds a string
    from every name, which overruns a buffer on names that are not UTF-8 (some tests make them on
    purpose). */
inline void removeTree (const juce::File& folder)
{
    const auto removeEntry = [] (const char* path, const struct stat*, int type, struct FTW*)
    {
        return type == FTW_DP ? ::rmdir (path) : ::unlink (path);
    };
    ::nftw (folder.getFullPathName().toRawUTF8(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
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
