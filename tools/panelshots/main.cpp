// Renders the knob panel in both layouts at 910 x 505 and 1820 x 1010 into PNG files.
//
//   panelshots [output folder]     (default: ./panelshots)
//
// The image layout needs the embedded skin; without it only the vector layout is written.
#include "processor/PluginProcessor.h"
#include "ui/widgets/PluginGUI.h"
#include "ui/widgets/SkinImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// The processor writes its Default preset and settings under the user's folders: keep the tool's
// run away from the real ones.
juce::File useTemporaryHome()
{
    std::string pattern = "/tmp/j294-panelshots-XXXXXX";
    if (mkdtemp (pattern.data()) == nullptr)
        return {};

    setenv ("HOME", pattern.c_str(), 1);
    setenv ("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    return juce::File (pattern);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

/** Renders one panel; returns 1 on failure, 0 when written or skipped. */
int renderPanel (PluginProcessor& processor, bool imageLayout, int width, int height, const juce::File& folder)
{
    if (imageLayout)
        LAFs::setSkinImageSource ({});
    else
        LAFs::setSkinImageSource ([] (const juce::String&) { return juce::Image(); });

    PluginGUI panel (processor);
    panel.setSize (width, height);

    const auto layoutName = juce::String (imageLayout ? "image" : "vector");
    if (panel.usesImageLayout() != imageLayout)
    {
        std::printf ("skipped the %s layout at %d x %d: the skin's background is not embedded\n",
                     layoutName.toRawUTF8(), width, height);
        return 0;
    }

    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, true);
    }

    const auto file = folder.getChildFile ("panel_" + layoutName + "_" + juce::String (width) + "x"
                                           + juce::String (height) + ".png");
    if (! writePng (image, file))
    {
        std::fprintf (stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf ("wrote %s\n", file.getFullPathName().toRawUTF8());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "panelshots");
    const auto home = useTemporaryHome();

    int failures = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;

        if (! folder.createDirectory())
        {
            std::fprintf (stderr, "could not create %s\n", folder.getFullPathName().toRawUTF8());
            return 1;
        }

        PluginProcessor processor;
        for (auto imageLayout : { true, false })
            for (auto scale : { 1, 2 })
                failures += renderPanel (processor, imageLayout, 910 * scale, 505 * scale, folder);

        LAFs::setSkinImageSource ({});
    }

    if (home != juce::File())
        home.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
