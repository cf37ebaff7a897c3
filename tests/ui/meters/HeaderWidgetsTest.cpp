// Header widgets: the icon's frame clamping and release-inside rule, the MENU button's bars and frames,
// the MIDI LEARN plate.
#include "MeterTestSupport.h"

#include "ui/widgets/HamburgerButton.h"
#include "ui/widgets/HeadIcon.h"
#include "ui/widgets/MeterLook.h"
#include "ui/widgets/MidiLearnButton.h"

#include <gtest/gtest.h>

using metertest::frameAt;
using metertest::mouseEvent;

TEST (HeadIcon, FrameIndexIsKeptInsideTheStrip)
{
    struct Case
    {
        int state;
        int frames;
        int expected;
    };
    // The state clamps into [0, frames - 1]: 5 of 2 gives 1, -1 gives 0, 4 of 4 gives 3.
    const Case cases[] = { { 5, 2, 1 }, { -1, 2, 0 }, { 1, 2, 1 }, { 3, 4, 3 }, { 4, 4, 3 }, { 2, 4, 2 } };
    for (const auto& c : cases)
    {
        HeadIcon icon;
        icon.iconFrames = MeterLook::cutStrip (metertest::colourStrip (c.frames, 6, 6), c.frames);
        // Returns the case's state whatever hover value it is passed.
        icon.getState = [&c] (bool) { return c.state; };
        // The size equals the frame size, so the centre pixel (3, 3) identifies the frame.
        icon.setSize (6, 6);
        EXPECT_EQ (frameAt (metertest::render (icon), 3, 3), c.expected) << c.state << " of " << c.frames;
    }
}

TEST (HeadIcon, WithoutGetStateHoverPicksTheFrame)
{
    HeadIcon icon;
    icon.iconFrames = MeterLook::cutStrip (metertest::colourStrip (2, 6, 6), 2);
    // Without getState, frame 1 means hovered and frame 0 means not.
    EXPECT_EQ (icon.frameToDraw (false), 0);
    EXPECT_EQ (icon.frameToDraw (true), 1);

    // Starts true, so only a render that passes false to getState can clear it.
    bool seenHover = true;
    icon.getState = [&seenHover] (bool hovered)
    {
        seenHover = hovered;
        return 0;
    };
    icon.setSize (6, 6);
    metertest::render (icon);
    EXPECT_FALSE (seenHover); // no mouse over it here
}

TEST (HeadIcon, FrameKeepsItsProportionsCentred)
{
    HeadIcon icon;
    icon.iconFrames = MeterLook::cutStrip (metertest::colourStrip (2, 10, 10), 2);
    // The 10 x 10 frame fits the 10-pixel height and is centred, covering x 10 to 20 and leaving
    // both sides transparent.
    icon.setSize (30, 10);
    const auto image = metertest::render (icon);
    EXPECT_EQ (frameAt (image, 15, 5), 0);
    EXPECT_EQ (image.getPixelAt (3, 5).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (27, 5).getAlpha(), 0);
}

TEST (HeadIcon, EmptyStripDrawsNothing)
{
    HeadIcon icon;
    icon.setSize (6, 6);
    // Without frames the icon stays fully transparent.
    EXPECT_EQ (metertest::render (icon).getPixelAt (3, 3).getAlpha(), 0);
}

TEST (HeadIcon, OnlyAReleaseInsideClicks)
{
    HeadIcon icon;
    icon.setSize (20, 10);
    int clicks = 0;
    icon.onClick = [&clicks] (const juce::MouseEvent&) { ++clicks; };

    struct Case
    {
        juce::Point<float> release;
        bool clicks;
    };
    // Only releases in [0, 20) x [0, 10) click: the right and bottom edges, negative positions and
    // far points do not.
    const Case cases[] = { { { 5.0f, 5.0f }, true },   { { 0.0f, 0.0f }, true },    { { 19.9f, 9.9f }, true },
                           { { 20.0f, 5.0f }, false }, { { 5.0f, 10.0f }, false },  { { -0.1f, 5.0f }, false },
                           { { 40.0f, 30.0f }, false } };
    for (const auto& c : cases)
    {
        clicks = 0;
        // The press position stays at (5, 5); only the release point decides.
        icon.mouseUp (mouseEvent (icon, c.release, { 5.0f, 5.0f }));
        EXPECT_EQ (clicks, c.clicks ? 1 : 0) << c.release.toString();
    }

    HeadIcon silent; // no onClick: a release only repaints
    silent.setSize (20, 10);
    // Without onClick the release must simply return.
    silent.mouseUp (mouseEvent (silent, { 5.0f, 5.0f }));
}

namespace
{
const juce::Colour barColour = juce::Colour (0xffd8d2c0).withAlpha (0.85f);

/** Whether the pixel is close to a bar blended over the plate. */
bool isBar (juce::Colour c)
{
    // A brightness above 0.6 separates the pale bars from the dark plate.
    return c.getBrightness() > 0.6f;
}
} // namespace

TEST (HamburgerButton, DrawsThreeBarsWithoutIconFrames)
{
    const juce::Array<juce::Image> empty;
    // A null pointer and an empty array must both fall back to drawing bars.
    for (const auto* frames : { static_cast<const juce::Array<juce::Image>*> (nullptr), &empty })
    {
        HamburgerButton menu;
        EXPECT_EQ (menu.getName(), "MENU");
        menu.menuIconFrames = frames;
        // The bars sit at rows 1 + round(12.8) = 14, 21 and 1 + round(27.2) = 28.
        menu.setSize (42, 42); // inner 40 x 40: bars 3.6 thick at 0.32, 0.5 and 0.68 of it
        juce::Image image (juce::Image::ARGB, 42, 42, true);
        {
            juce::Graphics g (image);
            menu.paintButton (g, false, false);
        }
        const auto x = 21;
        int bars = 0;
        bool inBar = false;
        // Counting where a bar run starts down column 21 gives the number of separate bars.
        for (int y = 0; y < 42; ++y)
        {
            const auto bar = isBar (image.getPixelAt (x, y));
            if (bar && ! inBar)
                ++bars;
            inBar = bar;
        }
        EXPECT_EQ (bars, 3);
        EXPECT_TRUE (isBar (image.getPixelAt (x, 1 + juce::roundToInt (0.32f * 40.0f))));
        EXPECT_TRUE (isBar (image.getPixelAt (x, 21)));
        EXPECT_TRUE (isBar (image.getPixelAt (x, 1 + juce::roundToInt (0.68f * 40.0f))));
        // Half the inner width, centred: nothing beyond a quarter in from either side.
        EXPECT_FALSE (isBar (image.getPixelAt (8, 21)));
        EXPECT_FALSE (isBar (image.getPixelAt (34, 21)));
        EXPECT_TRUE (isBar (image.getPixelAt (12, 21)));
        EXPECT_TRUE (isBar (image.getPixelAt (30, 21)));
        juce::ignoreUnused (barColour);
    }
}

TEST (HamburgerButton, PlateDarkensWhenDownAndBrightensOnHover)
{
    HamburgerButton menu;
    menu.setSize (42, 42);
    // Row 5 lies above the top bar, so it samples the plate itself.
    const auto plateAt = [&menu] (bool highlighted, bool down)
    {
        juce::Image image (juce::Image::ARGB, 42, 42, true);
        juce::Graphics g (image);
        menu.paintButton (g, highlighted, down);
        return image.getPixelAt (21, 5);
    };
    const juce::Colour body (0xff23201c);
    EXPECT_EQ (plateAt (false, false), body);
    EXPECT_EQ (plateAt (true, false), body.brighter (0.1f));
    // Pressed wins over hover: highlighted and down together give the darker plate.
    EXPECT_EQ (plateAt (true, true), body.darker (0.15f));
}

TEST (HamburgerButton, IconFramesFollowHighlight)
{
    const auto frames = MeterLook::cutStrip (metertest::colourStrip (2, 10, 10), 2);
    HamburgerButton menu;
    menu.menuIconFrames = &frames;
    menu.setSize (10, 10);
    // Frame 1 shows when the button is highlighted or down, frame 0 otherwise.
    for (const auto& c : { std::tuple<bool, bool, int> { false, false, 0 }, { true, false, 1 }, { false, true, 1 } })
    {
        juce::Image image (juce::Image::ARGB, 10, 10, true);
        {
            juce::Graphics g (image);
            menu.paintButton (g, std::get<0> (c), std::get<1> (c));
        }
        EXPECT_EQ (frameAt (image, 5, 5), std::get<2> (c));
    }

    // With one frame a highlight still draws frame 0, so the index stays inside the strip.
    const auto single = MeterLook::cutStrip (metertest::colourStrip (1, 10, 10), 1);
    menu.menuIconFrames = &single;
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g (image);
        menu.paintButton (g, true, false);
    }
    EXPECT_EQ (frameAt (image, 5, 5), 0);
}

TEST (MidiLearnButton, FaceLightsWhileArmed)
{
    MidiLearnButton learn;
    EXPECT_EQ (learn.getName(), "MIDI LEARN");
    learn.setSize (100, 100);
    const auto faceAt = [&learn]
    {
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        learn.paintButton (g, false, false);
        // (10, 50) samples the face; (1, 50) samples the rim.
        return std::make_pair (image.getPixelAt (10, 50), image.getPixelAt (1, 50));
    };
    EXPECT_EQ (faceAt().first, juce::Colour (0xff7e8c8e));
    EXPECT_EQ (faceAt().second, juce::Colour (0xff3b3b3b)); // the plate's rim
    learn.setToggleState (true, juce::dontSendNotification);
    // Arming switches the face to the lit colour.
    EXPECT_EQ (faceAt().first, juce::Colour (0xffebe6d7));
}

TEST (MidiLearnButton, ConnectorHasHolesWherePiecesOverlapTheDisc)
{
    const juce::Point<float> centre { 50.0f, 50.0f };
    const auto glyph = MidiLearnButton::connectorGlyph (centre, 30.0f);
    // Even-odd filling is what turns pieces drawn over the disc into holes.
    EXPECT_FALSE (glyph.isUsingNonZeroWinding());
    EXPECT_TRUE (glyph.contains (30.0f, 40.0f));   // disc
    // Pins sit 16.5 from the centre, with 90 degrees pointing down the screen.
    EXPECT_FALSE (glyph.contains (50.0f, 60.0f + 6.5f)); // the bottom pin (90 degrees) is a hole
    EXPECT_FALSE (glyph.contains (50.0f + 16.5f, 50.0f)); // the right pin (0 degrees)
    // 25 lies 5 px inside the top of the radius-30 disc, where the key notch is cut.
    EXPECT_FALSE (glyph.contains (50.0f, 25.0f));  // the key notch at the top
    // 81 is beyond the disc's bottom edge at 80.
    EXPECT_FALSE (glyph.contains (50.0f, 70.0f + 11.0f)); // outside the disc
    EXPECT_TRUE (glyph.contains (50.0f, 50.0f));   // the centre is solid
    // 11.67 x √2 is about 16.5, the pin distance, so this spot is solid only because no pin lies
    // on that diagonal.
    EXPECT_TRUE (glyph.contains (50.0f - 11.67f, 50.0f - 11.67f)); // upper left: no pin there
}
