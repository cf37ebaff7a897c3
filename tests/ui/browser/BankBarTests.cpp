// The preset bar: layout at several heights and in compact form, what it draws, which presses act,
// repaints only on change, and the watch on the loaded preset's file.
#include "processor/PluginProcessor.h"
#include "support/TempHome.h"
#include "ui/browser/VNBankBar.h"
#include "ui/widgets/Palette.h"
#include "../meters/MeterTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
/** Counts the bar's repaint requests: a component with a cached image reports every repaint to it. */
struct RepaintCounter : juce::CachedComponentImage
{
    // Draws nothing: the counter only tallies the repaint requests the bar passes to it.
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        // A whole-component repaint counts one, the same as a repaint of one area below, so tests
        // compare the total before and after a change rather than caring which kind came.
        ++count;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return false;
    }
    void releaseResources() override {}

    // Running total since the counter was installed; tests read the difference across one step,
    // never the absolute value.
    int count = 0;
};

struct BarFixture
{
    // 300 x 21 is the size the layout table below treats as scale 1 (arrows 20 wide, margins 2).
    explicit BarFixture (int width = 300, int height = 21)
    {
        // Tests that set compact afterwards call resized() again themselves, since setting the
        // flag alone changes no areas.
        bar.setBounds (0, 0, width, height);
    }

    /** Installs a repaint counter (owned by the bar) and makes the bar visible, so repaints count. */
    RepaintCounter& countRepaints()
    {
        // The bar takes ownership through setCachedComponentImage and deletes it with itself, so
        // the returned reference is valid only while the fixture lives.
        auto* counter = new RepaintCounter();
        bar.setCachedComponentImage (counter);
        // A component that is not visible ignores repaint requests, which would leave every count
        // at zero.
        bar.setVisible (true);
        return *counter;
    }

    // Declared before the bar so it is built first and destroyed last: the bar is given it at
    // construction.
    PluginProcessor processor;
    VNBankBar bar { processor };
};

/** Whether a pixel is part of the name: it differs from the name box's fill. */
bool isTextPixel (juce::Colour c)
{
    const auto inset = Palette::get().inset;
    // Sums the channel differences from the fill: for example 11 off in each of red, green and
    // blue (33) counts as text, while faint antialiased edges near the fill (30 or less) do not.
    return std::abs (c.getRed() - inset.getRed()) + std::abs (c.getGreen() - inset.getGreen())
               + std::abs (c.getBlue() - inset.getBlue()) > 30;
}

/** The first and last columns of the name box that hold text (-1, -1 when none), looked for away from
    the box's outline. */
std::pair<int, int> textColumns (const juce::Image& image, juce::Rectangle<int> nameArea)
{
    int first = -1, last = -1;
    // Columns and rows 2 px inside the box, so its outline is never taken for text.
    for (int x = nameArea.getX() + 2; x < nameArea.getRight() - 2; ++x)
        for (int y = 2; y < nameArea.getBottom() - 2; ++y)
            if (isTextPixel (image.getPixelAt (x, y)))
            {
                if (first < 0)
                    first = x;
                last = x;
                // One text pixel is enough for a column, so the rest of it is skipped.
                break;
            }
    return { first, last };
}

// True when any pixel matches wanted within tolerance on each of alpha, red, green and blue;
// tolerance 0 asks for an exact match.
bool imageHolds (const juce::Image& image, juce::Colour wanted, int tolerance = 0)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs (c.getAlpha() - wanted.getAlpha()) <= tolerance
                && std::abs (c.getRed() - wanted.getRed()) <= tolerance
                && std::abs (c.getGreen() - wanted.getGreen()) <= tolerance
                && std::abs (c.getBlue() - wanted.getBlue()) <= tolerance)
                return true;
        }
    return false;
}
} // namespace

TEST (BankBar, ANewBarShowsInitWithNothingMarkedAndNoAreas)
{
    PluginProcessor processor;
    VNBankBar bar (processor);
    EXPECT_EQ (bar.presetName, "INIT");
    EXPECT_FALSE (bar.modified);
    EXPECT_FALSE (bar.fileGone);
    EXPECT_FALSE (bar.compact);
    EXPECT_TRUE (bar.prevArea.isEmpty() && bar.nameArea.isEmpty() && bar.nextArea.isEmpty());
    // The one-second timer is the watch on the loaded preset's file exercised in BankBarFileWatch.
    EXPECT_TRUE (bar.isTimerRunning());
    EXPECT_EQ (bar.getTimerInterval(), 1000);
    // Presses must not take keyboard focus from the host or from the editor's other components.
    EXPECT_FALSE (bar.getWantsKeyboardFocus());
    EXPECT_FALSE (bar.getMouseClickGrabsKeyboardFocus());
}

TEST (BankBar, LayoutScalesWithHeightAndCompactDropsTheArrows)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        int width, height;
        bool compact;
        R prev, name, next;
    };
    // From the first row: 300 wide less two 20 px arrows and two 2 px margins leaves the name box
    // 256 wide at x 22; at height 42 everything doubles (40, 4, 212).
    const Case cases[] = {
        { 300, 21, false, { 0, 0, 20, 21 }, { 22, 0, 256, 21 }, { 280, 0, 20, 21 } },
        { 300, 42, false, { 0, 0, 40, 42 }, { 44, 0, 212, 42 }, { 260, 0, 40, 42 } },
        // s = 10 / 21: arrows roundToInt (9.52) = 10, margins roundToInt (0.95) = 1.
        { 100, 10, false, { 0, 0, 10, 10 }, { 11, 0, 78, 10 }, { 90, 0, 10, 10 } },
        { 300, 21, true, {}, { 2, 0, 296, 21 }, {} },
        { 300, 42, true, {}, { 4, 0, 292, 42 }, {} },
        // Narrower than two arrows: the previous box first, the next box what is left, no name box.
        { 30, 21, false, { 0, 0, 20, 21 }, { 22, 0, 0, 21 }, { 20, 0, 10, 21 } },
        { 15, 21, false, { 0, 0, 15, 21 }, { 17, 0, 0, 21 }, { 15, 0, 0, 21 } },
        { 3, 21, true, {}, { 2, 0, 0, 21 }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + (c.compact ? " compact" : ""));
        // A fresh fixture per case, so no area from an earlier case is carried over.
        BarFixture f (c.width, c.height);
        f.bar.compact = c.compact;
        // Needed after setting compact: the fixture's setBounds ran with the flag still false.
        f.bar.resized();
        EXPECT_EQ (f.bar.prevArea, c.prev);
        EXPECT_EQ (f.bar.nameArea, c.name);
        EXPECT_EQ (f.bar.nextArea, c.next);
    }
}

TEST (BankBar, ArrowBoxesPointOutwardsAndTheBarPaintsNoBackground)
{
    const auto& palette = Palette::get();
    BarFixture f;
    const auto image = metertest::render (f.bar);

    // Previous box: centre (10, 10.5); the triangle's flat side is at x = 13, its point at x = 7.
    EXPECT_EQ (image.getPixelAt (10, 10), palette.buttonText);
    EXPECT_EQ (image.getPixelAt (12, 7), palette.buttonText);
    EXPECT_EQ (image.getPixelAt (7, 7), palette.buttonFace);
    EXPECT_EQ (image.getPixelAt (4, 10), palette.buttonFace);
    // Next box: centre (290, 10.5), mirrored.
    EXPECT_EQ (image.getPixelAt (290, 10), palette.buttonText);
    EXPECT_EQ (image.getPixelAt (287, 7), palette.buttonText);
    EXPECT_EQ (image.getPixelAt (292, 7), palette.buttonFace);
    EXPECT_EQ (image.getPixelAt (296, 10), palette.buttonFace);
    // The faces are shrunk by 1 px and rounded: the corners stay clear, the outline lies on the face's edge.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (299, 20).getAlpha(), 0);
    EXPECT_TRUE (image.getPixelAt (1, 10).getAlpha() == 255 && image.getPixelAt (1, 10) != palette.buttonFace);
    // Only the outer half of the 1 px outline reaches the box's edge pixels, on every side.
    for (const auto& edge : { juce::Point<int> (0, 10), juce::Point<int> (10, 0), juce::Point<int> (19, 10),
                              juce::Point<int> (10, 20), juce::Point<int> (290, 0), juce::Point<int> (299, 10) })
        EXPECT_NEAR (image.getPixelAt (edge.x, edge.y).getAlpha(), 128, 8) << edge.toString();

    // Between the boxes the editor's background shows through.
    for (const auto x : { 20, 279 })
        EXPECT_EQ (image.getPixelAt (x, 10).getAlpha(), 0) << x;
    // The name box, unshrunk, in its own fill.
    EXPECT_EQ (image.getPixelAt (24, 10), palette.inset);
    EXPECT_EQ (image.getPixelAt (275, 3), palette.inset);
}

TEST (BankBar, CompactBarDrawsOnlyTheNameBox)
{
    const auto& palette = Palette::get();
    BarFixture f;
    f.bar.compact = true;
    f.bar.resized();
    const auto image = metertest::render (f.bar);

    // Neither the arrow face nor arrow colour appears anywhere, so no arrow is drawn even partly.
    EXPECT_FALSE (imageHolds (image, palette.buttonFace));
    EXPECT_FALSE (imageHolds (image, palette.buttonText));
    // In compact form the 2 px margins stay at each end, transparent.
    EXPECT_EQ (image.getPixelAt (0, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (299, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (5, 10), palette.inset);
}

TEST (BankBar, ModifiedDotSitsInTheLeftMarginInEveryState)
{
    const auto& palette = Palette::get();
    struct Case
    {
        int height;
        bool gone;
    };
    for (const auto& c : { Case { 21, false }, Case { 21, true }, Case { 42, false }, Case { 42, true } })
    {
        SCOPED_TRACE (juce::String (c.height) + (c.gone ? " gone" : ""));
        BarFixture f (300, c.height);
        f.bar.resized();
        f.bar.setPresetName ("A name long enough to fill the whole box with text from one end to the other");
        f.bar.fileGone = c.gone;
        // Integer scale, 1 or 2 here; at height 21 the dot's box is 22 + 6 = 28 across and 10 - 3
        // = 7 down, so its centre is (31, 10).
        const auto s = c.height / 21;
        const auto left = f.bar.nameArea.getX() + 6 * s; // the dot's box: 6 s square, centred vertically
        const auto top = c.height / 2 - 3 * s;

        // Before the flag is set the dot's centre shows the plain fill, even under a name long
        // enough to reach the margin.
        EXPECT_EQ (metertest::render (f.bar).getPixelAt (left + 3 * s, top + 3 * s), palette.inset);
        f.bar.setModified (true);
        const auto image = metertest::render (f.bar);
        EXPECT_EQ (image.getPixelAt (left + 3 * s, top + 3 * s), palette.accent);
        // A second pixel left of centre shows the dot is wider than one pixel.
        EXPECT_EQ (image.getPixelAt (left + 3 * s - 1, top + 3 * s), palette.accent);
        // Just outside the dot's box on both sides the fill returns, so the dot keeps to its box.
        EXPECT_EQ (image.getPixelAt (left - 2, top + 3 * s), palette.inset);
        EXPECT_EQ (image.getPixelAt (left + 6 * s + 1, top + 3 * s), palette.inset);
    }
}

TEST (BankBar, LongNamesStayInsideTheTextMargins)
{
    BarFixture f;
    f.bar.resized();
    // Wide capitals, far more than fit, so the text must be cut short.
    f.bar.setPresetName ("HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH");
    for (const auto gone : { false, true })
    {
        SCOPED_TRACE (gone);
        f.bar.fileGone = gone;
        const auto columns = textColumns (metertest::render (f.bar), f.bar.nameArea);
        // Text rectangle: the name box (x 22, width 256) less roundToInt (0.76 x 21) = 16 px at each end.
        EXPECT_GE (columns.first, 38);
        // Right end: 22 + 256 - 16 = 262, so the last text column must lie below it.
        EXPECT_LT (columns.second, 262);
        // ... and it is used: the text is cut short, not dropped.
        EXPECT_LT (columns.first, 45);
        EXPECT_GT (columns.second, 250);
    }
}

TEST (BankBar, AGoneFileDimsTheNameAndAppendsTheMark)
{
    const auto& palette = Palette::get();
    BarFixture f;
    f.bar.resized();
    f.bar.setPresetName ("HI");

    const auto shown = metertest::render (f.bar);
    // Plain gold is the colour of a name whose file is present.
    EXPECT_TRUE (imageHolds (shown, palette.gold));

    f.bar.fileGone = true;
    const auto gone = metertest::render (f.bar);
    // With tolerance 3 no pixel is even close to full gold once the file is gone.
    EXPECT_FALSE (imageHolds (gone, palette.gold, 3));
    // The dimmed colour is gold at 0.78 alpha over the name box's fill; the tolerance allows for
    // rounding in the blend.
    EXPECT_TRUE (imageHolds (gone, palette.inset.overlaidWith (palette.gold.withAlpha (0.78f)), 3));

    // The name stays centred and " (deleted)" follows it, widening the text on both sides.
    const auto before = textColumns (shown, f.bar.nameArea), after = textColumns (gone, f.bar.nameArea);
    // Both ends move out by more than 20 px, which a mark appended to a left-aligned name could
    // not do on the left.
    EXPECT_LT (after.first, before.first - 20);
    EXPECT_GT (after.second, before.second + 20);
}

TEST (BankBar, PressesStepOpenOrDoNothingByWhereAndWhichButton)
{
    constexpr auto left = juce::ModifierKeys::leftButtonModifier;
    constexpr auto right = juce::ModifierKeys::rightButtonModifier;
    constexpr auto middle = juce::ModifierKeys::middleButtonModifier;
    struct Case
    {
        bool compact;
        float x;
        int button;
        const char* expected;
    };
    // Height 21, width 300: arrows 0-19 and 280-299, name box 22-277, margins 20-21 and 278-279.
    const Case cases[] = {
        { false, 5.0f, left, "step -1" },     { false, 5.0f, right, "step -1" },
        { false, 19.0f, middle, "step -1" },  { false, 295.0f, left, "step 1" },
        { false, 280.0f, right, "step 1" },   { false, 150.0f, left, "open" },
        { false, 22.0f, middle, "open" },     { false, 277.0f, left, "open" },
        { false, 150.0f, right, "" },         { false, 150.0f, left | right, "" },
        { false, 21.0f, left, "" },           { false, 278.0f, left, "" },
        { true, 1.0f, left, "" },             { true, 298.0f, right, "" },
        { true, 2.0f, left, "open" },         { true, 150.0f, right, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + " button " + juce::String (c.button) + (c.compact ? " compact" : ""));
        BarFixture f;
        f.bar.compact = c.compact;
        f.bar.resized();
        std::vector<juce::String> calls;
        f.bar.onStep = [&calls] (int direction) { calls.push_back ("step " + juce::String (direction)); };
        f.bar.onOpenBrowser = [&calls] { calls.push_back ("open"); };

        // Calls mouseDown directly at mid-height, with the same position given twice and only the
        // buttons changing between cases.
        f.bar.mouseDown (metertest::mouseEvent (f.bar, { c.x, 10.0f }, { c.x, 10.0f }, juce::ModifierKeys (c.button)));
        // An empty expected string stands for a press that must call nothing.
        const auto expected = juce::String (c.expected).isEmpty() ? std::vector<juce::String>()
                                                                  : std::vector<juce::String> { c.expected };
        EXPECT_EQ (calls, expected);

        // With no callbacks set a press does nothing at all.
        f.bar.onStep = nullptr;
        f.bar.onOpenBrowser = nullptr;
        // Must neither call anything nor crash; the test checks no more than that it returns.
        f.bar.mouseDown (metertest::mouseEvent (f.bar, { c.x, 10.0f }, { c.x, 10.0f }, juce::ModifierKeys (c.button)));
    }
}

TEST (BankBar, RepaintsOnlyWhenTheNameOrTheModifiedFlagChanges)
{
    BarFixture f;
    auto& repaints = f.countRepaints();
    struct Step
    {
        const char* what;
        std::function<void (VNBankBar&)> change;
        int repaints;
    };
    const Step steps[] = {
        { "same name", [] (VNBankBar& b) { b.setPresetName ("INIT"); }, 0 },
        { "new name", [] (VNBankBar& b) { b.setPresetName ("Warm Lead"); }, 1 },
        { "same again", [] (VNBankBar& b) { b.setPresetName ("Warm Lead"); }, 0 },
        { "other case", [] (VNBankBar& b) { b.setPresetName ("warm lead"); }, 1 },
        { "not modified", [] (VNBankBar& b) { b.setModified (false); }, 0 },
        { "modified", [] (VNBankBar& b) { b.setModified (true); }, 1 },
        { "still modified", [] (VNBankBar& b) { b.setModified (true); }, 0 },
        { "clean", [] (VNBankBar& b) { b.setModified (false); }, 1 },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        const auto before = repaints.count;
        step.change (f.bar);
        EXPECT_EQ (repaints.count - before, step.repaints);
    }
    // The last name set is kept, case included.
    EXPECT_EQ (f.bar.presetName, "warm lead");
}

TEST (BankBarFileWatch, MarksTheLoadedFileGoneUntilItIsBack)
{
    BarFixture f;
    auto& repaints = f.countRepaints();
    const auto folder = juce::File (j294test::temporaryHome()).getChildFile ("bar-watch");
    ASSERT_TRUE (folder.createDirectory());
    const auto loaded = folder.getChildFile ("Warm Lead.j294preset");
    const auto other = folder.getChildFile ("Other.j294preset");
    ASSERT_TRUE (loaded.replaceWithText ("x") && other.replaceWithText ("y"));

    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool gone;
        int repaints;
    };
    const Step steps[] = {
        { "loaded file present", [&] { f.processor.setCurrentPresetRecord (loaded, "Warm Lead"); }, false, 0 },
        { "deleted", [&] { loaded.deleteFile(); }, true, 1 },
        { "still deleted", [] {}, true, 0 },
        { "back", [&] { loaded.replaceWithText ("x"); }, false, 1 },
        { "a folder in its place", [&]
          {
              loaded.deleteFile();
              // A folder at the path counts as gone: only a file there counts as the preset.
              loaded.createDirectory();
          }, true, 1 },
        { "another preset loaded", [&] { f.processor.setCurrentPresetRecord (other, "Other"); }, false, 1 },
        { "nothing loaded", [&] { f.processor.setCurrentPresetRecord ({}, {}); }, false, 0 },
        { "nothing loaded, whatever the name", [&] { f.bar.setPresetName ("Warm Lead"); }, false, 0 },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change();
        const auto before = repaints.count;
        // Called directly instead of waiting on the one-second timer, so each step is checked at
        // once and the repaint count covers only the watch's own work.
        f.bar.timerCallback();
        EXPECT_EQ (f.bar.fileGone, step.gone);
        EXPECT_EQ (repaints.count - before, step.repaints);
    }
    // Removes what the test made inside its home.
    folder.deleteRecursively();
}
