// Loading the built VST3 module through JUCE's VST3 hosting and driving it the way a DAW does.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

namespace j294host
{
/** Loads the first plug-in class of a VST3 bundle. Returns null and sets error on failure. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error,
                                                       juce::PluginDescription* description = nullptr);

/** The VST3 parameter ID that JUCE's wrapper derives from a plug-in's string parameter ID. */
juce::uint32 vst3ParamIdFor (const juce::String& stringId);

/** Finds a parameter by name, by its VST3 number or by the plug-in's string ID. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance,
                                              const juce::String& key);

/** True for the per-controller parameters that JUCE's VST3 wrapper adds for MIDI input. */
bool isMidiControllerParameter (const juce::AudioProcessorParameter& parameter);

/** A human-readable report of everything a host learns about the plug-in (the tool's "info"). */
juce::String describePlugin (const juce::File& bundle, juce::String& error);

struct ControlChange
{
    int controller = 0;
    int value = 0;
    int sampleOffset = 0;
};

struct RenderOptions
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    bool doublePrecision = false;
    /** Parameter key (see findParameter) and the text the parameter parses into its value. */
    std::vector<std::pair<juce::String, juce::String>> settings;
    /** Control Change messages on channel 1, sent in the first block. */
    std::vector<ControlChange> controlChanges;
};

struct SignalStats
{
    double rms = 0.0;
    double peak = 0.0;
};

SignalStats measure (const juce::AudioBuffer<float>& buffer);

struct RenderResult
{
    int latencySamples = 0;
    SignalStats input, output;
};

/** Applies the settings, prepares the instance and processes the whole input block by block.
    The output has the input's channel count and length. */
bool render (juce::AudioPluginInstance& instance,
             const juce::AudioBuffer<float>& input,
             juce::AudioBuffer<float>& output,
             const RenderOptions& options,
             RenderResult& result,
             juce::String& error);

/** Applies "key=text" settings to the parameters; false with an error for unknown keys. */
bool applySettings (juce::AudioPluginInstance& instance,
                    const std::vector<std::pair<juce::String, juce::String>>& settings,
                    juce::String& error);

/** Saves the state of one instance with changed parameters, restores it into a fresh instance and
    compares every parameter. Returns true when all match; the report lists each parameter. */
bool stateRoundTrip (const juce::File& bundle, juce::String& report);

bool readWav (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate, juce::String& error);
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, juce::String& error);
}
