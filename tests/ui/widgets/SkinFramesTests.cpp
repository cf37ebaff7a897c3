// The skin's strips decoded a frame at a time, and the resampled copies the widgets draw from.
#include "ui/widgets/MeterLook.h"
#include "ui/widgets/SkinFrames.h"
#include "ui/widgets/SkinImages.h"
#include "ui/widgets/SliderLAF.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace
{
/** The largest channel difference of two images of one size. */
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = pa.getPixelColour (x, y), cb = pb.getPixelColour (x, y);
            largest = std::max ({ largest, std::abs (ca.getRed() - cb.getRed()), std::abs (ca.getGreen() - cb.getGreen()),
                                  std::abs (ca.getBlue() - cb.getBlue()), std::abs (ca.getAlpha() - cb.getAlpha()) });
        }
    return largest;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    return a.getBounds() == b.getBounds() && largestDifference (a, b) == 0;
}

/** The whole strip as JUCE's own PNG reader decodes it, cut into frames. */
juce::Array<juce::Image> wholeStripFrames (const juce::String& fileName, int frames)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (LAFs::skinResourceName (fileName).toRawUTF8(), size);
    return MeterLook::cutStrip (juce::ImageFileFormat::loadFrom (data, (size_t) size), frames);
}

/** A picture drawn into an image of the given size, with a background, at the given area. */
template <typename Draw>
juce::Image drawn (int width, int height, Draw&& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff30302a));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    draw (g);
    return image;
}
} // namespace

// Each frame decoded alone is the very pixels of the strip decoded whole: the first, the last and one in
// the middle of every strip (the peak ladders, buttons and icons have a handful of frames, so all).
TEST (SkinFrames, AFrameDecodedAloneIsThatFrameOfTheWholeStrip)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String fileName (BinaryData::originalFilenames[i]);
        if (! fileName.endsWith (".png"))
            continue;
        SCOPED_TRACE (fileName);
        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        const auto index = LAFs::skin_detail::readFrameIndex (data, (size_t) size);
        ASSERT_TRUE (index.has_value());

        const auto whole = wholeStripFrames (fileName, index->frameCount);
        const auto lazy = LAFs::loadSkinFrames (fileName, index->frameCount);
        ASSERT_EQ (lazy.size(), whole.size());
        for (const auto frame : { 0, index->frameCount / 2, index->frameCount - 1 })
        {
            SCOPED_TRACE (frame);
            EXPECT_EQ (lazy[frame].getBounds(), whole[frame].getBounds());
            EXPECT_TRUE (samePixels (lazy[frame], whole[frame]));
        }
    }
}

// The knob draws the frame of its value, as it did from the whole strip: first, last, middle, and values
// between two frames (nearest, ties to even), at the small and the large window's sizes.
TEST (SkinFrames, KnobsAndNeedlesDrawTheFrameOfTheirValue)
{
    const LAFs::SkinCacheUser window;
    const auto wholeKnob = wholeStripFrames ("J294_knob_big1.png", LAFs::SliderLAF::framesPerStrip);
    const auto wholeNeedle = wholeStripFrames ("J294_needle_VU_IN.png", 141);
    LAFs::SliderLAF knobLook (5);
    ASSERT_EQ (knobLook.frames.size(), wholeKnob.size());
    const auto needles = LAFs::loadSkinFrames ("J294_needle_VU_IN.png", 141);

    struct Case
    {
        double value;
        int frame;
    };
    const Case cases[] = { { 0.0, 0 }, { 1.0, 140 }, { 0.5, 70 }, { 70.4 / 140.0, 70 }, { 70.6 / 140.0, 71 }, { 0.5 / 140.0, 0 } };
    for (const auto& c : cases)
    {
        const auto frame = c.frame;
        SCOPED_TRACE (c.value);
        ASSERT_EQ (LAFs::SliderLAF::frameIndexFor (c.value, knobLook.frames.size()), frame);
        for (const auto times : { 1, 2 })
        {
            const auto scale = static_cast<float> (times);
            SCOPED_TRACE (times);
            // The knob's cell at 910 wide is half the frame's size; at 1820 the frame's own size.
            const auto knobArea = juce::Rectangle<float> (3.0f, 2.5f, 101.0f * scale, 96.5f * scale);
            const auto before = drawn (110 * times, 110 * times, [&] (juce::Graphics& g)
                                       { g.drawImage (wholeKnob[frame], knobArea, juce::RectanglePlacement::centred); });
            const auto now = drawn (110 * times, 110 * times, [&] (juce::Graphics& g)
                                    { LAFs::drawSkinPicture (g, knobLook.frames[frame], knobArea, juce::RectanglePlacement::centred); });
            EXPECT_LE (largestDifference (before, now), 2);

            const auto needleArea = juce::Rectangle<float> (14.5f, 3.0f, 182.0f * scale, 94.0f * scale);
            const auto needleBefore = drawn (200 * times, 100 * times, [&] (juce::Graphics& g) { g.drawImage (wholeNeedle[frame], needleArea); });
            const auto needleNow = drawn (200 * times, 100 * times, [&] (juce::Graphics& g) { MeterLook::drawFrame (g, needles[frame], needleArea); });
            EXPECT_LE (largestDifference (needleBefore, needleNow), 2);
        }
    }
}

// The resampled copies are shared while a window is open, stay within their budget however many frames
// are drawn, and go with the pictures after the last window.
TEST (SkinFrames, CopiesAreKeptWithinTheirBudgetWhileAWindowIsOpenAndLetGoAfter)
{
    LAFs::releaseUnusedSkinPictures();
    const auto frames = LAFs::loadSkinFrames ("J294_knob_big2.png", 141);
    ASSERT_EQ (frames.size(), 141);
    juce::Image target (juce::Image::ARGB, 210, 200, true);

    {
        const LAFs::SkinCacheUser window;
        for (const auto& frame : frames)
        {
            juce::Graphics g (target);
            LAFs::drawSkinPicture (g, frame, { 0.0f, 0.0f, 202.0f, 193.0f });
        }
        // 141 frames of 202 x 193 at their own size would be 22 MB; at half size, a quarter of that.
        for (const auto& frame : frames)
        {
            juce::Graphics g (target);
            LAFs::drawSkinPicture (g, frame, { 0.5f, 0.0f, 101.0f, 96.5f });
        }
        EXPECT_GT (LAFs::skinFrameCacheBytes(), 0u);
        EXPECT_LE (LAFs::skinFrameCacheBytes(),
                   LAFs::skin_detail::resampledCopyBudget + LAFs::skin_detail::decodedFrameBudget);
    }
    LAFs::releaseUnusedSkinPictures();
    EXPECT_EQ (LAFs::skinFrameCacheBytes(), 0u);
}

// Bytes that are not a strip with a frame index are refused, so the strip is decoded whole instead.
TEST (SkinFrames, AnythingButAnIndexedStripHasNoFrameIndex)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("J294_wheel_png", size);
    ASSERT_TRUE (LAFs::skin_detail::readFrameIndex (data, (size_t) size).has_value());

    juce::MemoryBlock copy (data, (size_t) size);
    auto* bytes = static_cast<std::uint8_t*> (copy.getData());
    const std::uint8_t tag[] = { 'f', 'r', 'I', 'x' };
    const auto indexAt = [&] { return (size_t) (std::search (bytes, bytes + size, tag, tag + 4) - bytes); };

    juce::MemoryOutputStream plain;
    juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::ARGB, 4, 4, true), plain);

    struct Case
    {
        const char* what;
        std::function<std::pair<const void*, size_t>()> bytes;
    };
    auto wrongCount = copy;
    static_cast<std::uint8_t*> (wrongCount.getData())[indexAt() + 4 + 3] ^= 1; // the frame count
    auto pastTheData = copy;
    std::memset (static_cast<std::uint8_t*> (pastTheData.getData()) + indexAt() + 12, 0xff, 4); // frame 0's start
    const Case cases[] = {
        { "nothing", [] { return std::pair<const void*, size_t> { nullptr, 0 }; } },
        { "cut short", [&] { return std::pair<const void*, size_t> { data, (size_t) size / 2 }; } },
        { "a PNG without an index", [&] { return std::pair<const void*, size_t> { plain.getData(), plain.getDataSize() }; } },
        { "a frame count that does not match", [&] { return std::pair<const void*, size_t> { wrongCount.getData(), wrongCount.getSize() }; } },
        { "a frame starting past the data", [&] { return std::pair<const void*, size_t> { pastTheData.getData(), pastTheData.getSize() }; } },
        { "not a PNG", [] { return std::pair<const void*, size_t> { "GIF89a", 6 }; } },
    };
    for (const auto& c : cases)
    {
        const auto [p, n] = c.bytes();
        EXPECT_FALSE (LAFs::skin_detail::readFrameIndex (p, n).has_value()) << c.what;
    }
}
