// Generated stereo test signals for rendering through the plug-in without an input file.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace j294host
{
/** Names accepted by makeTestSignal, for usage texts. */
juce::StringArray testSignalNames();

/** Fills a new stereo buffer of the given length with the named signal; false for unknown names.
    "program" is the default: two detuned tones with a slow level swell, different in each channel,
    so both the sum and the difference paths of the model are exercised. */
bool makeTestSignal (const juce::String& name, double sampleRate, int numSamples,
                     juce::AudioBuffer<float>& out);
}
