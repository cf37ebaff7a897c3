// Renders the knob panel in both layouts at 910 x 505 and 1820 x 1010 into PNG files.
//
//   panelshots [output folder]     (default: ./panelshots)
//
// The image layout needs the embedded skin; without it only the vector layout is written.
#include "processor/PluginProcessor.h"
#include "tools/support/ToolSupport.h"
#include "ui/widgets/PluginGUI.h"
#include "ui/widgets/SkinImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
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
    return j294tools::writePngAndReport (image, file) ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    return j294tools::runPictureTool (argc, argv, "panelshots", "panelshots", [] (const juce::File& folder)
    {
        PluginProcessor processor;
        int failures = 0;
        for (auto imageLayout : { true, false })
            for (auto scale : { 1, 2 })
                failures += renderPanel (processor, imageLayout, 910 * scale, 505 * scale, folder);

        LAFs::setSkinImageSource ({});
        return failures;
    });
}
