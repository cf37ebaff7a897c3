// The parallel skin decoder (threads that fail to start or throw) and the cache the windows share.
#include "ui/widgets/SkinFrames.h"
#include "ui/widgets/SkinImages.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <system_error>

namespace
{
/** Small pictures of distinct colours, encoded as PNG. */
struct EncodedSet
{
    std::vector<juce::MemoryBlock> blocks;
    std::vector<LAFs::skin_detail::EncodedPicture> pictures;

    explicit EncodedSet (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            juce::Image image (juce::Image::ARGB, 8 + i, 4, true);
            image.clear (image.getBounds(), juce::Colour ((juce::uint32) (0xff000000u | (juce::uint32) (i * 0x10203))));
            juce::MemoryOutputStream out;
            juce::PNGImageFormat().writeImageToStream (image, out);
            blocks.push_back (out.getMemoryBlock());
        }
        for (const auto& block : blocks)
            pictures.push_back ({ block.getData(), block.getSize() });
    }
};

juce::Image decodePng (const LAFs::skin_detail::EncodedPicture& picture)
{
    return juce::ImageFileFormat::loadFrom (picture.data, picture.size);
}

void expectAllDecoded (const EncodedSet& set, const std::vector<juce::Image>& images)
{
    ASSERT_EQ (images.size(), set.pictures.size());
    for (size_t i = 0; i < images.size(); ++i)
    {
        SCOPED_TRACE (i);
        ASSERT_TRUE (images[i].isValid());
        EXPECT_EQ (images[i].getWidth(), 8 + (int) i);
        EXPECT_EQ (images[i].getPixelAt (1, 1), decodePng (set.pictures[i]).getPixelAt (1, 1));
    }
}
} // namespace

TEST (SkinDecoder, AWorkerThatCannotStartLeavesItsShareToTheOthers)
{
    const EncodedSet set (24);
    for (const int startsBeforeFailure : { 0, 1, 3 })
    {
        SCOPED_TRACE (startsBeforeFailure);
        std::atomic<int> started { 0 };
        const auto starter = [&] (std::function<void()> work)
        {
            if (started.load() == startsBeforeFailure)
                throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));
            ++started;
            return std::thread (std::move (work));
        };
        expectAllDecoded (set, LAFs::skin_detail::decodeInParallel (set.pictures, 7, decodePng, starter));
        EXPECT_EQ (started.load(), startsBeforeFailure);
    }
}

TEST (SkinDecoder, APictureWhoseDecodingThrowsOnAWorkerIsDecodedAgainByTheCaller)
{
    const EncodedSet set (16);
    const auto caller = std::this_thread::get_id();
    const auto throwingOffTheCaller = [&] (const LAFs::skin_detail::EncodedPicture& picture)
    {
        if (std::this_thread::get_id() != caller)
            throw std::bad_alloc();
        return decodePng (picture);
    };
    expectAllDecoded (set, LAFs::skin_detail::decodeInParallel (set.pictures, 3, throwingOffTheCaller,
                                                                LAFs::skin_detail::startStdThread));
}

TEST (SkinDecoder, OpeningAWindowDecodesNoStripThatCanBeDecodedAFrameAtATime)
{
    // Every picture of the skin says where its frames start, so a window decodes only what it draws.
    const LAFs::SkinCacheUser window;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (! juce::String (BinaryData::originalFilenames[i]).endsWith (".png"))
            continue;
        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        EXPECT_TRUE (LAFs::skin_detail::readFrameIndex (data, (size_t) size).has_value()) << BinaryData::originalFilenames[i];
    }
    EXPECT_TRUE (LAFs::decodeSkinInParallel().empty());
}

TEST (SkinCache, PicturesAreSharedWhileAWindowIsOpenAndLetGoAfterTheLast)
{
    const auto samePixels = [] (const juce::Image& a, const juce::Image& b) { return a.getPixelData() == b.getPixelData(); };
    const juce::String file ("J294_knob_sml1.png");

    // No window: every request decodes afresh, and nothing is kept.
    LAFs::releaseUnusedSkinPictures(); // whatever an earlier window of this process left
    EXPECT_FALSE (samePixels (LAFs::loadSkinImage (file), LAFs::loadSkinImage (file)));

    juce::Image shared;
    {
        const LAFs::SkinCacheUser first;
        shared = LAFs::loadSkinImage (file);
        {
            const LAFs::SkinCacheUser second;
            EXPECT_TRUE (samePixels (LAFs::loadSkinImage (file), shared));
        }
        EXPECT_TRUE (samePixels (LAFs::loadSkinImage (file), shared)); // one window still open
        EXPECT_GE (shared.getReferenceCount(), 2);                       // the cache holds it too
    }

    // The last window closed: a window reopened soon after still finds the pictures...
    {
        const LAFs::SkinCacheUser reopened;
        EXPECT_TRUE (samePixels (LAFs::loadSkinImage (file), shared));
        LAFs::releaseUnusedSkinPictures(); // ...which are kept while a window is open
        EXPECT_TRUE (samePixels (LAFs::loadSkinImage (file), shared));
    }

    // ...and the delayed release lets them go.
    LAFs::releaseUnusedSkinPictures();
    EXPECT_EQ (shared.getReferenceCount(), 1);
    const LAFs::SkinCacheUser again;
    EXPECT_FALSE (samePixels (LAFs::loadSkinImage (file), shared));
}
