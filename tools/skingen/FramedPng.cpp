// PNG writing with restart points, on zlib: JUCE's own writer offers no flush between rows.
#include "FramedPng.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace skingen
{
namespace
{
using Bytes = std::vector<unsigned char>;

// Writes the value most significant byte first, the byte order PNG uses: 258 becomes 00 00 01 02.
void putU32 (Bytes& out, juce::uint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back (static_cast<unsigned char> (value >> shift));
}

// The length field counts only the data. The CRC covers the type and the data, starting at start,
// as PNG requires. Only the four letters of type are written, not its terminator.
void putChunk (Bytes& out, const char (&type)[5], const Bytes& data)
{
    putU32 (out, static_cast<juce::uint32> (data.size()));
    const auto start = out.size();
    out.insert (out.end(), type, type + 4);
    out.insert (out.end(), data.begin(), data.end());
    putU32 (out, static_cast<juce::uint32> (crc32 (0L, out.data() + start, static_cast<uInt> (out.size() - start))));
}

// Returns whichever of left, up and upper-left is nearest to a + b - c, with ties going to a, then
// b. For a = 10, b = 20, c = 15, p is 15, so c wins with a distance of 0.
int paeth (int a, int b, int c)
{
    const auto p = a + b - c;
    const auto pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

/** The row filtered with the filter that leaves the smallest sum of magnitudes (the usual heuristic).
    above is null for a row that must not refer to the row above it: then only None and Sub are tried. */
Bytes filterRow (const unsigned char* row, const unsigned char* above, size_t length)
{
    // Four bytes per RGBA pixel, so the left neighbour of byte i is byte i - 4. Bytes of the first
    // pixel see 0 there.
    constexpr size_t bpp = 4;
    Bytes best;
    long bestCost = -1;
    // The filter types are 0 None, 1 Sub, 2 Up, 3 Average and 4 Paeth. Without a row above, only
    // the first two are tried.
    const int lastFilter = above != nullptr ? 4 : 1;
    for (int filter = 0; filter <= lastFilter; ++filter)
    {
        Bytes out (length + 1);
        out[0] = static_cast<unsigned char> (filter);
        long cost = 0;
        for (size_t i = 0; i < length; ++i)
        {
            const int left = i >= bpp ? row[i - bpp] : 0;
            const int up = above != nullptr ? above[i] : 0;
            const int upLeft = (above != nullptr && i >= bpp) ? above[i - bpp] : 0;
            int predicted = 0;
            switch (filter)
            {
                case 1: predicted = left; break;
                case 2: predicted = up; break;
                case 3: predicted = (left + up) / 2; break;
                case 4: predicted = paeth (left, up, upLeft); break;
                default: break;
            }
            // The cast wraps the difference modulo 256, as PNG filtering needs.
            const auto value = static_cast<unsigned char> (row[i] - predicted);
            out[i + 1] = value;
            // Each byte counts as a signed amount, so 250 costs 6. On a tie the strict test below
            // keeps the earlier filter.
            cost += value < 128 ? value : 256 - value;
        }
        if (bestCost < 0 || cost < bestCost)
        {
            bestCost = cost;
            best.swap (out);
        }
    }
    return best;
}
} // namespace

bool writeFramedPng (const juce::Image& strip, int frameCount, const juce::File& file)
{
    const auto width = strip.getWidth(), height = strip.getHeight();
    // Fails on an invalid image, on no frames, and on a height that the frames do not divide
    // evenly.
    if (! strip.isValid() || frameCount <= 0 || height % frameCount != 0)
        return false;
    const auto frameHeight = height / frameCount;
    const auto rowLength = static_cast<size_t> (width) * 4;

    // Straight (not premultiplied) RGBA rows, as PNG stores them.
    std::vector<Bytes> rows (static_cast<size_t> (height), Bytes (rowLength));
    {
        const juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto colour = pixels.getPixelColour (x, y);
                auto* p = rows[(size_t) y].data() + (size_t) x * 4;
                p[0] = colour.getRed();
                p[1] = colour.getGreen();
                p[2] = colour.getBlue();
                p[3] = colour.getAlpha();
            }
    }

    // The stream starts zeroed, so zlib uses its default allocators. 6 is the compression level.
    z_stream stream {};
    if (deflateInit (&stream, 6) != Z_OK)
        return false;

    Bytes compressed;
    std::vector<juce::uint32> frameStarts;
    std::array<unsigned char, 1 << 16> buffer {};
    bool ok = true;
    // Runs deflate until it stops filling the 64 KiB buffer, or, for Z_FINISH, until the stream
    // has ended. Each pass appends what was produced. A stream error clears ok, and the row loop
    // checks ok before each row.
    const auto feed = [&] (Bytes input, int flush)
    {
        stream.next_in = input.data();
        stream.avail_in = static_cast<uInt> (input.size());
        for (;;)
        {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt> (buffer.size());
            const auto result = deflate (&stream, flush);
            if (result == Z_STREAM_ERROR)
            {
                ok = false;
                return;
            }
            compressed.insert (compressed.end(), buffer.data(), buffer.data() + (buffer.size() - stream.avail_out));
            if (flush == Z_FINISH ? result == Z_STREAM_END : stream.avail_out != 0)
                return;
        }
    };

    for (int y = 0; y < height && ok; ++y)
    {
        const auto firstOfFrame = y % frameHeight == 0;
        if (firstOfFrame)
        {
            // Everything so far is out and byte-aligned, and the next frame refers to nothing before it.
            if (y > 0)
                feed ({}, Z_FULL_FLUSH);
            // Offsets count from the start of the zlib data. Frame 0 starts at 2, right after the
            // two-byte zlib header. Each later frame starts wherever the full flush left the
            // output.
            frameStarts.push_back (static_cast<juce::uint32> (y == 0 ? 2 : compressed.size())); // after the zlib header
        }
        // The first row of a frame gets no row above, so it can be decoded without the previous
        // frame.
        feed (filterRow (rows[(size_t) y].data(), firstOfFrame ? nullptr : rows[(size_t) y - 1].data(), rowLength),
              Z_NO_FLUSH);
    }
    feed ({}, Z_FINISH);
    // The zlib state is released whether or not a stream error occurred.
    deflateEnd (&stream);
    if (! ok)
        return false;

    Bytes png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    Bytes header;
    putU32 (header, static_cast<juce::uint32> (width));
    putU32 (header, static_cast<juce::uint32> (height));
    header.insert (header.end(), { 8, 6, 0, 0, 0 }); // 8 bits, RGBA, deflate, adaptive filters, no interlace
    putChunk (png, "IHDR", header);

    Bytes index;
    putU32 (index, static_cast<juce::uint32> (frameCount));
    putU32 (index, static_cast<juce::uint32> (frameHeight));
    for (auto start : frameStarts)
        putU32 (index, start);
    // The lowercase first letter marks the chunk as ancillary under PNG's naming rule, so standard
    // readers skip it. It holds the frame count, the frame height and then one offset per frame.
    putChunk (png, "frIx", index);

    // All image data goes into one IDAT chunk, whose length must fit in 32 bits.
    putChunk (png, "IDAT", compressed);
    putChunk (png, "IEND", {});

    file.deleteFile();
    return file.replaceWithData (png.data(), png.size());
}
} // namespace skingen
