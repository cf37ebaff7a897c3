// The goniometer: ring copy and layout check, auto-gain, levels and correlation, the correlation
// frames, mono and TRANSFER drawing, points beyond the circle, the screen that takes clicks, and the
// X-Y LINE renderer's buffers.
#include "MeterTestSupport.h"

#include "ui/widgets/Goniometer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** Stands in for the processor's scope ring and its layout/count pair. */
struct FakeRing
{
    // Interleaved x, y floats, two per slot, so slot i holds x at 2i and y at 2i + 1.
    std::array<float, 2 * Goniometer::ringSize> pairs {};
    // Slot the next push writes, which is also what copyRing reports as the ring's write index.
    int writeIndex = 0;
    // Returned by getRingMode; the view tests set it to a layout that does or does not match the
    // view.
    int mode = Goniometer::stereoOutputLayout;
    // Number of valid newest pairs handed out through getRingMode's reference argument.
    int count = Goniometer::ringSize;
    // Counts copyRing calls, so a test can tell whether painting read the ring.
    int copies = 0;

    /** Writes the newest pairs so that the last one given is the newest of all. */
    void push (std::initializer_list<std::pair<float, float>> newest)
    {
        for (const auto& p : newest)
        {
            pairs[(size_t) (2 * writeIndex)] = p.first;
            pairs[(size_t) (2 * writeIndex + 1)] = p.second;
            // The mask wraps the index only because ringSize is a power of two; the tests mask
            // with 4095 for the same reason.
            writeIndex = (writeIndex + 1) & (Goniometer::ringSize - 1);
        }
    }

    // Pushes one pair into every slot, so the whole ring holds (x, y) and writeIndex ends where it
    // began.
    void fill (float x, float y)
    {
        for (int i = 0; i < Goniometer::ringSize; ++i)
            push ({ { x, y } });
    }

    void attach (Goniometer& g)
    {
        // Hands the goniometer the whole ring and returns the current write index, as the
        // processor side would.
        g.copyRing = [this] (float* out)
        {
            ++copies;
            std::copy (pairs.begin(), pairs.end(), out);
            return writeIndex;
        };
        // Reports the count through the reference and returns the layout mode.
        g.getRingMode = [this] (int& n)
        {
            n = count;
            return mode;
        };
    }
};

// Green must beat red by more than 60 and exceed 120, which separates the green trace from the
// dark face colours checked elsewhere.
bool isGreen (juce::Colour c)
{
    return c.getGreen() > c.getRed() + 60 && c.getGreen() > 120;
}

/** Distance of the farthest visible pixel of an image from a point. */
float farthestInk (const juce::Image& image, juce::Point<float> centre)
{
    // Pixel centres sit at +0.5, and a fully transparent image gives 0, which the empty-render
    // tests rely on.
    float farthest = 0.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                farthest = juce::jmax (farthest, centre.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f }));
    return farthest;
}
} // namespace

TEST (GoniometerCorrelation, FrameChoice)
{
    struct Case
    {
        float c;
        int frames;
        int expected;
    };
    // The cases pin the choice: positive correlations use the first half of the strip (0.5 of 20
    // gives 5, 1.0 gives 9), negative ones the second half (-0.05 gives 10, -1 gives 19), values
    // beyond ±1 clamp to the ends, and a strip of 0 frames gives 0.
    const Case cases[] = { { -0.05f, 20, 10 }, { 0.05f, 20, 0 }, { -1.0f, 20, 19 }, { 1.0f, 20, 9 },
                           { 0.0f, 20, 0 },    { 0.5f, 20, 5 },  { -0.5f, 20, 15 }, { 0.06f, 20, 1 },
                           { 1.7f, 20, 9 },    { -3.0f, 20, 19 }, { -1.0f, 12, 11 }, { 0.3f, 0, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (Goniometer::correlationFrameFor (c.c, c.frames), c.expected) << c.c << " of " << c.frames;
}

TEST (GoniometerCorrelation, ImageLookDrawsTheFrameIntoItsArea)
{
    FakeRing ring;
    // Equal and opposite x and y drive the correlation toward -1.
    ring.fill (0.3f, -0.3f); // fully anti-correlated
    Goniometer g;
    ring.attach (g);
    g.correlationFrames = MeterLook::cutStrip (metertest::colourStrip (20, 4, 4), 20);
    // At 3/10 of the way per tick, 40 ticks leave 0.7^40, about 6e-7, of the distance, so the
    // correlation ends below -0.99.
    for (int i = 0; i < 40; ++i)
        g.refreshFromRing (Goniometer::xyDotsView);
    ASSERT_LT (g.correlation, -0.99f);
    g.setSize (425, 465); // scale 1
    const auto image = metertest::render (g);
    // Frame 19 is the last frame, the one for -1, and both sample points must show it.
    EXPECT_EQ (metertest::frameAt (image, 60, 440), 19);
    EXPECT_EQ (metertest::frameAt (image, 360, 400), 19);
}

TEST (GoniometerRing, AutoGainRules)
{
    FakeRing ring;
    Goniometer g;
    ring.attach (g);
    // The target gain is 0.8 divided by the scaled peak, floored at 0.001 and clamped to [0.8,
    // 40]; since 0.70710677 x 1.4142 is about 1, a peak of 0.5 gives about 1.6, 1.0 gives 0.8 and
    // 0.1 gives 8.
    const auto targetFor = [] (float peak)
    { return juce::jlimit (0.8f, 40.0f, 0.8f / juce::jmax (0.001f, peak * 0.70710677f * 1.4142f)); };

    // The peak is the larger magnitude of x and y, here 0.5.
    ring.fill (0.5f, 0.2f);
    g.refreshFromRing (0);
    EXPECT_FLOAT_EQ (g.scopeGain, targetFor (0.5f)); // first: straight to the target

    // From about 1.6 toward 0.8, half the way gives about 1.2.
    ring.fill (1.0f, -0.4f); // louder: falls half the way at once
    g.refreshFromRing (0);
    auto expected = targetFor (0.5f) + (targetFor (1.0f) - targetFor (0.5f)) * 0.5f;
    EXPECT_FLOAT_EQ (g.scopeGain, expected);

    // From about 1.2 toward 8, 3 % of the gap gives about 1.404.
    ring.fill (0.1f, 0.05f); // quieter: rises 3 % of the way
    g.refreshFromRing (0);
    expected += (targetFor (0.1f) - expected) * 0.03f;
    EXPECT_FLOAT_EQ (g.scopeGain, expected);

    const auto before = g.scopeGain;
    // The peak is 0.0009 because the magnitude is taken, so even the negative y counts.
    ring.fill (0.0005f, -0.0009f); // at or below 0.001: the gain holds
    g.refreshFromRing (0);
    EXPECT_FLOAT_EQ (g.scopeGain, before);

    // The limits 0.8 and 40.
    Goniometer quiet;
    // 0.8 / 0.004 is 200, which clamps to 40.
    ring.fill (0.004f, 0.0f);
    // A fresh goniometer takes its first target without smoothing, so these two cases see the raw
    // clamp.
    ring.attach (quiet);
    quiet.refreshFromRing (0);
    EXPECT_FLOAT_EQ (quiet.scopeGain, 40.0f);
    Goniometer loud;
    // 0.8 / 5 is 0.16, which clamps up to 0.8.
    ring.fill (5.0f, 0.0f);
    ring.attach (loud);
    loud.refreshFromRing (0);
    EXPECT_FLOAT_EQ (loud.scopeGain, 0.8f);
}

TEST (GoniometerRing, PeakAndLevelsUseOnlyTheValidNewestPairs)
{
    FakeRing ring;
    // These 0.9 pairs would set the peak if the count were ignored.
    ring.fill (0.9f, 0.9f); // stale pairs of an older layout
    ring.push ({ { 0.2f, 0.0f }, { 0.2f, 0.0f } });
    ring.count = 2;
    Goniometer g;
    ring.attach (g);
    g.refreshFromRing (0);
    EXPECT_EQ (g.pointCount, 2);
    // Only the two 0.2 pairs count, so the gain is about 0.8 / 0.2 = 4, not the 0.9-based value.
    EXPECT_FLOAT_EQ (g.scopeGain, 0.8f / (0.2f * 0.70710677f * 1.4142f));
    // With y silent, mid and side come out equal, each 0.2 x 0.7071, about 0.1414.
    EXPECT_NEAR (g.midLevel, 0.2f * 0.70710677f, 1e-6f);
    EXPECT_NEAR (g.sideLevel, 0.2f * 0.70710677f, 1e-6f);
    // y is silent: no correlation to move toward.
    EXPECT_EQ (g.correlation, 0.0f);
}

TEST (GoniometerRing, LayoutMustMatchTheView)
{
    struct Case
    {
        int view;
        bool mono;
        int mode;
        int count;
        int expectedPoints;
    };
    // A view accepts only its own layout: stereo output for the two X-Y views, mid transfer for
    // TRANSFER in stereo, mono transfer in mono. Counts above the ring size cap at 4096, and a
    // negative count or an unknown mode gives no points.
    const Case cases[] = {
        { Goniometer::xyDotsView, false, Goniometer::stereoOutputLayout, 300, 300 },
        { Goniometer::xyLineView, false, Goniometer::stereoOutputLayout, 5000, 4096 },
        { Goniometer::xyDotsView, false, Goniometer::midTransferLayout, 300, 0 },
        { Goniometer::transferView, false, Goniometer::midTransferLayout, 300, 300 },
        { Goniometer::transferView, false, Goniometer::stereoOutputLayout, 300, 0 },
        { Goniometer::transferView, true, Goniometer::monoTransferLayout, 300, 300 },
        { Goniometer::xyDotsView, true, Goniometer::stereoOutputLayout, 300, 0 },
        { Goniometer::xyDotsView, false, -1, 0, 0 },
        { Goniometer::xyDotsView, false, Goniometer::stereoOutputLayout, -3, 0 },
    };
    for (const auto& c : cases)
    {
        FakeRing ring;
        ring.fill (0.3f, 0.1f);
        ring.mode = c.mode;
        ring.count = c.count;
        Goniometer g;
        ring.attach (g);
        g.setMonoMode (c.mono);
        g.refreshFromRing (c.view);
        EXPECT_EQ (g.pointCount, c.expectedPoints) << c.view << " " << c.mono << " " << c.mode;
        // With no points even the gain stays 0 rather than dropping to the 0.8 lower limit.
        if (c.expectedPoints == 0)
        {
            EXPECT_EQ (g.midLevel, 0.0f);
            EXPECT_EQ (g.sideLevel, 0.0f);
            EXPECT_EQ (g.scopeGain, 0.0f);
        }
    }

    // Without a mode getter every pair counts.
    FakeRing ring;
    Goniometer g;
    // No getRingMode here, so the count and layout checks are skipped and the reported index is
    // used as is.
    g.copyRing = [&ring] (float* out)
    {
        std::copy (ring.pairs.begin(), ring.pairs.end(), out);
        return 17;
    };
    g.refreshFromRing (0);
    EXPECT_EQ (g.pointCount, 4096);
    EXPECT_EQ (g.scopeWrite, 17);
}

TEST (GoniometerRing, NonFiniteValuesAndStrayIndicesAreTamed)
{
    FakeRing ring;
    ring.fill (0.25f, 0.25f);
    // One pair with NaN and infinity is the newest, so it falls inside every window the goniometer
    // reads.
    ring.push ({ { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() } });
    Goniometer g;
    ring.attach (g);
    g.refreshFromRing (0);
    for (const auto v : g.scopePoints)
        EXPECT_TRUE (std::isfinite (v));
    EXPECT_TRUE (std::isfinite (g.scopeGain));
    EXPECT_TRUE (std::isfinite (g.correlation));

    // Nothing is copied; 4096 x 3 + 5 must reduce to 5 modulo the ring size, so a stray index
    // cannot reach past the buffer.
    g.copyRing = [] (float*) { return 4096 * 3 + 5; };
    g.refreshFromRing (0);
    EXPECT_EQ (g.scopeWrite, 5);
}

TEST (GoniometerRing, CorrelationMovesThreeTenthsPerTick)
{
    FakeRing ring;
    ring.fill (0.4f, 0.4f);
    Goniometer g;
    ring.attach (g);
    // Starting from 0 toward +1, one tick gives 0.3; the next gives 0.3 + 0.7 x 0.3 = 0.51.
    g.refreshFromRing (0);
    EXPECT_NEAR (g.correlation, 0.3f, 1e-5f);
    g.refreshFromRing (0);
    EXPECT_NEAR (g.correlation, 0.51f, 1e-5f);

    ring.fill (0.4f, -0.4f);
    g.refreshFromRing (0);
    // From 0.51 toward -1: 0.51 - 1.51 x 0.3 = 0.057.
    EXPECT_NEAR (g.correlation, 0.51f + (-1.0f - 0.51f) * 0.3f, 1e-5f);

    // Without valid pairs it stays where it was.
    const auto last = g.correlation;
    ring.count = 0;
    g.refreshFromRing (0);
    EXPECT_EQ (g.correlation, last);
}

TEST (GoniometerRing, RepaintsOnlyWhenSomethingDrawnChanged)
{
    FakeRing ring;
    ring.fill (0.4f, 0.1f);
    Goniometer g;
    ring.attach (g);
    // The first refresh always has something new to draw.
    EXPECT_TRUE (g.refreshFromRing (0));
    bool last = true;
    // Gain and correlation keep moving by smaller steps, so the loop runs until a refresh reports
    // no change, with 300 as a bound.
    for (int i = 0; i < 300 && last; ++i)
        last = g.refreshFromRing (0);
    EXPECT_FALSE (last); // a still ring settles: no more repaints

    ring.push ({ { 0.1f, 0.1f } });
    // The push moved the write index by one, which alone asks for a repaint.
    EXPECT_TRUE (g.refreshFromRing (0)); // new write index
    // Stepping the index back makes the next refresh see another change; the loop below then
    // drains until it settles again.
    ring.writeIndex = (ring.writeIndex - 1) & 4095;
    g.refreshFromRing (0);
    for (int i = 0; i < 300 && g.refreshFromRing (0); ++i) {}
    // Only the view differs from the settled state, and that is enough to repaint.
    EXPECT_TRUE (g.refreshFromRing (Goniometer::xyLineView)); // view change

    EXPECT_FALSE (g.refreshFromRing (Goniometer::xyLineView));
}

TEST (GoniometerDrawing, NothingWithoutRingOrSize)
{
    Goniometer g;
    g.setSize (200, 200);
    const auto image = metertest::render (g);
    // With no ring attached the render must leave every pixel transparent, face included.
    EXPECT_EQ (farthestInk (image, {}), 0.0f);
}

TEST (GoniometerDrawing, MonoDrawsUnrotatedDotsWithoutCrossOrBar)
{
    for (const auto view : { Goniometer::xyDotsView, Goniometer::xyLineView })
    {
        FakeRing ring;
        ring.mode = Goniometer::monoTransferLayout;
        // A single valid pair is enough to draw one dot.
        ring.count = 1;
        ring.push ({ { 0.5f, 0.25f } });
        Goniometer g;
        ring.attach (g);
        g.setMonoMode (true);
        g.refreshFromRing (view);
        // Peak 0.5 gives gain 1.6; with R = 82.72 the scale is about 132.4, putting the dot near
        // (166, 66).
        g.setSize (200, 200); // vector look, scale 1
        const auto image = metertest::render (g);

        // TRANSFER geometry: centre (100, 100), R = 0.94 x 88; the dot at (cx + x S, cy - y S).
        const auto radius = 0.94f * 88.0f;
        const auto scale = g.scopeGain * radius;
        const juce::Point<int> dot { juce::roundToInt (100.0f + 0.5f * scale - 0.5f), juce::roundToInt (100.0f - 0.25f * scale - 0.5f) };
        EXPECT_TRUE (isGreen (image.getPixelAt (dot.x, dot.y))) << view;
        // Where the rotated (mid/side) dot would be, nothing.
        const auto rx = 100.0f + 0.25f * 0.70710677f * scale, ry = 100.0f - 0.75f * 0.70710677f * scale;
        EXPECT_FALSE (isGreen (image.getPixelAt ((int) rx, (int) ry)));
        // The face, not the correlation bar, lies below the screen.
        EXPECT_EQ (image.getPixelAt (150, 185), juce::Colour (0xff23201c));
        // Mono draws dots even in the line view, so no trace image is ever made.
        EXPECT_FALSE (g.traceImage.isValid()); // no line renderer in mono
    }
}

TEST (GoniometerDrawing, StereoXYShowsTheCorrelationBar)
{
    FakeRing ring;
    ring.fill (0.3f, 0.3f);
    Goniometer g;
    ring.attach (g);
    // Forty ticks bring the correlation close to +1, filling the bar's right half.
    for (int i = 0; i < 40; ++i)
        g.refreshFromRing (Goniometer::xyDotsView);
    g.setSize (200, 200);
    const auto image = metertest::render (g);
    EXPECT_TRUE (isGreen (image.getPixelAt (150, 185)));  // bar to the right for +1
    EXPECT_EQ (image.getPixelAt (60, 185), juce::Colour (0xff141812)); // empty left half
}

TEST (GoniometerDrawing, DotsBeyondTheCircleLieOnIt)
{
    FakeRing ring;
    ring.mode = Goniometer::midTransferLayout;
    ring.count = 1;
    // Peak 3 asks for a gain of 0.27, which clamps to 0.8, so the dot would land at 2.4 R, about
    // 198 px from the centre and outside the image.
    ring.push ({ { 3.0f, 0.0f } }); // gain clamps at 0.8, so x S = 2.4 R
    Goniometer g;
    ring.attach (g);
    g.refreshFromRing (Goniometer::transferView);
    ASSERT_FLOAT_EQ (g.scopeGain, 0.8f);
    g.setSize (200, 200);
    const auto image = metertest::render (g);
    // 100 + 0.94 x 88 = 182.72.
    const auto rim = 100.0f + 0.94f * 88.0f; // 182.7
    EXPECT_TRUE (isGreen (image.getPixelAt ((int) rim, 100)));
    // Past the rim plus a small margin the row must stay free of green, so the dot is held on the
    // circle.
    for (int x = (int) rim + 3; x < 200; ++x)
        EXPECT_FALSE (isGreen (image.getPixelAt (x, 100))) << x;
}

TEST (GoniometerDrawing, TheScreenFollowsTheLookAndViewAtAnyScale)
{
    // (image look, mono, view, screen centre and radius in design units)
    const struct
    {
        // The stereo X-Y vector look leaves room below for the correlation bar with a smaller
        // screen at (100, 90); TRANSFER and mono use (100, 100) with 88; the image look uses 162 /
        // 0.94, so the drawn radius, 0.94 of the screen radius, comes to 162.
        bool image, mono;
        int view;
        juce::Point<float> centre;
        float radius;
    } cases[] = {
        { false, false, Goniometer::xyDotsView, { 100.0f, 90.0f }, 78.0f },
        { false, false, Goniometer::xyLineView, { 100.0f, 90.0f }, 78.0f },
        { false, false, Goniometer::transferView, { 100.0f, 100.0f }, 88.0f },
        { false, true, Goniometer::xyDotsView, { 100.0f, 100.0f }, 88.0f },
        { true, false, Goniometer::xyDotsView, { 212.0f, 207.0f }, 162.0f / 0.94f },
        { true, false, Goniometer::transferView, { 212.0f, 207.0f }, 162.0f / 0.94f },
    };
    for (const auto& c : cases)
    {
        Goniometer g;
        if (c.image)
            g.correlationFrames = MeterLook::cutStrip (metertest::colourStrip (20, 4, 4), 20);
        g.setMonoMode (c.mono);
        g.setView (c.view);
        const auto k = 2.0f; // pixels per design unit
        // Both sides come from designWidth, at 2 pixels per design unit.
        g.setSize (juce::roundToInt (k * g.designWidth()), juce::roundToInt (k * g.designWidth()));
        const auto screen = g.screenCircle();
        EXPECT_EQ (screen.centre, c.centre) << c.image << c.mono << c.view;
        EXPECT_FLOAT_EQ (screen.radius, c.radius) << c.image << c.mono << c.view;

        // Just inside and just outside the rim, straight up and to the left, in local pixels.
        for (const auto direction : { juce::Point<float> (0.0f, -1.0f), juce::Point<float> (-1.0f, 0.0f) })
        {
            // The test points are design units converted by k, because isOnScreen takes local
            // pixel positions.
            EXPECT_TRUE (g.isOnScreen ((c.centre + direction * (c.radius - 0.5f)) * k)) << c.image << c.mono << c.view;
            EXPECT_FALSE (g.isOnScreen ((c.centre + direction * (c.radius + 0.5f)) * k)) << c.image << c.mono << c.view;
        }
        // A zero size must make every point fail, even one given in design units.
        g.setSize (0, 0);
        EXPECT_FALSE (g.isOnScreen (c.centre)) << "no width";
    }
}

namespace
{
/** A ring of a slow Lissajous figure reaching beyond the circle. */
void fillLissajous (FakeRing& ring, float amplitude, float phase = 0.0f)
{
    for (int i = 0; i < Goniometer::ringSize; ++i)
    {
        // t steps by 1/300 per pair, so the ring spans t up to about 13.7, about two turns of x,
        // with y at 1.7 times the rate.
        const auto t = (float) i / 300.0f + phase;
        ring.push ({ { amplitude * std::sin (t), amplitude * std::sin (1.7f * t + 0.4f) } });
    }
}

float accumulated (const Goniometer& g)
{
    // Summed in double, so 90000 small cells lose little to rounding.
    double sum = 0.0;
    for (const auto v : g.accumulation)
        sum += v;
    return (float) sum;
}
} // namespace

TEST (GoniometerLine, DepositsTheSegmentWeights)
{
    // Four valid points make exactly one segment (i = 4093) of weight 0.85 (i/4096)^2 Rp/312.
    FakeRing ring;
    // The zeros fill the older slots, so only the four pushed pairs differ from silence.
    ring.fill (0.0f, 0.0f);
    ring.push ({ { 0.1f, 0.0f }, { 0.2f, 0.05f }, { 0.25f, 0.1f }, { 0.3f, 0.1f } });
    ring.count = 4;
    Goniometer g;
    ring.attach (g);
    g.refreshFromRing (Goniometer::xyLineView);
    g.setSize (200, 200);
    metertest::render (g);
    // The line view's drawn radius, 0.94 x 78 = 73.32 px at this size.
    const auto pixelRadius = 0.94f * 78.0f;
    // 0.85 x (4093/4096)² x 73.32/312 is about 0.1995.
    EXPECT_NEAR (accumulated (g), 0.85f * std::pow (4093.0f / 4096.0f, 2.0f) * pixelRadius / 312.0f, 1e-4f);

    // Three points deposit nothing.
    ring.count = 3;
    // Checks that the previous deposit is also cleared before the new one.
    g.refreshFromRing (Goniometer::xyLineView);
    metertest::render (g);
    EXPECT_EQ (accumulated (g), 0.0f);
}

TEST (GoniometerLine, PreviousTraceIsWipedAndBuffersFollowTheView)
{
    FakeRing ring;
    fillLissajous (ring, 0.8f);
    Goniometer g;
    ring.attach (g);
    g.setSize (200, 200);
    g.refreshFromRing (Goniometer::xyLineView);
    metertest::render (g);
    ASSERT_TRUE (g.traceImage.isValid());
    EXPECT_EQ (g.traceImage.getWidth(), 200);
    EXPECT_EQ (g.traceImage.getHeight(), 200);
    EXPECT_FALSE (g.dirtyArea.isEmpty());
    // The centre is the stereo X-Y screen centre (100, 90), and the trace must reach more than 10
    // px from it.
    EXPECT_GT (farthestInk (g.traceImage, { 100.0f, 90.0f }), 10.0f);

    // The trace stays within the circle (plus the blur radius).
    const auto pixelRadius = 0.94f * 78.0f;
    // 9 x 73.32 / 312 is about 2.1, so the blur is 2 px, and the bound is about 77.3 px.
    const auto blur = (float) juce::jmax (1, juce::roundToInt (9.0f * pixelRadius / 312.0f));
    EXPECT_LE (farthestInk (g.traceImage, { 100.0f, 90.0f }), pixelRadius + blur + 2.0f);

    // No valid points: the old trace area is cleared and a transparent image drawn.
    ring.count = 0;
    g.refreshFromRing (Goniometer::xyLineView);
    metertest::render (g);
    // With no points the dirty area empties as well as the image.
    EXPECT_TRUE (g.dirtyArea.isEmpty());
    EXPECT_EQ (farthestInk (g.traceImage, {}), 0.0f);
    EXPECT_EQ (accumulated (g), 0.0f);

    // A new pixel size rebuilds the image at the next render.
    ring.count = 4096;
    g.setSize (300, 300);
    g.refreshFromRing (Goniometer::xyLineView);
    metertest::render (g);
    EXPECT_EQ (g.traceImage.getWidth(), 300);
    // The accumulation holds one cell per pixel, 90000 here.
    EXPECT_EQ (g.accumulation.size(), 300u * 300u);

    // Leaving the line view releases everything.
    g.refreshFromRing (Goniometer::xyDotsView);
    EXPECT_FALSE (g.traceImage.isValid());
    EXPECT_TRUE (g.accumulation.empty());
    EXPECT_TRUE (g.rowSums.empty());
    EXPECT_TRUE (g.columnSums.empty());
    EXPECT_TRUE (g.dirtyArea.isEmpty());
    // Buffers go, but the tone tables stay built for a later return to the line view.
    EXPECT_TRUE (g.curvesReady); // the tables are kept
}

// Rendering only the union of the old and new areas must give the same picture as a full render.
TEST (GoniometerLine, PartialRenderMatchesAFreshRender)
{
    FakeRing ring;
    Goniometer incremental;
    ring.attach (incremental);
    incremental.setSize (200, 200);
    for (int frame = 0; frame < 4; ++frame)
    {
        // Frame 2 shrinks the figure to 0.05 and the phase shifts each frame, so the old, larger
        // area must be cleared for the pictures to match.
        fillLissajous (ring, frame == 2 ? 0.05f : 0.6f, 0.7f * (float) frame);
        incremental.refreshFromRing (Goniometer::xyLineView);
        metertest::render (incremental);
    }

    Goniometer fresh;
    ring.attach (fresh);
    fresh.setSize (200, 200);
    fresh.refreshFromRing (Goniometer::xyLineView);
    // The incremental widget's gain was smoothed over four frames, while a fresh one jumps
    // straight to the target; copying the gain makes both scale alike.
    fresh.scopeGain = incremental.scopeGain;
    metertest::render (fresh);

    int differing = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (incremental.traceImage.getPixelAt (x, y) != fresh.traceImage.getPixelAt (x, y))
                ++differing;
    // Any single pixel difference fails the test.
    EXPECT_EQ (differing, 0);
}

TEST (GoniometerLine, ToneCurvesAreBuiltOnce)
{
    Goniometer g;
    FakeRing ring;
    fillLissajous (ring, 0.5f);
    ring.attach (g);
    g.setSize (200, 200);
    g.refreshFromRing (Goniometer::xyLineView);
    metertest::render (g);
    ASSERT_TRUE (g.curvesReady);
    EXPECT_EQ (g.alphaCurve[0], 0);
    // 1 - e^-8 is about 0.99966, which rounds to 255.
    EXPECT_EQ (g.alphaCurve[1023], juce::roundToInt ((1.0f - std::exp (-8.0f)) * 255.0f));
    EXPECT_EQ (g.whiteCurve[0], 0.0f);
    // (8 - 1.2) x 0.35 = 2.38, clamped to 1.
    EXPECT_NEAR (g.whiteCurve[1023], juce::jlimit (0.0f, 1.0f, (8.0f - 1.2f) * 0.35f), 1e-6f);
    // Index 512 maps to about 4.004, giving (4.004 - 1.2) x 0.35, about 0.981.
    EXPECT_NEAR (g.whiteCurve[512], juce::jlimit (0.0f, 1.0f, (8.0f * 512.0f / 1023.0f - 1.2f) * 0.35f), 1e-6f);
}

TEST (GoniometerDrawing, PaintingNeverTouchesTheProcessorRing)
{
    FakeRing ring;
    fillLissajous (ring, 0.5f);
    Goniometer g;
    ring.attach (g);
    g.setSize (200, 200);
    g.refreshFromRing (Goniometer::xyLineView);
    // Taken after the refresh, so any copy made during painting would show up as an extra count.
    const auto copies = ring.copies;
    metertest::render (g);
    g.refreshFromRing (Goniometer::xyLineView);
    // Exactly one more copy, the one made by the second refresh.
    EXPECT_EQ (ring.copies, copies + 1);
}
