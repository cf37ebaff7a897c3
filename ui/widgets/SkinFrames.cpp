// Frame-at-a-time decoding of the skin's strips and the cache of resampled copies the widgets draw.
#include "ui/widgets/SkinFrames.h"

#include "BinaryData.h"
#include "ui/widgets/MeterLook.h"
#include "ui/widgets/SkinImages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <tuple>

namespace LAFs
{
namespace skin_detail
{
namespace
{
std::uint32_t readU32 (const std::uint8_t* p) noexcept
{
    return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | std::uint32_t (p[3]);
}

int paeth (int a, int b, int c) noexcept
{
    const auto p = a + b - c;
    const auto pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

/** Undoes a PNG row filter in place; above is null for the first row of a frame, where only the
    filters that look no higher than the row itself may appear. */
bool unfilterRow (std::uint8_t* row, const std::uint8_t* above, size_t length) noexcept
{
    constexpr size_t bpp = 4;
    const auto filter = row[0];
    auto* bytes = row + 1;
    if (above == nullptr && filter > 1)
        return false;

    for (size_t i = 0; i < length; ++i)
    {
        const int left = i >= bpp ? bytes[i - bpp] : 0;
        const int up = above != nullptr ? above[i + 1] : 0;
        const int upLeft = (above != nullptr && i >= bpp) ? above[i + 1 - bpp] : 0;
        int predicted = 0;
        switch (filter)
        {
            case 0: break;
            case 1: predicted = left; break;
            case 2: predicted = up; break;
            case 3: predicted = (left + up) / 2; break;
            case 4: predicted = paeth (left, up, upLeft); break;
            default: return false;
        }
        bytes[i] = static_cast<std::uint8_t> (bytes[i] + predicted);
    }
    return true;
}
} // namespace

std::optional<FrameIndex> readFrameIndex (const void* png, size_t size)
{
    static constexpr std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    const auto* bytes = static_cast<const std::uint8_t*> (png);
    if (bytes == nullptr || size < sizeof (signature) || std::memcmp (bytes, signature, sizeof (signature)) != 0)
        return {};

    FrameIndex index;
    bool headerOk = false;
    int imageChunks = 0;
    for (size_t at = sizeof (signature); at + 12 <= size;)
    {
        const auto length = static_cast<size_t> (readU32 (bytes + at));
        const auto* type = bytes + at + 4;
        const auto* data = bytes + at + 8;
        if (length > size - at - 12)
            return {};

        if (std::memcmp (type, "IHDR", 4) == 0 && length == 13)
        {
            index.width = static_cast<int> (readU32 (data));
            index.height = static_cast<int> (readU32 (data + 4));
            // 8-bit RGBA, deflate, adaptive filtering, not interlaced.
            headerOk = data[8] == 8 && data[9] == 6 && data[10] == 0 && data[11] == 0 && data[12] == 0
                       && index.width > 0 && index.height > 0 && index.width <= 1 << 14 && index.height <= 1 << 20;
        }
        else if (std::memcmp (type, "frIx", 4) == 0 && length >= 8 && (length - 8) % 4 == 0)
        {
            index.frameCount = static_cast<int> (readU32 (data));
            index.frameHeight = static_cast<int> (readU32 (data + 4));
            if (static_cast<size_t> (index.frameCount) != (length - 8) / 4)
                return {};
            for (size_t i = 0; i < static_cast<size_t> (index.frameCount); ++i)
                index.frameStarts.push_back (readU32 (data + 8 + 4 * i));
        }
        else if (std::memcmp (type, "IDAT", 4) == 0)
        {
            ++imageChunks;
            index.imageData = data;
            index.imageDataSize = length;
        }
        else if (std::memcmp (type, "IEND", 4) == 0)
            break;
        at += length + 12;
    }

    if (! headerOk || imageChunks != 1 || index.frameCount <= 0 || index.frameHeight <= 0
        || static_cast<long long> (index.frameCount) * index.frameHeight != index.height)
        return {};
    for (size_t i = 0; i < index.frameStarts.size(); ++i)
        if (index.frameStarts[i] >= index.imageDataSize || (i > 0 && index.frameStarts[i] <= index.frameStarts[i - 1]))
            return {};
    return index;
}

juce::Image decodeFrame (const FrameIndex& index, int frame)
{
    if (frame < 0 || frame >= index.frameCount)
        return {};

    const auto start = index.frameStarts[static_cast<size_t> (frame)];
    const auto length = static_cast<size_t> (index.width) * 4;
    const auto stride = length + 1;
    std::vector<std::uint8_t> rows (stride * static_cast<size_t> (index.frameHeight));
    {
        // Every frame begins after a full flush, so the raw deflate data from there needs nothing before it.
        auto* compressed = new juce::MemoryInputStream (index.imageData + start, index.imageDataSize - start, false);
        juce::GZIPDecompressorInputStream inflater (compressed, true, juce::GZIPDecompressorInputStream::deflateFormat);
        size_t filled = 0;
        while (filled < rows.size())
        {
            const auto got = inflater.read (rows.data() + filled, static_cast<int> (rows.size() - filled));
            if (got <= 0)
                return {};
            filled += static_cast<size_t> (got);
        }
    }

    juce::Image image (juce::Image::ARGB, index.width, index.frameHeight, false, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < index.frameHeight; ++y)
    {
        auto* row = rows.data() + stride * static_cast<size_t> (y);
        if (! unfilterRow (row, y > 0 ? row - stride : nullptr, length))
            return {};
        const auto* rgba = row + 1;
        auto* out = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
        for (int x = 0; x < index.width; ++x, rgba += 4)
        {
            // The same conversion as JUCE's PNG reader, so a frame is the same pixels either way.
            out[x].setARGB (rgba[3], rgba[0], rgba[1], rgba[2]);
            out[x].premultiply();
        }
    }
    return image;
}
} // namespace skin_detail

namespace
{
using skin_detail::FrameIndex;

/** The caches, both behind one lock: the message thread is the only one that draws, but a test or a
    tool may read frames from another. */
struct FrameCaches
{
    struct Decoded
    {
        const void* strip;
        int frame;
        juce::Image pixels;
        size_t bytes;
    };

    using CopyKey = std::tuple<const void*, int, int, int, int, int>; // picture, frame, phase x, y, size w, h
    struct Copy
    {
        CopyKey key;
        juce::Image source; // held, so that a picture's address is not reused while its copy is cached
        juce::Image pixels; // only the part that is not fully transparent; invalid when none is
        juce::Point<int> offset; // of that part in the copy
        size_t bytes;
    };

    std::recursive_mutex lock;
    std::list<Decoded> decoded; // most recently used first
    size_t decodedBytes = 0;
    std::list<Copy> copies;     // most recently used first
    std::map<CopyKey, std::list<Copy>::iterator> copyIndex;
    size_t copyBytes = 0;
};

FrameCaches& frameCaches()
{
    static FrameCaches caches;
    return caches;
}

size_t pixelBytes (const juce::Image& image)
{
    return static_cast<size_t> (image.getWidth()) * static_cast<size_t> (image.getHeight()) * 4;
}

/** A frame of an indexed strip: it knows its size, and decodes its pixels when they are read. */
class LazyFrame final : public juce::ImagePixelData
{
public:
    LazyFrame (std::shared_ptr<const FrameIndex> stripToUse, int frameToUse)
        : juce::ImagePixelData (juce::Image::ARGB, stripToUse->width, stripToUse->frameHeight),
          strip (std::move (stripToUse)), frame (frameToUse)
    {
    }

    const void* stripId() const noexcept { return strip->imageData; }
    int frameNumber() const noexcept { return frame; }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        // Skin frames are only read; anything drawn into one lands on a copy that is then let go.
        jassertfalse;
        return pixels().getPixelData()->createLowLevelContext();
    }

    Ptr clone() override { return *new LazyFrame (strip, frame); }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        struct KeepAlive final : juce::Image::BitmapData::BitmapDataReleaser
        {
            explicit KeepAlive (juce::Image held) : image (std::move (held)) {}
            juce::Image image;
        };

        // A writer gets a copy of its own, so that the frame every window shares stays as decoded.
        auto decoded = mode == juce::Image::BitmapData::readOnly ? pixels() : pixels().createCopy();
        const juce::Image::BitmapData source (decoded, juce::Image::BitmapData::readOnly);
        const auto offset = static_cast<size_t> (y) * static_cast<size_t> (source.lineStride)
                            + static_cast<size_t> (x) * static_cast<size_t> (source.pixelStride);
        bitmap.data = source.data + offset;
        bitmap.size = source.size - offset;
        bitmap.pixelFormat = source.pixelFormat;
        bitmap.lineStride = source.lineStride;
        bitmap.pixelStride = source.pixelStride;
        bitmap.dataReleaser = std::make_unique<KeepAlive> (std::move (decoded));
    }

private:
    /** The decoded frame, from the small cache when it is there; a clear frame when the data is damaged,
        so that a reader always has pixels. */
    juce::Image pixels() const
    {
        auto& caches = frameCaches();
        const std::lock_guard<std::recursive_mutex> guard (caches.lock);
        for (auto it = caches.decoded.begin(); it != caches.decoded.end(); ++it)
            if (it->strip == stripId() && it->frame == frame)
            {
                caches.decoded.splice (caches.decoded.begin(), caches.decoded, it);
                return it->pixels;
            }

        auto image = skin_detail::decodeFrame (*strip, frame);
        if (! image.isValid())
            return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

        const auto bytes = pixelBytes (image);
        if (bytes <= skin_detail::decodedFrameBudget)
        {
            caches.decoded.push_front ({ stripId(), frame, image, bytes });
            caches.decodedBytes += bytes;
            while (caches.decodedBytes > skin_detail::decodedFrameBudget)
            {
                caches.decodedBytes -= caches.decoded.back().bytes;
                caches.decoded.pop_back();
            }
        }
        return image;
    }

    const std::shared_ptr<const FrameIndex> strip;
    const int frame;
};

/** The frame index of an embedded strip, read once per strip and kept: it points into the module's
    own bytes. */
std::shared_ptr<const FrameIndex> embeddedFrameIndex (const juce::String& fileName)
{
    static std::mutex lock;
    static std::map<juce::String, std::shared_ptr<const FrameIndex>> indexes;
    const std::lock_guard<std::mutex> guard (lock);
    if (const auto found = indexes.find (fileName); found != indexes.end())
        return found->second;

    std::shared_ptr<const FrameIndex> index;
    int size = 0;
    if (const auto* data = BinaryData::getNamedResource (skinResourceName (fileName).toRawUTF8(), size); data != nullptr && size > 0)
        if (auto read = skin_detail::readFrameIndex (data, static_cast<size_t> (size)))
            index = std::make_shared<const FrameIndex> (std::move (*read));
    indexes[fileName] = index;
    return index;
}

/** The smallest rectangle holding every pixel of the image that is not fully transparent. */
juce::Rectangle<int> visibleArea (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int left = image.getWidth(), right = -1, top = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto* row = reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (y));
        int first = 0;
        while (first < image.getWidth() && row[first].getAlpha() == 0)
            ++first;
        if (first == image.getWidth())
            continue;
        int last = image.getWidth() - 1;
        while (row[last].getAlpha() == 0)
            --last;
        left = std::min (left, first);
        right = std::max (right, last);
        top = top < 0 ? y : top;
        bottom = y;
    }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

int quantise (float pixels) noexcept
{
    return static_cast<int> (std::lround (pixels * 256.0f));
}
} // namespace

juce::Array<juce::Image> loadSkinFrames (const juce::String& fileName, int frameCount)
{
    if (frameCount <= 0)
        return {};
    if (! skin_detail::usesEmbeddedSkin())
        return MeterLook::cutStrip (loadSkinImage (fileName), frameCount);

    const auto index = embeddedFrameIndex (fileName);
    if (index == nullptr || index->frameCount != frameCount)
        return MeterLook::cutStrip (loadSkinImage (fileName), frameCount);

    juce::Array<juce::Image> frames;
    frames.ensureStorageAllocated (frameCount);
    for (int i = 0; i < frameCount; ++i)
        frames.add (juce::Image (*new LazyFrame (index, i)));
    return frames;
}

void drawSkinPicture (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area,
                      juce::RectanglePlacement placement)
{
    if (! picture.isValid() || area.isEmpty())
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto toDevice = placement.getTransformToFit (picture.getBounds().toFloat(), area).scaled (scale);
    const auto box = picture.getBounds().toFloat().transformedBy (toDevice);
    const auto left = std::floor (box.getX()), top = std::floor (box.getY());
    const auto width = static_cast<int> (std::ceil (box.getRight()) - left);
    const auto height = static_cast<int> (std::ceil (box.getBottom()) - top);
    if (width <= 0 || height <= 0 || ! std::isfinite (scale) || scale <= 0.0f)
        return;

    // A copy for an absurd size (a transform from a bad layout) is not worth keeping: draw directly.
    if (static_cast<long long> (width) * height > (1LL << 24))
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (picture, toDevice.scaled (1.0f / scale));
        return;
    }

    const void* id = picture.getPixelData();
    int frame = -1;
    if (const auto* lazy = dynamic_cast<const LazyFrame*> (picture.getPixelData()))
    {
        id = lazy->stripId();
        frame = lazy->frameNumber();
    }
    const FrameCaches::CopyKey key { id, frame, quantise (box.getX() - left), quantise (box.getY() - top),
                                     quantise (box.getWidth()), quantise (box.getHeight()) };

    // The copy keeps only the part that is not fully transparent: a needle is a thin line across a
    // large frame, and a fully transparent pixel leaves what is under it exactly as it was.
    struct Cropped
    {
        juce::Image pixels;
        juce::Point<int> offset;
    };
    const auto makeCopy = [&]
    {
        juce::Image copy (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        {
            juce::Graphics drawn (copy);
            drawn.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            drawn.drawImageTransformed (picture, toDevice.translated (-left, -top));
        }
        const auto visible = visibleArea (copy);
        if (visible.isEmpty())
            return Cropped {};
        if (visible == copy.getBounds())
            return Cropped { copy, {} };
        juce::Image cropped (juce::Image::ARGB, visible.getWidth(), visible.getHeight(), false, juce::SoftwareImageType());
        {
            const juce::Image::BitmapData from (copy, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData to (cropped, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < visible.getHeight(); ++y)
                std::memcpy (to.getLinePointer (y), from.getPixelPointer (visible.getX(), visible.getY() + y),
                             static_cast<size_t> (visible.getWidth()) * 4);
        }
        return Cropped { cropped, visible.getPosition() };
    };

    Cropped copy;
    {
        auto& caches = frameCaches();
        const std::lock_guard<std::recursive_mutex> guard (caches.lock);
        if (const auto found = caches.copyIndex.find (key); found != caches.copyIndex.end())
        {
            caches.copies.splice (caches.copies.begin(), caches.copies, found->second);
            copy = { found->second->pixels, found->second->offset };
        }
        else
        {
            copy = makeCopy();
            const auto bytes = copy.pixels.isValid() ? pixelBytes (copy.pixels) : 0;
            if (skin_detail::skinCacheInUse() && bytes <= skin_detail::resampledCopyBudget)
            {
                caches.copies.push_front ({ key, frame < 0 ? picture : juce::Image(), copy.pixels, copy.offset, bytes });
                caches.copyIndex[key] = caches.copies.begin();
                caches.copyBytes += bytes;
                while (caches.copyBytes > skin_detail::resampledCopyBudget)
                {
                    caches.copyBytes -= caches.copies.back().bytes;
                    caches.copyIndex.erase (caches.copies.back().key);
                    caches.copies.pop_back();
                }
            }
        }
    }
    if (! copy.pixels.isValid())
        return;

    // Whole device pixels: a plain copy of the pixels when the context's origin is whole too. The
    // quarter of a 256th nudge keeps rounding in the scale and back from reading as a fraction.
    constexpr auto nudge = 1.0f / 1024.0f;
    g.drawImageTransformed (copy.pixels, juce::AffineTransform::translation (left + (float) copy.offset.x + nudge,
                                                                             top + (float) copy.offset.y + nudge)
                                             .scaled (1.0f / scale));
}

size_t skinFrameCacheBytes()
{
    auto& caches = frameCaches();
    const std::lock_guard<std::recursive_mutex> guard (caches.lock);
    return caches.decodedBytes + caches.copyBytes;
}

namespace skin_detail
{
size_t releaseFrameCaches()
{
    std::list<FrameCaches::Decoded> decoded;
    std::list<FrameCaches::Copy> copies;
    auto& caches = frameCaches();
    const std::lock_guard<std::recursive_mutex> guard (caches.lock);
    const auto released = caches.decodedBytes + caches.copyBytes;
    decoded.swap (caches.decoded);
    copies.swap (caches.copies);
    caches.copyIndex.clear();
    caches.decodedBytes = caches.copyBytes = 0;
    return released;
}
} // namespace skin_detail
} // namespace LAFs
