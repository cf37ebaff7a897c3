// The editor's layout: the content box, both layout tables at both sizes, the display and host size
// limits, the opening width and the width kept in the host state.
#include "EditorTestSupport.h"

#include "presets/PresetBank.h"
#include "presets/PresetFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

using editortest::EditorFixture;
using editortest::Look;
using Rect = juce::Rectangle<int>;

namespace
{
// Returns the editor member for a table name; pointer members are read through get(), so a header
// item that a look does not create gives null, as does a name not in the list.
juce::Component* child (PluginEditor& e, const juce::String& name)
{
    const std::pair<const char*, juce::Component*> children[] = {
        { "depthFace", &e.depthFace },       { "modMeter", &e.modMeter },
        { "sagMeter", &e.sagMeter },         { "mismatchFace", &e.mismatchFace },
        { "vuMeter", &e.vuMeter },           { "limitLamps", &e.limitLamps },
        { "goniometer", &e.goniometer },     { "helpLabel", &e.helpLabel },
        { "menuButton", &e.menuButton },     { "bypassIcon", e.bypassIcon.get() },
        { "prevIcon", e.prevIcon.get() },    { "nextIcon", e.nextIcon.get() },
        { "tipsIcon", e.tipsIcon.get() },    { "midiLearnButton", e.midiLearnButton.get() },
        { "abSwitchIcon", e.abSwitchIcon.get() }, { "abCopyIcon", e.abCopyIcon.get() },
    };
    for (const auto& [childName, component] : children)
        if (name == childName)
            return component;
    return nullptr;
}

// One table row: the child's name, its expected bounds at 910 x 505 and at 1820 x 1010, and its
// design rectangle, which the every-width test scales itself.
struct Placed
{
    const char* child;
    Rect at910, at1820;
    juce::Rectangle<float> design; // on the 910 x 505 canvas
};

// The design rectangles truncated to pixels at 910 x 505 and 1820 x 1010.
const std::vector<Placed> skinnedLayout = {
    { "depthFace", { 54, 71, 83, 86 }, { 109, 143, 166, 172 }, { 54.5f, 71.5f, 83.0f, 86.0f } },
    { "modMeter", { 212, 71, 83, 86 }, { 425, 143, 166, 172 }, { 212.5f, 71.5f, 83.0f, 86.0f } },
    { "sagMeter", { 615, 71, 83, 86 }, { 1230, 143, 166, 172 }, { 615.0f, 71.5f, 83.0f, 86.0f } },
    { "mismatchFace", { 773, 71, 83, 86 }, { 1546, 143, 166, 172 }, { 773.0f, 71.5f, 83.0f, 86.0f } },
    { "vuMeter", { 350, 70, 220, 145 }, { 700, 140, 440, 290 }, { 350.0f, 70.0f, 220.0f, 145.0f } },
    { "limitLamps", { 190, 177, 128, 37 }, { 380, 355, 256, 75 }, { 190.0f, 177.5f, 128.0f, 37.5f } },
    { "goniometer", { 350, 245, 212, 232 }, { 700, 490, 425, 465 }, { 350.0f, 245.0f, 212.5f, 232.5f } },
    { "helpLabel", { 47, 481, 816, 19 }, { 95, 962, 1632, 39 }, { 47.5f, 481.0f, 816.0f, 19.5f } },
    { "menuButton", { 875, 3, 31, 19 }, { 1751, 6, 62, 38 }, { 875.5f, 3.0f, 31.0f, 19.0f } },
    { "bypassIcon", { 4, 3, 30, 19 }, { 9, 6, 60, 38 }, { 4.5f, 3.0f, 30.0f, 19.0f } },
    { "prevIcon", { 37, 3, 19, 19 }, { 75, 6, 39, 38 }, { 37.5f, 3.0f, 19.5f, 19.0f } },
    { "nextIcon", { 228, 3, 19, 19 }, { 457, 6, 39, 38 }, { 228.5f, 3.0f, 19.5f, 19.0f } },
    { "tipsIcon", { 763, 3, 20, 19 }, { 1527, 6, 40, 38 }, { 763.5f, 3.0f, 20.0f, 19.0f } },
    { "midiLearnButton", { 739, 3, 20, 19 }, { 1479, 6, 40, 38 }, { 739.5f, 3.0f, 20.0f, 19.0f } },
    { "abSwitchIcon", { 787, 3, 48, 19 }, { 1575, 6, 96, 38 }, { 787.5f, 3.0f, 48.0f, 19.0f } },
    { "abCopyIcon", { 839, 3, 32, 19 }, { 1679, 6, 64, 38 }, { 839.5f, 3.0f, 32.0f, 19.0f } },
};

// The vector look has only nine rows, with no header icons; its design values are whole, so the
// 1820 bounds are exactly twice the 910 ones, whereas skinned half values do not double, e.g. x
// 54.5 gives 54 at 910 but 109 at 1820.
const std::vector<Placed> vectorLayout = {
    { "depthFace", { 14, 44, 96, 68 }, { 28, 88, 192, 136 }, { 14.0f, 44.0f, 96.0f, 68.0f } },
    { "modMeter", { 116, 44, 198, 118 }, { 232, 88, 396, 236 }, { 116.0f, 44.0f, 198.0f, 118.0f } },
    { "sagMeter", { 560, 44, 146, 118 }, { 1120, 88, 292, 236 }, { 560.0f, 44.0f, 146.0f, 118.0f } },
    { "mismatchFace", { 737, 44, 96, 68 }, { 1474, 88, 192, 136 }, { 737.0f, 44.0f, 96.0f, 68.0f } },
    { "vuMeter", { 356, 46, 196, 114 }, { 712, 92, 392, 228 }, { 356.0f, 46.0f, 196.0f, 114.0f } },
    { "limitLamps", { 314, 44, 34, 200 }, { 628, 88, 68, 400 }, { 314.0f, 44.0f, 34.0f, 200.0f } },
    { "goniometer", { 354, 166, 200, 200 }, { 708, 332, 400, 400 }, { 354.0f, 166.0f, 200.0f, 200.0f } },
    { "helpLabel", { 14, 372, 844, 18 }, { 28, 744, 1688, 36 }, { 14.0f, 372.0f, 844.0f, 18.0f } },
    { "menuButton", { 834, 14, 24, 24 }, { 1668, 28, 48, 48 }, { 834.0f, 14.0f, 24.0f, 24.0f } },
};
} // namespace

// In a 1000 x 505 window the box stays 910 wide and is offset by (1000 - 910) / 2 = 45; in 1820 x
// 1200 at y 20 it is offset by (1200 - 1010) / 2 = 95, giving y 115.
TEST (EditorLayout, ContentBoxKeepsTheProportionWithAPixelOfTolerance)
{
    const struct
    {
        Rect window, box;
    } cases[] = {
        { { 0, 0, 910, 505 }, { 0, 0, 910, 505 } },
        { { 0, 0, 911, 505 }, { 0, 0, 911, 505 } },     // within a pixel: used whole
        { { 0, 0, 1000, 505 }, { 45, 0, 910, 505 } },   // too wide: centred, full height
        { { 0, 0, 910, 700 }, { 0, 98, 910, 505 } },    // too tall: centred by integer halves
        { { 10, 20, 1820, 1200 }, { 10, 115, 1820, 1010 } },
        { { 0, 0, 0, 505 }, { 0, 0, 0, 505 } },         // nothing to fit
    };
    for (const auto& c : cases)
        EXPECT_EQ (PluginEditor::fitContentBox (c.window), c.box) << c.window.toString();
}

// At scale 1 and at scale 2 the knob panel must fill the editor, layoutScale must equal the scale,
// the help font must be 15 pixels times the scale, and every row must match; backgroundOk is
// expected only for the skinned look.
TEST (EditorLayout, BothLooksPlaceEveryChildFromTheirTableAtBothSizes)
{
    for (const auto look : { Look::skinned, Look::vector })
    {
        EditorFixture f (look);
        auto& editor = f.open();
        ASSERT_EQ (editor.backgroundOk, look == Look::skinned);

        for (const auto scale : { 1, 2 })
        {
            editor.setSize (910 * scale, 505 * scale);
            EXPECT_EQ (editor.knobPanel.getBounds(), editor.getLocalBounds());
            EXPECT_FLOAT_EQ (editor.layoutScale, (float) scale);
            EXPECT_FLOAT_EQ (editor.helpLabel.getFont().getHeight(), 15.0f * (float) scale);
            for (const auto& placed : look == Look::skinned ? skinnedLayout : vectorLayout)
            {
                auto* component = child (editor, placed.child);
                ASSERT_NE (component, nullptr) << placed.child;
                EXPECT_EQ (component->getBounds(), scale == 1 ? placed.at910 : placed.at1820) << placed.child << " x" << scale;
            }
        }
    }
}

TEST (EditorLayout, EveryWidthPlacesEveryChildAsTheLayoutRuleTruncates)
{
    // The rule: a design value v becomes the integer part of v x bw / 910 (v x bh / 505 vertically).
    // Design values are whole or half units, so exact integer arithmetic gives that integer part.
    const auto scaled = [] (float v, int boxSize, int designSize)
    { return (int) std::lround (v * 2.0f) * boxSize / (2 * designSize); };

    for (const auto look : { Look::skinned, Look::vector })
    {
        EditorFixture f (look);
        auto& editor = f.open();
        // Every width from 455 to 2275 is tried, with the height rounded to the design proportion;
        // the box is taken from fitContentBox rather than from the window, since that height can
        // be a pixel off.
        for (int width = 455; width <= 2275; ++width)
        {
            editor.setSize (width, (int) std::nearbyint (width * 505.0 / 910.0));
            const auto box = PluginEditor::fitContentBox (editor.getLocalBounds());
            for (const auto& placed : look == Look::skinned ? skinnedLayout : vectorLayout)
            {
                const auto& d = placed.design;
                const Rect expected { box.getX() + scaled (d.getX(), box.getWidth(), 910),
                                      box.getY() + scaled (d.getY(), box.getHeight(), 505),
                                      scaled (d.getWidth(), box.getWidth(), 910),
                                      scaled (d.getHeight(), box.getHeight(), 505) };
                // ASSERT_EQ stops at the first mismatch, so one wrong rule reports once instead of
                // at every width.
                ASSERT_EQ (child (editor, placed.child)->getBounds(), expected) << placed.child << " at " << width;
            }
        }
    }
}

// The 45-pixel centring offset is added to each child's x but not to its y; helpLineArea keeps the
// unrounded design values shifted by the same offset.
TEST (EditorLayout, AnOffProportionWindowCentresTheContentBox)
{
    EditorFixture f;
    auto& editor = f.open();
    editor.setSize (1000, 505);
    EXPECT_EQ (editor.knobPanel.getBounds(), Rect (45, 0, 910, 505));
    EXPECT_EQ (editor.depthFace.getBounds(), Rect (45 + 54, 71, 83, 86));
    EXPECT_EQ (editor.helpLineArea(), juce::Rectangle<float> (45.0f + 47.5f, 481.0f, 816.0f, 19.5f));
}

TEST (EditorLayout, TheVectorLookHasNoHeaderIconsAndNoLearnButton)
{
    EditorFixture f (Look::vector);
    auto& editor = f.open();
    // Each of the seven header items must be absent in the vector look, while the menu button
    // stays visible.
    for (const auto* name : { "bypassIcon", "prevIcon", "nextIcon", "tipsIcon", "midiLearnButton", "abSwitchIcon", "abCopyIcon" })
        EXPECT_EQ (child (editor, name), nullptr) << name;
    EXPECT_TRUE (editor.menuButton.isVisible());
}

// Widths are 0.9 of the user area divided by the scale: 1920 gives 1728, or 864 at scale 2; an 800
// x 600 area gives 720, and its 540-pixel height allows more width than that. A 1280 x 400 area is
// held by its height instead, and 360 x 910 / 505 is about 648.7, expected as 649.
TEST (EditorLayout, DisplayLimitTakesNineTenthsOfTheUserArea)
{
    const struct
    {
        Rect userArea;
        float scale;
        int limit;
    } cases[] = {
        { { 0, 0, 1920, 1080 }, 1.0f, 1728 },
        { { 0, 0, 1920, 1080 }, 2.0f, 864 },
        { { 0, 0, 3840, 2160 }, 1.0f, 2275 }, // never above the largest skin scale
        { { 0, 0, 800, 600 }, 1.0f, 720 },
        { { 0, 0, 1280, 400 }, 1.0f, 649 },   // a short display limits by its height
        { { 0, 0, 1920, 1080 }, 0.01f, 2275 }, // scales below 0.1 count as 0.1
        { {}, 1.0f, 2275 },                    // no display at all: the full range, never 0
    };
    for (const auto& c : cases)
        EXPECT_EQ (PluginEditor::widthLimitFor (c.userArea, c.scale), c.limit) << c.userArea.toString() << " @" << c.scale;
}

// For reaper the minimum is divided by the scale (455 / 2 rounds to 228, 455 / 1.5 to 303) but
// never raised, so at 0.5 it stays 455; the uppercase name gets the same treatment. A 360-wide
// maximum below 455 pulls the minimum down to 360 x 200.
TEST (EditorLayout, ResizeLimitsPerHostAndScale)
{
    using Limits = PluginEditor::SizeLimits;
    const struct
    {
        int maxWidth;
        const char* host;
        float scale;
        Limits limits;
    } cases[] = {
        { 1728, "ardour-8.4", 1.0f, { 455, 252, 1728, 959 } },
        { 1728, "reaper", 2.0f, { 228, 126, 1728, 959 } },   // this host's own pixels
        { 1728, "REAPER", 1.5f, { 303, 168, 1728, 959 } },
        { 1728, "reaper", 0.5f, { 455, 252, 1728, 959 } },   // never above the usual minimum
        { 360, "bitwig-studio", 1.0f, { 360, 200, 360, 200 } }, // a tiny display lowers the minimum
        { 2275, "", 1.0f, { 455, 252, 2275, 1262 } },
    };
    for (const auto& c : cases)
    {
        const auto l = PluginEditor::sizeLimitsFor (c.maxWidth, c.host, c.scale);
        EXPECT_EQ (std::make_tuple (l.minWidth, l.minHeight, l.maxWidth, l.maxHeight),
                   std::make_tuple (c.limits.minWidth, c.limits.minHeight, c.limits.maxWidth, c.limits.maxHeight))
            << c.host << " @" << c.scale;
    }

    // Only names of the Ardour or Mixbus kind, in either spelling shown, must be recognised.
    for (const auto& [host, keepsOwnCorner] : { std::pair { "Ardour8", true }, { "ardour-8.4", true }, { "Mixbus32C", true },
                                                { "reaper", false }, { "bitwig-studio", false } })
        EXPECT_EQ (PluginEditor::isArdourOrMixbusHost (host), keepsOwnCorner) << host;
}

// At scale 1 the constrainer the host sees and the editor's own sizeConstrainer must both carry
// the limit of the display under the editor, with a 455 x 252 minimum and the 910 / 505
// proportion.
TEST (EditorLayout, TheWindowTakesTheLimitsOfItsDisplay)
{
    J294_NEEDS_DISPLAY();
    EditorFixture f;
    auto& editor = f.open();
    const auto* display = editor.displayUnderEditor();
    ASSERT_NE (display, nullptr);
    const auto max = PluginEditor::widthLimitFor (display->userArea, 1.0f);

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 455);
    EXPECT_EQ (constrainer->getMaximumWidth(), max);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 910.0 / 505.0);
    EXPECT_EQ (editor.sizeConstrainer.getMaximumWidth(), max);
    EXPECT_EQ (editor.minWidth, 455);
    EXPECT_EQ (editor.minHeight, 252);
}

// The order of precedence is the state's width key, then its old key, then the Default preset,
// then 910; a saved 0 falls through to the preset, 300 is raised to 455, and 2275 is held to the
// display's limit.
TEST (EditorLayout, OpeningWidthComesFromTheStateThenTheDefaultPresetThenTheDesignWidth)
{
    // The widths fit within nine tenths of a 1280 x 1024 or a 1366 x 768 screen; on a smaller one
    // the window opens at that screen's limit instead.
    const struct
    {
        const char* what;
        const juce::String* savedKey; // null: the state holds no width
        int editorWidth;
        int defaultPresetWidth; // 0: the Default preset holds none
        int opened;             // -1: the display's limit
    } cases[] = {
        { "saved width", &StateKeys::widthKey, 1000, 1100, 1000 },
        { "saved under the old name", &StateKeys::legacyWidthKey, 950, 0, 950 },
        { "no saved width", nullptr, 1000, 1100, 1100 },
        { "a saved width of 0", &StateKeys::widthKey, 0, 1100, 1100 },
        { "nothing anywhere", nullptr, 910, 0, 910 },
        { "saved below the minimum", &StateKeys::widthKey, 300, 0, 455 },
        { "saved beyond the display", &StateKeys::widthKey, 2275, 0, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The Default preset file is deleted at the start of each case so that a width stored by
        // an earlier case cannot carry over.
        defaultPresetFile().deleteFile();
        EditorFixture f;
        if (c.defaultPresetWidth != 0)
        {
            ASSERT_TRUE (storeDefaultWindowWidth (c.defaultPresetWidth));
        }
        if (c.savedKey != nullptr)
            f.processor.apvts.state.setProperty (*c.savedKey, c.editorWidth, nullptr);
        // editorWidth is stored even when the state holds no key, yet in "no saved width" the
        // preset's 1100 must open, not the stored 1000.
        f.processor.editorWidth.store (c.editorWidth);

        auto& editor = f.open();
        const auto limit = editor.maxWidthForDisplay (editor.displayUnderEditor());
        // Clamping the expected width to the display's limit keeps the cases valid on smaller
        // screens.
        const auto expected = c.opened >= 0 ? std::min (c.opened, limit) : limit;
        EXPECT_EQ (editor.getWidth(), expected);
        // The height follows from the width, e.g. 1000 * 505 / 910 is about 554.9, rounded to 555.
        EXPECT_EQ (editor.getHeight(), juce::roundToInt (expected * 505.0 / 910.0));
    }
}

TEST (EditorLayout, TheWidthTravelsWithTheHostStateAndOpensTheNextWindow)
{
    // 1100 fits any screen of 1280 x 1024 or 1366 x 768; a smaller one holds the window at its limit.
    EditorFixture f;
    auto& editor = f.open();
    const auto width = std::min (1100, editor.maxWidthForDisplay (editor.displayUnderEditor()));
    // 1100 * 505 / 910 is about 610.4, so 610 is already the height for that width.
    editor.setSize (1100, 610);
    ASSERT_EQ (editor.getWidth(), width);
    EXPECT_EQ (f.processor.editorWidth.load(), width);
    EXPECT_EQ ((int) f.processor.apvts.state.getProperty (StateKeys::widthKey), width);

    f.close();
    EXPECT_EQ (f.open().getWidth(), width);

    juce::MemoryBlock chunk;
    f.processor.getStateInformation (chunk);
    f.close();

    // Another instance restored from that state opens at the same width, whatever its Default says.
    ASSERT_TRUE (storeDefaultWindowWidth (1150));
    EditorFixture other;
    other.processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (other.open().getWidth(), width);
}
