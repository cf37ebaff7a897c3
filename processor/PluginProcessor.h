// The plug-in instance that the host drives: parameters, audio path, state.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "midi/MidiCcMap.h"

#include <atomic>
#include <functional>

/** Wraps a text-to-value function so that no text can bring a NaN or an infinity into a parameter:
    a non-finite result falls back to the parameter's cached value, or 0 when that is not finite. */
std::function<float (const juce::String&)> finiteOnly (std::function<float (const juce::String&)> parse,
                                                       const juce::Atomic<float>& cache);

class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::MultiTimer
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    bool supportsDoublePrecisionProcessing() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void timerCallback (int timerId) override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    //==============================================================================
    /** The ten host parameters, in host order. */
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    void addToTree (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                           const juce::String& id,
                           const juce::String& name,
                           juce::Atomic<float>& cache,
                           float min,
                           float max,
                           float interval,
                           float skew,
                           bool symmetricSkew,
                           std::function<juce::String (float, int)> valueToText,
                           std::function<float (const juce::String&)> textToValue);

    void addBoolToTree (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                               const juce::String& id,
                               const juce::String& name,
                               juce::Atomic<float>& cache,
                               std::function<juce::String (float, int)> valueToText,
                               std::function<float (const juce::String&)> textToValue);

    /** No channel mode: presets carry no mode suffix. */
    int getChannelMode() const noexcept { return 0; }

    /** Puts every parameter whose value went non-finite back to its default. Runs on timer 2. */
    void runHousekeeping();

    static constexpr int housekeepingTimerId = 2;
    static constexpr int housekeepingIntervalMs = 30;

    //==============================================================================
    juce::CriticalSection stateLock;

    juce::StringArray parameterIds;

    // Plain values of the ten parameters, mirrored for the audio thread (parameter order).
    juce::Atomic<float> depthCache { 0.95f };
    juce::Atomic<float> driveCache { 0.0f };
    juce::Atomic<float> sagCache { 0.0f };
    juce::Atomic<float> biasCache { 0.0f };
    juce::Atomic<float> mismatchCache { 0.0f };
    juce::Atomic<float> inputTrimCache { 0.0f };
    juce::Atomic<float> outputTrimCache { 0.0f };
    juce::Atomic<float> mixCache { 0.0f };
    juce::Atomic<float> bypassCache { 0.0f };
    juce::Atomic<float> infoDumpCache { 0.0f };

    std::atomic<bool> repairRequested { false };

    juce::AudioProcessorValueTreeState apvts;
    MidiCcMap midiMap { &apvts };

private:
    template <typename Sample>
    void processPassThrough (juce::AudioBuffer<Sample>&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
