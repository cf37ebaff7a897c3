// What the picture tools share: a private home for tools that build a processor, and PNG writing.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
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

/** Writes the image as a PNG file, replacing any file of that name. */
inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace j294tools
