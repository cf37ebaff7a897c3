// A loud, busy stereo programme for driving a real processor: a kick that pushes the transmitter into
// its limits, a bass line, a wide pad and hats. Shared by the editor render tool and the editor
// benchmark, so both see every meter move.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace j294tools
{
class BusyProgramme
{
public:
    explicit BusyProgramme (double rate = 48000.0) : sampleRate (rate) {}

    /** Writes the next numSamples of the programme into the first channels of the buffer (one or two). */
    void render (juce::AudioBuffer<float>& buffer, int numSamples)
    {
        constexpr double twoPi = 6.283185307179586;
        const auto stereo = buffer.getNumChannels() > 1;
        auto* left = buffer.getWritePointer (0);
        auto* right = stereo ? buffer.getWritePointer (1) : nullptr;

        for (int n = 0; n < numSamples; ++n, ++position)
        {
            const auto t = (double) position / sampleRate;
            const auto beat = std::fmod (t, 0.5);
            const auto kick = 0.9 * std::exp (-beat * 18.0) * std::sin (twoPi * (48.0 + 90.0 * std::exp (-beat * 40.0)) * beat);
            const auto bass = 0.35 * std::sin (twoPi * (std::fmod (t, 2.0) < 1.0 ? 55.0 : 73.4) * t);
            const auto pad = 0.12 * std::sin (twoPi * 261.6 * t) + 0.1 * std::sin (twoPi * 329.6 * t + 0.8);
            const auto padSide = 0.12 * std::sin (twoPi * 261.6 * t + 1.9) + 0.1 * std::sin (twoPi * 392.0 * t);
            noise = noise * 1664525u + 1013904223u;
            const auto hat = 0.08 * std::exp (-std::fmod (t + 0.25, 0.5) * 60.0) * ((double) (noise >> 8) / 8388608.0 - 1.0);

            const auto l = kick + bass + pad + hat;
            const auto r = kick + 0.8 * bass + padSide - hat;
            if (stereo)
            {
                left[n] = (float) l;
                right[n] = (float) r;
            }
            else
            {
                left[n] = (float) (0.5 * (l + r));
            }
        }
    }

private:
    double sampleRate;
    juce::int64 position = 0;
    juce::uint32 noise = 1;
};
} // namespace j294tools
