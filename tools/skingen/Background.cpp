// The editor's background picture: panel, gauge faces, the VU scale, the scope graticule, knob
// scales and every caption, at two pixels per design unit.
#include "Artwork.h"
#include "Style.h"

namespace skingen
{
namespace
{
// Fixed pixel size of the finished picture; at two pixels per design unit this is a 910 by 505
// unit panel. All painters below draw in these pixels, so coordinates near 1820 or 1010 assume
// this size.
constexpr int backgroundWidth = 1820;
constexpr int backgroundHeight = 1010;

// Returns the square that bounds a circle, for the ellipse calls; centre (100, 50) with radius 8
// gives the box at (92, 42), 16 by 16.
juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
}

/** Fine grain and faint horizontal brushing in the enamel, so large areas do not look flat. */
void addEnamelGrain (juce::Image& image)
{
    // A fixed seed gives the same grain on every run, so a regenerated background matches the last
    // one pixel for pixel. The random stream is read in one order: all row streaks first, then
    // pixels row by row. Reordering these reads changes the whole pattern.
    juce::Random random (294);
    // One brightness offset per row, in [-1.5, 1.5). Every pixel of a row shares it, which draws
    // the horizontal brushing.
    std::vector<float> streaks ((size_t) image.getHeight());
    for (auto& s : streaks)
        s = (random.nextFloat() - 0.5f) * 3.0f;

    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            auto c = data.getPixelColour (x, y);
            // The per-pixel noise lies in [-2.5, 2.5). Added to the row's streak, the total shift
            // stays inside [-4, 4) levels.
            const auto delta = (random.nextFloat() - 0.5f) * 5.0f + streaks[(size_t) y];
            // The same shift goes to all three channels, so only brightness changes and the hue
            // stays put. The sum is clamped, so near white it saturates instead of wrapping: 254 +
            // 3.2 rounds to 257 and is stored as 255.
            auto shift = [delta] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (v + delta)); };
            // The picture is RGB, so the opaque colour built here loses no alpha information.
            data.setPixelColour (x, y, juce::Colour (shift (c.getRed()), shift (c.getGreen()), shift (c.getBlue())));
        }
    }
}

// Draws a sunken area: a dark fill whose strength is the depth alpha, then a firm dark outline,
// then a faint light line just under the bottom edge. That line is inset by the corner radius at
// both ends so it stays off the rounded corners.
void paintRecess (juce::Graphics& g, juce::Rectangle<float> box, float corner, float depth = 0.35f)
{
    g.setColour (juce::Colours::black.withAlpha (depth));
    g.fillRoundedRectangle (box, corner);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawRoundedRectangle (box, corner, 1.2f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawLine (box.getX() + corner, box.getBottom() + 0.8f, box.getRight() - corner, box.getBottom() + 0.8f, 1.0f);
}

// ---- panel --------------------------------------------------------------------------------------------
void paintPanel (juce::Graphics& g)
{
    const auto w = (float) backgroundWidth, h = (float) backgroundHeight;
    // The header height is in design units, so it is scaled to pixels before any of the band, lip
    // or plate edge is placed.
    const auto header = headerHeight * pixelsPerUnit;

    // Header band: a darker strip with a lip.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1b1c1f), 0.0f, 0.0f, colours::headerBar, 0.0f, header,
                                             false));
    // The header gradient runs top to bottom over exactly the header's height, so it ends at the
    // lip.
    g.fillRect (0.0f, 0.0f, w, header);
    g.setColour (juce::Colours::black);
    // The lip is a 2 px black line directly under the header with a 1 px faint highlight below it.
    // The plate edge that follows starts at header + 3, just under these 3 px.
    g.fillRect (0.0f, header, w, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.fillRect (0.0f, header + 2.0f, w, 1.0f);

    // Outer edge of the front plate.
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    // The plate edge is inset 1 px at left, right and bottom so it sits inside the black outer
    // frame drawn next.
    g.drawRect (1.0f, header + 3.0f, w - 2.0f, h - header - 4.0f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRect (0.0f, 0.0f, w, h, 1.0f);

    // Four corner screws sit 24 px in from the sides; the top pair sits at y 76, below the header
    // band.
    for (auto p : { juce::Point<float> (24.0f, 76.0f), juce::Point<float> (w - 24.0f, 76.0f),
                    juce::Point<float> (24.0f, h - 24.0f), juce::Point<float> (w - 24.0f, h - 24.0f) })
        drawScrew (g, p, 8.0f, 20.0f + p.x * 0.01f);

    // Header print, centred in the free stretch between the preset bar and the MIDI button.
    const auto headerCentre = juce::Point<float> (990.0f, header * 0.5f + 1.0f);
    // The centre's x of 990 is a fixed pixel position, not derived from the width; moving the bar
    // or button means moving this by hand.
    drawTextAt (g, "AM  STEREO  TRANSMITTER  MODULATOR", headerCentre, fonts().make (12.5f, true, 0.18f),
                colours::panelPrintDim.withAlpha (0.8f));
}

void paintTitle (juce::Graphics& g)
{
    // The title is centred over the VU pivot. vuPivot is relative to the VU origin, which is how
    // paintVu uses it, so the two are added to get panel pixels.
    const auto x = vuOrigin.x + vuPivot.x;
    drawPanelText (g, "J294 TENVORA", { x, 86.0f }, fonts().make (30.0f, true, 0.16f));
    g.setColour (colours::panelPrint.withAlpha (0.5f));
    // A 300 px rule centred on the title, between the name line at y 86 and the subtitle at y 122.
    g.fillRect (x - 150.0f, 108.0f, 300.0f, 1.2f);
    drawPanelText (g, "VELLORAN  BROADCAST", { x, 122.0f }, fonts().make (12.0f, false, 0.35f),
                   colours::panelPrintDim);
}

void paintNameplates (juce::Graphics& g)
{
    // Left: the maker's plate under the depth face.
    {
        // The plate is 270 px wide at x 70. The right plate at x 1480 ends at 1750, which leaves
        // the same 70 px margin against the 1820 px width.
        const auto plate = juce::Rectangle<float> (70.0f, 352.0f, 270.0f, 74.0f);
        juce::Path p;
        p.addRoundedRectangle (plate, 5.0f);
        // The shadow goes down before the plate fill, so only its soft edge shows around the
        // plate.
        drawSoftShadow (g, p, 0.6f, 5, { 0, 2 });
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2c30), plate.getX(), plate.getY(),
                                                 juce::Colour (0xff16171a), plate.getX(), plate.getBottom(), false));
        g.fillPath (p);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        // Reduced by half a pixel so the 1 px highlight lands on whole pixels inside the plate
        // edge.
        g.drawRoundedRectangle (plate.reduced (0.5f), 5.0f, 1.0f);
        // Screws sit 12 px in from each end at mid-height. Their two different angles keep them
        // from looking copied.
        drawScrew (g, { plate.getX() + 12.0f, plate.getCentreY() }, 4.5f, 35.0f);
        drawScrew (g, { plate.getRight() - 12.0f, plate.getCentreY() }, 4.5f, 75.0f);
        drawTextAt (g, "VELLORAN", plate.getCentre().translated (0.0f, -9.0f), fonts().make (26.0f, true, 0.30f),
                    colours::panelPrint);
        drawTextAt (g, utf8 ("MODEL J294  \xc2\xb7  AM STEREO"), plate.getCentre().translated (0.0f, 18.0f),
                    fonts().make (11.0f, false, 0.25f), colours::panelPrintDim);
    }
    // Right: the modulator's service plate.
    {
        // This plate is sunk into the panel with paintRecess, where the left one is raised with a
        // shadow and gradient. Its lighter depth of 0.25 keeps the print readable.
        const auto plate = juce::Rectangle<float> (1480.0f, 352.0f, 270.0f, 74.0f);
        paintRecess (g, plate, 5.0f, 0.25f);
        auto small = fonts().make (11.0f, false, 0.18f);
        drawTextAt (g, "COMPATIBLE AM STEREO", plate.getCentre().translated (0.0f, -20.0f),
                    fonts().make (12.0f, true, 0.22f), colours::panelPrint);
        drawTextAt (g, utf8 ("L+R ENVELOPE  \xc2\xb7  L\xe2\x88\x92R PHASE"), plate.getCentre().translated (0.0f, 0.0f),
                    small, colours::panelPrintDim);
        drawTextAt (g, utf8 ("25 Hz PILOT  \xc2\xb7  PUSH-PULL PLATE MOD."), plate.getCentre().translated (0.0f, 18.0f),
                    small, colours::panelPrintDim);
    }
}

// ---- square gauges ----------------------------------------------------------------------------------------
juce::String gaugeMarkText (const GaugeSpec& gauge, float value)
{
    // With no decimals the mark is replaced by the rounded integer, so 2.6 prints as "3".
    auto text = juce::String (value, gauge.decimals);
    if (gauge.decimals == 0)
        text = juce::String (juce::roundToInt (value));
    // Drops the leading zero of a fraction when the gauge asks for that, so "0.5" becomes ".5".
    // Negative values such as "-0.5" do not start with "0." and keep their zero.
    if (! gauge.leadingZero && text.startsWith ("0."))
        text = text.substring (1);
    return text;
}

void paintGauge (juce::Graphics& g, const GaugeSpec& gauge)
{
    const auto origin = gauge.origin();
    // The saved state restores the origin when the function returns. Everything below is therefore
    // drawn relative to the gauge's top-left corner, and gauges cannot shift one another.
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (origin.toInt());

    drawPanelText (g, gauge.title, { 83.0f, -17.0f }, fonts().make (14.0f, true, 0.16f));

    // Bezel and face.
    const auto bezel = juce::Rectangle<float> (0.0f, 0.0f, (float) gaugeWidth, (float) gaugeHeight);
    juce::Path bezelPath;
    bezelPath.addRoundedRectangle (bezel, 9.0f);
    drawSoftShadow (g, bezelPath, 0.75f, 8, { 0, 4 });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e3034), 0.0f, 0.0f, juce::Colour (0xff0a0a0b), 0.0f,
                                             bezel.getBottom(), false));
    g.fillPath (bezelPath);
    g.setColour (juce::Colours::white.withAlpha (0.14f));
    g.drawRoundedRectangle (bezel.reduced (0.6f), 9.0f, 1.0f);

    // The cream face is inset 7 px inside the bezel. The radial gradient centred 30 px below its
    // top darkens towards the lower corners.
    const auto face = bezel.reduced (7.0f);
    g.setGradientFill (juce::ColourGradient (colours::faceCream, face.getCentreX(), face.getY() + 30.0f,
                                             colours::faceCreamDark, face.getCentreX(), face.getBottom() + 40.0f,
                                             true));
    g.fillRoundedRectangle (face, 4.0f);

    const auto pivot = gaugePivot;

    // Zones inside the arc, then the arc, ticks and figures.
    for (const auto& zone : gauge.zones)
    {
        g.setColour (zone.colour);
        // The band lies just inside the arc, from 8 to 2.5 px under its radius. The smaller angle
        // is passed first whichever way directionOf maps values to angles, so a zone may list its
        // ends in either order.
        g.fillPath (arcBand (pivot, gaugeArcRadius - 8.0f, gaugeArcRadius - 2.5f,
                             std::min (gauge.directionOf (zone.from), gauge.directionOf (zone.to)),
                             std::max (gauge.directionOf (zone.from), gauge.directionOf (zone.to))));
    }

    juce::Path arc;
    // The printed arc spans −45 to +45 degrees; the zone, tick and figure angles all come from
    // directionOf and are meant to fall on this span.
    arc.addCentredArc (pivot.x, pivot.y, gaugeArcRadius, gaugeArcRadius, 0.0f, juce::degreesToRadians (-45.0f),
                       juce::degreesToRadians (45.0f), true);
    g.setColour (colours::ink);
    g.strokePath (arc, juce::PathStrokeType (1.3f));

    for (auto value : gauge.minorMarks)
        drawTick (g, pivot, gaugeArcRadius, gaugeArcRadius + 5.0f, gauge.directionOf (value), 1.0f, colours::ink);

    auto figures = fonts().make (11.5f, true);
    for (auto value : gauge.marks)
    {
        const auto direction = gauge.directionOf (value);
        // Floats are compared with a tolerance, because a mark equal to the sweet spot after
        // arithmetic may differ in the last bits.
        const bool sweet = std::abs (value - gauge.sweetSpot) < 0.001f;
        // Ordinary major ticks point outward 9 px from the arc. The sweet-spot tick also reaches 9
        // px inward and is drawn thicker, at 2.6 against 1.5.
        drawTick (g, pivot, gaugeArcRadius - (sweet ? 9.0f : 0.0f), gaugeArcRadius + 9.0f, direction,
                  sweet ? 2.6f : 1.5f, colours::ink);
        // Figures sit 20 px inside the arc, clear of the inner zone band that ends 2.5 px under
        // it.
        drawTextAt (g, gaugeMarkText (gauge, value), polar (pivot, gaugeArcRadius - 20.0f, direction), figures,
                    colours::ink);
    }

    drawTextAt (g, gauge.faceLabel, { pivot.x, 104.0f }, fonts().make (11.0f, true, 0.1f), colours::ink.withAlpha (0.8f));

    // The needle's housing at the bottom of the face.
    juce::Path housing;
    // A half ellipse, 24 by 20, over the −90 to +90 degree span, centred 6 px below the pivot.
    // Closing the sub-path makes it a solid dome when filled.
    housing.addCentredArc (pivot.x, pivot.y + 6.0f, 24.0f, 20.0f, 0.0f, juce::degreesToRadians (-90.0f),
                           juce::degreesToRadians (90.0f), true);
    housing.closeSubPath();
    g.setColour (juce::Colour (0xff1c1d1f));
    g.fillPath (housing);

    // Glass: a faint reflection across the upper face and an inner shadow under the bezel.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f), face.getX(), face.getY(),
                                             juce::Colours::white.withAlpha (0.0f), face.getX() + 50.0f,
                                             face.getY() + 70.0f, false));
    // The glare is a triangle along the face's top edge and down its left side. Its gradient fades
    // to clear 50 px right and 70 px down, so only the top-left corner brightens.
    juce::Path glare;
    glare.startNewSubPath (face.getX(), face.getY());
    glare.lineTo (face.getRight() - 30.0f, face.getY());
    glare.lineTo (face.getX(), face.getY() + 80.0f);
    glare.closeSubPath();
    g.fillPath (glare);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // Drawn last so the rim's shadow lies over the glare and scale where the face meets the bezel.
    g.drawRoundedRectangle (face.expanded (0.5f), 4.5f, 1.5f);
}

// ---- VU meter -----------------------------------------------------------------------------------------------
void paintVu (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (vuOrigin.toInt());

    // The VU bezel is 421 by 202 px in VU coordinates. paintVuCalibration places its recess from y
    // 214, just below this.
    const auto bezel = juce::Rectangle<float> (0.0f, 0.0f, 421.0f, 202.0f);
    juce::Path bezelPath;
    bezelPath.addRoundedRectangle (bezel, 10.0f);
    drawSoftShadow (g, bezelPath, 0.8f, 10, { 0, 5 });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e3034), 0.0f, 0.0f, juce::Colour (0xff09090a), 0.0f,
                                             bezel.getBottom(), false));
    g.fillPath (bezelPath);
    g.setColour (juce::Colours::white.withAlpha (0.14f));
    g.drawRoundedRectangle (bezel.reduced (0.6f), 10.0f, 1.0f);

    // Peak ladders sit in slots either side of the face; the background shows them dark.
    auto small = fonts().make (10.0f, true, 0.05f);
    // Each slot is filled near black, slightly larger than the ladder (2 px each side, 3 px top
    // and bottom). The ladder is then painted with no segment lit. The inner save state moves the
    // origin to the slot only for that call.
    for (const auto& slot : { vuPeakIn, vuPeakOut })
    {
        g.setColour (juce::Colour (0xff050506));
        g.fillRoundedRectangle (slot.expanded (2.0f, 3.0f), 2.5f);
        juce::Graphics::ScopedSaveState s (g);
        g.setOrigin (slot.getPosition().toInt());
        // The slot's identity picks the output ladder's look; a lit count of 0 draws every segment
        // dark.
        paintPeakSegments (g, slot == vuPeakOut, 0, false);
    }
    drawTextAt (g, "PK", { vuPeakIn.getCentreX(), 172.0f }, small, colours::panelPrintDim);
    drawTextAt (g, "IN", { vuPeakIn.getCentreX(), 186.0f }, small, colours::panelPrint);
    drawTextAt (g, "PK", { vuPeakOut.getCentreX(), 172.0f }, small, colours::panelPrintDim);
    drawTextAt (g, "OUT", { vuPeakOut.getCentreX(), 186.0f }, small, colours::panelPrint);
    drawTextAt (g, "0", { vuPeakIn.getCentreX(), 17.0f }, small, colours::panelPrintDim);
    drawTextAt (g, "0", { vuPeakOut.getCentreX(), 17.0f }, small, colours::panelPrintDim);

    // Face.
    const auto face = vuFace;
    g.setGradientFill (juce::ColourGradient (colours::faceCream.brighter (0.03f), face.getCentreX(), 60.0f,
                                             colours::faceCreamDark, face.getCentreX(), face.getBottom() + 120.0f, true));
    g.fillRoundedRectangle (face, 4.0f);

    // This clip to the face lasts to the end of the function. The scale, captions, pivot cover and
    // glare are therefore all cut off at the face's edge.
    juce::Graphics::ScopedSaveState faceClip (g);
    g.reduceClipRegion (face.toNearestInt());

    const auto pivot = vuPivot;
    const auto zeroDegrees = vuDegrees (vuZeroPosition);

    // Red band from 0 VU to the right stop.
    g.setColour (colours::inkRed);
    // The red band runs from the 0 VU angle to the +45 degree stop, on the outside of the scale
    // radius. The black arc drawn next stops at the same 0 VU angle, so the two meet without
    // overlap.
    g.fillPath (arcBand (pivot, vuScaleRadius, vuScaleRadius + 7.0f, zeroDegrees, 45.0f));

    juce::Path arc;
    arc.addCentredArc (pivot.x, pivot.y, vuScaleRadius, vuScaleRadius, 0.0f, juce::degreesToRadians (-45.0f),
                       juce::degreesToRadians (zeroDegrees), true);
    g.setColour (colours::ink);
    g.strokePath (arc, juce::PathStrokeType (1.6f));

    // Fine ticks every dB from -20 (plus halves above -3), major ticks and figures at the classic points.
    for (float db = -20.0f; db <= 3.01f; db += 1.0f)
    {
        const auto d = vuDegrees (vuPositionOfDb (db));
        drawTick (g, pivot, vuScaleRadius, vuScaleRadius + 6.0f, d, 1.0f, db > 0.0f ? colours::inkRed : colours::ink);
    }

    const struct { float db; const char* text; } figures[] = {
        { -20.0f, "20" }, { -10.0f, "10" }, { -7.0f, "7" }, { -5.0f, "5" }, { -3.0f, "3" }, { -2.0f, "2" },
        { -1.0f, "1" }, { 0.0f, "0" }, { 1.0f, "1" }, { 2.0f, "2" }, { 3.0f, "3" },
    };
    auto figureFont = fonts().make (17.0f, true);
    for (const auto& f : figures)
    {
        const auto d = vuDegrees (vuPositionOfDb (f.db));
        const auto colour = f.db > 0.0f ? colours::inkRed : colours::ink;
        // Only the 0 VU tick reaches 6 px inward and is drawn heavier; every figure's tick reaches
        // 13 px outward.
        drawTick (g, pivot, vuScaleRadius - (f.db == 0.0f ? 6.0f : 0.0f), vuScaleRadius + 13.0f, d,
                  f.db == 0.0f ? 2.6f : 1.8f, colour);
        drawTextAt (g, f.text, polar (pivot, vuScaleRadius + 26.0f, d), figureFont, colour);
    }
    // The sign glyphs sit just beyond the arc ends, at −50.5 and +50 degrees, on the figures'
    // radius.
    drawTextAt (g, utf8 ("\xe2\x88\x92"), polar (pivot, vuScaleRadius + 26.0f, -50.5f), fonts().make (22.0f, true),
                colours::ink);
    drawTextAt (g, "+", polar (pivot, vuScaleRadius + 26.0f, 50.0f), fonts().make (22.0f, true), colours::inkRed);

    // Percentage scale under the arc: 100 % sits at 0 VU.
    juce::Path percentArc;
    percentArc.addCentredArc (pivot.x, pivot.y, vuScaleRadius - 12.0f, vuScaleRadius - 12.0f, 0.0f,
                              juce::degreesToRadians (-45.0f), juce::degreesToRadians (zeroDegrees), true);
    g.setColour (colours::ink.withAlpha (0.8f));
    g.strokePath (percentArc, juce::PathStrokeType (0.9f));
    auto percentFont = fonts().make (10.5f, false);
    for (int percent = 0; percent <= 100; percent += 10)
    {
        // Percent is spread linearly over the scale position from 0 to vuZeroPosition, not through
        // the dB law. So 100 % falls exactly on 0 VU and 50 % halfway in position.
        const auto d = vuDegrees (vuZeroPosition * (float) percent / 100.0f);
        // Multiples of 20 and the 50 mark get 6 px ticks, the rest 3.5 px. Only the multiples of
        // 20 are numbered (0, 20, 40, 60, 80, 100), so 50 has a long tick but no figure.
        const bool labelled = percent % 20 == 0 || percent == 50;
        drawTick (g, pivot, vuScaleRadius - 12.0f - (labelled ? 6.0f : 3.5f), vuScaleRadius - 12.0f, d, 0.9f,
                  colours::ink.withAlpha (0.8f));
        if (percent % 20 == 0)
            drawTextAt (g, juce::String (percent), polar (pivot, vuScaleRadius - 27.0f, d), percentFont,
                        colours::ink.withAlpha (0.85f));
    }
    // The percent sign sits 9 degrees past 0 VU, beside the "100" figure.
    drawTextAt (g, "%", polar (pivot, vuScaleRadius - 27.0f, zeroDegrees + 9.0f), percentFont, colours::ink.withAlpha (0.85f));

    drawTextAt (g, "VU", { pivot.x, 128.0f }, fonts().make (34.0f, true, 0.05f), colours::ink.withAlpha (0.85f));
    drawTextAt (g, "PROGRAM", { 92.0f, 174.0f }, fonts().make (11.5f, true, 0.15f), colours::ink.withAlpha (0.75f));
    drawTextAt (g, "AIR", { 330.0f, 174.0f }, fonts().make (11.5f, true, 0.15f), colours::inkRed.withAlpha (0.9f));
    // Needle key: the black needle reads the programme in, the red one the air out.
    g.setColour (colours::ink);
    // Each key bar is 64 px wide and centred under its caption: 60–124 around "PROGRAM" at x 92,
    // and 298–362 around "AIR" at x 330.
    g.fillRect (60.0f, 183.0f, 64.0f, 2.4f);
    g.setColour (colours::inkRed);
    g.fillRect (298.0f, 183.0f, 64.0f, 2.4f);

    // Cover over the needles' pivot.
    juce::Path cover;
    cover.addEllipse (circle (pivot, vuCoverRadius));
    // The shadow is offset 1 px upward, unlike the downward shadows elsewhere, and is drawn before
    // the cover fills over it.
    drawSoftShadow (g, cover, 0.5f, 6, { 0, -1 });
    // The cover's gradient runs from its top edge down to the pivot; the lower half takes the
    // darker end colour.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2c2e31), pivot.x, pivot.y - vuCoverRadius,
                                             juce::Colour (0xff0b0b0c), pivot.x, pivot.y, false));
    g.fillPath (cover);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawEllipse (circle (pivot, vuCoverRadius - 0.7f), 1.0f);
    drawTextAt (g, "+4 dBu", { pivot.x, 194.0f - 0.0f }, fonts().make (9.5f, false, 0.1f), colours::panelPrintDim);

    // Glass reflection.
    juce::Path glare;
    glare.startNewSubPath (face.getX(), face.getY());
    glare.lineTo (face.getX() + 210.0f, face.getY());
    glare.lineTo (face.getX(), face.getY() + 110.0f);
    glare.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.18f), face.getX(), face.getY(),
                                             juce::Colours::white.withAlpha (0.0f), face.getX() + 70.0f,
                                             face.getY() + 70.0f, false));
    g.fillPath (glare);
}

void paintVuCalibration (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state (g);
    // The calibration block shares the VU's origin, so its coordinates continue below the VU bezel
    // (202 px tall).
    g.setOrigin (vuOrigin.toInt());

    // The recess covers x 214–438 and y 214–290. The captions at y 282 sit inside its lower edge,
    // and "CAL" at x 176 sits to its left.
    paintRecess (g, { 214.0f, 214.0f, 224.0f, 76.0f }, 6.0f, 0.28f);
    auto figures = fonts().make (11.0f, true);
    for (int i = 0; i < 4; ++i)
    {
        // Each lens is centred 32.5 px right of and below its LED position, and its caption is
        // centred on the same x.
        const juce::Point<float> c (vuCalLedX[i] + 32.5f, vuCalLedY + 32.5f);
        // Drawn unlit, so the panel shows dark lamps before anything else paints over them.
        paintLampLens (g, c, 11.5f, 4.0f, colours::lampGreen, false);
        drawTextAt (g, withMinusSigns (vuCalTexts[i]),
                    { c.x, 282.0f }, figures, colours::panelPrint);
    }
    drawPanelText (g, "CAL", { 176.0f, 240.0f }, fonts().make (16.0f, true, 0.2f));
    drawPanelText (g, "dBFS = 0 VU", { 176.0f, 262.0f }, fonts().make (11.0f, false, 0.08f), colours::panelPrintDim);
}

// ---- limit lamps ---------------------------------------------------------------------------------------------
void paintLimitLamps (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (lampsOrigin.toInt());

    // The recess starts at x −8, y −27, left of and above the lamp origin, so the two caption
    // lines at y −13 and −1 fall inside it. It ends at y 76.
    paintRecess (g, { -8.0f, -27.0f, 272.0f, 103.0f }, 7.0f, 0.28f);

    // Each lamp has two caption lines, in order: top line, then bottom line.
    const char* captions[][2] = { { "NEG", "WARN" }, { "NEG", "LIMIT" }, { "125%", "MOD" }, { "L-R", "LIMIT" } };
    auto font = fonts().make (10.0f, true, 0.06f);
    for (int i = 0; i < 4; ++i)
    {
        const juce::Point<float> c (lampX[i] + 33.0f, lampY + 32.5f);
        // Lenses here are centred 33 px in, against 32.5 px for the calibration lenses.
        paintLampLens (g, c, 11.5f, 4.0f, colours::lampRed, false);
        drawTextAt (g, captions[i][0], { c.x, -13.0f }, font, colours::panelPrint);
        drawTextAt (g, captions[i][1], { c.x, -1.0f }, font, colours::panelPrint);
    }
    // The threshold wheel's unit, in the clear corner right of the drum and below the first lamp.
    drawTextAt (g, "%", { 56.0f, 66.0f }, fonts().make (11.0f, true), colours::panelPrintDim);
}

// ---- lamp buttons ---------------------------------------------------------------------------------------------
void paintButtonCaptions (juce::Graphics& g)
{
    auto font = fonts().make (13.0f, true, 0.18f);
    // The button boxes are in design units and are converted to pixels here. The captions and dark
    // lenses then line up with the same boxes the buttons use.
    const auto power = designToPixels (powerBox.getX(), powerBox.getY(), powerBox.getWidth(), powerBox.getHeight());
    const auto match = designToPixels (matchBox.getX(), matchBox.getY(), matchBox.getWidth(), matchBox.getHeight());
    // Captions are centred 10 px below each box's bottom edge.
    drawPanelText (g, "POWER", { power.getCentreX(), power.getBottom() + 10.0f }, font);
    drawPanelText (g, "MATCH", { match.getCentreX(), match.getBottom() + 10.0f }, font);

    // The lamps show dark on the picture itself, so the panel is right even before the buttons draw.
    paintLampLens (g, power.getCentre(), 21.0f, 5.0f, colours::lampRed, false);
    paintLampLens (g, match.getCentre(), 21.0f, 5.0f, colours::lampGreen, false);
}

// ---- knob scales ------------------------------------------------------------------------------------------------
void paintKnobScale (juce::Graphics& g, const KnobSpec& knob)
{
    // The scale is built in rings outward from the knob body. Each step is larger for a big knob.
    // For a body radius of 30 a small knob gets ticks from 35, minor ends at 40, major ends at 44,
    // labels at 57 and the caption 77 above centre. A big knob with body 40 gets 46, 52, 57, 73
    // and 93.
    const auto c = knob.centre();
    const auto body = knob.bodyRadius();
    const auto tickIn = body + (knob.big ? 6.0f : 5.0f);
    const auto tickMinor = tickIn + (knob.big ? 6.0f : 5.0f);
    const auto tickMajor = tickIn + (knob.big ? 11.0f : 9.0f);
    const auto labelRadius = tickMajor + (knob.big ? 16.0f : 13.0f);
    const auto print = colours::panelPrint;

    // A dark ring under the knob gives it a seat on the panel.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.45f), c.x, c.y,
                                             juce::Colours::black.withAlpha (0.0f), c.x + body + 6.0f, c.y, true));
    g.fillEllipse (circle (c, body + 6.0f));

    for (const auto& zone : knob.zones)
    {
        g.setColour (zone.colour);
        // Zones fill the band between the tick start and just under the minor tick ends. Their
        // positions are 0–1 fractions of travel, turned into angles by knobDegrees like the ticks.
        g.fillPath (arcBand (c, tickIn, tickMinor - 1.0f, knobDegrees (zone.from), knobDegrees (zone.to)));
    }

    // The loop runs from 0 to minorDivisions inclusive, so both ends of travel get a tick: 10
    // divisions give 11 ticks at 0, 0.1, … 1.
    for (int i = 0; i <= knob.minorDivisions; ++i)
        drawTick (g, c, tickIn, tickMinor, knobDegrees ((float) i / (float) knob.minorDivisions), 1.2f,
                  print.withAlpha (0.8f));

    auto labelFont = fonts().make (knob.big ? 14.0f : 12.0f, true);
    for (const auto& label : knob.labels)
    {
        const auto d = knobDegrees (label.position);
        drawTick (g, c, tickIn, tickMajor, d, 2.0f, print);
        drawPanelText (g, withMinusSigns (label.text),
                       polar (c, labelRadius, d), labelFont);
    }

    // A centre-detent mark for bipolar knobs at direction 0. It is longer on both ends and wider
    // than a major tick.
    if (knob.bipolar)
        drawTick (g, c, tickIn - 2.0f, tickMajor + 2.0f, 0.0f, 3.0f, print);

    const auto captionY = c.y - labelRadius - (knob.big ? 20.0f : 20.0f);
    drawPanelText (g, knob.caption, { c.x, captionY }, fonts().make (knob.big ? 15.0f : 14.0f, true, 0.14f));
    // The unit sits under the knob, 22 px below the body on big knobs and 17 px on small ones.
    drawPanelText (g, knob.unit, { c.x, c.y + body + (knob.big ? 22.0f : 17.0f) }, fonts().make (11.0f, true, 0.1f),
                   colours::panelPrintDim);

    // End legends below the ends of the travel; Mix's sit on the panel's click areas.
    if (knob.leftLegend != nullptr)
    {
        auto font = fonts().make (13.0f, true, 0.08f);
        const auto left = designToPixels (mixLeftLegend.getX(), mixLeftLegend.getY(), mixLeftLegend.getWidth(),
                                          mixLeftLegend.getHeight());
        const auto right = designToPixels (mixRightLegend.getX(), mixRightLegend.getY(), mixRightLegend.getWidth(),
                                           mixRightLegend.getHeight());
        // The legend areas are placed for the Mix knob, taken as entry 6 of knobSpecs(). Their
        // offsets from its centre are applied to this knob's centre. For Mix itself they land
        // exactly on the click areas, so reordering knobSpecs() moves them.
        const auto mixCentre = knobSpecs()[6].centre();
        const auto offsetLeft = left.getCentre() - mixCentre;
        const auto offsetRight = right.getCentre() - mixCentre;
        drawPanelText (g, knob.leftLegend, c + offsetLeft, font, colours::zoneAmber.brighter (0.3f));
        drawPanelText (g, knob.rightLegend, c + offsetRight, font, colours::zoneAmber.brighter (0.3f));
    }
}

// ---- goniometer ----------------------------------------------------------------------------------------------------
void paintScope (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state (g);
    // The scope is drawn relative to scopeOrigin. The correlation bar's area, used later, is given
    // relative to this same origin.
    g.setOrigin (scopeOrigin.toInt());
    const auto c = scopeCentre;

    drawPanelText (g, "STEREO PHASE", { c.x, -6.0f }, fonts().make (14.0f, true, 0.16f));

    juce::Path bezel;
    bezel.addEllipse (circle (c, scopeBezelRadius));
    drawSoftShadow (g, bezel, 0.85f, 12, { 0, 5 });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3c40), c.x, c.y - scopeBezelRadius,
                                             juce::Colour (0xff08080a), c.x, c.y + scopeBezelRadius, false));
    g.fillPath (bezel);
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    g.drawEllipse (circle (c, scopeBezelRadius - 0.7f), 1.2f);
    g.setColour (juce::Colours::black);
    // A heavy black ring just outside the screen seats the glass in the bezel.
    g.drawEllipse (circle (c, scopeScreenRadius + 1.0f), 2.5f);

    // Four screws on the diagonals, 6 px inside the bezel rim, each turned to its own angle.
    for (auto angle : { -45.0f, 45.0f, 135.0f, 225.0f })
        drawScrew (g, polar (c, scopeBezelRadius - 6.0f, angle), 4.0f, angle);

    // Screen: dark phosphor glass with a faint bloom in the middle.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff13201a), c.x, c.y, colours::screen, c.x + scopeScreenRadius,
                                             c.y, true));
    g.fillEllipse (circle (c, scopeScreenRadius));

    const auto R = scopeTraceRadius;
    const auto line = colours::trace.withAlpha (0.26f);
    const auto faint = colours::trace.withAlpha (0.12f);
    g.setColour (line);
    // The graticule shows the full trace circle, fainter rings at a quarter, half and three
    // quarters of it, and two axes. Each axis is a tick from −R to R, so it crosses the centre.
    g.drawEllipse (circle (c, R), 1.3f);
    g.setColour (faint);
    for (auto f : { 0.25f, 0.5f, 0.75f })
        g.drawEllipse (circle (c, R * f), 0.8f);
    for (auto angle : { 0.0f, 90.0f })
        drawTick (g, c, -R, R, angle, 1.1f, line);
    for (auto angle : { 45.0f, -45.0f })
        drawTick (g, c, -R * 0.98f, R * 0.98f, angle, 0.8f, faint);
    // Graduations along the mid and side axes.
    for (int k = -8; k <= 8; ++k)
    {
        if (k == 0)
            continue;
        const auto r = R * (float) k / 8.0f;
        for (auto angle : { 0.0f, 90.0f })
        {
            const auto p = polar (c, r, angle);
            // The mark's half-length is turned 90 degrees from the axis, so each graduation is a 7
            // px line across its axis.
            const auto n = polar ({}, 3.5f, angle + 90.0f);
            g.setColour (line);
            g.drawLine ({ p - n, p + n }, 0.9f);
        }
    }

    // X = (left - right), Y = (left + right): a left-only signal leans right, a right-only one left.
    auto font = fonts().make (13.0f, true);
    const auto labelColour = colours::trace.withAlpha (0.55f);
    // Each label is pulled inside the trace circle and nudged off its axis line so the graticule
    // does not run through it.
    drawTextAt (g, "M", polar (c, R - 12.0f, 0.0f).translated (12.0f, 0.0f), font, labelColour);
    drawTextAt (g, "L", polar (c, R - 10.0f, 45.0f).translated (10.0f, -2.0f), font, labelColour);
    drawTextAt (g, "R", polar (c, R - 10.0f, -45.0f).translated (-10.0f, -2.0f), font, labelColour);
    drawTextAt (g, "+S", polar (c, R - 16.0f, 90.0f).translated (0.0f, -12.0f), font, labelColour);
    drawTextAt (g, utf8 ("\xe2\x88\x92S"), polar (c, R - 16.0f, -90.0f).translated (0.0f, -12.0f), font, labelColour);

    // Glass reflection.
    juce::Graphics::ScopedSaveState glassState (g);
    juce::Path screenPath;
    screenPath.addEllipse (circle (c, scopeScreenRadius));
    // The highlight is clipped to the round screen. The state saved just above keeps this clip
    // until the function returns.
    g.reduceClipRegion (screenPath);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), c.x - 120.0f, c.y - 150.0f,
                                             juce::Colours::white.withAlpha (0.0f), c.x - 20.0f, c.y - 40.0f, false));
    // A large faint circle offset up and left, so only its lower-right edge crosses the screen as
    // a soft sheen.
    g.fillEllipse (circle (c.translated (-60.0f, -80.0f), 140.0f));
}

void paintCorrelationRest (juce::Graphics& g)
{
    // The bar at rest, so the panel reads right in the views that do not draw it.
    juce::Graphics::ScopedSaveState state (g);
    // correlationArea is relative to the scope's origin, so both offsets are added to place frame
    // 0 of the bar on the panel.
    g.setOrigin ((scopeOrigin + correlationArea.getPosition()).toInt());
    paintCorrelationFrame (g, 0);
}
} // namespace

juce::Image drawBackground()
{
    // The image is RGB with no alpha, so everything painted ends up opaque.
    juce::Image image (juce::Image::RGB, backgroundWidth, backgroundHeight, true);
    {
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (colours::panelTop, 0.0f, 0.0f, colours::panelBottom, 0.0f,
                                                 (float) backgroundHeight, false));
        g.fillAll();
    }
    // Grain is applied to the bare panel gradient only. Everything painted after it, such as
    // print, gauges and scales, stays smooth.
    addEnamelGrain (image);

    juce::Graphics g (image);
    // A fresh context for the artwork. It is set to high resampling quality once, for all painters
    // below.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // Order is stacking order: later painters cover earlier ones. The panel is first, and the
    // scope and its resting correlation bar are last.
    paintPanel (g);
    paintTitle (g);
    paintNameplates (g);
    for (const auto& gauge : gaugeSpecs())
        paintGauge (g, gauge);
    paintVu (g);
    paintVuCalibration (g);
    paintLimitLamps (g);
    paintButtonCaptions (g);
    for (const auto& knob : knobSpecs())
        paintKnobScale (g, knob);
    paintScope (g);
    paintCorrelationRest (g);
    return image;
}
} // namespace skingen
