// The VU meter: needle ballistics, peak bars, holds, numbers and the over blink, CAL selection and
// the peak resets, frame choice and image loading, and the peak number format.
#include "MeterTestSupport.h"

#include "ui/widgets/VuBridge.h"

#include <gtest/gtest.h>

#include <cmath>

using metertest::mouseEvent;

namespace
{
// Matches the Fixture's default calibration, which rmsForTarget assumes.
constexpr float calDb = -18.0f;

/** The input RMS whose needle target is the given position at CAL -18. */
float rmsForTarget (float target)
{
    // Inverts the needle target. The settling test shows that a sine whose peak equals the CAL
    // reference rests at 1 / 1.4125375, so the target scales with the sine peak, and dividing by
    // 1.4142135 turns that peak into RMS. For 0.5 at -18: 10^-0.9 = 0.12589; times 1.4125375 and
    // 0.5 gives 0.08891; the division gives about 0.0629.
    return target * 1.4125375f * std::pow (10.0f, calDb / 20.0f) / 1.4142135f;
}

// Levels persist between steps, while each peak is taken once through std::exchange, so a peak set
// by a test feeds a single step. tick steps while the clock still shows the old time and then
// moves it 33 ms, so each step sees the time from before its tick's advance.
struct Fixture
{
    metertest::FakeClock clock;
    float inputRms = 0.0f;
    float outputRms = 0.0f;
    float inputPeak = 0.0f;
    float outputPeak = 0.0f;
    float cal = -18.0f;
    std::vector<float> calsSet;
    VuBridge vu;

    Fixture()
    {
        vu.clock = clock.function();
        vu.getInputLevel = [this] { return inputRms; };
        vu.getOutputLevel = [this] { return outputRms; };
        vu.takeInputPeak = [this] { return std::exchange (inputPeak, 0.0f); };
        vu.takeOutputPeak = [this] { return std::exchange (outputPeak, 0.0f); };
        vu.getCalibration = [this] { return cal; };
        vu.setCalibration = [this] (float c)
        {
            cal = c;
            calsSet.push_back (c);
        };
    }

    void tick()
    {
        vu.stepVuBallistics();
        clock.now += 33;
    }
};
} // namespace

// Output has one decimal, rounds halves away from zero and always carries a sign. Anything that
// rounds to zero prints "+0.0", so -0.04 gives "+0.0" rather than "-0.0".
TEST (FormatSignedOneDecimal, RoundsHalfAwayAndSignsZero)
{
    struct Case
    {
        double value;
        const char* text;
    };
    const Case cases[] = { { -0.04, "+0.0" }, { -0.26, "-0.3" }, { 0.0, "+0.0" },   { 1.5, "+1.5" },
                           { 0.05, "+0.1" },  { -0.05, "-0.1" }, { 12.34, "+12.3" }, { -60.0, "-60.0" },
                           { 0.25, "+0.3" },  { -0.25, "-0.3" } };
    for (const auto& c : cases)
        EXPECT_EQ (formatSignedOneDecimal (c.value), juce::String (c.text)) << c.value;
}

// Steps advance a spring at 30 steps per second. Position and velocity must track the
// semi-implicit Euler reference below to within 1e-4 and 1e-3.
TEST (VuBallistics, FirstStepsFromRestFollowTheSpring)
{
    Fixture f;
    f.inputRms = rmsForTarget (0.5f);

    // Reference: v += ((t - p) 174.24 - 16.368 v) / 30, p += v / 30.
    double p = 0.0, v = 0.0;
    for (int step = 0; step < 5; ++step)
    {
        // Velocity updates first, and the position then uses the new velocity; swapping the two
        // lines gives a different track.
        v += ((0.5 - p) * 174.24 - 16.368 * v) / 30.0;
        p += v / 30.0;
        f.tick();
        EXPECT_NEAR (f.vu.needleIn.position, p, 1e-4) << step;
        EXPECT_NEAR (f.vu.needleIn.velocity, v, 1e-3) << step;
    }
    // The silent output needle rests at the left stop (its 1e-9 floor is a few billionths of the travel).
    EXPECT_NEAR (f.vu.needleOut.position, 0.0f, 1e-6f);
}

// For every CAL value, a sine whose peak equals the reference settles both needles at 1 /
// 1.4125375, about 0.708, after 300 steps (10 s), with the velocity near zero.
TEST (VuBallistics, SettlesAtTheCalibrationPoint)
{
    for (const auto cal : VuBridge::calValues)
    {
        Fixture f;
        f.cal = cal;
        // An RMS whose sine peak equals the CAL reference.
        f.inputRms = std::pow (10.0f, cal / 20.0f) / 1.4142135f;
        f.outputRms = f.inputRms;
        for (int i = 0; i < 300; ++i)
            f.tick();
        EXPECT_NEAR (f.vu.needleIn.position, 1.0f / 1.4125375f, 1e-4f) << cal;
        EXPECT_NEAR (f.vu.needleOut.position, 1.0f / 1.4125375f, 1e-4f) << cal;
        EXPECT_NEAR (f.vu.needleIn.velocity, 0.0f, 1e-3f);
    }
}

// The position is clamped to 0..1. A level far above full scale pins the needle at 1 with zero
// velocity and no overshoot. Silence brings it back to 0 without going below or keeping a negative
// velocity.
TEST (VuBallistics, HardStopsClearTheVelocity)
{
    Fixture f;
    f.inputRms = 100.0f; // far above full scale
    float highest = 0.0f;
    for (int i = 0; i < 60; ++i)
    {
        f.tick();
        highest = juce::jmax (highest, f.vu.needleIn.position);
        if (f.vu.needleIn.position == 1.0f)
        {
            EXPECT_LE (f.vu.needleIn.velocity, 0.0f);
        }
    }
    EXPECT_EQ (highest, 1.0f);
    EXPECT_EQ (f.vu.needleIn.position, 1.0f);
    EXPECT_EQ (f.vu.needleIn.velocity, 0.0f);

    // 3 dB above the reference or more rests on the right stop.
    Fixture g;
    // 6 dB above the -18 reference, that is, a sine peak of -12 dBFS.
    g.inputRms = std::pow (10.0f, (calDb + 6.0f) / 20.0f) / 1.4142135f;
    for (int i = 0; i < 120; ++i)
        g.tick();
    EXPECT_EQ (g.vu.needleIn.position, 1.0f);
    EXPECT_EQ (g.vu.needleIn.velocity, 0.0f);

    // Falling back into silence stops at the left stop, never below.
    f.inputRms = 0.0f;
    for (int i = 0; i < 120; ++i)
    {
        f.tick();
        EXPECT_GE (f.vu.needleIn.position, 0.0f);
    }
    EXPECT_NEAR (f.vu.needleIn.position, 0.0f, 1e-6f);
    EXPECT_GE (f.vu.needleIn.velocity, 0.0f);
}

// With no level getters, the inputs read as silence, the peaks as -120 and the calibration as -18.
// Only the first step reports a change; later steps report none.
TEST (VuBallistics, WithoutGettersNothingMovesAfterTheFirstStep)
{
    metertest::FakeClock clock;
    VuBridge vu;
    vu.clock = clock.function();
    EXPECT_TRUE (vu.stepVuBallistics());
    for (int i = 0; i < 200; ++i)
    {
        clock.now += 33;
        EXPECT_FALSE (vu.stepVuBallistics());
    }
    EXPECT_NEAR (vu.needleIn.position, 0.0f, 1e-6f);
    EXPECT_EQ (vu.peakBarIn, -120.0f);
    EXPECT_EQ (vu.peakHoldOut, -120.0f);
    EXPECT_EQ (vu.peakNumberOut, -120.0f);
    EXPECT_EQ (vu.calibration(), -18.0f);
}

// A peak of 0 reads as the -120 floor, so the drawn state stays finite instead of taking the
// logarithm of zero.
TEST (VuPeaks, ZeroPeakReadsMinus120)
{
    Fixture f;
    f.tick();
    EXPECT_EQ (f.vu.peakBarIn, -120.0f);
    EXPECT_EQ (f.vu.peakNumberIn, -120.0f);
    EXPECT_TRUE (std::isfinite (f.vu.drawnState[VuBridge::drawnPeakBarIn]));
}

// After one 0 dBFS peak, the bar falls 2/3 dB per step at once, the hold stays at 0 through 1500
// ms and then falls, and the number shows 0 for 3 s while the over indicator blinks.
TEST (VuPeaks, BarFallsHoldWaitsNumberStaysAndTheOverBlinks)
{
    Fixture f;
    f.outputPeak = 1.0f; // 0 dBFS once
    const auto start = f.clock.now;
    f.tick();
    EXPECT_FLOAT_EQ (f.vu.peakBarOut, 0.0f);
    EXPECT_FLOAT_EQ (f.vu.peakHoldOut, 0.0f);
    EXPECT_FLOAT_EQ (f.vu.peakNumberOut, 0.0f);

    // The bar falls 2/3 dB per step at once.
    f.tick();
    EXPECT_NEAR (f.vu.peakBarOut, -0.6666667f, 1e-5f);
    f.tick();
    EXPECT_NEAR (f.vu.peakBarOut, -1.3333334f, 1e-5f);

    std::set<int> blinkPhases;
    // elapsed is taken from the time the step saw, before tick advances the clock, so the 1500 ms
    // and 3000 ms edges fall on the step's own time.
    while (f.clock.now - start <= 3000)
    {
        const auto now = f.clock.now;
        f.tick();
        const auto elapsed = now - start;
        if (elapsed <= 1500)
            EXPECT_FLOAT_EQ (f.vu.peakHoldOut, 0.0f) << elapsed;
        else
            EXPECT_LT (f.vu.peakHoldOut, 0.0f) << elapsed;
        EXPECT_GE (f.vu.peakHoldOut, f.vu.peakBarOut);
        EXPECT_FLOAT_EQ (f.vu.peakNumberOut, 0.0f) << elapsed;

        const auto blink = f.vu.drawnState[VuBridge::drawnOverBlink];
        // The blink phase comes from the absolute clock in 200 ms halves, not from the peak time:
        // at 100000 it is 500 % 2 = 0, and at 100200 it is 1.
        EXPECT_EQ (blink, (float) ((now / 200) % 2));
        blinkPhases.insert ((int) blink);
    }
    EXPECT_EQ (blinkPhases, (std::set<int> { 0, 1 }));

    // Past 3 s the number takes the current level and the blink stops.
    f.tick();
    // The number drops straight to the current peak, which is silence once the single peak was
    // taken, and a blink state of -1 means no blink.
    EXPECT_EQ (f.vu.peakNumberOut, -120.0f);
    EXPECT_EQ (f.vu.drawnState[VuBridge::drawnOverBlink], -1.0f);

    // The released hold falls 2/3 dB per step, with the bar as its floor, down to silence.
    for (int i = 0; i < 400; ++i)
    {
        f.tick();
        EXPECT_GE (f.vu.peakHoldOut, f.vu.peakBarOut);
    }
    EXPECT_EQ (f.vu.peakBarOut, -120.0f);
    EXPECT_EQ (f.vu.peakHoldOut, -120.0f);
}

// A lower peak leaves the hold and the number at the higher value (0.5, about -6.02 dB); a higher
// peak replaces both and lifts the bar to it.
TEST (VuPeaks, AHigherPeakRestartsHoldAndNumber)
{
    Fixture f;
    f.inputPeak = 0.5f;
    f.tick();
    for (int i = 0; i < 30; ++i) // 1 s
        f.tick();
    f.inputPeak = 0.25f; // lower: holds keep the higher value
    f.tick();
    EXPECT_NEAR (f.vu.peakHoldIn, 20.0f * std::log10 (0.5f), 1e-4f);
    EXPECT_NEAR (f.vu.peakNumberIn, 20.0f * std::log10 (0.5f), 1e-4f);
    f.inputPeak = 0.7f;
    f.tick();
    EXPECT_NEAR (f.vu.peakHoldIn, 20.0f * std::log10 (0.7f), 1e-4f);
    EXPECT_NEAR (f.vu.peakBarIn, 20.0f * std::log10 (0.7f), 1e-4f);
}

// A left click on the CAL spot steps -18 to -14 to -10 to -6 and back to -18; a right click steps
// the other way. A value within 0.5 of a CAL value counts as that value, so -13.7 acts as -14 and
// a left click gives -10. -12 matches none and acts as -18 in both directions.
TEST (VuClicks, VectorLookCalCyclesBothWays)
{
    struct Case
    {
        float start;
        bool right;
        float expected;
    };
    const Case cases[] = { { -18.0f, false, -14.0f }, { -6.0f, false, -18.0f }, { -18.0f, true, -6.0f },
                           { -10.0f, true, -14.0f },  { -12.0f, false, -14.0f }, { -12.0f, true, -6.0f },
                           { -13.7f, false, -10.0f } }; // within 0.5 of -14
    for (const auto& c : cases)
    {
        Fixture f;
        f.vu.setSize (196, 114);
        f.cal = c.start;
        const auto mods = juce::ModifierKeys (c.right ? juce::ModifierKeys::rightButtonModifier
                                                      : juce::ModifierKeys::leftButtonModifier);
        // The click takes effect on mouse up.
        f.vu.mouseUp (mouseEvent (f.vu, { 20.0f, 105.0f }, { 20.0f, 105.0f }, mods));
        EXPECT_EQ (f.cal, c.expected) << c.start << (c.right ? " right" : " left");
    }
}

// Without the getter, the click makes no setter call.
TEST (VuClicks, CalNeedsGetterAndSetter)
{
    Fixture f;
    f.vu.setSize (196, 114);
    f.vu.getCalibration = nullptr;
    f.vu.mouseUp (mouseEvent (f.vu, { 20.0f, 105.0f }));
    EXPECT_TRUE (f.calsSet.empty());
}

// At scale 2, click positions are design units times 2. A click on a side's number box or strip
// clears that side's hold and number to -120 and stamps numberInTime with the current clock. The
// bar keeps its own value, and the other side is untouched.
TEST (VuClicks, VectorLookPeakResetsLeaveTheBars)
{
    Fixture f;
    f.vu.setSize (392, 228); // scale 2
    f.inputPeak = 1.0f;
    f.outputPeak = 1.0f;
    f.tick();
    f.tick();
    const auto barIn = f.vu.peakBarIn;

    f.vu.mouseUp (mouseEvent (f.vu, { 20.0f, 16.0f })); // the input number box, (10, 8) in design units
    EXPECT_EQ (f.vu.peakHoldIn, -120.0f);
    EXPECT_EQ (f.vu.peakNumberIn, -120.0f);
    EXPECT_EQ (f.vu.numberInTime, f.clock.now);
    EXPECT_EQ (f.vu.peakBarIn, barIn);
    EXPECT_EQ (f.vu.peakNumberOut, 0.0f);

    f.vu.mouseUp (mouseEvent (f.vu, { 2.0f * 188.0f, 2.0f * 50.0f })); // the output strip
    EXPECT_EQ (f.vu.peakHoldOut, -120.0f);
    EXPECT_EQ (f.vu.peakNumberOut, -120.0f);

    // Next step: the number restarts from the current level, not from the old peak.
    f.tick();
    EXPECT_EQ (f.vu.peakNumberIn, -120.0f);
}

namespace
{
// Supplies images by resource name for loadImages. The 141-frame input needle strip is rescaled to
// 4 x 564, exactly 4 pixels a frame, or for a bad strip to 4 x 563, which 141 does not divide. The
// output needle and the hold strips are fully transparent, so renders show the input needle and
// the bar frames beneath them. Any other name gets an empty image.
VuBridge::ImageSource syntheticSkin (bool badNeedleIn = false)
{
    return [badNeedleIn] (const char* name) -> juce::Image
    {
        const juce::String n (name);
        if (n == "J294_needle_VU_IN_png")
            return metertest::colourStrip (141, 4, 4, false).rescaled (4, badNeedleIn ? 563 : 564);
        if (n == "J294_needle_VU_OUT_png")
            return metertest::colourStrip (141, 4, 4, true); // transparent: the input needle shows
        if (n.startsWith ("J294_meter_PK_") && n.contains ("hold"))
            return metertest::colourStrip (20, 4, 4, true);
        if (n.startsWith ("J294_meter_PK_"))
            return metertest::colourStrip (20, 4, 4);
        if (n == "J294_led_GRN_png")
            return metertest::colourStrip (2, 4, 4);
        return {};
    };
}
} // namespace

// A strip that fails to divide leaves only its own frame array empty, and the others still load;
// one empty array is enough to keep the vector look. Each reload replaces the arrays, and
// loadImages with no loader uses the embedded images.
TEST (VuImages, AStripThatDoesNotDivideLeavesItsArrayEmpty)
{
    Fixture f;
    f.vu.loadImages (syntheticSkin (true));
    EXPECT_TRUE (f.vu.needleInFrames.isEmpty());
    EXPECT_EQ (f.vu.needleOutFrames.size(), 141);
    EXPECT_EQ (f.vu.peakInFrames.size(), 20);
    EXPECT_EQ (f.vu.calLedFrames.size(), 2);
    EXPECT_FALSE (f.vu.usesImageLook());

    f.vu.loadImages (syntheticSkin());
    EXPECT_TRUE (f.vu.usesImageLook());

    f.vu.loadImages(); // the embedded skin divides into its frames
    EXPECT_TRUE (f.vu.usesImageLook());
}

// needleFrameFor rounds position times (frames - 1) and clamps: 0.5 x 140 = 70; 0.70795 x 140 =
// 99.1 gives 99; 1.2 clamps to 140. peakFrameFor maps -20..0 dB onto the frames: -10 gives 0.5 x
// 19 = 9.5, rounded to 10. 0 dB and above give the last frame, and -20 and below give the first.
TEST (VuImages, FrameChoice)
{
    EXPECT_EQ (VuBridge::needleFrameFor (0.0f, 141), 0);
    EXPECT_EQ (VuBridge::needleFrameFor (0.5f, 141), 70);
    EXPECT_EQ (VuBridge::needleFrameFor (1.0f / 1.4125375f, 141), 99);
    EXPECT_EQ (VuBridge::needleFrameFor (1.2f, 141), 140);
    EXPECT_EQ (VuBridge::needleFrameFor (-0.1f, 141), 0);

    EXPECT_EQ (VuBridge::peakFrameFor (-120.0f, 20), 0);
    EXPECT_EQ (VuBridge::peakFrameFor (-20.5f, 20), 0);
    EXPECT_EQ (VuBridge::peakFrameFor (-20.0f, 20), 0);
    EXPECT_EQ (VuBridge::peakFrameFor (-10.0f, 20), 10); // 9.5 rounds up
    EXPECT_EQ (VuBridge::peakFrameFor (0.0f, 20), 19);
    EXPECT_EQ (VuBridge::peakFrameFor (6.0f, 20), 19);
    EXPECT_EQ (VuBridge::peakFrameFor (0.0f, 12), 11);
}

// At scale 1 with CAL -10, the third of the four CAL LEDs draws its lit frame and the others draw
// frame 0. The input needle and bar sample spots must show the frames the two functions pick for
// the current state.
TEST (VuImages, ImageLookDrawsTheChosenFrames)
{
    Fixture f;
    f.vu.loadImages (syntheticSkin());
    f.vu.setSize (440, 290); // scale 1
    f.inputRms = rmsForTarget (0.5f);
    f.inputPeak = std::pow (10.0f, -10.0f / 20.0f);
    f.cal = -10.0f;
    for (int i = 0; i < 3; ++i)
        f.tick();

    const auto image = metertest::render (f.vu);
    EXPECT_EQ (metertest::frameAt (image, 211, 100), VuBridge::needleFrameFor (f.vu.needleIn.position, 141));
    EXPECT_EQ (metertest::frameAt (image, 15, 90), VuBridge::peakFrameFor (f.vu.peakBarIn, 20));
    // A silent output bar reads -120, which maps to frame 0.
    EXPECT_EQ (metertest::frameAt (image, 405, 90), 0); // silent output strip
    const int ledCentres[] = { 254, 304, 353, 403 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (metertest::frameAt (image, ledCentres[i], 252), i == 2 ? 1 : 0) << i;
}

// At scale 1, each CAL LED's hit zone covers y 236 to 268, and y 235 or 269 miss. x 238 and x
// 270.9 hit the -18 LED, and x 280 falls in the gap before the -14 LED.
TEST (VuClicks, ImageLookCalLeds)
{
    struct Case
    {
        float x;
        float y;
        float expected; // 0: nothing set
    };
    const Case cases[] = { { 238.0f, 250.0f, -18.0f }, { 270.9f, 250.0f, -18.0f }, { 280.0f, 250.0f, 0.0f },
                           { 300.0f, 250.0f, -14.0f }, { 340.0f, 236.0f, -10.0f }, { 419.0f, 268.0f, -6.0f },
                           { 400.0f, 269.0f, 0.0f },  { 400.0f, 235.0f, 0.0f } };
    for (const auto& c : cases)
    {
        Fixture f;
        f.vu.loadImages (syntheticSkin());
        f.vu.setSize (440, 290);
        f.vu.mouseUp (mouseEvent (f.vu, { c.x, c.y }));
        // 0 is not a CAL value, so it marks the cases where no setter call may happen.
        if (c.expected == 0.0f)
            EXPECT_TRUE (f.calsSet.empty()) << c.x << "," << c.y;
        else
            EXPECT_EQ (f.calsSet, std::vector<float> { c.expected }) << c.x << "," << c.y;
    }
}

// At scale 0.5, x = 0.5 pixel is 1 design unit, left of the input zone's 2-unit edge. x = 7 (14
// units) clears only the input hold, and x = 200 (400 units) clears the output hold.
TEST (VuClicks, ImageLookPeakResetZones)
{
    Fixture f;
    f.vu.loadImages (syntheticSkin());
    f.vu.setSize (220, 145); // scale 0.5
    f.inputPeak = 1.0f;
    f.outputPeak = 1.0f;
    f.tick();

    f.vu.mouseUp (mouseEvent (f.vu, { 0.5f, 40.0f })); // x < 2 design units: nothing
    EXPECT_EQ (f.vu.peakHoldIn, 0.0f);
    f.vu.mouseUp (mouseEvent (f.vu, { 7.0f, 40.0f }));
    EXPECT_EQ (f.vu.peakHoldIn, -120.0f);
    EXPECT_EQ (f.vu.peakHoldOut, 0.0f);
    f.vu.mouseUp (mouseEvent (f.vu, { 200.0f, 40.0f }));
    EXPECT_EQ (f.vu.peakHoldOut, -120.0f);
}
