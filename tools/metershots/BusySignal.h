// A synthetic busy stereo programme and the meter feed it would produce, tick by tick: RMS and peak
// levels, modulation peak, supply dip, limit events and the decimated scope ring. Shared by the
// meter render tool and the meter benchmark.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace metershots
{
class BusySignal
{
public:
    static constexpr int ringSize = 4096;
    static constexpr double sampleRate = 48000.0;
    static constexpr int scopeStep = 8;           // one scope pair per 8 samples at 48 kHz
    static constexpr int samplesPerTick = 1600;   // the editor's 33 ms refresh

    /** Runs one refresh interval of programme through the fake feed; a silent one when not playing. */
    void advance (bool playing = true)
    {
        double sumIn = 0.0, sumOut = 0.0, peakInTick = 0.0, peakOutTick = 0.0;
        for (int n = 0; n < samplesPerTick; ++n, ++sampleIndex)
        {
            const auto t = (double) sampleIndex / sampleRate;
            // Slow swell, a bass line, a chord, a bright lead panned right and a little noise.
            const auto swell = 0.55 + 0.45 * std::sin (2.0 * pi * 0.31 * t);
            const auto bass = 0.45 * std::sin (2.0 * pi * 55.0 * t + 0.3 * std::sin (2.0 * pi * 0.5 * t));
            const auto chord = 0.18 * (std::sin (2.0 * pi * 220.0 * t) + std::sin (2.0 * pi * 277.2 * t)
                                       + std::sin (2.0 * pi * 329.6 * t));
            // The chord's right channel comes from a wider-spaced microphone: the same notes, other phases.
            const auto chordRight = 0.18 * (std::sin (2.0 * pi * 220.0 * t + 1.1) + std::sin (2.0 * pi * 277.2 * t + 2.3)
                                            + std::sin (2.0 * pi * 329.6 * t + 0.7));
            const auto lead = 0.22 * std::sin (2.0 * pi * 1318.5 * t) * (0.5 + 0.5 * std::sin (2.0 * pi * 3.0 * t));
            const auto noise = 0.05 * nextNoise();
            const auto level = playing ? swell : 0.0;
            const auto left = level * (bass + chord + 0.3 * lead + noise);
            const auto right = level * (0.9 * bass + chordRight + lead - 0.6 * noise);

            // The "output": the same programme through a soft limiter, a little hotter.
            const auto outLeft = std::tanh (1.3 * left);
            const auto outRight = std::tanh (1.3 * right);

            sumIn += left * left + right * right;
            sumOut += outLeft * outLeft + outRight * outRight;
            peakInTick = std::max ({ peakInTick, std::abs (left), std::abs (right) });
            peakOutTick = std::max ({ peakOutTick, std::abs (outLeft), std::abs (outRight) });

            if (++decimation >= scopeStep)
            {
                decimation = 0;
                ring[(size_t) (2 * writeIndex)] = (float) outLeft;
                ring[(size_t) (2 * writeIndex + 1)] = (float) outRight;
                transferRing[(size_t) (2 * writeIndex)] = (float) (0.5 * (left + right));
                transferRing[(size_t) (2 * writeIndex + 1)] = (float) (0.5 * (outLeft + outRight));
                monoRing[(size_t) (2 * writeIndex)] = (float) left;
                monoRing[(size_t) (2 * writeIndex + 1)] = (float) outLeft;
                writeIndex = (writeIndex + 1) & (ringSize - 1);
                if (count < ringSize)
                    ++count;
            }
        }

        // 50 ms mean squares, as the processor smooths them.
        const auto a = std::exp (-samplesPerTick / (0.05 * sampleRate));
        meanSquareIn += (sumIn / (2.0 * samplesPerTick) - meanSquareIn) * (1.0 - a);
        meanSquareOut += (sumOut / (2.0 * samplesPerTick) - meanSquareOut) * (1.0 - a);
        rmsIn = (float) std::sqrt (meanSquareIn);
        rmsOut = (float) std::sqrt (meanSquareOut);
        peakIn = std::max (peakIn, (float) peakInTick);
        peakOut = std::max (peakOut, (float) peakOutTick);
        modulationPeak = (float) (peakInTick * 1.15);
        supplyDip = (float) std::min (0.06, 0.05 * meanSquareIn * 4.0);
        negWarn = negWarn || peakInTick > 0.8;
        negLimit = negLimit || peakInTick > 0.95;
        over125 = over125 || peakInTick > 1.1;
        lrLimit = lrLimit || std::abs (peakOutTick - peakInTick) > 0.4;
        ++ticks;
    }

    /** The processor's read-and-clear peak. */
    float takePeakIn() { return std::exchange (peakIn, 0.0f); }
    float takePeakOut() { return std::exchange (peakOut, 0.0f); }
    bool takeEvent (bool& flag) { return std::exchange (flag, false); }

    /** Layouts of the scope ring: (out L, out R), (dry mid, out mid), and (dry, out) of a mono signal. */
    enum Layout
    {
        stereoLayout = 0,
        transferLayout = 1,
        monoLayout = 2
    };

    int copyRing (float* destination, int layout = stereoLayout) const
    {
        const auto& source = layout == transferLayout ? transferRing : (layout == monoLayout ? monoRing : ring);
        std::copy (source.begin(), source.end(), destination);
        return writeIndex;
    }

    std::array<float, 2 * ringSize> ring {};
    std::array<float, 2 * ringSize> transferRing {};
    std::array<float, 2 * ringSize> monoRing {};
    int writeIndex = 0;
    int count = 0;
    float rmsIn = 0.0f, rmsOut = 0.0f;
    float modulationPeak = 0.0f, supplyDip = 0.0f;
    bool negWarn = false, negLimit = false, over125 = false, lrLimit = false;
    std::uint32_t ticks = 0;

private:
    static constexpr double pi = 3.14159265358979323846;

    double nextNoise()
    {
        noiseState = noiseState * 1664525u + 1013904223u;
        return (double) (noiseState >> 8) / (double) (1u << 24) * 2.0 - 1.0;
    }

    float peakIn = 0.0f, peakOut = 0.0f;
    double meanSquareIn = 0.0, meanSquareOut = 0.0;
    std::int64_t sampleIndex = 0;
    int decimation = 0;
    std::uint32_t noiseState = 12345u;
};
} // namespace metershots
