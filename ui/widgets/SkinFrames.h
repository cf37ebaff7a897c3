// The skin's filmstrips decoded a frame at a time, and its pictures drawn from copies resampled once to
// the pixels they cover: an open window holds the few frames on screen instead of every strip whole.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace LAFs
{
/** The frames of the skin strip with this name, frameCount of equal height, top to bottom. When the
    embedded picture says where each frame starts, each frame is decoded only when something reads or
    draws it (the images report their size without decoding); otherwise, and when a test or tool
    supplies the pictures, the strip is decoded whole and cut. No frames when the strip is missing or
    does not divide into frameCount. */
juce::Array<juce::Image> loadSkinFrames (const juce::String& fileName, int frameCount);

/** Draws a skin picture as g.drawImage (picture, area, placement) does with high resampling quality,
    at the context's opacity, from a copy resampled once to the device pixels it covers (the same
    resampling, so the result is the same to within rounding). While a SkinCacheUser lives, the copies
    are shared and kept, the least recently drawn going first beyond a budget; without one, each draw
    makes its copy afresh. */
void drawSkinPicture (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area,
                      juce::RectanglePlacement placement = juce::RectanglePlacement::stretchToFit);

/** How many bytes of pixels the frame caches hold now (decoded frames and resampled copies). */
size_t skinFrameCacheBytes();

namespace skin_detail
{
/** Where each frame of a PNG strip starts in its compressed image data. */
struct FrameIndex
{
    int width = 0, height = 0, frameCount = 0, frameHeight = 0;
    const std::uint8_t* imageData = nullptr; // the IDAT chunk's payload: one zlib stream
    size_t imageDataSize = 0;
    std::vector<std::uint32_t> frameStarts; // byte offsets into imageData, one per frame
};

/** The frame index of an 8-bit RGBA, non-interlaced PNG with a "frIx" chunk and a single IDAT chunk;
    nothing when the bytes are anything else or the index does not fit the picture. */
std::optional<FrameIndex> readFrameIndex (const void* png, size_t size);

/** One frame decoded alone, premultiplied ARGB as JUCE's own PNG reader gives it; an invalid image when
    the frame's data is damaged or refers to a row before the frame. */
juce::Image decodeFrame (const FrameIndex& index, int frame);

/** Budgets of the two caches, in bytes of pixels. */
constexpr size_t decodedFrameBudget = 4u << 20;
constexpr size_t resampledCopyBudget = 24u << 20;

/** Lets go of every cached frame and copy (with the shared pictures, after the last window); returns
    how many bytes of pixels it let go. */
size_t releaseFrameCaches();
} // namespace skin_detail
} // namespace LAFs
