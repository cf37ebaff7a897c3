// Needle curves, frame choice and the vector looks of the tolerance faces, plate gauge and modulation meter.
#include "MeterTestSupport.h"

#include "ui/widgets/ModulationMeter.h"
#include "ui/widgets/PanelPalette.h"
#include "ui/widgets/SagMeter.h"
#include "ui/widgets/ToleranceFace.h"

#include <gtest/gtest.h>

using metertest::colourStrip;
using metertest::frameAt;

namespace
{
constexpr int needleFrameCount = 141;

juce::Array<juce::Image> needleStrip()
{
    // colourStrip stacks 141 frames of 8×8 pixels top to bottom, each coloured so that frameAt
    // reads its index back; cutStrip splits the strip into those frames.
    return MeterLook::cutStrip (colourStrip (needleFrameCount, 8, 8), needleFrameCount);
}
} // namespace

// An empty curve answers 0, and points outside the curve clamp to the nearest end; between points
// the value is linear, e.g. 15 lies halfway from (10, 30) to (20, 90), giving 60.
TEST (LookupCurve, EmptyEndsAndInterpolation)
{
    EXPECT_EQ (lookupCurve ({}, 3.0f), 0.0f);

    const auto curve = makeNeedleCurve ({ { 0.0f, 10.0f }, { 10.0f, 30.0f }, { 20.0f, 90.0f } });
    EXPECT_FLOAT_EQ (lookupCurve (curve, -5.0f), 10.0f);
    EXPECT_FLOAT_EQ (lookupCurve (curve, 0.0f), 10.0f);
    EXPECT_FLOAT_EQ (lookupCurve (curve, 5.0f), 20.0f);
    EXPECT_FLOAT_EQ (lookupCurve (curve, 10.0f), 30.0f);
    EXPECT_FLOAT_EQ (lookupCurve (curve, 15.0f), 60.0f);
    EXPECT_FLOAT_EQ (lookupCurve (curve, 25.0f), 90.0f);
}

// cutStrip gives nothing for a null image, for a height not divisible by the count (9 by 2), or
// for a count of zero; a 15-pixel-high strip cut in 3 gives three 4×5 frames.
TEST (CutStrip, RefusesStripsThatDoNotDivide)
{
    EXPECT_TRUE (MeterLook::cutStrip ({}, 2).isEmpty());
    EXPECT_TRUE (MeterLook::cutStrip (juce::Image (juce::Image::ARGB, 4, 9, true), 2).isEmpty());
    EXPECT_TRUE (MeterLook::cutStrip (juce::Image (juce::Image::ARGB, 4, 8, true), 0).isEmpty());

    const auto frames = MeterLook::cutStrip (colourStrip (3, 4, 5), 3);
    ASSERT_EQ (frames.size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (frames[i].getWidth(), 4);
        EXPECT_EQ (frames[i].getHeight(), 5);
        // Rows 0 and 4 of each frame both read i, so each frame is a whole slice taken in order
        // from the top.
        EXPECT_EQ (frameAt (frames[i], 2, 0), i); // top to bottom
        EXPECT_EQ (frameAt (frames[i], 2, 4), i);
    }
}

// The image look draws the frame the needle curve picks, stretched over the whole component.
TEST (GaugeImageLook, DrawsTheFrameOfTheCurve)
{
    struct Case
    {
        const char* gauge;
        float value;
        int frame;
    };
    // The degrees noted are the curves' answers for each value; values beyond a curve's ends clamp
    // to its end points, giving frames 0 and 140.
    const Case cases[] = {
        { "depth", 0.85f, 26 },     // 16.5 degrees
        { "depth", 0.95f, 0 },      // right end of the curve
        { "depth", 0.3f, 140 },     // below the curve: first point, 90 degrees
        { "mismatch", 30.0f, 42 },  // 27 degrees
        { "mismatch", 100.0f, 140 },
        { "plate", 11.6f, 70 },     // 45 degrees
        { "plate", 12.0f, 0 },
        { "modulation", 1.0f, 111 }, // 100 % -> 71.5 degrees
        { "modulation", 0.0f, 0 },
    };

    // Every pixel of the component shows the chosen frame.
    const auto expectFrame = [] (juce::Component& gauge, int frame)
    {
        // The 40×30 size differs from the 8×8 frames; the centre and two near-corners all reading
        // the frame show it is stretched over the whole component.
        gauge.setSize (40, 30);
        const auto image = metertest::render (gauge);
        EXPECT_EQ (frameAt (image, 20, 15), frame);
        EXPECT_EQ (frameAt (image, 1, 1), frame);
        EXPECT_EQ (frameAt (image, 38, 28), frame);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.gauge) + " " + juce::String (c.value));
        const juce::String name (c.gauge);
        if (name == "depth" || name == "mismatch")
        {
            auto face = name == "depth" ? ToleranceFace::makeDepthFace ({}) : ToleranceFace::makeMismatchFace ({});
            face.needleFrames = needleStrip();
            face.needleCurve = name == "depth" ? ToleranceFace::depthNeedleCurve() : ToleranceFace::mismatchNeedleCurve();
            face.displayValue = c.value;
            // Only the faces expose currentNeedleFrame; the plate and modulation meter are checked
            // by rendering alone.
            EXPECT_EQ (face.currentNeedleFrame(), c.frame);
            expectFrame (face, c.frame);
        }
        else if (name == "plate")
        {
            SagMeter plate;
            plate.needleFrames = needleStrip();
            plate.needleCurve = SagMeter::plateNeedleCurve();
            plate.displayValue = c.value;
            expectFrame (plate, c.frame);
        }
        else
        {
            ModulationMeter meter;
            meter.needleFrames = needleStrip();
            meter.needleCurve = ModulationMeter::modulationNeedleCurve();
            meter.displayValue = c.value;
            expectFrame (meter, c.frame);
        }
    }
}

TEST (GaugeImageLook, EmptyCurveSelectsFrameZero)
{
    SagMeter plate;
    plate.needleFrames = needleStrip();
    // An assigned empty curve still lets usesImageLook hold, and lookupCurve's empty answer of 0
    // degrees picks frame 0.
    plate.needleCurve = NeedleCurve();
    plate.displayValue = 11.6f;
    plate.setSize (20, 20);
    EXPECT_TRUE (plate.usesImageLook());
    EXPECT_EQ (frameAt (metertest::render (plate), 10, 10), 0);
}

// Frames alone are not enough for the image look; the face also needs a needle curve.
TEST (GaugeImageLook, NeedsBothFramesAndCurve)
{
    auto face = ToleranceFace::makeDepthFace ({});
    EXPECT_FALSE (face.usesImageLook());
    face.needleFrames = needleStrip();
    EXPECT_FALSE (face.usesImageLook());
    face.needleCurve = ToleranceFace::depthNeedleCurve();
    EXPECT_TRUE (face.usesImageLook());
}

// A face starts at its getter's value, or at its scale minimum (0.5 for depth) without one; the
// plate defaults to 12.0, and a getter returning 0.05 starts it at 11.4.
TEST (ToleranceFace, StartsAtTheGetterOrTheMinimum)
{
    EXPECT_FLOAT_EQ (ToleranceFace::makeDepthFace ({}).displayValue, 0.5f);
    EXPECT_FLOAT_EQ (ToleranceFace::makeDepthFace ([] { return 0.7f; }).displayValue, 0.7f);
    EXPECT_FLOAT_EQ (SagMeter().displayValue, 12.0f);
    EXPECT_FLOAT_EQ (SagMeter ([] { return 0.05f; }).displayValue, 11.4f);
}

// Depth marks drop the leading zero and keep two decimals; mismatch marks are whole numbers; only
// the depth face carries a label.
TEST (ToleranceFace, MarkTexts)
{
    const auto depth = ToleranceFace::makeDepthFace ({});
    EXPECT_EQ (depth.formatMark (0.5f), ".50");
    EXPECT_EQ (depth.formatMark (0.85f), ".85");
    EXPECT_EQ (depth.label, "MOD. m");
    const auto mismatch = ToleranceFace::makeMismatchFace ({});
    EXPECT_EQ (mismatch.formatMark (30.0f), "30");
    EXPECT_EQ (mismatch.formatMark (100.0f), "100");
    EXPECT_TRUE (mismatch.label.isEmpty());
}

// The editor's smoothing per tick, and the rule that a tick repaints only when the drawing moved.
TEST (GaugeFollow, RatesAndRedrawRule)
{
    float depth = 0.9f;
    auto face = ToleranceFace::makeDepthFace ([&depth] { return depth; });
    face.displayValue = 0.5f;
    EXPECT_TRUE (face.followValue());
    // Each tick moves 40% of the gap: 0.5 + 0.4 × (0.9 − 0.5) = 0.66, and the visible move makes
    // followValue ask for a repaint.
    EXPECT_FLOAT_EQ (face.displayValue, 0.5f + 0.4f * 0.4f);
    face.displayValue = depth - 0.0002f;
    EXPECT_FALSE (face.followValue()); // moves 0.00008: invisible

    auto noGetter = ToleranceFace::makeMismatchFace ({});
    noGetter.displayValue = 50.0f;
    // Without a getter the target is the scale minimum 0: 50 − 0.4 × 50 = 30.
    noGetter.followValue();
    EXPECT_FLOAT_EQ (noGetter.displayValue, 30.0f); // toward the minimum 0

    float dip = 0.05f;
    SagMeter plate ([&dip] { return dip; });
    plate.displayValue = 12.0f;
    // The plate closes 30% of the gap per tick, toward 11.4 for a dip of 0.05: 12 − 0.18 = 11.82.
    plate.followSupply();
    EXPECT_NEAR (plate.displayValue, 12.0f + 0.3f * (11.4f - 12.0f), 1e-5f);

    float modulation = 1.0f;
    ModulationMeter meter ([&modulation] { return modulation; });
    // Rising from 0, the meter closes 70% of the gap in one tick; falling, it closes 60%, so 0.7
    // drops to 0.28.
    meter.followModulation();
    EXPECT_FLOAT_EQ (meter.displayValue, 0.7f); // rising
    modulation = 0.0f;
    meter.followModulation();
    EXPECT_NEAR (meter.displayValue, 0.7f * 0.4f, 1e-6f); // falling by 0.6
}

TEST (GaugeFollow, ImageLookRepaintsOnlyOnANewFrame)
{
    float depth = 0.85f;
    auto face = ToleranceFace::makeDepthFace ([&depth] { return depth; });
    face.needleFrames = needleStrip();
    face.needleCurve = ToleranceFace::depthNeedleCurve();
    face.displayValue = 0.8499f;
    // In the image look, a repaint is asked for only when the frame changes: 0.8499 moving toward
    // 0.85 stays on frame 26, while from 0.6 the new value lands on another frame.
    EXPECT_FALSE (face.followValue()); // same frame 26
    face.displayValue = 0.6f;
    EXPECT_TRUE (face.followValue());
}

namespace
{
juce::Colour vectorPixel (juce::Component& c, int x, int y)
{
    // Renders the whole component anew on every call, so each pixel read reflects the current
    // displayValue.
    return metertest::render (c).getPixelAt (x, y);
}
} // namespace

// At a scale of 1 the hub's centre pixel is the needle's colour.
TEST (ModulationMeterVector, NeedleTurnsRedExactlyAtFullModulation)
{
    ModulationMeter meter;
    // At 198×118 the scale is 1 and the hub's centre is at (99, 102); 0.999 leaves the needle
    // white, and only 1.0 turns it red.
    meter.setSize (198, 118);
    meter.displayValue = 0.999f;
    EXPECT_EQ (vectorPixel (meter, 99, 102), juce::Colours::white);
    meter.displayValue = 1.0f;
    EXPECT_EQ (vectorPixel (meter, 99, 102), PanelPalette::paletteRedLight);
}

TEST (ToleranceFaceVector, NeedleStopsAtTheScaleEnds)
{
    // Below the minimum the needle lies at -52 degrees, above the maximum at +52.
    auto face = ToleranceFace::makeMismatchFace ({});
    face.setSize (96, 68);
    // tip is the point 25 pixels out from the hub at (48, 56) at the given angle; a bright pixel
    // at one end and a dark one at the other shows where the needle rests.
    const auto tip = [] (float degrees) { return MeterLook::polar ({ 48.0f, 56.0f }, 25.0f, degrees).toInt(); };

    face.displayValue = -40.0f;
    auto image = metertest::render (face);
    EXPECT_GT (image.getPixelAt (tip (-52.0f).x, tip (-52.0f).y).getBrightness(), 0.8f);
    EXPECT_LT (image.getPixelAt (tip (52.0f).x, tip (52.0f).y).getBrightness(), 0.3f);

    face.displayValue = 400.0f;
    image = metertest::render (face);
    EXPECT_GT (image.getPixelAt (tip (52.0f).x, tip (52.0f).y).getBrightness(), 0.8f);
    EXPECT_LT (image.getPixelAt (tip (-52.0f).x, tip (-52.0f).y).getBrightness(), 0.3f);
}

TEST (GaugeVector, NothingDrawnWithoutSize)
{
    ModulationMeter meter;
    SagMeter plate;
    auto face = ToleranceFace::makeDepthFace ({});
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    meter.paint (g);
    plate.paint (g);
    face.paint (g);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

namespace
{
/** The strongest amber in the NEG. WARN text row of the vector look. */
float negWarnStrength (ModulationMeter& meter)
{
    // Scans rows 64–73 and columns 88–181; red minus blue scores amber high and white or grey text
    // near zero.
    const auto image = metertest::render (meter);
    float strongest = 0.0f;
    for (int y = 64; y < 74; ++y)
        for (int x = 88; x < 182; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            strongest = juce::jmax (strongest, c.getFloatRed() - c.getFloatBlue());
        }
    return strongest;
}
} // namespace

TEST (ModulationMeterVector, LimitTextsShowThenFade)
{
    metertest::FakeClock clock;
    ModulationMeter meter;
    // The fake clock drives the meter's fading, so every time step below is exact.
    meter.clock = clock.function();
    meter.setSize (198, 118);

    EXPECT_LT (negWarnStrength (meter), 0.05f);

    // The stamp is set 1000 ms after now; the text stays at full strength until the stamp, then
    // fades with d, the milliseconds past it.
    meter.stampLampText (ModulationMeter::negWarnText, clock.now);
    EXPECT_EQ (meter.lampStamps[0], clock.now + 1000);
    const auto full = negWarnStrength (meter); // stamp in the future: full strength
    EXPECT_GT (full, 0.3f);

    clock.now += 1000;
    EXPECT_FLOAT_EQ (negWarnStrength (meter), full); // d = 0
    clock.now += 300;
    const auto fading = negWarnStrength (meter);
    EXPECT_LT (fading, full * 0.8f);
    EXPECT_GT (fading, 0.02f);

    // The tick keeps repainting while the text fades and clears the stamp after 599 ms.
    EXPECT_TRUE (meter.tickLampTexts (clock.now));
    // At d = 300 the text is dimmer but its stamp is kept.
    EXPECT_NE (meter.lampStamps[0], 0u);
    clock.now += 299; // d = 599: still drawn
    EXPECT_TRUE (meter.tickLampTexts (clock.now));
    EXPECT_NE (meter.lampStamps[0], 0u);
    clock.now += 1;
    EXPECT_TRUE (meter.tickLampTexts (clock.now));
    // At d = 600 the tick clears the stamp and still returns true for the last repaint; with
    // nothing left to fade, the next tick returns false.
    EXPECT_EQ (meter.lampStamps[0], 0u);
    EXPECT_LT (negWarnStrength (meter), 0.05f);
    EXPECT_FALSE (meter.tickLampTexts (clock.now));
}

TEST (ModulationMeterVector, StampsSurviveTheCounterWrapping)
{
    ModulationMeter meter;
    // Stamps are compared across the counter's wrap: 0xffffff00 lies before the stamp, while 0x100
    // lies 0x110 = 272 ms after it, inside the 600 ms fade, so the stamp is kept.
    meter.lampStamps[2] = 0xfffffff0u;
    EXPECT_FALSE (meter.tickLampTexts (0xffffff00u)); // still ahead: nothing fades yet
    EXPECT_TRUE (meter.tickLampTexts (0x00000100u));  // 0x110 ms past, across the wrap
    EXPECT_NE (meter.lampStamps[2], 0u);
}
