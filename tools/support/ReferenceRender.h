// The engine's reference render: ten seconds of fixed material through a fresh processor, for every
// rate band, a few settings, both layouts and both precisions, and the small file of output windows
// that pins down how the engine sounds. The referencerender tool writes that file; the processor
// tests hold every later build of the engine to it, sample by sample.
#pragma once

#include "platform/ProductConstants.h"
#include "processor/PluginProcessor.h"
#include "tools/support/TestSignals.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace j294tools::reference
{
/** A render may differ from the reference by less than this at every sample: -120 dBFS. */
inline constexpr double tolerance = 1.0e-6;

inline constexpr double materialSeconds = 10.0;

/** The processor is prepared for blocks of this size; the host then sends blocks of the pattern's
    sizes, over and over, so odd sizes and single frames pass through the processor's chunking. */
inline constexpr int preparedBlockSize = 1024;
inline constexpr int hostBlockPattern[] = { 512, 480, 37, 1024, 1 };

/** The frame at a time in seconds. */
inline int frameAt (double seconds, double sampleRate)
{
    return static_cast<int> (std::llround (seconds * sampleRate));
}

//==============================================================================
enum class Settings
{
    defaults,       ///< a fresh processor's parameters
    extremeBias0,   ///< Drive, Sag and Tube Mismatch at their maximum, Bias at its minimum
    extremeBias100  ///< the same with Bias at its maximum
};

struct Case
{
    double sampleRate = 48000.0;
    Settings settings = Settings::defaults;
    int channels = 2; ///< 1: mono, fed the material's left channel; 2: stereo
    bool doublePrecision = false;

    /** Stable name, e.g. "48000-stereo-double-extreme-bias0": it identifies the case in the stored file. */
    std::string name() const
    {
        const char* settingsName = "default";
        if (settings == Settings::extremeBias0)
            settingsName = "extreme-bias0";
        else if (settings == Settings::extremeBias100)
            settingsName = "extreme-bias100";

        return std::to_string (static_cast<int> (sampleRate)) + (channels == 1 ? "-mono" : "-stereo")
             + (doublePrecision ? "-double-" : "-float-") + settingsName;
    }
};

/** Every case, in the order the stored file holds them. */
inline std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto settings : { Settings::defaults, Settings::extremeBias0, Settings::extremeBias100 })
            for (const auto channels : { 1, 2 })
                for (const auto doublePrecision : { false, true })
                    cases.push_back ({ rate, settings, channels, doublePrecision });
    return cases;
}

//==============================================================================
/** The ten seconds every case renders, in stereo: the programme, a sine, a loud noise burst, an
    impulse followed by silence, then the programme at twice its level, which drives the model into
    its limits. */
inline juce::AudioBuffer<float> makeMaterial (double sampleRate)
{
    juce::AudioBuffer<float> material (2, frameAt (materialSeconds, sampleRate));
    material.clear();

    const auto signal = [sampleRate] (const char* name, double seconds)
    {
        juce::AudioBuffer<float> buffer;
        j294host::makeTestSignal (name, sampleRate, frameAt (seconds, sampleRate), buffer);
        return buffer;
    };
    // Copies the source, read from sourceFrom seconds on, into the material from `from` to `to` seconds.
    const auto place = [&] (const juce::AudioBuffer<float>& source, double from, double to, float gain,
                            double sourceFrom = 0.0)
    {
        const auto start = frameAt (from, sampleRate);
        const auto length = frameAt (to, sampleRate) - start;
        for (int ch = 0; ch < 2; ++ch)
            material.copyFrom (ch, start, source.getReadPointer (ch, frameAt (sourceFrom, sampleRate)), length, gain);
    };

    // The programme keeps one clock throughout: its slow swell is back at its quiet point at 7 s, so
    // the hot part rises from near silence to its loudest at 9 s.
    const auto programme = signal ("program", materialSeconds);
    place (programme, 0.0, 4.0, 1.0f);
    place (signal ("sine", 1.0), 4.0, 5.0, 1.0f);  // 1 kHz at -20 dBFS
    place (signal ("noise", 1.0), 5.0, 6.0, 3.0f); // peaks near -6 dBFS
    place (signal ("impulse", 1.0), 6.0, 7.0, 1.0f);
    place (programme, 7.0, 10.0, 2.0f, 7.0);
    return material;
}

/** Sets the case's parameters the way a host does, before the processor is prepared. Every parameter
    starts from its declared default, so a Default preset left in the user's bank cannot change a render. */
inline void applySettings (PluginProcessor& processor, Settings settings)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    if (settings == Settings::defaults)
        return;

    const auto setToEnd = [&processor] (const juce::String& id, bool maximum)
    {
        auto* parameter = processor.apvts.getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (maximum ? range.end : range.start));
    };
    setToEnd (ParameterIds::driveId, true);
    setToEnd (ParameterIds::sagId, true);
    setToEnd (ParameterIds::mismatchId, true);
    setToEnd (ParameterIds::biasId, settings == Settings::extremeBias100);
}

/** A render's output, [channel][frame]. */
using Render = std::vector<std::vector<double>>;

/** Feeds the material (its left channel alone for mono) to a prepared processor in host blocks of
    the pattern's sizes, in the precision of Sample, and returns what came out. */
template <typename Sample>
Render renderMaterial (PluginProcessor& processor, const juce::AudioBuffer<float>& material, int channels)
{
    const auto frames = material.getNumSamples();
    Render output (static_cast<size_t> (channels), std::vector<double> (static_cast<size_t> (frames)));
    juce::AudioBuffer<Sample> block (channels, preparedBlockSize);
    juce::MidiBuffer midi;

    constexpr auto patternLength = std::size (hostBlockPattern);
    for (int start = 0, step = 0; start < frames; start += block.getNumSamples(), ++step)
    {
        const auto length = std::min (hostBlockPattern[static_cast<size_t> (step) % patternLength], frames - start);
        block.setSize (channels, length, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < length; ++i)
                block.setSample (ch, i, static_cast<Sample> (material.getSample (ch, start + i)));

        processor.processBlock (block, midi);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < length; ++i)
                output[static_cast<size_t> (ch)][static_cast<size_t> (start + i)] = static_cast<double> (block.getSample (ch, i));
    }
    return output;
}

/** Renders the case through a fresh processor. latency, when given, receives the latency it reported. */
inline Render renderCase (const Case& c, int* latency = nullptr)
{
    PluginProcessor processor;
    applySettings (processor, c.settings);
    processor.setPlayConfigDetails (c.channels, c.channels, c.sampleRate, preparedBlockSize);
    processor.prepareToPlay (c.sampleRate, preparedBlockSize);
    if (latency != nullptr)
        *latency = processor.getLatencySamples();

    const auto material = makeMaterial (c.sampleRate);
    return c.doublePrecision ? renderMaterial<double> (processor, material, c.channels)
                             : renderMaterial<float> (processor, material, c.channels);
}

//==============================================================================
/** A stretch of a render kept in the stored file: its samples channel after channel. */
struct StoredWindow
{
    std::int64_t start = 0;
    int length = 0;
    std::vector<float> samples;
};

struct StoredCase
{
    std::string name;
    int channels = 0;
    std::vector<StoredWindow> windows;
};

using StoredReference = std::vector<StoredCase>;

/** Where a case's windows lie: the first 512 frames (the start-up), then 128 frames at each of a few
    moments of the material, counted from where the moment comes out of the processor. */
inline std::vector<StoredWindow> windowPlacesFor (double sampleRate, int latency)
{
    std::vector<StoredWindow> windows { { 0, 512, {} } };
    for (const auto seconds : { 1.0,   // the programme at its loudest
                                2.5,   // the programme fading
                                4.5,   // the sine
                                5.5,   // inside the noise burst
                                6.0,   // the impulse arriving, and the start of its ringing
                                8.0,   // the hot programme rising
                                9.0,   // the hot programme at its loudest
                                9.9 }) // the hot programme near the end
        windows.push_back ({ frameAt (seconds, sampleRate) + latency, 128, {} });
    return windows;
}

/** Keeps the given windows of a render (as float32: rounding stays below -140 dBFS). */
inline StoredCase storeWindows (const std::string& name, const Render& render, std::vector<StoredWindow> windows)
{
    for (auto& window : windows)
        for (const auto& channel : render)
            for (int i = 0; i < window.length; ++i)
                window.samples.push_back (static_cast<float> (channel.at (static_cast<size_t> (window.start + i))));
    return { name, static_cast<int> (render.size()), std::move (windows) };
}

//==============================================================================
// The stored file, little-endian throughout:
//   magic "J294REF\0", uint32 format version, uint32 case count, then per case:
//   uint32 name length, the name (printable ASCII), uint32 channels, uint32 window count, then per
//   window: int64 start frame, uint32 length, channels x length float32 (channel after channel).
// Nothing may follow the last case.

inline constexpr char fileMagic[8] = { 'J', '2', '9', '4', 'R', 'E', 'F', '\0' };
inline constexpr std::uint32_t fileVersion = 1;

/** Bounds for reading: nothing in a well-made file comes near them. */
inline constexpr std::uint32_t maxCases = 1024, maxNameLength = 128, maxWindows = 64, maxWindowLength = 1 << 16;
inline constexpr std::int64_t maxWindowStart = std::int64_t { 1 } << 40;
inline constexpr size_t maxFileBytes = 16 << 20;

inline juce::MemoryBlock serialise (const StoredReference& reference)
{
    juce::MemoryOutputStream out;
    out.write (fileMagic, sizeof (fileMagic));
    out.writeInt (static_cast<int> (fileVersion));
    out.writeInt (static_cast<int> (reference.size()));
    for (const auto& c : reference)
    {
        out.writeInt (static_cast<int> (c.name.size()));
        out.write (c.name.data(), c.name.size());
        out.writeInt (c.channels);
        out.writeInt (static_cast<int> (c.windows.size()));
        for (const auto& window : c.windows)
        {
            out.writeInt64 (window.start);
            out.writeInt (window.length);
            for (const auto sample : window.samples)
                out.writeFloat (sample);
        }
    }
    return out.getMemoryBlock();
}

namespace detail
{
/** Reads little-endian values from a byte range, failing instead of reading past its end. */
class BoundedReader
{
public:
    BoundedReader (const void* data, size_t size) : bytes (static_cast<const char*> (data)), remaining (size) {}

    bool read (void* target, size_t count)
    {
        if (count > remaining)
            return false;
        std::memcpy (target, bytes, count);
        bytes += count;
        remaining -= count;
        return true;
    }

    bool read (std::uint32_t& value)
    {
        char raw[4];
        if (! read (raw, sizeof (raw)))
            return false;
        value = juce::ByteOrder::littleEndianInt (raw);
        return true;
    }

    bool read (std::int64_t& value)
    {
        char raw[8];
        if (! read (raw, sizeof (raw)))
            return false;
        value = static_cast<std::int64_t> (juce::ByteOrder::littleEndianInt64 (raw));
        return true;
    }

    bool read (float& value)
    {
        std::uint32_t bits = 0;
        if (! read (bits))
            return false;
        std::memcpy (&value, &bits, sizeof (value));
        return true;
    }

    size_t bytesLeft() const { return remaining; }

private:
    const char* bytes;
    size_t remaining;
};

inline bool readCase (BoundedReader& in, StoredCase& c)
{
    std::uint32_t nameLength = 0, channels = 0, windowCount = 0;
    if (! in.read (nameLength) || nameLength == 0 || nameLength > maxNameLength)
        return false;
    c.name.resize (nameLength);
    if (! in.read (c.name.data(), nameLength)
        || ! std::all_of (c.name.begin(), c.name.end(), [] (char ch) { return ch > ' ' && ch < 127; }))
        return false;

    if (! in.read (channels) || channels < 1 || channels > 2
        || ! in.read (windowCount) || windowCount == 0 || windowCount > maxWindows)
        return false;
    c.channels = static_cast<int> (channels);

    c.windows.resize (windowCount);
    for (auto& window : c.windows)
    {
        std::uint32_t length = 0;
        if (! in.read (window.start) || window.start < 0 || window.start > maxWindowStart
            || ! in.read (length) || length == 0 || length > maxWindowLength)
            return false;
        window.length = static_cast<int> (length);

        // Checked before allocating, so a corrupt length cannot ask for more than the file holds.
        const auto count = static_cast<size_t> (length) * channels;
        if (count * sizeof (float) > in.bytesLeft())
            return false;
        window.samples.resize (count);
        for (auto& sample : window.samples)
            if (! in.read (sample) || ! std::isfinite (sample))
                return false;
    }
    return true;
}
} // namespace detail

/** Parses a stored file's bytes; false, with the reference left empty, for anything malformed. */
inline bool parse (const void* data, size_t size, StoredReference& reference)
{
    reference.clear();
    detail::BoundedReader in (data, size);

    char magic[sizeof (fileMagic)];
    std::uint32_t version = 0, caseCount = 0;
    if (size > maxFileBytes || ! in.read (magic, sizeof (magic))
        || std::memcmp (magic, fileMagic, sizeof (magic)) != 0
        || ! in.read (version) || version != fileVersion
        || ! in.read (caseCount) || caseCount == 0 || caseCount > maxCases)
        return false;

    StoredReference cases (caseCount);
    for (auto& c : cases)
        if (! detail::readCase (in, c))
            return false;
    if (in.bytesLeft() != 0)
        return false;

    reference = std::move (cases);
    return true;
}

/** Reads a stored file, at most maxFileBytes of it. */
inline bool readStoredFile (const juce::File& file, StoredReference& reference)
{
    reference.clear();
    juce::FileInputStream in (file);
    juce::MemoryBlock bytes;
    if (! in.openedOk())
        return false;
    in.readIntoMemoryBlock (bytes, static_cast<ssize_t> (maxFileBytes + 1));
    return parse (bytes.getData(), bytes.getSize(), reference);
}

inline bool writeStoredFile (const juce::File& file, const StoredReference& reference)
{
    const auto bytes = serialise (reference);
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

//==============================================================================
/** The largest absolute difference between two renders and where it is. A NaN or an infinity on
    either side counts as an infinite difference; so does a stored window the render does not cover. */
struct Difference
{
    double largest = 0.0;
    int channel = 0;
    std::int64_t frame = 0;

    void take (double a, double b, int ch, std::int64_t at)
    {
        auto d = std::abs (a - b);
        if (! std::isfinite (d))
            d = std::numeric_limits<double>::infinity();
        if (d > largest)
        {
            largest = d;
            channel = ch;
            frame = at;
        }
    }

    bool withinTolerance() const { return largest < tolerance; }

    /** The difference as a level, e.g. "-143.2 dBFS". */
    juce::String level() const
    {
        return largest > 0.0 ? juce::String (20.0 * std::log10 (largest), 1) + " dBFS" : juce::String ("-inf dBFS");
    }

    juce::String describe() const
    {
        return level() + " (" + juce::String (largest, 3, true) + ") at channel " + juce::String (channel)
             + ", frame " + juce::String (frame);
    }
};

/** How far a render lies from the stored windows of its case. */
inline Difference differenceFromStored (const StoredCase& stored, const Render& render)
{
    Difference difference;
    for (const auto& window : stored.windows)
    {
        for (int ch = 0; ch < stored.channels; ++ch)
        {
            const auto covered = static_cast<size_t> (ch) < render.size()
                              && window.start + window.length <= static_cast<std::int64_t> (render[static_cast<size_t> (ch)].size());
            for (int i = 0; i < window.length; ++i)
            {
                const auto storedSample = window.samples[static_cast<size_t> (ch * window.length + i)];
                const auto rendered = covered ? render[static_cast<size_t> (ch)][static_cast<size_t> (window.start + i)]
                                              : std::numeric_limits<double>::quiet_NaN();
                difference.take (rendered, storedSample, ch, window.start + i);
            }
        }
    }
    return difference;
}
} // namespace j294tools::reference
