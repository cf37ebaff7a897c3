// The skin's shared look: typefaces and drawing helpers.
#include "Style.h"

namespace skingen
{
namespace
{
// Both typeface pointers stay null until loadFonts runs; fonts() hands out this one instance.
Fonts loadedFonts;

// Returns null for a file that cannot be read or holds fewer than 4 bytes, so loadFonts can report
// the failure.
juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.getSize() < 4)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}
} // namespace

juce::Font Fonts::make (float height, bool useBold, float kerning) const
{
    juce::Font font (useBold ? bold : regular);
    font.setHeight (height);
    font.setExtraKerningFactor (kerning);
    return font;
}

const Fonts& fonts() { return loadedFonts; }

// Both files are always attempted, even when the first one fails; the result is true only when
// both typefaces loaded.
bool loadFonts (const juce::File& boldFile, const juce::File& regularFile)
{
    loadedFonts.bold = loadTypeface (boldFile);
    loadedFonts.regular = loadTypeface (regularFile);
    return loadedFonts.bold != nullptr && loadedFonts.regular != nullptr;
}

// Zero degrees points straight up and angles grow clockwise, because screen y grows downward:
// radius 10 at 90 degrees gives (centre.x + 10, centre.y).
juce::Point<float> polar (juce::Point<float> centre, float radius, float degrees)
{
    const auto a = juce::degreesToRadians (degrees);
    return { centre.x + radius * std::sin (a), centre.y - radius * std::cos (a) };
}

void drawTextAt (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, const juce::Font& font,
                 juce::Colour colour)
{
    g.setFont (font);
    g.setColour (colour);
    // The box is the text's width plus 4 and the font's height plus 2, centred on the point, so
    // centred justification puts the text's middle there.
    const auto width = font.getStringWidthFloat (text) + 4.0f;
    const auto height = font.getHeight() + 2.0f;
    g.drawText (text, juce::Rectangle<float> (width, height).withCentre (centre), juce::Justification::centred, false);
}

void drawPanelText (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, const juce::Font& font,
                    juce::Colour colour)
{
    // The shadow is drawn 1.2 pixels lower and first, so the real text covers all of it but a thin
    // dark edge below.
    drawTextAt (g, text, centre.translated (0.0f, 1.2f), font, colours::engraveShadow.withAlpha (0.75f));
    drawTextAt (g, text, centre, font, colour);
}

juce::Path arcBand (juce::Point<float> centre, float innerRadius, float outerRadius, float fromDegrees,
                    float toDegrees)
{
    juce::Path p;
    // The outer arc runs clockwise from fromDegrees to toDegrees and starts a new sub-path. The
    // inner arc runs back and joins it, and closing makes one filled band. JUCE's arc angles count
    // clockwise from 12 o'clock, as polar does.
    p.addCentredArc (centre.x, centre.y, outerRadius, outerRadius, 0.0f, juce::degreesToRadians (fromDegrees),
                     juce::degreesToRadians (toDegrees), true);
    p.addCentredArc (centre.x, centre.y, innerRadius, innerRadius, 0.0f, juce::degreesToRadians (toDegrees),
                     juce::degreesToRadians (fromDegrees), false);
    p.closeSubPath();
    return p;
}

void drawTick (juce::Graphics& g, juce::Point<float> centre, float r0, float r1, float degrees, float thickness,
               juce::Colour colour)
{
    g.setColour (colour);
    g.drawLine ({ polar (centre, r0, degrees), polar (centre, r1, degrees) }, thickness);
}

juce::Image makeStrip (int width, int frameHeight, int frames,
                       const std::function<void (juce::Graphics&, int frame)>& paintFrame,
                       juce::Image::PixelFormat format)
{
    // The strip starts cleared to transparent, so anything a frame leaves unpainted stays
    // see-through.
    juce::Image strip (format, width, frameHeight * frames, true);

    for (int frame = 0; frame < frames; ++frame)
    {
        // Each frame gets a fresh context, so no clip or origin carries over. The clip is set in
        // strip coordinates before the origin moves, e.g. frame 2 of 193-pixel frames clips y 386
        // to 579.
        juce::Graphics g (strip);
        g.reduceClipRegion (0, frame * frameHeight, width, frameHeight);
        g.setOrigin (0, frame * frameHeight);
        paintFrame (g, frame);
    }

    return strip;
}

void drawSoftShadow (juce::Graphics& g, const juce::Path& path, float alpha, int blurRadius, juce::Point<int> offset)
{
    juce::DropShadow (juce::Colours::black.withAlpha (alpha), blurRadius, offset).drawForPath (g, path);
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotDegrees)
{
    const auto disc = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    juce::Path head;
    head.addEllipse (disc);
    // The shadow goes down before the fill, so it shows only around the head's edge.
    drawSoftShadow (g, head, 0.6f, 3, { 0, 1 });

    // The gradient runs light at the top left to dark at the bottom right, so the head looks lit
    // from above left.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9a9ea2), centre.x - radius, centre.y - radius,
                                             juce::Colour (0xff3b3e42), centre.x + radius, centre.y + radius, false));
    g.fillEllipse (disc);
    g.setColour (juce::Colour (0xff1c1d1f));
    g.drawEllipse (disc, 0.8f);

    const auto slotLength = radius * 0.72f;
    // Two slots 90 degrees apart form the cross; each is a dark stroke with a thin faint highlight
    // on top.
    for (auto angle : { slotDegrees, slotDegrees + 90.0f })
    {
        const juce::Line<float> slot (polar (centre, slotLength, angle), polar (centre, slotLength, angle + 180.0f));
        g.setColour (juce::Colour (0xff17181a));
        g.drawLine (slot, radius * 0.28f);
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.drawLine (slot.withShortenedStart (0.0f).toFloat(), radius * 0.08f);
    }
}
} // namespace skingen
