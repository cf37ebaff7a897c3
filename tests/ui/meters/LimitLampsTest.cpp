// The limit lamps: event polling and lit times, mono, the threshold box's drag and double-click rules.
#include "MeterTestSupport.h"

#include "ui/widgets/LimitLamps.h"

#include <gtest/gtest.h>

using metertest::mouseEvent;

namespace
{
// Each event source hands out its pending flag once through std::exchange, so a flag set by a test
// yields exactly one event and then reads false until it is set again. setThreshold stores the
// value, so getThreshold sees it, and also appends it to thresholdsSet, so tests can check both
// the values sent and that no call happened.
struct Fixture
{
    // The index order follows the sources below and matches the lamp index used by isLit, litUntil
    // and onLampEvent: setting pending[2] lights lamp 2.
    std::array<bool, 4> pending {};
    std::vector<float> thresholdsSet;
    // Tests that leave this alone start the lamps at 85.
    float storedThreshold = 85.0f;

    LimitLamps::Sources sources()
    {
        LimitLamps::Sources s;
        s.negWarnEvent = [this] { return std::exchange (pending[0], false); };
        s.negLimitEvent = [this] { return std::exchange (pending[1], false); };
        s.over125Event = [this] { return std::exchange (pending[2], false); };
        s.lrLimitEvent = [this] { return std::exchange (pending[3], false); };
        s.getThreshold = [this] { return storedThreshold; };
        s.setThreshold = [this] (float t)
        {
            storedThreshold = t;
            thresholdsSet.push_back (t);
        };
        return s;
    }
};

// Vector look at 34 x 200 pixels: design units are pixels; the box is (5, 19, 26, 12).
const juce::Point<float> insideBox { 18.0f, 25.0f };
// y 40 lies below the box, whose bottom edge is at 19 + 12 = 31.
const juce::Point<float> belowBox { 18.0f, 40.0f };
} // namespace

// The constructor rounds getThreshold's value to the nearest whole percent, halves upward, and
// clamps it to 80..95; with no getter it starts at 95. So 87.4 gives 87, 87.5 gives 88, 99.6 is
// cut to 95 and 12 is raised to 80.
TEST (LimitLamps, ThresholdAtConstruction)
{
    struct Case
    {
        std::function<float()> getter;
        int expected;
    };
    const Case cases[] = { { {}, 95 }, { [] { return 87.4f; }, 87 }, { [] { return 87.5f; }, 88 },
                           { [] { return 99.6f; }, 95 }, { [] { return 12.0f; }, 80 } };
    for (const auto& c : cases)
    {
        LimitLamps::Sources s;
        s.getThreshold = c.getter;
        EXPECT_EQ (LimitLamps (std::move (s)).warnThreshold, c.expected);
    }
}

// The drag's vertical distance from the press, divided by 4 and truncated toward zero, is the step
// count, and dragging upward raises the threshold; the result is clamped to 80..95. For dy = -7: 7
// / 4 = 1.75, one step, 86. For dy = 200: 50 steps down, clamped to 80.
TEST (LimitLamps, DragStepsFourPixelsPerPercent)
{
    struct Case
    {
        float startThreshold;
        float dy; // positive = down
        int expected;
    };
    const Case cases[] = {
        { 85.0f, -40.0f, 95 }, // 10 steps up, and no further
        { 85.0f, -3.0f, 85 },  // truncation: no step
        { 85.0f, -4.0f, 86 },
        { 85.0f, -7.0f, 86 },
        { 85.0f, 4.0f, 84 },
        { 85.0f, 3.0f, 85 },   // truncation toward zero, downward too
        { 85.0f, 200.0f, 80 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dy);
        Fixture f;
        f.storedThreshold = c.startThreshold;
        LimitLamps lamps (f.sources());
        lamps.setSize (34, 200);
        lamps.mouseDown (mouseEvent (lamps, insideBox));
        lamps.mouseDrag (mouseEvent (lamps, insideBox.translated (0.0f, c.dy), insideBox));
        EXPECT_EQ (lamps.warnThreshold, c.expected);
        // When no step happens the setter must not be called at all; otherwise it is called once
        // with the new value.
        if (c.expected == (int) c.startThreshold)
            EXPECT_TRUE (f.thresholdsSet.empty());
        else
            EXPECT_EQ (f.thresholdsSet, std::vector<float> { (float) c.expected });
    }
}

// Steps stay 4 pixels even at scale 2, and each drag event is measured from the press: -8 gives 2
// steps (87), then -12 gives 3 steps from 85 (88), not 87 + 3.
TEST (LimitLamps, DragCountsFromThePressWhateverTheScale)
{
    Fixture f;
    LimitLamps lamps (f.sources()); // 85
    lamps.setSize (68, 400);        // scale 2: the box is (10, 38, 52, 24) pixels
    const juce::Point<float> press { 30.0f, 45.0f };
    lamps.mouseDown (mouseEvent (lamps, press));
    lamps.mouseDrag (mouseEvent (lamps, press.translated (0.0f, -8.0f), press));
    EXPECT_EQ (lamps.warnThreshold, 87);
    // The same drag continuing: still measured from the press, so no double counting.
    lamps.mouseDrag (mouseEvent (lamps, press.translated (0.0f, -12.0f), press));
    EXPECT_EQ (lamps.warnThreshold, 88);
    EXPECT_EQ (f.thresholdsSet, (std::vector<float> { 87.0f, 88.0f }));
}

// Only the press point is tested against the box, so a drag that starts below it changes nothing
// even while it crosses the box.
TEST (LimitLamps, DragStartingOutsideTheBoxNeverChangesIt)
{
    Fixture f;
    LimitLamps lamps (f.sources());
    lamps.setSize (34, 200);
    lamps.mouseDown (mouseEvent (lamps, belowBox));
    // Passes over the box and far beyond.
    for (const auto y : { 30.0f, 25.0f, 20.0f, -40.0f })
        lamps.mouseDrag (mouseEvent (lamps, { 18.0f, y }, belowBox));
    EXPECT_EQ (lamps.warnThreshold, 85);
    EXPECT_TRUE (f.thresholdsSet.empty());
}

// The box spans x 5 to 31 and y 19 to 31. A press at x = 5 or y = 19 counts; one at x = 31 or y =
// 31 does not.
TEST (LimitLamps, BoxEdgesAreHalfOpen)
{
    Fixture f;
    LimitLamps lamps (f.sources());
    lamps.setSize (34, 200);
    const auto dragFrom = [&lamps] (juce::Point<float> press)
    {
        // The threshold is reset by hand so each probe starts at 85 and a hit shows as 86.
        lamps.warnThreshold = 85;
        lamps.mouseDown (mouseEvent (lamps, press));
        lamps.mouseDrag (mouseEvent (lamps, press.translated (0.0f, -4.0f), press));
        return lamps.warnThreshold;
    };
    EXPECT_EQ (dragFrom ({ 5.0f, 19.0f }), 86);   // left and top inclusive
    EXPECT_EQ (dragFrom ({ 31.0f, 25.0f }), 85);  // right exclusive
    EXPECT_EQ (dragFrom ({ 18.0f, 31.0f }), 85);  // bottom exclusive
}

// A double-click inside the box sets 95 and calls the setter once. Outside the box it does
// nothing, and at 95 already it skips the setter.
TEST (LimitLamps, DoubleClickResetsTo95)
{
    Fixture f;
    LimitLamps lamps (f.sources());
    lamps.setSize (34, 200);

    lamps.mouseDoubleClick (mouseEvent (lamps, belowBox));
    EXPECT_EQ (lamps.warnThreshold, 85); // outside: nothing

    lamps.mouseDoubleClick (mouseEvent (lamps, insideBox));
    EXPECT_EQ (lamps.warnThreshold, 95);
    EXPECT_EQ (f.thresholdsSet, std::vector<float> { 95.0f });

    lamps.mouseDoubleClick (mouseEvent (lamps, insideBox));
    EXPECT_EQ (f.thresholdsSet.size(), 1u); // at 95 nothing is called
}

// With both strips loaded the lamps switch to the image look, and the wheel's rectangle replaces
// the vector box as the drag area; the 8-pixel drag still counts 2 steps.
TEST (LimitLamps, ImageLookUsesTheWheelAsTheBox)
{
    Fixture f;
    LimitLamps lamps (f.sources());
    lamps.lampFrames = MeterLook::cutStrip (metertest::colourStrip (2, 4, 4), 2);
    lamps.wheelFrames = MeterLook::cutStrip (metertest::colourStrip (16, 4, 4), 16);
    ASSERT_TRUE (lamps.usesImageLook());
    lamps.setSize (128, 37); // scale 0.5: the wheel is (3, 13.5, 36, 23.5) pixels
    const juce::Point<float> onWheel { 20.0f, 20.0f };
    lamps.mouseDown (mouseEvent (lamps, onWheel));
    lamps.mouseDrag (mouseEvent (lamps, onWheel.translated (0.0f, -8.0f), onWheel));
    EXPECT_EQ (lamps.warnThreshold, 87);

    // The vector box's place is not the box in the image look.
    lamps.warnThreshold = 85;
    // The vector box's centre scaled by 128 / 34 lands near (67.8, 94.1), outside the wheel, so
    // this drag leaves 85.
    const juce::Point<float> vectorBoxSpot { 18.0f * 128.0f / 34.0f, 25.0f * 128.0f / 34.0f };
    lamps.mouseDown (mouseEvent (lamps, vectorBoxSpot));
    lamps.mouseDrag (mouseEvent (lamps, vectorBoxSpot.translated (0.0f, -8.0f), vectorBoxSpot));
    EXPECT_EQ (lamps.warnThreshold, 85);
}

// A 17-pixel strip does not split into 16 equal frames, so the lamps stay vector even with good
// lamp frames.
TEST (LimitLamps, WheelThatFailedKeepsTheVectorLook)
{
    LimitLamps lamps ({});
    lamps.lampFrames = MeterLook::cutStrip (metertest::colourStrip (2, 4, 4), 2);
    lamps.wheelFrames = MeterLook::cutStrip (juce::Image (juce::Image::ARGB, 4, 17, true), 16);
    EXPECT_FALSE (lamps.usesImageLook());
}

// An event sets litUntil to now + 93 and calls onLampEvent with the lamp index. pollLimitEvents
// returns true only when a lamp lights or goes out. At 33 ms ticks from 5000 the lamp is lit at
// 5000, 5033 and 5066, and dark from 5099, which is past 5093.
TEST (LimitLamps, SingleEventLightsItsLampForThreeTicks)
{
    Fixture f;
    LimitLamps lamps (f.sources());
    std::vector<int> hooked;
    lamps.onLampEvent = [&hooked] (int i) { hooked.push_back (i); };

    juce::uint32 now = 5000;
    f.pending[2] = true;
    EXPECT_TRUE (lamps.pollLimitEvents (now));
    EXPECT_EQ (hooked, std::vector<int> { 2 });
    EXPECT_EQ (lamps.litUntil[2], now + 93);

    int litTicks = 0;
    for (int tick = 0; tick < 6; ++tick, now += 33)
        if (lamps.isLit (2, now))
            ++litTicks;
    EXPECT_EQ (litTicks, 3); // 0, 33, 66 ms

    EXPECT_TRUE (lamps.pollLimitEvents (5099)); // the time has come: out
    // Going out resets litUntil to 0.
    EXPECT_EQ (lamps.litUntil[2], 0u);
    EXPECT_FALSE (lamps.pollLimitEvents (5132)); // nothing changed, no repaint
}

TEST (LimitLamps, AnEventJustBeforeTheCounterWrapsLightsForThreeTicks)
{
    // The 32-bit millisecond counter wraps every 49.7 days; events in its last 93 ms must light too.
    for (const juce::uint32 before : { 93u, 92u, 60u, 1u, 0u })
    {
        // For every case but 93, at + 93 wraps past zero, so lit times must be compared across the
        // wrap. For before = 92, at + 93 wraps to exactly 0, the value an unlit lamp's litUntil
        // holds, yet the lamp must still read lit.
        const juce::uint32 at = 0xffffffffu - before;
        SCOPED_TRACE (before);
        Fixture f;
        LimitLamps lamps (f.sources());
        f.pending[0] = true;
        lamps.pollLimitEvents (at);
        for (const juce::uint32 after : { 0u, 33u, 66u })
            EXPECT_TRUE (lamps.isLit (0, at + after)) << after;
        EXPECT_FALSE (lamps.isLit (0, at + 99u));

        // While the lamp stays lit and no new event comes, polling reports no change; only the
        // poll that puts the lamp out returns true.
        EXPECT_FALSE (lamps.pollLimitEvents (at + 66u));
        EXPECT_TRUE (lamps.pollLimitEvents (at + 99u)); // out, once
        EXPECT_FALSE (lamps.isLit (0, at + 99u));
    }
}

// A condition reported on every poll pushes litUntil forward each time, so with polls 33 ms apart
// the lamp never goes dark between them.
TEST (LimitLamps, ContinuousConditionKeepsTheLampLit)
{
    Fixture f;
    LimitLamps lamps (f.sources());
    for (juce::uint32 now = 1000; now < 2000; now += 33)
    {
        f.pending[1] = true;
        lamps.pollLimitEvents (now);
        EXPECT_TRUE (lamps.isLit (1, now));
        EXPECT_TRUE (lamps.isLit (1, now + 33));
    }
}

// Turning mono on clears lamp 3 at once and stops polling lrLimitEvent, which leaves its flag
// pending. After mono is turned off, the next poll consumes that leftover flag and lights lamp 3.
TEST (LimitLamps, MonoNeitherPollsNorLightsLrLimit)
{
    Fixture f;
    LimitLamps lamps (f.sources());
    f.pending[3] = true;
    lamps.pollLimitEvents (1000);
    ASSERT_TRUE (lamps.isLit (3, 1000));

    lamps.setMonoMode (true);
    EXPECT_EQ (lamps.litUntil[3], 0u);
    f.pending[3] = true;
    lamps.pollLimitEvents (1033);
    EXPECT_TRUE (f.pending[3]); // not polled
    EXPECT_FALSE (lamps.isLit (3, 1033));

    lamps.setMonoMode (false);
    lamps.pollLimitEvents (1066);
    EXPECT_TRUE (lamps.isLit (3, 1066));
}

// Paint reads the time from lamps.clock, so giving it the clock the poll used keeps the lit lamps
// lit in the render. Each lamp draws frame 1 when lit and frame 0 when not, and the wheel draws
// frame warnThreshold - 80.
TEST (LimitLamps, ImageLookDrawsLitFramesAndTheWheelFrame)
{
    metertest::FakeClock clock;
    Fixture f;
    LimitLamps lamps (f.sources());
    lamps.clock = clock.function();
    lamps.lampFrames = MeterLook::cutStrip (metertest::colourStrip (2, 4, 4), 2);
    lamps.wheelFrames = MeterLook::cutStrip (metertest::colourStrip (16, 4, 4), 16);
    lamps.setSize (256, 75); // scale 1

    f.pending[1] = true;
    f.pending[3] = true;
    lamps.pollLimitEvents (clock.now);
    auto image = metertest::render (lamps);
    // Lamp images overlap their right neighbours and the wheel covers part of lamp 0: sample where
    // each one is on top.
    const auto lampFrame = [&image] (int i) { return metertest::frameAt (image, 68 + 50 * i, i == 0 ? 15 : 37); };
    EXPECT_EQ (lampFrame (0), 0);
    EXPECT_EQ (lampFrame (1), 1);
    EXPECT_EQ (lampFrame (2), 0);
    EXPECT_EQ (lampFrame (3), 1);
    // 85 - 80 = 5; the 16 wheel frames cover thresholds 80 to 95.
    EXPECT_EQ (metertest::frameAt (image, 40, 50), 85 - 80);

    lamps.setMonoMode (true);
    f.pending[3] = true;
    image = metertest::render (lamps);
    // Rendering does not poll, and mono already cleared lamp 3, so the fresh pending flag does not
    // light it.
    EXPECT_EQ (lampFrame (3), 0); // drawn, unlit
}
