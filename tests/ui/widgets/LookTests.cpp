// The knob and toggle looks: filmstrip loading and frame choice, the POWER halves, the lamp look.
#include "ui/widgets/ButtonLAF.h"
#include "ui/widgets/PluginGUI.h"
#include "ui/widgets/SliderLAF.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using widgettest::ScopedSkin;

TEST (SliderLAF, FrameChoiceRoundsToNearestWithTiesToEven)
{
    struct Case
    {
        double position;
        int frame;
    };
    // The frame is the position times the last index 140, rounded with halves to even and clamped:
    // 0.5 gives 70, 0.5 of a frame gives 0, 1.5 gives 2, 139.86 gives 140, and -0.2 and 1.3 clamp
    // to 0 and 140.
    const Case cases[] = {
        { 0.0, 0 },           { 1.0, 140 },       { 0.5, 70 },
        { 1.0 / 280.0, 0 },   // 0.5 rounds to the even 0
        { 3.0 / 280.0, 2 },   // 1.5 rounds to the even 2
        { 0.999, 140 },       { -0.2, 0 },        { 1.3, 140 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        EXPECT_EQ (LAFs::SliderLAF::frameIndexFor (c.position, 141), c.frame);
    }
}

TEST (SliderLAF, KnobIdsSelectTheirFilmstrips)
{
    // Ids 1 to 8 each name a different strip, and id 9 names none.
    const std::pair<int, const char*> expected[] = {
        { 1, "J294_knob_sml2.png" }, { 2, "J294_knob_sml3.png" }, { 3, "J294_knob_big2.png" },
        { 4, "J294_knob_big3.png" }, { 5, "J294_knob_big1.png" }, { 6, "J294_knob_big4.png" },
        { 7, "J294_knob_sml1.png" }, { 8, "J294_knob_sml4.png" }, { 9, "" },
    };
    for (const auto& [id, file] : expected)
        EXPECT_EQ (LAFs::SliderLAF::filmstripFileName (id), juce::String (file)) << id;

    // Resource names replace the dot with an underscore and keep a leading underscore.
    EXPECT_EQ (LAFs::skinResourceName ("J294_knob_big1.png"), "J294_knob_big1_png");
    EXPECT_EQ (LAFs::skinResourceName ("_J294_background.png"), "_J294_background_png");
}

TEST (SliderLAF, OnlyAStripThatDividesIntoItsFramesIsUsed)
{
    {
        // A 14-wide strip 3 x 141 high splits into 141 frames of height 3; the numbered strip
        // carries each frame's index in red, so the last frame reads 140.
        ScopedSkin skin ({ { "J294_knob_sml1.png", widgettest::numberedStrip (14, 3, 141) } });
        LAFs::SliderLAF look (7);
        ASSERT_EQ (look.frames.size(), 141);
        EXPECT_EQ (look.frames[0].getHeight(), 3);
        EXPECT_EQ (look.frames[140].getPixelAt (1, 1).getRed(), 140);
    }
    {
        // One extra row means the height no longer divides by 141, so no frame is loaded at all.
        ScopedSkin skin ({ { "J294_knob_sml1.png", widgettest::flatImage (14, 3 * 141 + 1, juce::Colours::red) } });
        EXPECT_TRUE (LAFs::SliderLAF (7).frames.isEmpty());
    }
    {
        ScopedSkin skin (widgettest::emptySkin());
        LAFs::SliderLAF look (7);
        // With no skin the frames are empty as well.
        EXPECT_TRUE (look.frames.isEmpty());
        // The vector knob's colours are set either way.
        EXPECT_EQ (look.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xffd8d2c0u);
    }
}

namespace
{
/** A square knob in the look at a position of 0..1, painted into an image of its size. */
juce::Image paintedKnob (LAFs::SliderLAF& look, double position, bool enabled = true, int size = 40)
{
    // A plain toolkit slider drawn through the look at the given position and enabled state.
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (0.0, 1.0);
    knob.setValue (position, juce::dontSendNotification);
    knob.setEnabled (enabled);
    knob.setLookAndFeel (&look);
    knob.setSize (size, size);

    // The image starts cleared to transparent, so any pixel with alpha was painted by the look.
    juce::Image image (juce::Image::ARGB, size, size, true);
    {
        juce::Graphics g (image);
        knob.paintEntireComponent (g, true);
    }
    // The look is detached before the slider goes, so the slider keeps no pointer to it.
    knob.setLookAndFeel (nullptr);
    return image;
}

/** With a numbered strip: the red value (frame index) at the centre of a 40 x 40 knob. */
int drawnFrame (LAFs::SliderLAF& look, double position, bool enabled = true)
{
    return paintedKnob (look, position, enabled).getPixelAt (20, 20).getRed();
}
} // namespace

TEST (SliderLAF, DrawsTheFrameOfTheKnobPosition)
{
    ScopedSkin skin ({ { "J294_knob_big1.png", widgettest::numberedStrip (20, 20, 141) } });
    LAFs::SliderLAF look (5);
    ASSERT_EQ (look.frames.size(), 141);

    EXPECT_EQ (drawnFrame (look, 0.0), 0);
    EXPECT_EQ (drawnFrame (look, 0.5), 70);
    EXPECT_EQ (drawnFrame (look, 1.0), 140);
    // Drawing follows frameIndexFor: a position of 1/280 is the tie 0.5, which rounds to the even
    // frame 0.
    EXPECT_EQ (drawnFrame (look, 1.0 / 280.0), 0);
}

TEST (SliderLAF, KeepsTheFrameAspectInASquareCell)
{
    // Frames twice as tall as wide, drawn into a 40 x 40 cell: 40 wide would need 80 high, so the
    // frame is fitted into the cell's height and centred (20 wide).
    ScopedSkin skin ({ { "J294_knob_big1.png", widgettest::numberedStrip (10, 20, 141) } });
    LAFs::SliderLAF look (5);
    const auto image = paintedKnob (look, 0.0);

    // The 20-wide frame is centred across x 10 to 30: the centre is opaque, while x = 5 and x = 34
    // stay transparent.
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (5, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (34, 20).getAlpha(), 0);
}

TEST (SliderLAF, DisabledKnobIsDrawnFaded)
{
    ScopedSkin skin ({ { "J294_knob_big1.png", widgettest::flatImage (20, 20 * 141, juce::Colours::white) } });
    LAFs::SliderLAF look (5);
    const auto image = paintedKnob (look, 0.0, false, 20);
    // An opaque white frame drawn disabled comes out with alpha near 0.6 x 255 = 153.
    EXPECT_NEAR (image.getPixelAt (10, 10).getAlpha(), 0.6 * 255, 2.0);
}

TEST (SliderLAF, GeometryFallsBackToTheImage)
{
    LAFs::KnobGeometry geometry;
    // Non-positive draw sizes and zero pivots fall back: the image's 70 x 92 is drawn, pivoting on
    // its centre (35, 46).
    geometry.set (70.0f, 92.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    EXPECT_EQ (geometry.drawWidth, 70.0f);
    EXPECT_EQ (geometry.drawHeight, 92.0f);
    EXPECT_EQ (geometry.pivotX, 35.0f);
    EXPECT_EQ (geometry.pivotY, 46.0f);

    // Given values are kept: the third and fourth arguments set the drawn size, the fifth and
    // sixth the pivot.
    geometry.set (70.0f, 92.0f, 50.0f, 60.0f, 10.0f, 20.0f);
    EXPECT_EQ (geometry.drawWidth, 50.0f);
    EXPECT_EQ (geometry.pivotY, 20.0f);
}

TEST (SliderLAF, NeverShowsATextBox)
{
    LAFs::SliderLAF look (1);
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    knob.setSize (60, 80);
    // Even with TextBoxBelow requested, the look gives the knob the whole bounds and the text box
    // none.
    const auto layout = look.getSliderLayout (knob);
    EXPECT_EQ (layout.sliderBounds, knob.getLocalBounds());
    EXPECT_TRUE (layout.textBoxBounds.isEmpty());
}

//==============================================================================
namespace
{
juce::Colour drawnToggleCentre (LAFs::ButtonLAF& look, bool on, bool enabled = true)
{
    // Paints a 40 x 40 toggle in the look, on or off and enabled or not, and returns its centre
    // pixel.
    juce::ToggleButton button ("BYPASS");
    button.setLookAndFeel (&look);
    button.setSize (40, 40);
    button.setToggleState (on, juce::dontSendNotification);
    button.setEnabled (enabled);
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (image);
        button.paintEntireComponent (g, true);
    }
    button.setLookAndFeel (nullptr);
    return image.getPixelAt (20, 20);
}

juce::Image twoHalves (int width, int height, juce::Colour top, juce::Colour bottom)
{
    auto image = widgettest::flatImage (width, height, top);
    // Rows 0 to height / 2 - 1 keep the top colour and the rest get the bottom one, so an odd
    // height gives the bottom half one row more.
    image.clear ({ 0, height / 2, width, height - height / 2 }, bottom);
    return image;
}
} // namespace

TEST (ButtonLAF, PowerShowsTheTopHalfWhenOnAndTheBottomHalfWhenOff)
{
    ScopedSkin skin ({ { "J294_button_POWER.png", twoHalves (10, 20, juce::Colours::green, juce::Colours::blue) } });
    LAFs::ButtonLAF look (1);
    // A 10 x 20 picture splits into two 10-high frames: the top half for on, the bottom half for
    // off.
    ASSERT_EQ (look.frames.size(), 2);

    EXPECT_EQ (drawnToggleCentre (look, true), juce::Colours::green);
    EXPECT_EQ (drawnToggleCentre (look, false), juce::Colours::blue);
    // Disabling does not fade the picture.
    EXPECT_EQ (drawnToggleCentre (look, true, false), juce::Colours::green);
}

TEST (ButtonLAF, OddHeightOrOtherIdsLoadNoPicture)
{
    {
        ScopedSkin skin ({ { "J294_button_POWER.png", twoHalves (10, 21, juce::Colours::green, juce::Colours::blue) } });
        // A height of 21 does not split in two, so no picture is loaded.
        EXPECT_TRUE (LAFs::ButtonLAF (1).frames.isEmpty());
    }
    ScopedSkin skin ({ { "J294_button_POWER.png", twoHalves (10, 20, juce::Colours::green, juce::Colours::blue) } });
    // Id 0 loads no picture even with the POWER file present, though the look's colours are still
    // set.
    LAFs::ButtonLAF hidden (0);
    EXPECT_TRUE (hidden.frames.isEmpty());
    EXPECT_EQ (hidden.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xffc79a3bu);
}

TEST (ButtonLAF, VectorLampButtonShowsItsState)
{
    ScopedSkin skin (widgettest::emptySkin());
    // Without a picture the look draws a vector lamp button instead.
    LAFs::ButtonLAF look (1);
    ASSERT_TRUE (look.frames.isEmpty());

    juce::ToggleButton button ("BYPASS");
    button.setLookAndFeel (&look);
    button.setSize (100, 20);
    const auto lampCentre = [&] (bool on) {
        button.setToggleState (on, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 100, 20, true);
        juce::Graphics g (image);
        button.paintEntireComponent (g, true);
        return image.getPixelAt (10, 10);
    };
    // The lamp (diameter 8, centred 10 from the left edge) is dark on an amber box when on, and a
    // dim lamp on the dark box when off.
    EXPECT_EQ (lampCentre (true).getARGB(), 0xff17150fu);
    EXPECT_EQ (lampCentre (false).getARGB(), 0xff35322cu);
    button.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (LampLAF, DrawsTheDarkPictureUnlessLit)
{
    // The look draws the dark picture unless its isLit callback returns true, so with isLit unset
    // the dark one shows.
    PluginGUI::LampLAF look;
    look.dark = widgettest::flatImage (10, 10, juce::Colours::darkgrey);
    look.lit = widgettest::flatImage (10, 10, juce::Colours::lime);

    PluginGUI::LampButton button ("MATCH");
    button.setLookAndFeel (&look);
    button.setSize (20, 20);
    const auto centre = [&] {
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        button.paintEntireComponent (g, true);
        return image.getPixelAt (10, 10);
    };

    EXPECT_EQ (centre(), juce::Colours::darkgrey);
    // Each paint asks isLit again, so replacing the callback changes the very next picture.
    look.isLit = [] { return true; };
    EXPECT_EQ (centre(), juce::Colours::lime);
    look.isLit = [] { return false; };
    EXPECT_EQ (centre(), juce::Colours::darkgrey);
    button.setLookAndFeel (nullptr);
}

TEST (LampButton, CircularHitAreaOfItsRadius)
{
    PluginGUI::LampButton button ("MATCH");
    button.setSize (42, 42);
    EXPECT_TRUE (button.hitTest (0, 0)); // radius 0: the whole bounds

    button.hitRadius = 0.55f; // limit 11.55 pixels from the centre (21, 21)
    // 11 pixels from the centre along either axis hits and 12 misses, and the corner lies well
    // outside the circle.
    EXPECT_TRUE (button.hitTest (21 + 11, 21));
    EXPECT_FALSE (button.hitTest (21 + 12, 21));
    EXPECT_TRUE (button.hitTest (21, 21 - 11));
    EXPECT_FALSE (button.hitTest (0, 0));
}
