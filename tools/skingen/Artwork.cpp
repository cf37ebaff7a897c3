// The frame strips: knobs, needles, lamps, peak ladders, correlation bar, threshold wheel, icons.
#include "Artwork.h"
#include "Style.h"

namespace skingen
{
namespace
{
// Bounding box of a circle; every round shape in this file is drawn through it.
juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
}

// ---- knobs ------------------------------------------------------------------------------------------
void paintKnob (juce::Graphics& g, juce::Point<float> c, float radius, float pointerDegrees, bool big)
{
    // Layers are painted from the bottom up (shadow, skirt, ridges, rim, cap, rings, sheen,
    // pointer), so later layers cover earlier ones and the order decides what shows.
    juce::Path body;
    body.addEllipse (circle (c, radius));
    // Big knobs get a wider blur and a deeper drop, 12 and 6 pixels against 9 and 4.
    drawSoftShadow (g, body, 0.8f, big ? 12 : 9, { 0, big ? 6 : 4 });

    // Skirt: black with a light from the upper left.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3c3e41), c.x - radius * 0.6f, c.y - radius * 0.8f,
                                             juce::Colour (0xff060607), c.x + radius * 0.5f, c.y + radius * 0.9f,
                                             false));
    g.fillPath (body);

    // Knurled edge: the ridges turn with the knob, their sheen stays with the light.
    const int ridges = big ? 64 : 48;
    // Ridges are spaced evenly around the circle and offset by pointerDegrees, so they move from
    // frame to frame. Their brightness depends only on each ridge's screen angle, so the bright
    // side stays in place.
    for (int k = 0; k < ridges; ++k)
    {
        const auto a = pointerDegrees + 360.0f * (float) k / (float) ridges;
        // light runs from 0 to 1; squared and scaled, the ridge alpha runs from 0.04 to 0.24.
        const auto light = 0.5f + 0.5f * std::cos (juce::degreesToRadians (a + 40.0f));
        drawTick (g, c, radius - (big ? 8.0f : 6.0f), radius - 0.6f, a, big ? 1.5f : 1.2f,
                  juce::Colours::white.withAlpha (0.04f + 0.20f * light * light));
        // The dark groove sits halfway between two ridges, 180 / ridges degrees on: 2.8125 degrees
        // for the 64 ridges of a big knob.
        drawTick (g, c, radius - (big ? 8.0f : 6.0f), radius - 0.6f, a + 180.0f / (float) ridges, big ? 1.3f : 1.0f,
                  juce::Colours::black.withAlpha (0.55f));
    }

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.35f), c.x, c.y - radius,
                                             juce::Colours::black.withAlpha (0.6f), c.x, c.y + radius, false));
    // The rim fades from light at the top to dark at the bottom, whatever the rotation.
    g.drawEllipse (circle (c, radius - 0.5f), 1.0f);

    // Cap: a slightly domed black top, fine machining rings, a soft sheen.
    const auto capRadius = radius * 0.76f;
    juce::Path cap;
    cap.addEllipse (circle (c, capRadius));
    drawSoftShadow (g, cap, 0.7f, 4, { 0, 2 });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff303236), c.x, c.y - capRadius,
                                             juce::Colour (0xff0b0b0c), c.x, c.y + capRadius, false));
    g.fillPath (cap);

    // Rings every 2.2 pixels from radius 3 up to one pixel inside the cap edge.
    for (float r = 3.0f; r < capRadius - 1.0f; r += 2.2f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.022f));
        g.drawEllipse (circle (c, r), 0.6f);
    }

    // A radial gradient (the final true) centred up and to the left of the middle, fading to
    // transparent 0.9 cap radii away.
    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.16f), c.x - capRadius * 0.35f,
                                c.y - capRadius * 0.55f, juce::Colours::transparentWhite,
                                c.x - capRadius * 0.35f + capRadius * 0.9f, c.y - capRadius * 0.55f, true);
    g.setGradientFill (sheen);
    g.fillPath (cap);

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.30f), c.x, c.y - capRadius,
                                             juce::Colours::white.withAlpha (0.02f), c.x, c.y + capRadius, false));
    g.drawEllipse (circle (c, capRadius - 0.4f), 0.9f);

    // Pointer: a cream line across cap and skirt, with a dark groove beside it for depth.
    const auto width = big ? 4.2f : 3.2f;
    const auto from = capRadius * 0.22f;
    const auto to = radius - 1.8f;
    juce::Path pointer;
    pointer.startNewSubPath (polar (c, from, pointerDegrees));
    pointer.lineTo (polar (c, to, pointerDegrees));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    // The dark stroke is 2 pixels wider and drawn first, so a 1 pixel groove shows on each side of
    // the cream line.
    g.strokePath (pointer, juce::PathStrokeType (width + 2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xfff4eedb));
    g.strokePath (pointer, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

// ---- needles ----------------------------------------------------------------------------------------
void paintNeedle (juce::Graphics& g, juce::Point<float> pivot, float r0, float r1, float degrees, float baseWidth,
                  float tipWidth, juce::Colour colour)
{
    // The four corners lie half the base width and half the tip width to each side of the axis,
    // which gives a tapered quadrilateral from r0 to r1.
    const auto normal = degrees + 90.0f;
    const auto a = polar (pivot, r0, degrees);
    const auto b = polar (pivot, r1, degrees);
    juce::Path needle;
    needle.startNewSubPath (polar (a, baseWidth * 0.5f, normal));
    needle.lineTo (polar (b, tipWidth * 0.5f, normal));
    needle.lineTo (polar (b, tipWidth * 0.5f, normal + 180.0f));
    needle.lineTo (polar (a, baseWidth * 0.5f, normal + 180.0f));
    needle.closeSubPath();

    g.setColour (juce::Colours::black.withAlpha (0.16f));
    // The shadow is the same shape shifted 2.5 right and 3 down, filled before the needle so the
    // needle covers it.
    g.fillPath (needle, juce::AffineTransform::translation (2.5f, 3.0f));
    g.setColour (colour);
    g.fillPath (needle);
}

// ---- lamps ------------------------------------------------------------------------------------------
void paintBezel (juce::Graphics& g, juce::Point<float> c, float inner, float outer)
{
    // The outer ring is lit from the upper left. The inner fill runs the other way so the recess
    // looks sunk, and a black line marks its edge.
    juce::Path ring;
    ring.addEllipse (circle (c, outer));
    drawSoftShadow (g, ring, 0.7f, 4, { 0, 2 });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd9dcdf), c.x - outer, c.y - outer,
                                             juce::Colour (0xff4a4d51), c.x + outer * 0.6f, c.y + outer, false));
    g.fillEllipse (circle (c, outer));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3c3f43), c.x - inner, c.y - inner,
                                             juce::Colour (0xffb9bcc0), c.x + inner, c.y + inner, false));
    g.fillEllipse (circle (c, inner + 1.2f));
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.drawEllipse (circle (c, inner + 0.3f), 1.0f);
}
} // namespace

void paintLampLens (juce::Graphics& g, juce::Point<float> c, float lensRadius, float bezelWidth, juce::Colour hue,
                    bool lit)
{
    // The glow is filled before the bezel and lens, so only its outer part shows. For the lamp
    // button (lens 21, bezel 5) it reaches 21 + 5 + 18.9 = 44.9 pixels.
    if (lit)
    {
        // The glow spills over the bezel onto the panel.
        const auto glow = lensRadius + bezelWidth + lensRadius * 0.9f;
        g.setGradientFill (juce::ColourGradient (hue.withAlpha (0.55f), c.x, c.y, hue.withAlpha (0.0f), c.x + glow,
                                                 c.y, true));
        g.fillEllipse (circle (c, glow));
    }

    paintBezel (g, c, lensRadius, lensRadius + bezelWidth);

    if (lit)
    {
        // The lit lens goes from near white at the centre through the brightened hue at 0.45 to a
        // darker hue at the rim.
        juce::ColourGradient lens (hue.interpolatedWith (juce::Colours::white, 0.75f), c.x, c.y - lensRadius * 0.1f,
                                   hue.darker (0.25f), c.x + lensRadius, c.y, true);
        lens.addColour (0.45, hue.brighter (0.2f));
        g.setGradientFill (lens);
    }
    else
    {
        // The unlit lens centre is moved down and the hue darkened heavily, so it reads as dark
        // glass.
        juce::ColourGradient lens (hue.darker (1.4f).withMultipliedSaturation (0.8f), c.x, c.y + lensRadius * 0.3f,
                                   hue.darker (3.2f), c.x + lensRadius, c.y, true);
        g.setGradientFill (lens);
    }
    g.fillEllipse (circle (c, lensRadius));

    // Facets of the jewel lens: faint rings.
    for (float r = lensRadius * 0.3f; r < lensRadius; r += lensRadius * 0.22f)
    {
        g.setColour ((lit ? juce::Colours::white : hue).withAlpha (lit ? 0.12f : 0.10f));
        g.drawEllipse (circle (c, r), 0.7f);
    }

    // Specular reflection of the room light.
    const auto spot = juce::Rectangle<float> (lensRadius * 1.1f, lensRadius * 0.62f)
                          .withCentre (c.translated (-lensRadius * 0.28f, -lensRadius * 0.45f));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (lit ? 0.75f : 0.42f), spot.getCentreX(),
                                             spot.getY(), juce::Colours::white.withAlpha (0.0f), spot.getCentreX(),
                                             spot.getBottom(), false));
    g.fillEllipse (spot);
}

juce::Image drawKnobStrip (const KnobSpec& knob)
{
    // frame / (knobFrames - 1) gives 0 for the first frame and exactly 1 for the last, and
    // knobDegrees turns that into the pointer angle.
    const juce::Point<float> centre ((float) knob.frameWidth * 0.5f, (float) knob.frameHeight * 0.5f);
    return makeStrip (knob.frameWidth, knob.frameHeight, knobFrames, [&] (juce::Graphics& g, int frame) {
        paintKnob (g, centre, knob.bodyRadius(), knobDegrees ((float) frame / (float) (knobFrames - 1)), knob.big);
    });
}

juce::Image drawLampButton (bool powerRed)
{
    // Frame 0 dark, frame 1 lit: POWER shows frame 0 while bypassed, MATCH while not matching.
    const auto hue = powerRed ? colours::lampRed : colours::lampGreen;
    // Two 85 x 84 frames, with the collar and lens centred at 42.5, 42.
    return makeStrip (85, 84, 2, [&] (juce::Graphics& g, int frame) {
        const juce::Point<float> c (42.5f, 42.0f);
        // Black collar the button sits in.
        juce::Path collar;
        collar.addEllipse (circle (c, 33.0f));
        drawSoftShadow (g, collar, 0.8f, 6, { 0, 3 });
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2f3134), c.x, c.y - 33.0f,
                                                 juce::Colour (0xff08090a), c.x, c.y + 33.0f, false));
        g.fillPath (collar);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawEllipse (circle (c, 32.4f), 1.0f);
        paintLampLens (g, c, 21.0f, 5.0f, hue, frame == 1);
    });
}

juce::Image drawLed (int width, bool red)
{
    // Two frames of the given width and 65 pixels high; frame 1 is the lit lens.
    return makeStrip (width, 65, 2, [&] (juce::Graphics& g, int frame) {
        paintLampLens (g, { (float) width * 0.5f, 32.5f }, 11.5f, 4.0f, red ? colours::lampRed : colours::lampGreen,
                       frame == 1);
    });
}

// ---- peak ladders -------------------------------------------------------------------------------------
namespace
{
constexpr int peakSegments = 19; // frame k lights segments 1..k: k = round ((L + 20) / 20 x 19)

juce::Colour segmentColour (bool output, int segment)
{
    // Each segment stands for -20 + 20 s / 19 dB. Segment 19 is 0 dB and is the only red one.
    // Segments 13 to 18 (-6.3 to -1.1 dB) are amber, and segment 12 (-7.4 dB) and below take the
    // green or yellow base colour.
    const auto db = -20.0f + 20.0f * (float) segment / (float) peakSegments;
    if (db > -0.5f)
        return juce::Colour (0xffff3324);
    if (db > -6.5f)
        return juce::Colour (0xffffb020);
    return output ? juce::Colour (0xffffd24a) : juce::Colour (0xff58e06e);
}
} // namespace

void paintPeakSegments (juce::Graphics& g, bool output, int litCount, bool holdOnly)
{
    // The pitch is 129 / 19, about 6.79 pixels. Segment 1's box starts near y 124.2 and segment
    // 19's at y 2, so the ladder fills from the bottom up, with about 1.9 pixels between boxes.
    const float pitch = 129.0f / (float) peakSegments;
    for (int s = 1; s <= peakSegments; ++s)
    {
        const auto box = juce::Rectangle<float> (4.0f, 130.0f - pitch * (float) s + 1.0f, 11.0f, pitch - 1.9f);
        const auto colour = segmentColour (output, s);
        // In hold mode only the segment equal to litCount lights; otherwise segments 1 to litCount
        // do. A litCount of 0 lights nothing in either mode.
        const bool lit = holdOnly ? s == litCount : s <= litCount;

        if (lit)
        {
            g.setColour (colour.withAlpha (0.35f));
            g.fillRoundedRectangle (box.expanded (1.6f, 1.2f), 1.5f);
            g.setGradientFill (juce::ColourGradient (colour.interpolatedWith (juce::Colours::white, 0.45f),
                                                     box.getCentreX(), box.getY(), colour, box.getCentreX(),
                                                     box.getBottom(), false));
            g.fillRoundedRectangle (box, 1.0f);
        }
        else if (! holdOnly)
        {
            // Dark unlit segments are drawn only in bar mode; hold frames leave them transparent.
            g.setColour (colour.darker (2.6f).withMultipliedSaturation (0.6f));
            g.fillRoundedRectangle (box, 1.0f);
        }
    }
}

juce::Image drawPeakStrip (bool output, bool hold)
{
    // 20 frames of 19 x 131, so frame k lights k segments from 0 to 19.
    return makeStrip (19, 131, 20, [&] (juce::Graphics& g, int frame) {
        // Bar strips get an opaque dark background; hold strips stay transparent.
        if (! hold)
        {
            g.setColour (juce::Colour (0xff0c0d0e));
            g.fillRect (0, 0, 19, 131);
        }
        if (hold && frame == 0)
            return; // a hold at the bottom of the ladder shows nothing, like an empty bar
        paintPeakSegments (g, output, frame, hold);
    });
}

// ---- correlation bar ----------------------------------------------------------------------------------
void paintCorrelationFrame (juce::Graphics& g, int frame)
{
    // Frames 0..9 show +0 .. +1 (k / 9), frames 10..19 show -0 .. -1.
    const int lit = frame < 10 ? frame : frame - 10;
    // For example, frame 13 lights 3 segments on the negative side, and frame 3 lights 3 on the
    // positive side.
    const bool negative = frame >= 10;

    g.setColour (juce::Colour (0xff0d100e));
    g.fillRoundedRectangle (0.0f, 0.0f, 323.0f, 67.0f, 6.0f);
    g.setColour (juce::Colour (0xff3a3f3c));
    g.drawRoundedRectangle (0.5f, 0.5f, 322.0f, 66.0f, 6.0f, 1.0f);

    const float left = 26.0f, right = 297.0f, centreX = 161.5f;
    const float barY = 27.0f, barH = 14.0f;
    // Nine segments on each side of the centre, each about 15.06 pixels wide: (297 - 161.5) / 9.
    const float pitch = (right - centreX) / 9.0f;
    const auto scaleColour = juce::Colour (0xffb9c9bd);

    auto small = fonts().make (12.0f, true, 0.02f);
    // Scale labels at the left end, the centre, the right end and the two halfway points; the
    // halfway labels are fainter.
    drawTextAt (g, utf8 ("\xe2\x88\x92" "1"), { left, 13.0f }, small, scaleColour);
    drawTextAt (g, "0", { centreX, 13.0f }, small, scaleColour);
    drawTextAt (g, "+1", { right, 13.0f }, small, scaleColour);
    drawTextAt (g, utf8 ("\xc2\xbd"), { (centreX + right) * 0.5f, 13.0f }, small, scaleColour.withAlpha (0.6f));
    drawTextAt (g, utf8 ("\xe2\x88\x92\xc2\xbd"), { (centreX + left) * 0.5f, 13.0f }, small, scaleColour.withAlpha (0.6f));

    for (int k = 1; k <= 9; ++k)
    {
        for (int side : { -1, 1 })
        {
            // Positive boxes grow rightward, the k-th starting pitch × (k - 1) right of centre.
            // Negative boxes mirror them, the k-th starting pitch × k left of centre. Each is
            // inset 1.5 pixels and pitch - 3 wide.
            const auto x0 = side > 0 ? centreX + pitch * (float) (k - 1) + 1.5f : centreX - pitch * (float) k + 1.5f;
            const auto box = juce::Rectangle<float> (x0, barY, pitch - 3.0f, barH);
            // Only the side that matches the sign lights, up to `lit` boxes; frames 0 and 10 light
            // nothing, so both show zero.
            const bool isLit = k <= lit && (side < 0) == negative;
            const auto hue = side > 0 ? colours::trace : juce::Colour (0xffff5a3c);
            if (isLit)
            {
                g.setColour (hue.withAlpha (0.3f));
                g.fillRoundedRectangle (box.expanded (2.0f, 2.0f), 2.0f);
                g.setGradientFill (juce::ColourGradient (hue.interpolatedWith (juce::Colours::white, 0.5f),
                                                         box.getCentreX(), box.getY(), hue, box.getCentreX(),
                                                         box.getBottom(), false));
            }
            else
            {
                g.setColour (hue.darker (2.8f).withMultipliedSaturation (0.5f));
            }
            g.fillRoundedRectangle (box, 1.5f);
        }
    }

    g.setColour (scaleColour);
    // The centre marker is drawn after the boxes so it sits over both inner segments.
    g.fillRect (centreX - 1.0f, barY - 4.0f, 2.0f, barH + 8.0f);

    drawTextAt (g, "PHASE CORRELATION", { centreX, 55.0f }, fonts().make (11.0f, true, 0.12f),
                scaleColour.withAlpha (0.75f));
}

juce::Image drawCorrelationStrip()
{
    return makeStrip (323, 67, 20, paintCorrelationFrame);
}

juce::Image drawGaugeNeedles (bool measuredFromRight)
{
    return makeStrip (gaugeWidth, gaugeHeight, needleFrames, [&] (juce::Graphics& g, int frame) {
        // Frames map linearly onto 0 to 90 degrees of curve, and needleDirection turns that into a
        // needle angle for the chosen side.
        const auto curveDegrees = 90.0f * (float) frame / (float) (needleFrames - 1);
        const auto direction = needleDirection (curveDegrees, measuredFromRight);
        paintNeedle (g, gaugePivot, -14.0f, gaugeNeedleRadius, direction, 3.2f, 1.1f, colours::ink);

        // Hub over the needle's foot.
        const auto hub = circle (gaugePivot, 7.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4c50), hub.getX(), hub.getY(),
                                                 juce::Colour (0xff0a0a0b), hub.getRight(), hub.getBottom(), false));
        g.fillEllipse (hub);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.drawEllipse (hub.reduced (1.5f), 0.6f);
    });
}

juce::Image drawVuNeedles (bool output)
{
    // The pivot is moved into strip coordinates, since each frame covers only the needle area and
    // not the whole meter.
    const auto pivot = vuPivot - vuNeedleArea.getPosition();
    return makeStrip ((int) vuNeedleArea.getWidth(), (int) vuNeedleArea.getHeight(), needleFrames,
                      [&] (juce::Graphics& g, int frame) {
                          const auto position = (float) frame / (float) (needleFrames - 1);
                          // The needle starts 4 pixels inside the cover radius. The output needle
                          // differs in length, in width (3.0 / 1.3 against 3.2 / 1.1) and in its
                          // red ink.
                          paintNeedle (g, pivot, vuCoverRadius - 4.0f,
                                       output ? vuOutputNeedleRadius : vuInputNeedleRadius, vuDegrees (position),
                                       output ? 3.0f : 3.2f, output ? 1.3f : 1.1f,
                                       output ? colours::inkRed : colours::ink);
                      });
}

juce::Image drawWheel()
{
    // A thumbwheel: the drum shows the threshold in its window, its neighbours rolling away above
    // and below. The right part of the frame stays clear: the first limit lamp shines there.
    return makeStrip (72, 47, wheelFrames, [&] (juce::Graphics& g, int frame) {
        // The drum spans x 4 to 40 of the 72 pixel frame; the rest stays empty for the lamp.
        const auto drum = juce::Rectangle<float> (4.0f, 2.0f, 36.0f, 43.0f);
        juce::Path housing;
        housing.addRoundedRectangle (drum.expanded (2.0f, 1.5f), 4.0f);
        drawSoftShadow (g, housing, 0.7f, 3, { 0, 1 });
        g.setColour (juce::Colour (0xff0b0b0c));
        g.fillPath (housing);

        // Black at both ends and lighter in the middle, with mid stops at 0.3 and 0.7, so the drum
        // reads as a cylinder.
        juce::ColourGradient roll (juce::Colour (0xff050505), drum.getX(), drum.getY(), juce::Colour (0xff050505),
                                   drum.getX(), drum.getBottom(), false);
        roll.addColour (0.5, juce::Colour (0xff3a3c40));
        roll.addColour (0.3, juce::Colour (0xff1f2023));
        roll.addColour (0.7, juce::Colour (0xff1f2023));
        g.setGradientFill (roll);
        g.fillRoundedRectangle (drum, 3.0f);

        // Frame k shows the value 80 + k in the window.
        const int value = 80 + frame;
        const auto digitColour = juce::Colour (0xfff2ecd8);
        auto font = fonts().make (17.0f, true);
        drawTextAt (g, juce::String (value), drum.getCentre().translated (0.0f, 0.5f), font, digitColour);

        for (int side : { -1, 1 })
        {
            // Side -1 draws value + 1 above the window and side 1 draws value - 1 below it; a
            // neighbour outside 80 to 95 is skipped, so frame 0 shows 81 above and nothing below.
            const int neighbour = value - side;
            if (neighbour < 80 || neighbour > 95)
                continue;
            // The saved state keeps this neighbour's clip and squash from reaching later drawing.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (drum.toNearestInt());
            const auto y = drum.getCentreY() + (float) side * 17.0f;
            // The squash to 45 % height is centred on the neighbour's own line, and the clip keeps
            // it inside the drum, so it looks rolled away.
            g.addTransform (juce::AffineTransform::scale (1.0f, 0.45f, drum.getCentreX(), y));
            drawTextAt (g, juce::String (neighbour), { drum.getCentreX(), y }, font, digitColour.withAlpha (0.35f));
        }

        // Window edges and the gloss of the drum.
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        // Dark lines at y 13 and 34 mark the edges of the window around the centre digit.
        g.drawHorizontalLine (13, drum.getX(), drum.getRight());
        g.drawHorizontalLine (34, drum.getX(), drum.getRight());
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRect (drum.getX() + 2.0f, 14.0f, drum.getWidth() - 4.0f, 3.0f);
    });
}

// ---- header icons ---------------------------------------------------------------------------------------
namespace
{
const juce::Colour iconIdle { 0xffa9a597 };
const juce::Colour iconHover { 0xfff2ecd8 };
const juce::Colour iconAmber { 0xffffb84a };

// A dark outline, a gradient body that is lighter when lit, and a faint inner rim.
void paintPill (juce::Graphics& g, juce::Rectangle<float> box, bool lit)
{
    g.setColour (juce::Colour (0xff0a0b0c));
    g.fillRoundedRectangle (box, box.getHeight() * 0.3f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (lit ? 0xff34373b : 0xff26282b), box.getX(), box.getY(),
                                             juce::Colour (0xff141517), box.getX(), box.getBottom(), false));
    g.fillRoundedRectangle (box.reduced (1.0f), box.getHeight() * 0.28f);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.22f : 0.12f));
    g.drawRoundedRectangle (box.reduced (1.5f), box.getHeight() * 0.27f, 0.8f);
}

void paintPowerGlyph (juce::Graphics& g, juce::Point<float> c, float r, juce::Colour colour)
{
    juce::Path arc;
    // JUCE arc angles run clockwise from twelve o'clock, so 35 to 325 degrees leaves a 70 degree
    // gap at the top for the vertical stroke drawn next.
    arc.addCentredArc (c.x, c.y, r, r, 0.0f, juce::degreesToRadians (35.0f), juce::degreesToRadians (325.0f), true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (r * 0.32f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.drawLine (c.x, c.y - r * 1.25f, c.x, c.y - r * 0.15f, r * 0.32f);
}
} // namespace

juce::Image drawIcon (const juce::String& fileName, int width, int frameHeight, int frames)
{
    const auto w = (float) width;
    const auto h = (float) frameHeight;
    // The icon box is inset 2 pixels at the sides and 3 at the top and bottom.
    const auto box = juce::Rectangle<float> (w, h).reduced (2.0f, 3.0f);

    return makeStrip (width, frameHeight, frames, [&] (juce::Graphics& g, int frame) {
        // The icon kind comes from the file name, tested in this order; the first match wins, and
        // a name that matches none draws nothing.
        if (fileName.contains ("bypass"))
        {
            // Frame 1 while bypassed: the power sign lights amber.
            const bool bypassed = frame == 1;
            paintPill (g, box, bypassed);
            paintPowerGlyph (g, { w * 0.5f, h * 0.53f }, 8.0f, bypassed ? iconAmber : iconIdle);
            if (bypassed)
            {
                g.setColour (iconAmber.withAlpha (0.25f));
                g.drawRoundedRectangle (box.reduced (1.5f), box.getHeight() * 0.27f, 1.5f);
            }
        }
        else if (fileName.contains ("arrow"))
        {
            const bool next = fileName.contains ("next");
            paintPill (g, box, frame == 1);
            const auto c = box.getCentre();
            // s mirrors the triangle: the tip points right for "next" and left for any other
            // arrow.
            const float s = next ? 1.0f : -1.0f;
            juce::Path tri;
            tri.addTriangle (c.x + s * 5.5f, c.y, c.x - s * 4.0f, c.y - 7.0f, c.x - s * 4.0f, c.y + 7.0f);
            g.setColour (frame == 1 ? iconHover : iconIdle);
            g.fillPath (tri);
        }
        else if (fileName.contains ("menu"))
        {
            paintPill (g, box, frame == 1);
            g.setColour (frame == 1 ? iconHover : iconIdle);
            // Three 22 x 3.2 bars, 7 pixels apart, centred in the box.
            for (int i = -1; i <= 1; ++i)
                g.fillRoundedRectangle (juce::Rectangle<float> (22.0f, 3.2f).withCentre (
                                            box.getCentre().translated (0.0f, (float) i * 7.0f)),
                                        1.4f);
        }
        else if (fileName.contains ("tips"))
        {
            const bool on = frame == 1;
            paintPill (g, box, on);
            const auto c = box.getCentre();
            g.setColour (on ? iconAmber : iconIdle);
            g.drawEllipse (circle (c, 11.0f), 1.8f);
            drawTextAt (g, "?", c.translated (0.0f, 0.5f), fonts().make (17.0f, true), on ? iconAmber : iconIdle);
        }
        else if (fileName.contains ("switch"))
        {
            // Frame 0: A heard, frame 1: B heard.
            paintPill (g, box, false);
            for (int slot = 0; slot < 2; ++slot)
            {
                // Each half is (width - 6) / 2 wide, shifted by its slot index and narrowed by a
                // pixel on each side; the lit half is the one whose index equals the frame.
                const auto half = box.reduced (3.0f).withWidth ((box.getWidth() - 6.0f) * 0.5f)
                                      .translated ((float) slot * (box.getWidth() - 6.0f) * 0.5f, 0.0f)
                                      .reduced (1.0f, 0.0f);
                const bool lit = slot == frame;
                if (lit)
                {
                    g.setGradientFill (juce::ColourGradient (iconAmber, half.getX(), half.getY(),
                                                             iconAmber.darker (0.5f), half.getX(), half.getBottom(),
                                                             false));
                    g.fillRoundedRectangle (half, 5.0f);
                }
                drawTextAt (g, slot == 0 ? "A" : "B", half.getCentre().translated (0.0f, 0.5f),
                            fonts().make (19.0f, true), lit ? juce::Colour (0xff17150f) : iconIdle);
            }
        }
        else if (fileName.contains ("copy"))
        {
            // 0 A>B dark, 1 A>B lit, 2 B>A dark, 3 B>A lit: copies what is heard over the other slot.
            const bool lit = (frame % 2) == 1;
            // Odd frames are lit and frames 2 and 3 swap the letters; the arrow always points
            // right, so the letter order alone gives the direction.
            const bool fromB = frame >= 2;
            paintPill (g, box, lit);
            const auto colour = lit ? iconAmber : iconIdle;
            auto font = fonts().make (15.0f, true);
            // The letters sit 17 pixels either side of centre, leaving the middle for the arrow.
            drawTextAt (g, fromB ? "B" : "A", box.getCentre().translated (-17.0f, 0.5f), font, colour);
            drawTextAt (g, fromB ? "A" : "B", box.getCentre().translated (17.0f, 0.5f), font, colour);
            juce::Path arrow;
            const auto c = box.getCentre();
            arrow.startNewSubPath (c.x - 8.0f, c.y);
            arrow.lineTo (c.x + 6.0f, c.y);
            g.setColour (colour);
            g.strokePath (arrow, juce::PathStrokeType (2.2f));
            juce::Path head;
            head.addTriangle (c.x + 9.0f, c.y, c.x + 3.0f, c.y - 4.5f, c.x + 3.0f, c.y + 4.5f);
            g.fillPath (head);
        }
    });
}
} // namespace skingen
