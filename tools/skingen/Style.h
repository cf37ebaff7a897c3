// The skin's shared look: colours, the two typefaces and small drawing helpers.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace skingen
{
namespace colours
{
// Panel enamel and its print.
inline const juce::Colour panelTop { 0xff34373a };
inline const juce::Colour panelBottom { 0xff222427 };
inline const juce::Colour headerBar { 0xff131416 };
inline const juce::Colour panelPrint { 0xffe6e1d3 };   // silkscreen on the panel
inline const juce::Colour panelPrintDim { 0xffa9a597 };
inline const juce::Colour engraveShadow { 0xff0b0c0d };

// Meter faces.
inline const juce::Colour faceCream { 0xffece3c8 };
inline const juce::Colour faceCreamDark { 0xffd9cda9 };
inline const juce::Colour ink { 0xff1a1712 };
inline const juce::Colour inkRed { 0xffb03328 };

// Scale zones (the gauges' palette).
inline const juce::Colour zoneGreen { 0xff3f8f4e };
inline const juce::Colour zoneAmber { 0xffc79a3b };
inline const juce::Colour zoneRed { 0xffc0463a };

// Lamps and the scope.
inline const juce::Colour lampRed { 0xffff3b26 };
inline const juce::Colour lampGreen { 0xff5cf07a };
inline const juce::Colour trace { 0xff6fe89a };
inline const juce::Colour screen { 0xff0b130f };
} // namespace colours

/** The embedded typefaces, loaded once from the font files the build embeds. */
struct Fonts
{
    juce::Typeface::Ptr regular, bold;

    juce::Font make (float height, bool useBold = false, float kerning = 0.0f) const;
};

const Fonts& fonts();
bool loadFonts (const juce::File& boldFile, const juce::File& regularFile);

/** A point at radius r from the centre, angle in degrees from straight up, clockwise. */
juce::Point<float> polar (juce::Point<float> centre, float radius, float degrees);

/** Text centred on a point. */
void drawTextAt (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, const juce::Font& font,
                 juce::Colour colour);

/** Panel print: the text with a faint dark shadow below it, as silkscreen on enamel reads. */
void drawPanelText (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, const juce::Font& font,
                    juce::Colour colour = colours::panelPrint);

/** An arc band (annulus sector) between two radii, angles in degrees from up, clockwise. */
juce::Path arcBand (juce::Point<float> centre, float innerRadius, float outerRadius, float fromDegrees,
                    float toDegrees);

/** A radial tick from r0 to r1 at the given angle. */
void drawTick (juce::Graphics& g, juce::Point<float> centre, float r0, float r1, float degrees, float thickness,
               juce::Colour colour);

/** Draws every frame of a vertical strip: paintFrame gets a context whose origin is the frame's
    top-left corner and whose clip is the frame. */
juce::Image makeStrip (int width, int frameHeight, int frames,
                       const std::function<void (juce::Graphics&, int frame)>& paintFrame,
                       juce::Image::PixelFormat format = juce::Image::ARGB);

/** A soft shadow of a path, offset and blurred, drawn under what follows. */
void drawSoftShadow (juce::Graphics& g, const juce::Path& path, float alpha, int blurRadius, juce::Point<int> offset);

/** A cross-head screw seen from the front. */
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotDegrees);

/** Text in a subscript-free unicode string (JUCE 7 asserts on raw non-ASCII char literals). */
inline juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

/** Printed figures use the true minus sign, not the hyphen. */
inline juce::String withMinusSigns (const char* text) { return juce::String (text).replace ("-", utf8 ("\xe2\x88\x92")); }
} // namespace skingen
