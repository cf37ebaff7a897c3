// The meter faces' printed colours and the goniometer's correlation strip, shared by the meters and
// the editor's help line.
#pragma once

#include <juce_graphics/juce_graphics.h>

/** Colours printed on the meter faces. */
namespace PanelPalette
{
inline const juce::Colour paletteInk { 0xff23201c };       // face fill
inline const juce::Colour paletteGreen { 0xff3f8f4e };     // good zone
inline const juce::Colour paletteAmber { 0xffc79a3b };     // caution zone, lit NEG. WARN
inline const juce::Colour paletteRed { 0xffc0463a };       // bad zone
inline const juce::Colour paletteRedBright { 0xffd8483a }; // lit limit lamps
inline const juce::Colour paletteRedLight { 0xffe0584a };  // needle at or above full modulation
} // namespace PanelPalette

/** The goniometer's correlation strip, in its 425-unit-wide image-look design space. */
inline const juce::Rectangle<float> correlationMeterArea { 50.0f, 395.0f, 323.0f, 67.0f };
