// The browser's looks and small widgets: the uncapped button font, the outlined button's states, the
// star glyph, press-and-hold, key routing of the search field and lists, and the folder list's drops.
#include "ui/browser/BrowserWidgets.h"
#include "../meters/MeterTestSupport.h"
#include "../widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using metertest::mouseEvent;

namespace
{
// Raw modifier flags, combined with | in the cases below and wrapped in juce::ModifierKeys
// wherever an event needs them.
constexpr auto leftButton = juce::ModifierKeys::leftButtonModifier;
constexpr auto rightButton = juce::ModifierKeys::rightButtonModifier;
constexpr auto middleButton = juce::ModifierKeys::middleButtonModifier;

/** Whether two colours agree within a tolerance per channel (antialiased blends round differently). */
bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    // Every channel, alpha included, must lie within the tolerance on its own, so one channel off
    // by more fails the match; with the default of 2, a channel of 192 accepts 190 to 194.
    return std::abs (a.getAlpha() - b.getAlpha()) <= tolerance && std::abs (a.getRed() - b.getRed()) <= tolerance
           && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** The look's button background, drawn with the button's top-left at (margin, margin) of a larger
    image, so that an outline reaching outside the button shows. */
juce::Image edgeButtonImage (juce::TextButton& button, bool highlighted, bool down, int margin = 4)
{
    EdgeButtonLAF look;
    // The image starts cleared to transparent, so any pixel the look leaves alone reads alpha 0; a
    // 60x24 button with margin 4 gives a 68x32 image.
    juce::Image image (juce::Image::ARGB, button.getWidth() + 2 * margin, button.getHeight() + 2 * margin, true);
    juce::Graphics g (image);
    // With the origin shifted, the button's (0,0) lands at image (margin, margin), so the tests
    // read button pixels at 4 + x and the outline's spill at 4 - 1.
    g.setOrigin (margin, margin);
    // The colour argument here differs from the button's own colour, so the test can tell which of
    // the two the look paints with.
    look.drawButtonBackground (g, button, juce::Colours::green, highlighted, down);
    return image;
}

juce::Image starImage (juce::TextButton& button)
{
    // There is no margin: the image matches the button exactly and only the text step is drawn,
    // not highlighted and not down, so any pixel outside the glyph stays transparent.
    GlyphFitLAF look;
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    look.drawButtonText (g, button, false, false);
    return image;
}

/** A model with a number of plain rows. */
struct RowsModel : juce::ListBoxModel
{
    explicit RowsModel (int rows) : numRows (rows) {}
    int getNumRows() override { return numRows; }
    // Rows paint nothing, because the list tests only need a row count to select, move and
    // hit-test.
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    int numRows;
};
} // namespace

TEST (BrowserWidgetsLooks, ButtonFontIsSixTenthsOfTheHeightWithNoUpperLimit)
{
    BrowserLAF look;
    juce::TextButton button;
    // Every height, large ones included, must give exactly 0.6 x height (27 gives 16.2 and 100
    // gives 60), so no upper cap applies.
    for (const auto height : { 10, 20, 26, 27, 40, 100 })
    {
        SCOPED_TRACE (height);
        const auto font = look.getTextButtonFont (button, height);
        EXPECT_FLOAT_EQ (font.getHeight(), 0.6f * (float) height);
        EXPECT_FALSE (font.isBold() || font.isItalic());
    }
}

TEST (BrowserWidgetsLooks, OutlinedButtonShowsItsThreeStatesInItsOwnColour)
{
    // The look draws in the button's colour whatever colour it is handed (green here).
    const auto c = juce::Colour (0xffc03030);
    juce::TextButton button;
    button.setSize (60, 24);
    button.setColour (juce::TextButton::buttonColourId, c);

    // One case per state: the expected centre pixel, and the expected alpha one pixel outside the
    // left edge.
    struct Case
    {
        bool highlighted, down;
        juce::Colour centre;
        int outsideAlpha; // the pixel just outside the button, reached by the outline's outer half
    };
    // The outline is centred 0.5 px inside the edge: 1.2 px reaches 0.1 px beyond it, 1.6 px 0.3 px.
    const Case cases[] = {
        { false, false, juce::Colours::transparentBlack, 26 },
        { true, false, c.withAlpha (0.25f), 26 },
        { false, true, c, 77 },
        { true, true, c, 77 },
    };
    // Each outside alpha follows from coverage: 0.1 px of spill gives 0.1 x 255 ≈ 26 at rest and
    // when highlighted, and 0.3 px gives ≈ 77 when down; the check allows ±12.
    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.highlighted ? "highlighted " : "") + (k.down ? "down" : ""));
        const auto image = edgeButtonImage (button, k.highlighted, k.down);
        // The button's centre (30,12) is at image (34,16). It must be transparent at rest, a
        // quarter-alpha wash when highlighted, and solid when down.
        EXPECT_TRUE (near (image.getPixelAt (4 + 30, 4 + 12), k.centre)) << image.getPixelAt (34, 16).toString();
        // The edge pixel is covered by the outline in every state.
        EXPECT_EQ (image.getPixelAt (4 + 0, 4 + 12), c);
        // One pixel left of the edge holds only the outline's spill.
        EXPECT_NEAR (image.getPixelAt (4 - 1, 4 + 12).getAlpha(), k.outsideAlpha, 12);
        // Two pixels out, the spill must be gone entirely.
        EXPECT_EQ (image.getPixelAt (4 - 2, 4 + 12).getAlpha(), 0);
        // Rounded corners leave the button's corner pixel uncovered.
        EXPECT_LT (image.getPixelAt (4, 4).getAlpha(), 128);
    }
}

TEST (BrowserWidgetsLooks, StarTakesTheToggleStatesTextColourAndNothingElse)
{
    const auto on = juce::Colour (0xffddb45e), off = juce::Colour (0xff56666a);
    juce::TextButton button (juce::String (juce::CharPointer_UTF8 ("\xe2\x98\x85")));
    button.setSize (40, 40);
    button.setColour (juce::TextButton::textColourOnId, on);
    button.setColour (juce::TextButton::textColourOffId, off);

    for (const auto toggled : { false, true })
    {
        SCOPED_TRACE (toggled);
        // The toggle state changes without notifying listeners, so the only thing that changes
        // between rounds is the colour used for drawing.
        button.setToggleState (toggled, juce::dontSendNotification);
        const auto image = starImage (button);
        // The centre must match the text colour exactly, the on colour when toggled and the off
        // colour otherwise, with no blending.
        EXPECT_EQ (image.getPixelAt (20, 20), toggled ? on : off);
        // Between two points, outside the star, nothing is drawn: no text, no outline.
        EXPECT_EQ (image.getPixelAt (20, 30).getAlpha(), 0);
        // A corner pixel, well beyond the outer radius, must also be empty, so no background or
        // frame is drawn.
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    }
}

TEST (BrowserWidgetsLooks, StarRadiiFollowTheButtonsShorterSide)
{
    // The shorter side is 1000 either way: outer radius 0.36 x 1000 = 360, inner radius 0.42 x 360 = 151.2.
    for (const auto& size : { juce::Point<int> (1200, 1000), juce::Point<int> (1000, 1200) })
    {
        SCOPED_TRACE (size.toString());
        juce::TextButton button;
        button.setSize (size.x, size.y);
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        const auto image = starImage (button);
        // The centre is in floating point; for 1200x1000 it is (600, 500).
        const auto cx = 0.5f * (float) size.x, cy = 0.5f * (float) size.y;

        // Samples the pixel at a polar offset from the centre, flooring to the pixel that contains
        // the point.
        const auto alphaAt = [&image, cx, cy] (float angleDegrees, float radius)
        {
            const auto a = juce::degreesToRadians (angleDegrees);
            return image.getPixelAt ((int) std::floor (cx + std::cos (a) * radius),
                                     (int) std::floor (cy + std::sin (a) * radius)).getAlpha();
        };

        // Angles measured clockwise from the x axis (y points down): points at -90, -18, 54, 126, 198,
        // notches at -54, 18, 90, 162, 234.
        for (int i = 0; i < 5; ++i)
        {
            const auto point = -90.0f + 72.0f * (float) i, notch = point + 36.0f;
            SCOPED_TRACE (i);
            // Each radius sits a few pixels clear of an edge: 352 inside and 364 outside the outer
            // radius of 360, and 147 inside and 156 outside the inner radius of 151.2.
            // Antialiasing along the edge therefore cannot flip a result.
            EXPECT_EQ (alphaAt (point, 352.0f), 255);
            EXPECT_EQ (alphaAt (point, 364.0f), 0);
            EXPECT_EQ (alphaAt (notch, 147.0f), 255);
            EXPECT_EQ (alphaAt (notch, 156.0f), 0);
        }
        // The top point sits straight above the centre.
        EXPECT_GT (image.getPixelAt ((int) cx - 1, (int) cy - 356).getAlpha(), 0);
        // At 362 px up, past the 360 outer radius, the column just left of centre must be empty,
        // while 356 px up (checked above) lies inside the tip.
        EXPECT_EQ (image.getPixelAt ((int) cx - 1, (int) cy - 362).getAlpha(), 0);
    }
}

//==============================================================================
namespace
{
/** A hold helper with a component to press on and a record of what it reported. */
struct HoldFixture
{
    HoldFixture()
    {
        row.setBounds (0, 0, 100, 20);
        // Every reported hold is copied into fired, so tests can count the reports and inspect
        // each event.
        hold.onHold = [this] (const juce::MouseEvent& e) { fired.push_back (e); };
    }

    // Builds an event on row at p for a press that began at pressedAt, so a drag's distance is p -
    // pressedAt; at({16,10}) is 6 px from the default press at (10,10).
    juce::MouseEvent at (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys (leftButton),
                         juce::Point<float> pressedAt = { 10.0f, 10.0f })
    {
        return mouseEvent (row, p, pressedAt, mods);
    }

    // A fresh press: position and press position coincide.
    void press (juce::Point<float> p = { 10.0f, 10.0f }, juce::ModifierKeys mods = juce::ModifierKeys (leftButton))
    {
        hold.mouseDown (mouseEvent (row, p, p, mods));
    }

    // Every event targets this 100x20 component, so the default points lie inside it.
    juce::Component row;
    HoldToMenu hold;
    std::vector<juce::MouseEvent> fired;
};
} // namespace

TEST (BrowserWidgetsHold, ACompletedHoldReportsThePressAsARightClickOnce)
{
    HoldFixture f;
    const auto press = f.at ({ 12.0f, 7.0f }, juce::ModifierKeys (leftButton | juce::ModifierKeys::shiftModifier),
                             { 12.0f, 7.0f });
    // Shift is added to show that the reported event keeps the press's other modifiers.
    f.hold.mouseDown (press);
    ASSERT_TRUE (f.hold.pendingPress.has_value());
    EXPECT_TRUE (f.hold.isTimerRunning());
    EXPECT_EQ (f.hold.getTimerInterval(), 2000);

    // The test calls the timer callback directly instead of waiting out the 2000 ms interval.
    f.hold.timerCallback();
    ASSERT_EQ (f.fired.size(), 1u);
    const auto& e = f.fired.front();
    // The right button is added while the left stays down, so a receiver that looks for a right
    // click sees one.
    EXPECT_TRUE (e.mods.isRightButtonDown());
    EXPECT_TRUE (e.mods.isLeftButtonDown());
    EXPECT_TRUE (e.mods.isShiftDown());
    // Everything else comes from the press unchanged: positions, components, times and click
    // count.
    EXPECT_EQ (e.position, press.position);
    EXPECT_EQ (e.mouseDownPosition, press.mouseDownPosition);
    EXPECT_EQ (e.eventComponent, &f.row);
    EXPECT_EQ (e.originalComponent, &f.row);
    EXPECT_EQ (e.eventTime, press.eventTime);
    EXPECT_EQ (e.mouseDownTime, press.mouseDownTime);
    EXPECT_EQ (e.getNumberOfClicks(), press.getNumberOfClicks());
    EXPECT_FALSE (e.mouseWasDraggedSinceMouseDown());
    // The fired time is the press's mouseDownTime; the release test below shows that it outlives
    // the mouse-up.
    ASSERT_TRUE (f.hold.firedPressTime.has_value());
    EXPECT_EQ (*f.hold.firedPressTime, press.mouseDownTime);
    // Firing clears the pending press and stops the timer.
    EXPECT_FALSE (f.hold.pendingPress.has_value());
    EXPECT_FALSE (f.hold.isTimerRunning());

    // Only once: a second tick finds nothing pending.
    f.hold.timerCallback();
    EXPECT_EQ (f.fired.size(), 1u);
}

TEST (BrowserWidgetsHold, MovementAndReleaseDuringTheHold)
{
    struct Case
    {
        const char* what;
        std::function<void (HoldFixture&)> gesture;
        bool fires;
    };
    // Distances are measured from the press at (10,10): (16,10) is 6 px and (14.2,14.2) is about
    // 5.94 px, so both fire. (10,17) is 7 px and (3.4,10) is 6.6 px, which rounds to 7, so both
    // cancel. Going past the limit cancels even if the pointer comes back.
    const Case cases[] = {
        { "drag 6 px", [] (HoldFixture& f) { f.hold.mouseDrag (f.at ({ 16.0f, 10.0f })); }, true },
        { "drag 6 px diagonally, then back", [] (HoldFixture& f)
          {
              f.hold.mouseDrag (f.at ({ 14.2f, 14.2f }));
              f.hold.mouseDrag (f.at ({ 10.0f, 10.0f }));
          }, true },
        { "drag 7 px", [] (HoldFixture& f) { f.hold.mouseDrag (f.at ({ 10.0f, 17.0f })); }, false },
        { "drag 6.6 px (rounds to 7)", [] (HoldFixture& f) { f.hold.mouseDrag (f.at ({ 3.4f, 10.0f })); }, false },
        { "drag 7 px, then back", [] (HoldFixture& f)
          {
              f.hold.mouseDrag (f.at ({ 17.0f, 10.0f }));
              f.hold.mouseDrag (f.at ({ 10.0f, 10.0f }));
          }, false },
        { "release", [] (HoldFixture& f) { f.hold.mouseUp (f.at ({ 10.0f, 10.0f }, {})); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HoldFixture f;
        f.press();
        c.gesture (f);
        // The tick after the gesture decides: a cancelled hold finds nothing pending, so nothing
        // fires.
        f.hold.timerCallback();
        EXPECT_EQ (f.fired.size(), c.fires ? 1u : 0u);
        EXPECT_EQ (f.hold.firedPressTime.has_value(), c.fires);
        // Whether the hold fired or was cancelled, nothing stays pending.
        EXPECT_FALSE (f.hold.pendingPress.has_value());
    }
}

TEST (BrowserWidgetsHold, OnlyALeftPressWithoutTheRightButtonArms)
{
    struct Case
    {
        const char* what;
        int mods;
        bool arms;
    };
    // Any press with the left button arms unless the right button is also down; extra keys or the
    // middle button make no difference, and a press with no button does not arm.
    const Case cases[] = {
        { "left", leftButton, true },
        { "left with ctrl, alt and shift", leftButton | juce::ModifierKeys::ctrlAltCommandModifiers
                                           | juce::ModifierKeys::shiftModifier, true },
        { "left and middle", leftButton | middleButton, true },
        { "right", rightButton, false },
        { "left and right", leftButton | rightButton, false },
        { "middle", middleButton, false },
        { "no button", 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HoldFixture f;
        f.press ({ 10.0f, 10.0f }, juce::ModifierKeys (c.mods));
        EXPECT_EQ (f.hold.pendingPress.has_value(), c.arms);
        // Arming and the running timer always go together.
        EXPECT_EQ (f.hold.isTimerRunning(), c.arms);
    }
}

TEST (BrowserWidgetsHold, PressesOnAScrollBarOrAnythingInsideItNeverArm)
{
    juce::Component list;
    juce::ScrollBar bar (true);
    juce::Component thumbPart, row;
    list.addAndMakeVisible (bar);
    list.addAndMakeVisible (row);
    bar.addAndMakeVisible (thumbPart);

    HoldToMenu hold;
    const auto mods = juce::ModifierKeys (leftButton);
    // Both the bar itself and a component inside it are pressed, and neither may arm.
    for (auto* target : { static_cast<juce::Component*> (&bar), &thumbPart })
    {
        hold.mouseDown (mouseEvent (*target, { 1.0f, 1.0f }, { 1.0f, 1.0f }, mods));
        EXPECT_FALSE (hold.pendingPress.has_value());
    }
    // A sibling of the scroll bar arms.
    hold.mouseDown (mouseEvent (row, { 1.0f, 1.0f }, { 1.0f, 1.0f }, mods));
    EXPECT_TRUE (hold.pendingPress.has_value());
}

TEST (BrowserWidgetsHold, ANewPressReplacesThePendingOne)
{
    HoldFixture f;
    f.press ({ 10.0f, 10.0f });
    // The second press restarts the pending hold at (50,5); only one report follows, and it
    // carries the newer position.
    f.press ({ 50.0f, 5.0f });
    f.hold.timerCallback();
    ASSERT_EQ (f.fired.size(), 1u);
    EXPECT_EQ (f.fired.front().position, juce::Point<float> (50.0f, 5.0f));

    // A second press that does not qualify leaves nothing pending.
    f.press ({ 10.0f, 10.0f });
    // The right-button press does not arm, and it also discards the left press before it, so the
    // tick fires nothing.
    f.press ({ 10.0f, 10.0f }, juce::ModifierKeys (rightButton));
    f.hold.timerCallback();
    EXPECT_EQ (f.fired.size(), 1u);
}

TEST (BrowserWidgetsHold, ReleaseAfterACompletedHoldKeepsItsTimeForTheClickToBeIgnored)
{
    HoldFixture f;
    f.press();
    f.hold.timerCallback();
    ASSERT_TRUE (f.hold.firedPressTime.has_value());
    const auto firedAt = *f.hold.firedPressTime;

    // The release that ends a completed hold keeps the fired time, so the click it produces can be
    // matched to the hold.
    f.hold.mouseUp (f.at ({ 10.0f, 10.0f }, {}));
    ASSERT_TRUE (f.hold.firedPressTime.has_value());
    EXPECT_EQ (*f.hold.firedPressTime, firedAt);

    // A later press that is released early leaves the time of the last completed hold.
    f.press();
    // A press released before its tick never fires, so the earlier fired time stays.
    f.hold.mouseUp (f.at ({ 10.0f, 10.0f }, {}));
    EXPECT_EQ (*f.hold.firedPressTime, firedAt);
}

TEST (BrowserWidgetsHold, AHoldWhoseComponentWasDestroyedIsDropped)
{
    HoldToMenu hold;
    int calls = 0;
    hold.onHold = [&calls] (const juce::MouseEvent&) { ++calls; };
    {
        // The row is destroyed at the end of this block while its press is still pending.
        auto row = std::make_unique<juce::Component>();
        row->setSize (100, 20);
        hold.mouseDown (mouseEvent (*row, { 5.0f, 5.0f }, { 5.0f, 5.0f }, juce::ModifierKeys (leftButton)));
        ASSERT_TRUE (hold.pendingPress.has_value());
    }
    // The tick finds the press's component gone: it reports nothing, clears the pending press and
    // records no fired time.
    hold.timerCallback();
    EXPECT_EQ (calls, 0);
    EXPECT_FALSE (hold.pendingPress.has_value());
    EXPECT_FALSE (hold.firedPressTime.has_value());
}

TEST (BrowserWidgetsHold, RegisteredOnAListItHearsTheRowsButNotTheScrollBar)
{
    J294_NEEDS_DISPLAY();
    RowsModel model (50);
    HoldToMenu hold; // outlives the list it listens to
    juce::ListBox list ("presets", &model);
    list.setBounds (0, 0, 200, 110);
    list.updateContent();
    // Passing true makes hold hear events from the list's nested children too, which is how
    // presses on rows reach it.
    list.addMouseListener (&hold, true);
    widgettest::DesktopDriver driver (list);

    driver.press ({ 40.0f, 30.0f });
    ASSERT_TRUE (hold.pendingPress.has_value());
    // The press lands on a row component inside the list, not on the list itself.
    EXPECT_TRUE (list.isParentOf (hold.pendingPress->eventComponent));
    driver.release ({ 40.0f, 30.0f });
    // Releasing before the tick cancels the hold.
    EXPECT_FALSE (hold.pendingPress.has_value());

    auto& scrollBar = list.getVerticalScrollBar();
    ASSERT_TRUE (scrollBar.isShowing());
    // Fifty rows overflow the 110 px list, so the bar shows (the assert checks this); its centre
    // is converted to list coordinates for the driver.
    const auto onBar = list.getLocalPoint (&scrollBar, scrollBar.getLocalBounds().getCentre()).toFloat();
    driver.press (onBar);
    EXPECT_FALSE (hold.pendingPress.has_value());
    driver.release (onBar);
}

//==============================================================================
namespace
{
/** Runs the key routing cases on a list type (the folder list must route exactly as the preset list). */
template <typename List>
void checkListKeyRouting()
{
    // One key press: the selection before it, what the router returns, and the expected return
    // value, selection and move report.
    struct Case
    {
        const char* what;
        int selectedBefore;
        juce::KeyPress key;
        bool routerConsumes;
        bool expectedResult;
        int selectedAfter;
        int reportedMove; // -2: no report
    };
    const auto down = juce::KeyPress (juce::KeyPress::downKey), up = juce::KeyPress (juce::KeyPress::upKey);
    // With 10 rows (0-9), Down from 2 selects 3 and reports 3. Up at 0 and Down at 9 stay put and
    // report nothing, End jumps to 9, and Down with no selection picks 0. A consumed key leaves
    // row 2 as it was. Return is handled without a move, and an ignored letter makes keyPressed
    // return false.
    const Case cases[] = {
        { "router consumes Down", 2, down, true, true, 2, -2 },
        { "Down moves", 2, down, false, true, 3, 3 },
        { "Up at the first row", 0, up, false, true, 0, -2 },
        { "Down at the last row", 9, down, false, true, 9, -2 },
        { "Down with nothing selected", -1, down, false, true, 0, 0 },
        { "End", 2, juce::KeyPress (juce::KeyPress::endKey), false, true, 9, 9 },
        { "a letter the list ignores", 2, juce::KeyPress ('q', {}, 'q'), false, false, 2, -2 },
        { "Return goes to the model", 2, juce::KeyPress (juce::KeyPress::returnKey), false, true, 2, -2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RowsModel model (10);
        List list ("list", &model);
        list.setBounds (0, 0, 200, 110);
        list.updateContent();
        // -1 means the case starts with no row selected.
        if (c.selectedBefore >= 0)
            list.selectRow (c.selectedBefore);

        std::vector<juce::KeyPress> routed;
        std::vector<int> moves;
        // The router sees each key first, and its return value decides whether the list acts on
        // the key at all.
        list.onKeyPress = [&] (const juce::KeyPress& k)
        {
            routed.push_back (k);
            return c.routerConsumes;
        };
        // A move is reported only when the key actually changed the selected row.
        list.onSelectionMoved = [&moves] (int row) { moves.push_back (row); };

        EXPECT_EQ (list.keyPressed (c.key), c.expectedResult);
        // Each key is offered to the router exactly once, whether or not it is consumed.
        ASSERT_EQ (routed.size(), 1u);
        EXPECT_EQ (routed.front(), c.key);
        EXPECT_EQ (list.getSelectedRow (0), c.selectedAfter);
        EXPECT_EQ (moves, c.reportedMove == -2 ? std::vector<int>() : std::vector<int> { c.reportedMove });
    }

    // Without callbacks the list handles its keys as usual.
    RowsModel model (10);
    // With no callbacks set, Up from row 4 selects row 3 and returns true.
    List list ("list", &model);
    list.setBounds (0, 0, 200, 110);
    list.updateContent();
    list.selectRow (4);
    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (list.getSelectedRow (0), 3);
}
} // namespace

TEST (BrowserWidgetsKeys, PresetListRoutesKeysToTheBrowserFirst)
{
    checkListKeyRouting<BrowserListBox>();
}

TEST (BrowserWidgetsKeys, FolderListRoutesKeysLikeThePresetList)
{
    checkListKeyRouting<CatListBox>();
}

TEST (BrowserWidgetsKeys, SearchFieldKeysGoToTheBrowserFirst)
{
    SearchEditor editor ("search");
    editor.setSize (200, 24);
    bool consume = true;
    int offered = 0;
    // offered counts the keys handed to the router; consume decides whether the editor then acts
    // on them.
    editor.onKeyPress = [&] (const juce::KeyPress&)
    {
        ++offered;
        return consume;
    };

    const auto letter = juce::KeyPress ('a', {}, 'a');
    // A consumed key returns true but never reaches the text.
    EXPECT_TRUE (editor.keyPressed (letter));
    EXPECT_EQ (editor.getText(), "");

    consume = false;
    // A key the router declines is typed normally.
    EXPECT_TRUE (editor.keyPressed (letter));
    EXPECT_EQ (editor.getText(), "a");
    // A key the editor has no use for is passed on to its parents.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
    // All three keys, the unhandled F5 included, were offered to the router first.
    EXPECT_EQ (offered, 3);

    // With no router, the editor types as usual.
    editor.onKeyPress = nullptr;
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('b', {}, 'b')));
    EXPECT_EQ (editor.getText(), "ab");
}

//==============================================================================
TEST (BrowserWidgetsDrop, FolderListTakesOnlyPresetAndFolderDescriptionsItsOwnerAccepts)
{
    // This list has no model, so interest depends only on the description.
    CatListBox list ("folders");
    juce::Component source;
    // Only the folder-prefix form and a path ending in the preset extension, with its exact letter
    // case, are taken. The lower-case extension, other files, an empty string, a void var and a
    // number are refused.
    const std::pair<juce::var, bool> cases[] = {
        { juce::var ("J294FOLDER:/home/u/bank/Leads"), true },
        { juce::var ("/home/u/bank/Leads/Warm.J294Preset"), true },
        { juce::var ("/home/u/bank/Leads/Warm.j294preset"), false },
        { juce::var ("/home/u/notes.txt"), false },
        { juce::var (""), false },
        { juce::var(), false },
        { juce::var (7), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.first.toString());
        // Only the description differs between the cases; the source and position stay fixed.
        EXPECT_EQ (list.isInterestedInDragSource ({ c.first, &source, { 5, 5 } }), c.second);
    }

    // The owner has the last word on descriptions of the right form.
    juce::StringArray asked;
    // The owner is asked only about descriptions that pass the form check; the text file is
    // refused before that, so asked ends up holding just the folder entry.
    list.isAcceptedDrop = [&asked] (const juce::String& description)
    {
        asked.add (description);
        return false;
    };
    EXPECT_FALSE (list.isInterestedInDragSource ({ juce::var ("J294FOLDER:/home/u/bank/Leads"), &source, { 5, 5 } }));
    EXPECT_FALSE (list.isInterestedInDragSource ({ juce::var ("/home/u/notes.txt"), &source, { 5, 5 } }));
    EXPECT_EQ (asked, juce::StringArray ("J294FOLDER:/home/u/bank/Leads"));
}

TEST (BrowserWidgetsDrop, HoverReportsTheRowUnderTheDragAndADropClearsItFirst)
{
    RowsModel model (3);
    CatListBox list ("folders", &model);
    list.setBounds (0, 0, 200, 200);
    list.updateContent();
    // Rows run rowHeight tall from y = 0, so rowHeight / 2 is in row 0 and 3 * rowHeight + 1 is
    // below the last of the 3 rows.
    const auto rowHeight = list.getRowHeight();
    juce::Component source;

    std::vector<juce::String> log;
    list.onDragHoverRow = [&log] (int row) { log.push_back ("hover " + juce::String (row)); };
    list.onDrop = [&log] (const juce::String& description, int row)
    { log.push_back ("drop " + description + " " + juce::String (row)); };

    const auto at = [&] (int y) { return juce::DragAndDropTarget::SourceDetails ("P", &source, { 20, y }); };
    list.itemDragEnter (at (rowHeight / 2));
    list.itemDragMove (at (2 * rowHeight + 1));
    list.itemDragMove (at (3 * rowHeight + 1)); // below the last row
    list.itemDragExit (at (3 * rowHeight + 1));
    list.itemDragMove (at (rowHeight + 1));
    list.itemDropped (at (rowHeight + 1));
    list.itemDropped (at (190));

    // Trace: entering in row 0, moving into row 2, moving below the rows (-1), exiting (-1),
    // moving into row 1. Each drop first clears the hover to -1 and then reports its row, and the
    // drop at y = 190, below the rows, reports -1.
    const std::vector<juce::String> expected { "hover 0", "hover 2", "hover -1", "hover -1", "hover 1",
                                               "hover -1", "drop P 1", "hover -1", "drop P -1" };
    EXPECT_EQ (log, expected);
}
