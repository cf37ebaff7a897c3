// Generated stereo test signals for rendering through the plug-in without an input file. Shared by the
// host tool, its tests and the engine reference render.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace j294host
{
/** Names accepted by makeTestSignal, for usage texts. */
inline juce::StringArray testSignalNames()
{
    return { "program", "sine", "impulse", "noise", "silence" };
}

/** Fills a new stereo buffer of the given length with the named signal; false for unknown names.
    "program" is the default: two detuned tones with a slow level swell, different in each channel,
    so both the sum and the difference paths of the model are exercised. */
inline bool makeTestSignal (const juce::String& name, double sampleRate, int numSamples,
                            juce::AudioBuffer<float>& out)
{
    out.setSize (2, numSamples);
    out.clear();
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    if (name == "program")
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = i / sampleRate;
            const auto swell = 0.5 + 0.5 * std::sin (twoPi * 0.25 * t); // slow level ride
            const auto a = std::sin (twoPi * 110.0 * t) + 0.5 * std::sin (twoPi * 330.7 * t);
            const auto b = std::sin (twoPi * 164.8 * t) + 0.4 * std::sin (twoPi * 659.3 * t);
            out.setSample (0, i, static_cast<float> (0.25 * swell * (a + 0.3 * b)));
            out.setSample (1, i, static_cast<float> (0.25 * swell * (0.3 * a + b)));
        }
        return true;
    }
    if (name == "sine") // 1 kHz at -20 dBFS in both channels
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto v = static_cast<float> (0.1 * std::sin (twoPi * 1000.0 * i / sampleRate));
            out.setSample (0, i, v);
            out.setSample (1, i, v);
        }
        return true;
    }
    if (name == "impulse")
    {
        if (numSamples > 0)
        {
            out.setSample (0, 0, 0.5f);
            out.setSample (1, 0, 0.5f);
        }
        return true;
    }
    if (name == "noise") // white noise at about -20 dBFS RMS, fixed seed so renders repeat
    {
        juce::Random random (294);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                out.setSample (ch, i, 0.17f * (2.0f * random.nextFloat() - 1.0f));
        return true;
    }
    return name == "silence";
}
} // namespace j294host
