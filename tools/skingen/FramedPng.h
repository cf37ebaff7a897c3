// Writes a filmstrip as a PNG whose frames can each be decoded alone.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace skingen
{
/** Writes the strip (frames stacked top to bottom, frameCount of equal height) as an 8-bit RGBA PNG
    that any reader decodes whole, and that the editor can decode one frame at a time: the compressed
    stream is flushed at the start of every frame (a full flush, so nothing before it is referred to),
    the first row of a frame never refers to the row above it, and a private "frIx" chunk before the
    image data lists where each frame starts. Returns false when the file cannot be written. */
bool writeFramedPng (const juce::Image& strip, int frameCount, const juce::File& file);
} // namespace skingen
