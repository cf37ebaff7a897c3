// Knob and switch behaviour: hit areas, drag distance, mouse hooks (with the swallowed-press and
// right-press mends), Shift+double-click, value filtering, typed entry and the read-out's fade.
#include "platform/ProductConstants.h"
#include "processor/PluginProcessor.h"
#include "ui/widgets/J294Slider.h"
#include "ui/widgets/MToggleButton.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using widgettest::DesktopDriver;
using widgettest::ManualClock;

namespace
{
/** Counts the drag notifications through which an attachment opens and closes host gestures. */
struct DragCounter : juce::Slider::Listener
{
    // Value changes are ignored; only drag starts and ends are counted, and the tests expect the
    // two counts to match, so each drag the knob opens is closed once.
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override { ++started; }
    void sliderDragEnded (juce::Slider*) override { ++ended; }
    int started = 0, ended = 0;
};

// Counts begin and end notifications on a processor parameter, so a test can check that one typed
// value opens and closes exactly one host gesture.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    // The conditional picks which counter is incremented: begun for a starting gesture, ended
    // otherwise.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }
    int begun = 0, ended = 0;
};

/** A knob on the desktop, 101 x 118 like a big panel knob, range 0..1 from 0.5. */
struct KnobFixture : ::testing::Test
{
    KnobFixture()
    {
        // With no toolkit text box and a 0..1 range, drag arithmetic stays direct: 101 pixels over
        // a 202-pixel distance adds 0.5.
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.5, juce::dontSendNotification);
        // A double-click with no modifier returns the knob to 0.25, the value the reset tests
        // check; Shift+double-click also lands on it before onShiftDoubleClick runs.
        knob.setDoubleClickReturnValue (true, 0.25, juce::ModifierKeys());
        // The read-out's fade and lastValueChangeMs then follow clock.now, which the tests set by
        // hand instead of waiting on real time.
        knob.clock = clock.function();
        knob.addListener (&drags);
        host.setSize (300, 300);
        host.addAndMakeVisible (knob);
        // 101 x 118 gives the integer half-sides 50 and 59 that the hit and layout tests work
        // from.
        knob.setBounds (0, 0, 101, 118);
    }

    ~KnobFixture() override { knob.removeListener (&drags); }

    // A point inside the knob's round part, used as the press point of the drags and clicks.
    const juce::Point<float> centre { 50.0f, 50.0f };
    ManualClock clock;
    DragCounter drags;
    juce::Component host;
    J294Slider knob { "vn_test_s" };
};

// Alt selects the eightfold finer drag; Shift turns a double-click into the reset-then-action
// path.
const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);
const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
} // namespace

//==============================================================================
TEST (MSliderHitTest, CirclePlusLabelRectangle)
{
    MSlider knob;
    knob.setSize (100, 100);
    // With the default hit style the whole bounds answer, so even the corner hits.
    EXPECT_TRUE (knob.hitTest (0, 0)); // style 0: everything

    // Style 2 accepts points within hitRadius times the smaller integer half-side of a circle, or
    // inside labelArea given as fractions of the size; hitCentre scales the half-sides, so { 1, 1
    // } puts the circle at (50, 50).
    knob.hitStyle = 2;
    knob.hitRadius = 0.5f; // 25 pixels about (50, 50)
    knob.hitCentre = { 1.0f, 1.0f };
    struct Case
    {
        int x, y;
        bool hits;
    };
    // The circle's edge is inclusive: (75, 50) lies exactly 25 away and hits, while (76, 50) lies
    // 26 away and misses.
    const Case cases[] = {
        { 50, 50, true }, { 75, 50, true }, { 76, 50, false }, { 50, 25, true }, { 0, 0, false },
        // Default label rectangle (0.2, 0.85, 0.6, 0.15): x 20..80, y 85..100, right and bottom open.
        { 20, 85, true }, { 79, 99, true }, { 80, 90, false }, { 19, 90, false }, { 50, 84, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (knob.hitTest (c.x, c.y), c.hits) << c.x << ", " << c.y;

    knob.hitCentre = { 1.0f, 0.5f }; // circle moved up to (50, 25)
    // (50, 1) is 24 from the moved centre and hits; (50, 51) is 26 away and above the label
    // rectangle, so neither area takes it.
    EXPECT_TRUE (knob.hitTest (50, 1));
    EXPECT_FALSE (knob.hitTest (50, 51));
}

TEST (MSliderHitTest, RadiusUsesIntegerHalvesOfTheSmallerSide)
{
    MSlider knob;
    knob.setSize (101, 118); // min (50, 59) = 50
    knob.hitStyle = 2;
    knob.hitRadius = 1.0f;
    // Emptying labelArea leaves only the circle to answer.
    knob.labelArea = {};
    EXPECT_TRUE (knob.hitTest (50 + 50, 59)); // 50.5 + ... : (100 - 50.5) = 49.5 <= 50
    // The centre's y is 118 / 2 = 59 and the radius 50, so a point 51 below it misses.
    EXPECT_FALSE (knob.hitTest (50, 59 + 51));
}

TEST (MToggleButtonHitTest, CircleOrBounds)
{
    MToggleButton button;
    button.setSize (42, 42);
    // Without a hit style the button answers on its bounds, which end before x = 42.
    EXPECT_TRUE (button.hitTest (0, 0));
    EXPECT_FALSE (button.hitTest (42, 10));

    // Style 2 narrows hits to a circle: 11 pixels right of centre hits, 12 misses, and the corner
    // is out.
    button.hitStyle = 2;
    button.hitRadius = 0.55f; // 11.55 about (21, 21)
    EXPECT_TRUE (button.hitTest (32, 21));
    EXPECT_FALSE (button.hitTest (33, 21));
    EXPECT_FALSE (button.hitTest (0, 0));
}

//==============================================================================
TEST (J294SliderDrag, DistanceFromScaleWidthAndModifiers)
{
    // The distance is dragScale times the width 101 with a floor of 60, or 250 when dragScale is
    // zero or negative; Alt alone multiplies it by eight, while Ctrl+Alt does not.
    J294Slider knob ("k");
    knob.setSize (101, 118);
    const auto ctrlAlt = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier);

    struct Case
    {
        float scale;
        juce::ModifierKeys mods;
        int distance;
    };
    // Worked: 2 x 101 = 202 and 202 x 8 = 1616; 0.5 x 101 = 50.5 is raised to 60 before Alt makes
    // it 480.
    const Case cases[] = {
        { 0.0f, {}, 250 },     { 0.0f, alt, 2000 },   { -1.0f, {}, 250 },    { 2.0f, {}, 202 },
        { 2.0f, alt, 1616 },   { 2.0f, ctrlAlt, 202 }, { 1.0f, {}, 101 },    { 0.5f, {}, 60 }, // floor of 60
        { 0.5f, alt, 480 },
    };
    for (const auto& c : cases)
    {
        knob.dragScale = c.scale;
        EXPECT_EQ (knob.dragDistanceFor (c.mods), c.distance) << c.scale;
    }
}

TEST_F (KnobFixture, DragOverTheDistanceCoversTheRangeAndAltIsEightTimesFiner)
{
    J294_NEEDS_DISPLAY();
    DesktopDriver driver (host);
    knob.dragScale = 2.0f; // 202 pixels for the full range

    driver.press (centre);
    driver.dragTo (centre + juce::Point<float> (101.0f, 0.0f));
    driver.release (centre + juce::Point<float> (101.0f, 0.0f));
    // From 0.5, 101 of the 202 pixels adds 0.5 and reaches the top; the sensitivity check shows
    // the toolkit drags with that distance.
    EXPECT_NEAR (knob.getValue(), 1.0, 1e-9);
    EXPECT_EQ (knob.getMouseDragSensitivity(), 202);

    knob.setValue (0.5, juce::dontSendNotification);
    driver.pause();
    driver.press (centre, alt);
    driver.dragTo (centre + juce::Point<float> (101.0f, 0.0f), alt);
    driver.release (centre + juce::Point<float> (101.0f, 0.0f), alt);
    // With Alt the distance is 1616, so the same 101 pixels add only 101 / 1616, about 0.0625.
    EXPECT_NEAR (knob.getValue(), 0.5 + 101.0 / 1616.0, 1e-9);
    // Both drags, Alt or not, were opened and closed once each.
    EXPECT_EQ (drags.started, 2);
    EXPECT_EQ (drags.ended, 2);
}

//==============================================================================
TEST_F (KnobFixture, SwallowedPressIsSwallowedWhole)
{
    J294_NEEDS_DISPLAY();
    DesktopDriver driver (host);

    // A plain drag first leaves the toolkit's drag state behind.
    driver.press (centre);
    driver.dragTo (centre + juce::Point<float> (20.0f, 0.0f));
    driver.release (centre + juce::Point<float> (20.0f, 0.0f));
    // The value after the plain drag is the baseline the swallowed press must not move.
    const auto before = knob.getValue();
    ASSERT_EQ (drags.started, 1);

    int hookCalls = 0, afterCalls = 0;
    // A hook returning true takes the event, so the knob itself must see neither the press, the
    // drag nor the release.
    knob.leftClickHook = [&] (const juce::MouseEvent&) { ++hookCalls; return true; };
    knob.afterLeftClickHook = [&] (const juce::MouseEvent&) { ++afterCalls; };

    driver.pause();
    driver.press (centre);
    driver.dragTo (centre + juce::Point<float> (60.0f, -30.0f));
    driver.release (centre + juce::Point<float> (60.0f, -30.0f));

    // No movement and no second drag start or end: the drag state left by the first drag is not
    // picked up again.
    EXPECT_EQ (knob.getValue(), before);
    EXPECT_EQ (drags.started, 1);
    EXPECT_EQ (drags.ended, 1);
    EXPECT_EQ (hookCalls, 2); // the press and the release
    EXPECT_EQ (afterCalls, 1); // once per press, not on the release
}

TEST_F (KnobFixture, ADragTheKnobStartedEndsEvenWhenAHookTakesItsRelease)
{
    J294_NEEDS_DISPLAY();
    DesktopDriver driver (host);
    bool pressed = false;
    knob.leftClickHook = [&] (const juce::MouseEvent&) {
        // pressed flips on the first call, so the hook returns false for the press and true for
        // every later event, including the release.
        const auto isRelease = pressed;
        pressed = true;
        return isRelease; // lets the press through, takes the release
    };

    driver.press (centre);
    driver.dragTo (centre + juce::Point<float> (10.0f, 0.0f));
    driver.release (centre + juce::Point<float> (10.0f, 0.0f));

    // The release never reached the knob, yet the drag it started is reported ended once, so no
    // host gesture is left open.
    EXPECT_EQ (drags.started, 1);
    EXPECT_EQ (drags.ended, 1);
}

TEST_F (KnobFixture, SwallowedDoubleClickDoesNotReset)
{
    J294_NEEDS_DISPLAY();
    DesktopDriver driver (host);
    // Every left event is taken, so both clicks of the double-click are swallowed.
    knob.leftClickHook = [] (const juce::MouseEvent&) { return true; };
    int shiftActions = 0;
    knob.onShiftDoubleClick = [&] { ++shiftActions; };

    driver.doubleClick (centre, shift);

    // Neither the 0.25 reset, the Shift action nor a drag start happens.
    EXPECT_EQ (knob.getValue(), 0.5);
    EXPECT_EQ (shiftActions, 0);
    EXPECT_EQ (drags.started, 0);
}

TEST_F (KnobFixture, RightPressWithoutHookNeitherMovesTheKnobNorOpensAGesture)
{
    J294_NEEDS_DISPLAY();
    DesktopDriver driver (host);
    // With no rightClickHook a right-button press must leave the value at 0.5 and report no drag.
    driver.press (centre, {}, juce::ModifierKeys::rightButtonModifier);
    driver.dragTo (centre + juce::Point<float> (80.0f, -40.0f));
    driver.release (centre + juce::Point<float> (80.0f, -40.0f));

    EXPECT_EQ (knob.getValue(), 0.5);
    EXPECT_EQ (drags.started, 0);
    EXPECT_EQ (drags.ended, 0);
}

TEST_F (KnobFixture, RightHookSeesRightPressesAndLeftHookDoesNot)
{
    J294_NEEDS_DISPLAY();
    DesktopDriver driver (host);
    int rightCalls = 0, leftCalls = 0;
    // The right hook takes its event; the left hook only counts and lets its events through.
    knob.rightClickHook = [&] (const juce::MouseEvent&) { ++rightCalls; return true; };
    knob.leftClickHook = [&] (const juce::MouseEvent&) { ++leftCalls; return false; };

    driver.rightClick (centre);
    EXPECT_EQ (rightCalls, 1);
    EXPECT_EQ (leftCalls, 0);

    // A left press the hook lets through drags as usual.
    driver.pause();
    driver.press (centre);
    driver.dragTo (centre + juce::Point<float> (0.0f, -50.0f));
    driver.release (centre + juce::Point<float> (0.0f, -50.0f));
    // The left hook saw the press and the release while the drag still ran, and dragging 50 pixels
    // upward raised the value.
    EXPECT_EQ (leftCalls, 2);
    EXPECT_EQ (drags.started, 1);
    EXPECT_EQ (drags.ended, 1);
    EXPECT_GT (knob.getValue(), 0.5);
}

//==============================================================================
TEST_F (KnobFixture, ShiftDoubleClickResetsFirstThenRunsTheAction)
{
    J294_NEEDS_DISPLAY();
    DesktopDriver driver (host);
    knob.setValue (0.8, juce::dontSendNotification);
    double valueSeenByAction = -1.0;
    int actions = 0;
    // The action records the value it sees, showing the reset to 0.25 has already happened when it
    // runs.
    knob.onShiftDoubleClick = [&] { ++actions; valueSeenByAction = knob.getValue(); };

    driver.doubleClick (centre, shift);
    EXPECT_EQ (actions, 1);
    EXPECT_EQ (valueSeenByAction, 0.25);

    knob.setValue (0.8, juce::dontSendNotification);
    driver.pause();
    // A plain double-click resets too, but the Shift action does not run.
    driver.doubleClick (centre);
    EXPECT_EQ (knob.getValue(), 0.25);
    EXPECT_EQ (actions, 1);
}

TEST_F (KnobFixture, ShiftDoubleClickWithoutActionIsAPlainReset)
{
    J294_NEEDS_DISPLAY();
    DesktopDriver driver (host);
    knob.setValue (0.8, juce::dontSendNotification);
    // With onShiftDoubleClick unset, Shift+double-click is still a reset to 0.25.
    driver.doubleClick (centre, shift);
    EXPECT_EQ (knob.getValue(), 0.25);
}

//==============================================================================
TEST (J294SliderValues, NonFiniteProposalsKeepTheCurrentValue)
{
    J294Slider knob ("k");
    knob.setRange (-12.0, 12.0);
    knob.setValue (3.0, juce::dontSendNotification);
    // NaN, +inf and -inf each yield the current value 3 whatever the drag mode, while a finite 4.5
    // inside -12..12 passes through.
    EXPECT_EQ (knob.snapValue (std::numeric_limits<double>::quiet_NaN(), juce::Slider::absoluteDrag), 3.0);
    EXPECT_EQ (knob.snapValue (std::numeric_limits<double>::infinity(), juce::Slider::velocityDrag), 3.0);
    EXPECT_EQ (knob.snapValue (-std::numeric_limits<double>::infinity(), juce::Slider::notDragging), 3.0);
    EXPECT_EQ (knob.snapValue (4.5, juce::Slider::absoluteDrag), 4.5);
}

TEST (J294SliderValues, FixedIntervalIsImposedOnTheRange)
{
    J294Slider knob ("k");
    knob.setRange (0.0, 100.0, 0.1);
    // snapValue does not round to the range's 0.1 step: 33.33 comes back as is.
    EXPECT_EQ (knob.snapValue (33.33, juce::Slider::absoluteDrag), 33.33);
    EXPECT_EQ (knob.getInterval(), 0.1);

    // Once fixedInterval is 5 the slider's interval reads 5, while the bounds stay 0..100 and
    // proposals still pass unchanged.
    knob.fixedInterval = 5.0f;
    EXPECT_EQ (knob.snapValue (33.33, juce::Slider::absoluteDrag), 33.33); // the proposal passes unchanged
    EXPECT_EQ (knob.getInterval(), 5.0);
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 100.0);
}

TEST (J294SliderValues, TypedTextThatIsNoNumberRestoresTheReadOut)
{
    J294Slider knob ("k");
    knob.setRange (0.0, 10.0);
    knob.setValue (2.0, juce::dontSendNotification);
    // The parser returns NaN for any text holding a character other than a digit or the dot.
    knob.valueFromTextFunction = [] (const juce::String& text) {
        return text.containsOnly ("0123456789.") ? text.getDoubleValue() : std::numeric_limits<double>::quiet_NaN();
    };
    knob.textFromValueFunction = [] (double v) { return juce::String (v, 1) + " u"; };

    // Sent synchronously so the edit is handled before the checks: "loud" parses to NaN, the value
    // stays 2 and the read-out is rewritten from the value as "2.0 u".
    knob.valueLabel.setText ("loud", juce::sendNotificationSync);
    EXPECT_EQ (knob.getValue(), 2.0);
    EXPECT_EQ (knob.valueLabel.getText(), "2.0 u");
}

TEST (J294SliderValues, TypedNumberIsSetInsideOneGesture)
{
    // A gesture needs a parameter that belongs to a processor, as every bound knob's does.
    PluginProcessor processor;
    auto& parameter = *processor.apvts.getParameter (ParameterIds::trimId);
    GestureCounter gestures;
    parameter.addListener (&gestures);

    ManualClock clock;
    J294Slider knob ("vn_test_s");
    knob.clock = clock.function();
    knob.setRange (0.0, 10.0);
    knob.setValue (2.0, juce::dontSendNotification);
    // Pointing gestureParameter at the parameter makes typed entry open and close a gesture on it.
    knob.gestureParameter = &parameter;

    knob.valueLabel.setText ("7.5", juce::sendNotificationSync);

    // 7.5 is applied inside one begin and end pair, and the change is stamped with the manual
    // clock's time.
    EXPECT_EQ (knob.getValue(), 7.5);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    EXPECT_EQ (knob.lastValueChangeMs, clock.now);
    parameter.removeListener (&gestures);
}

//==============================================================================
TEST_F (KnobFixture, ReadOutFadesInWhileHoveredAndOutAfterLeaving)
{
    J294_NEEDS_DISPLAY();
    DesktopDriver driver (host);
    const auto t0 = clock.now;

    driver.moveTo (centre); // enter: the fade-in starts, shown from the next step
    EXPECT_FALSE (knob.valueLabel.isVisible());

    // Sets the clock, advances the read-out one step and returns its alpha, or 0 while it is
    // hidden.
    const auto stepAt = [&] (juce::uint32 t) {
        clock.now = t;
        knob.updateValueLabel();
        return knob.valueLabel.isVisible() ? knob.valueLabel.getAlpha() : 0.0f;
    };

    // The fade-in takes 125 ms: 33 ms in, the alpha is 33 / 125, about 0.26, and the read-out
    // shows the formatted current value.
    EXPECT_NEAR (stepAt (t0 + 33), 33.0f / 125.0f, 0.01f);
    EXPECT_EQ (knob.valueLabel.getText(), knob.getTextFromValue (knob.getValue()));
    // 100 / 125 = 0.8; from 125 ms on the alpha stays full.
    EXPECT_NEAR (stepAt (t0 + 100), 0.8f, 0.01f);
    EXPECT_NEAR (stepAt (t0 + 125), 1.0f, 0.001f);
    EXPECT_NEAR (stepAt (t0 + 400), 1.0f, 0.001f);

    clock.now = t0 + 500;
    driver.leave(); // exit: fade-out starts from full
    EXPECT_NEAR (stepAt (t0 + 550), 1.0f, 0.001f);  // held for 50 ms
    // After the 50 ms hold the fade-out runs 500 ms: 250 ms in the alpha is 0.5, 499 ms in it is
    // 0.002, and at 500 ms the read-out is hidden.
    EXPECT_NEAR (stepAt (t0 + 800), 0.5f, 0.01f);
    EXPECT_NEAR (stepAt (t0 + 1049), 0.002f, 0.005f);
    EXPECT_EQ (stepAt (t0 + 1050), 0.0f);
    EXPECT_FALSE (knob.valueLabel.isVisible());
}

TEST_F (KnobFixture, HoveringTheReadOutOutsideTheCircleKeepsItShown)
{
    // The read-out's centre lies outside the 0.85 circle, so only the label rectangle can make it
    // a hit, which the assertion checks.
    knob.hitStyle = 2;
    knob.hitRadius = 0.85f;
    J294_NEEDS_DISPLAY();
    DesktopDriver driver (host);

    const auto onLabel = knob.valueLabel.getBounds().getCentre().toFloat();
    ASSERT_TRUE (knob.hitTest (static_cast<int> (onLabel.x), static_cast<int> (onLabel.y)));
    driver.moveTo (onLabel);

    // Two seconds in 33 ms steps, far beyond the 125 ms fade-in and the 550 ms hold and fade, so
    // any drop while hovered would show.
    for (juce::uint32 t = 0; t <= 2000; t += 33)
    {
        clock.now += 33;
        knob.updateValueLabel();
        // When the read-out appears under the resting mouse the toolkit sends a move of its own
        // (asynchronously); send it here, as no message loop runs in this test.
        driver.moveTo (onLabel);
    }
    EXPECT_TRUE (knob.valueLabel.isVisible());
    EXPECT_NEAR (knob.valueLabel.getAlpha(), 1.0f, 0.001f);
}

TEST_F (KnobFixture, ValueChangeWhileShownFlashesTheReadOut)
{
    J294_NEEDS_DISPLAY();
    DesktopDriver driver (host);
    // The mouse is taken off the knob, so only a value change can show the read-out.
    driver.leave();
    const auto t0 = clock.now;

    // A notifying setValue stamps the change with the clock and updates the read-out text at once.
    knob.setValue (0.9, juce::sendNotificationSync); // e.g. automation
    EXPECT_EQ (knob.lastValueChangeMs, t0);
    EXPECT_EQ (knob.valueLabel.getText(), knob.getTextFromValue (0.9));

    clock.now = t0 + 33;
    knob.updateValueLabel();
    ASSERT_TRUE (knob.valueLabel.isVisible());
    const auto shown = knob.valueLabel.getAlpha();
    // A value change fades the read-out in at the same 125 ms rate as hovering.
    EXPECT_NEAR (shown, 33.0f / 125.0f, 0.01f);

    // Changes stop: engaged until 49 ms after the last one, then held and faded out.
    for (juce::uint32 t = 66; t <= 700; t += 33)
    {
        clock.now = t0 + t;
        knob.updateValueLabel();
    }
    EXPECT_FALSE (knob.valueLabel.isVisible());
}

TEST (J294SliderLayout, ReadOutBoundsInBothModes)
{
    juce::Component panel;
    panel.setSize (910, 505);
    J294Slider knob ("k");
    panel.addAndMakeVisible (knob);

    knob.setBounds (0, 0, 101, 118);
    // f = min (round (86.86), 101) = 87, g = max (10, round (18.88)) = 19.
    EXPECT_EQ (knob.valueLabel.getBounds(), juce::Rectangle<int> (7, 118 - 19 - 2, 87, 19));
    EXPECT_EQ (knob.labelArea, juce::Rectangle<float> (0.2f, 0.85f, 0.6f, 0.15f)); // unchanged

    knob.compactLabel = true;
    // resized is called directly after compactLabel changes, so the compact layout is in place
    // before the checks.
    knob.resized();
    // d = max (12, round (20.2)) = 20, width = min (68, 101).
    EXPECT_EQ (knob.valueLabel.getBounds(), juce::Rectangle<int> (16, 98, 68, 20));
    EXPECT_NEAR (knob.valueLabel.getFont().getHeight(), 0.62f * 20.0f, 1e-4f);
    // In compact mode labelArea follows the read-out as fractions of the size, so the label hit
    // rectangle matches the box.
    EXPECT_NEAR (knob.labelArea.getX(), 16.0f / 101.0f, 1e-6f);
    EXPECT_NEAR (knob.labelArea.getY(), 98.0f / 118.0f, 1e-6f);
    EXPECT_NEAR (knob.labelArea.getWidth(), 68.0f / 101.0f, 1e-6f);
    EXPECT_NEAR (knob.labelArea.getHeight(), 20.0f / 118.0f, 1e-6f);
}

//==============================================================================
namespace
{
struct SwitchFixture : ::testing::Test
{
    SwitchFixture()
    {
        host.setSize (100, 100);
        host.addAndMakeVisible (button);
        // At (10, 10) with size 42, host point (31, 31) is the button's own centre (21, 21).
        button.setBounds (10, 10, 42, 42);
    }

    const juce::Point<float> centre { 31.0f, 31.0f };
    juce::Component host;
    MToggleButton button { "BYPASS" };
};
} // namespace

TEST_F (SwitchFixture, ClicksToggleAndRightClicksNever)
{
    J294_NEEDS_DISPLAY();
    DesktopDriver driver (host);
    driver.click (centre);
    EXPECT_TRUE (button.getToggleState());

    driver.pause();
    // A right click neither turns the switch off nor leaves it held down; with the mouse still
    // over it the state is buttonOver.
    driver.rightClick (centre);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (button.getState(), juce::Button::buttonOver); // not left held down
}

TEST_F (SwitchFixture, SwallowedPressNeitherTogglesNorArmsTheButton)
{
    J294_NEEDS_DISPLAY();
    DesktopDriver driver (host);
    int hookCalls = 0, afterCalls = 0;
    button.leftClickHook = [&] (const juce::MouseEvent&) { ++hookCalls; return true; };
    button.afterLeftClickHook = [&] (const juce::MouseEvent&) { ++afterCalls; };

    driver.press (centre);
    driver.dragTo (centre + juce::Point<float> (2.0f, 2.0f));
    driver.release (centre + juce::Point<float> (2.0f, 2.0f));

    // Every left event is taken: the switch stays off and is never shown down, the hook runs on
    // press and release, and the after-hook runs once.
    EXPECT_FALSE (button.getToggleState());
    EXPECT_NE (button.getState(), juce::Button::buttonDown);
    EXPECT_EQ (hookCalls, 2);
    EXPECT_EQ (afterCalls, 1);
}

TEST_F (SwitchFixture, RightHookSwallowsRightPresses)
{
    J294_NEEDS_DISPLAY();
    DesktopDriver driver (host);
    int rightCalls = 0;
    button.rightClickHook = [&] (const juce::MouseEvent&) { ++rightCalls; return true; };
    driver.rightClick (centre);
    // The right hook took the press once, and the switch stays off.
    EXPECT_EQ (rightCalls, 1);
    EXPECT_FALSE (button.getToggleState());
}
