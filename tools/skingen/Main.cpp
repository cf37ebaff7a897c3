// j294_skingen: draws every image of the skin into a folder, plus a contact sheet of them all.
//   j294_skingen <output folder> <bold font .ttf> <regular font .ttf>
#include "Artwork.h"
#include "ContactSheet.h"
#include "FramedPng.h"
#include "SkinTable.h"
#include "Style.h"
#include "tools/support/ToolSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>
#include <map>

namespace
{
// Picks the drawing routine from the spec's file name: knob names are matched first against the
// knob table, then exact names, then name prefixes. An unknown name returns an invalid image,
// which main reports as a wrong size.
juce::Image drawImage (const skingen::ImageSpec& spec)
{
    using namespace skingen;
    const juce::String name (spec.fileName);

    for (const auto& knob : knobSpecs())
        if (name == knob.fileName)
            return drawKnobStrip (knob);

    if (name == "J294_button_MATCH.png")
        return drawLampButton (false);
    if (name == "J294_button_POWER.png")
        return drawLampButton (true);
    if (name == "J294_led_GRN.png")
        return drawLed (spec.width, false);
    if (name == "J294_led_RED.png")
        return drawLed (spec.width, true);
    // The four peak strips share one routine, and substrings choose the variant:
    // "J294_meter_PK_IN_hold.png" gives (false, true) and "J294_meter_PK_OUT.png" gives (true,
    // false).
    if (name.startsWith ("J294_meter_PK_"))
        return drawPeakStrip (name.contains ("OUT"), name.contains ("hold"));
    if (name == "J294_meter_corellation.png")
        return drawCorrelationStrip();
    if (name == "J294_needle_SQ1.png")
        return drawGaugeNeedles (true);
    if (name == "J294_needle_SQ2.png")
        return drawGaugeNeedles (false);
    if (name.startsWith ("J294_needle_VU_"))
        return drawVuNeedles (name.contains ("OUT"));
    if (name == "J294_wheel.png")
        return drawWheel();
    if (name == "_J294_background.png")
        return drawBackground();
    // Icons get their frame height from the table, e.g. the state copy icon is 152 / 4 = 38 pixels
    // per frame.
    if (name.startsWith ("J294_icon_"))
        return drawIcon (name, spec.width, spec.height / spec.frames, spec.frames);
    return {};
}

} // namespace

int main (int argc, char** argv)
{
    // Drawing text creates JUCE's font caches; shutting JUCE down deletes them before their holders go.
    const juce::ScopedJuceInitialiser_GUI juceInit;

    // A usage error exits with 2, while every later failure exits with 1.
    if (argc != 4)
    {
        std::cerr << "usage: j294_skingen <output folder> <bold font .ttf> <regular font .ttf>\n";
        return 2;
    }

    // Relative paths in the arguments are resolved against the working directory.
    const juce::File outDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File boldFont (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    const juce::File regularFont (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));

    if (! outDir.createDirectory())
    {
        std::cerr << "j294_skingen: cannot create " << outDir.getFullPathName() << "\n";
        return 1;
    }
    // The fonts must be loaded before the loop below, since text drawn by the artwork takes its
    // typefaces from fonts().
    if (! skingen::loadFonts (boldFont, regularFont))
    {
        std::cerr << "j294_skingen: cannot load the fonts\n";
        return 1;
    }

    std::map<juce::String, juce::Image> images;
    // Images are drawn in table order; the first failure ends the run, and files already written
    // stay in the folder.
    for (const auto& spec : skingen::skinImages)
    {
        auto image = drawImage (spec);
        // The image must match the table exactly and split into whole frames, e.g. a big knob is
        // 27213 / 141 = 193 pixels per frame.
        if (! image.isValid() || image.getWidth() != spec.width || image.getHeight() != spec.height
            || spec.height % spec.frames != 0)
        {
            std::cerr << "j294_skingen: " << spec.fileName << " came out at the wrong size\n";
            return 1;
        }
        if (! skingen::writeFramedPng (image, spec.frames, outDir.getChildFile (spec.fileName)))
        {
            std::cerr << "j294_skingen: cannot write " << spec.fileName << "\n";
            return 1;
        }
        // The map keeps the images keyed by name for the contact sheet, so it iterates them in
        // name order, not table order.
        images[spec.fileName] = image;
    }

    if (! j294tools::writePng (skingen::makeContactSheet (images), outDir.getChildFile ("contact_sheet.png")))
    {
        std::cerr << "j294_skingen: cannot write the contact sheet\n";
        return 1;
    }
    return 0;
}
