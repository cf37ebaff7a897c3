// Decodes the skin's embedded pictures by file name, with a replaceable source for tests and tools.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace LAFs
{
/** The embedded resource name of a skin file: every character that is not a letter, digit or
    underscore becomes an underscore ("J294_knob_big1.png" -> "J294_knob_big1_png"). */
juce::String skinResourceName (const juce::String& fileName);

/** The decoded picture of the skin file with this name, through the shared image cache; an invalid
    image when it is not embedded or does not decode. */
juce::Image loadSkinImage (const juce::String& fileName);

/** Decodes every picture of the skin at once, one thread per core, and returns them: while the result
    is held, loadSkinImage finds each of them in the shared image cache. Opening a window this way
    takes a fraction of decoding the strips one after the other as the widgets ask for them. */
std::vector<juce::Image> decodeSkinInParallel();

/** Where loadSkinImage takes its pictures from. Tests and the screenshot tool use it to supply or
    withhold pictures; an empty function restores the embedded resources. Message thread only. */
using SkinImageSource = std::function<juce::Image (const juce::String& fileName)>;
void setSkinImageSource (SkinImageSource source);
} // namespace LAFs
