// The plug-in instance that the host drives: parameters, audio path, meter feed and state.
#pragma once

#include "dsp/ModulatorStage.h"
#include "dsp/TransmitterEngine.h"
#include "midi/MidiCcMap.h"
#include "presets/PresetData.h"
#include "presets/SavePlanning.h"
#include "processor/ABSlotStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

/** Wraps a text-to-value function so that no text can bring a NaN or an infinity into a parameter:
    a non-finite result falls back to the parameter's cached value, or 0 when that is not finite. */
std::function<float (const juce::String&)> finiteOnly (std::function<float (const juce::String&)> parse,
                                                       const juce::Atomic<float>& cache);

/** A linear ramp advanced one sample at a time; it lands exactly on its target. */
struct LinearRamp
{
    double current = 0.0;
    double target = 0.0;
    double step = 0.0;
    int countdown = 0;

    void advance() noexcept
    {
        if (countdown > 0 && --countdown > 0)
            current += step;
        else
            current = target;
    }

    void jumpToTarget() noexcept
    {
        current = target;
        step = 0.0;
        countdown = 0;
    }
};

/** The bypass crossfade: 0 is the processed output, 1 the delayed dry signal. */
struct BypassRamp
{
    double current = 0.0;
    double target = 0.0;
    int countdown = 0;
    double step = 0.0;
    int length = 0;

    void jumpTo (double value) noexcept
    {
        current = target = value;
        countdown = 0;
    }
};

class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::MultiTimer
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    bool supportsDoublePrecisionProcessing() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    void reset() override;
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
    /** The ten host parameters, in host order; fills parameterIds. */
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

    //==============================================================================
    // Presets and A/B: turning the parameters into a PresetData and back.

    /** The current values of every parameter but Dump Info, tiny values stored as exactly 0. */
    PresetData capturePresetRecord (const juce::String& name, const juce::String& note);

    /** The current sound for an A/B slot: no name, no note, no Bypass. */
    PresetData captureSlotRecord();

    /** Sets every differing parameter of the record, each as one complete host gesture. */
    void applyParameterSnapshot (const PresetData& record);

    /** Applies a preset (missing parameters take their defaults, Bypass only when the record holds
        it) and seeds both A/B slots with it under the given name. */
    void applyPresetRecord (const PresetData& record, const juce::String& name);

    /** Loads the bank's Default preset once per instance, leaving Bypass as it is. */
    void loadStartupDefaultPreset();

    /** Writes the Default preset with the current (default) values when the bank has none. */
    void writeStartupDefaultIfMissing();

    /** Records the preset last loaded or written (the browser calls it after a load, save or rename),
        with the file's stamp as it is now. */
    void setCurrentPresetRecord (const juce::File& file, const juce::String& name);
    /** The same with the stamp noted before the file was read, so that a write by someone else
        between that note and the read shows as a change on disk at the next SAVE. */
    void setCurrentPresetRecord (const juce::File& file, const juce::String& name, const FileStamp& stampAsRead);
    /** The same with only a whole-second modification time noted. */
    void setCurrentPresetRecord (const juce::File& file, const juce::String& name, juce::int64 modificationTimeAsRead);

    /** A copy of the loaded preset's file, taken under stateLock; empty when nothing is loaded. */
    juce::File getCurrentPresetFile();

    /** The loaded preset's file and the stamp it was recorded with, read together. */
    struct LoadedPresetRecord
    {
        juce::File file;
        /** What the file was when it was recorded; compare with isStale. */
        FileStamp stamp;
    };
    LoadedPresetRecord getLoadedPresetRecord();

    /** The name of the preset last loaded or written; empty when none was. */
    juce::String getCurrentPresetName();

    /** Renews the recorded stamp after the plug-in itself rewrote the file, when it is the loaded
        preset; the name stays. */
    void renewLoadedPresetStamp (const juce::File& file);

    /** Follows the loaded preset when a folder above it moved: the file did not change by the move,
        so the name and stamp go with it. Nothing happens when it does not lie below oldFolder. */
    void moveLoadedPresetRecord (const juce::File& oldFolder, const juce::File& newFolder);

    /** Empties the loaded preset's file and stamp when it is the trashed file or lies in the trashed
        folder; the name stays, so the bar keeps showing it. */
    void forgetLoadedPresetWithin (const juce::File& trashed);

    /** Why the start-up Default could not be written, handed over once: the first editor shows it. */
    juce::String takeStartupDefaultError();

    /** Whether the host state carried an editor width (under either key). */
    bool hasStoredEditorWidth();

    /** Keeps the editor's width for the next window and in the host state. */
    void storeEditorWidth (int width);

    /** The note the start-up Default preset is written with. */
    static inline const juce::String startupDefaultNote {
        "Loaded on every new instance of J294. Save over it to make your own starting point."
    };

    /** Seeds the A/B slots on the message thread after a host state arrived on another thread;
        several triggers before it runs give one seeding with the last name. */
    struct SlotSeeder final : juce::AsyncUpdater
    {
        explicit SlotSeeder (PluginProcessor* ownerToUse) : owner (ownerToUse) {}
        ~SlotSeeder() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override;
        PluginProcessor* owner;
    };

    /** No channel mode: presets carry no mode suffix. */
    int getChannelMode() const noexcept { return 0; }

    /** Timer 2: saves changed MIDI mappings and repairs parameters that went non-finite. */
    void runHousekeeping();

    static constexpr int housekeepingTimerId = 2;
    static constexpr int housekeepingIntervalMs = 30;
    static constexpr int scopeRingSize = 4096;

    //==============================================================================
    // Audio path steps, public so that tests can drive them one at a time.
    template <typename Sample>
    void processInChunks (juce::AudioBuffer<Sample>& buffer);

    template <typename Sample>
    void processAudioBlock (juce::AudioBuffer<Sample>& chunk);

    /** Hands the cached control values (with the neutralise mask applied) to the model. */
    void updateSmoothingTargets (bool mono);

    /** Runs the transmitter model over one chunk, in place. */
    void runEngineBlock (double* left, double* right, int numSamples, bool mono);

    /** Offline renders start from a clean model, and restart it whenever the transport jumps. */
    void detectTransportJump (int numSamples);

    //==============================================================================
    // What the editor reads (all lock-free).

    /** Copies the 4096 scope pairs (x0, y0, x1, y1, ...) and returns the write index read after
        the copy: the oldest pair is there, the newest just before it. */
    int copyScopeRing (float* destination8192) const noexcept;

    /** The scope layout (-1 before the first chunk, 0, 1 or 2) and, through count, the number of
        valid pairs of that layout. */
    int getScopeMode (int& count) const noexcept;

    //==============================================================================
    juce::MessageManager::Lock messageManagerLock;
    juce::CriticalSection stateLock;

    // The loaded preset, guarded by stateLock.
    juce::File currentPresetFile;
    juce::int64 currentPresetMtime = 0;
    /** The whole stamp behind currentPresetMtime (which the host state stores alone). */
    FileStamp currentPresetStamp;
    juce::String currentPresetName;
    std::atomic<int> stateLoadCounter { 0 };
    /** Why the start-up Default could not be written, for the first editor to show; guarded by
        stateLock, cleared by that editor. */
    juce::String startupDefaultError;

    bool startupDefaultLoaded = false;

    // View settings kept in the host state; written by the editor, read by the audio thread.
    std::atomic<float> negWarnThreshold { 95.0f }; // percent
    std::atomic<float> vuCalibration { -18.0f };   // dBFS
    std::atomic<int> scopeView { 0 };
    std::atomic<int> editorWidth { 910 };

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

    std::atomic<bool> viewSettingsDirty { false };

    int preparedBlockSize = 0;
    bool justPrepared = false;
    int chunkOffset = 0;

    std::atomic<bool> repairRequested { false };

    // Transport-jump tracker for offline renders.
    bool transportPrimed = false;
    bool haveSamplePosition = false;
    juce::int64 expectedSamplePosition = 0;
    bool havePpqPosition = false;
    double expectedPpqPosition = 0.0;

    juce::AudioProcessorValueTreeState apvts;

    /** Control Change to parameter bindings, consulted on the audio thread. */
    MidiCcMap midiMap { &apvts };

    ABSlotStore abSlots { this };
    juce::String slotSeederName; // guarded by stateLock
    SlotSeeder slotSeeder { this };

    // The transmitter model: the engine drives the stage it is given. The stage is declared first:
    // turning the address of a member not yet constructed into a base-class pointer is undefined.
    j294::stage::ModulatorStage stage { j294::stage::pushPullTriodeCoefficients };
    TransmitterEngine engine { &stage };
    juce::CriticalSection modelLock;

    /** Bits of the controls the editor wants heard at their neutral value (see neutraliseBits). */
    std::atomic<int> neutraliseMask { 0 };

    //==============================================================================
    // Meter feed: the scope ring. Entries are relaxed atomics so that the editor's copy never
    // races with the audio thread; a copy that overlaps a chunk may mix old and new pairs.
    struct ScopePoint
    {
        std::atomic<float> x { 0.0f };
        std::atomic<float> y { 0.0f };
    };
    std::array<ScopePoint, scopeRingSize> scopeRing;
    std::atomic<int> scopeWriteIndex { 0 };
    int scopeDecimationCounter = 0;
    int scopeStep = 8;
    std::atomic<int> scopeMode { -1 };
    std::atomic<int> scopeCount { 0 };
    int scopeLayout = -1;
    int scopeFill = 0;

    juce::AudioBuffer<double> workBuffer, dryBuffer;

    std::vector<double> dryDelayLeft, dryDelayRight;
    int dryDelayIndex = 0;
    int dryDelayLength = 0;

    LinearRamp inputTrimRamp, outputTrimRamp, wetRamp;
    double inputGain = 1.0, outputGain = 1.0;
    double preparedSampleRate = 44100.0;

    BypassRamp bypassRamp;
    bool hostBypass = false;
    bool justReset = true;

    // Meter feed: levels. Index 0 is the input, 1 the output.
    std::array<double, 2> meterPower {};
    std::array<double, 2> meterMeanSquare {};
    std::atomic<float> rmsIn { 0.0f }, rmsOut { 0.0f };
    std::atomic<float> peakIn { 0.0f }, peakOut { 0.0f };
    double matchSmoothed = 0.0;
    std::atomic<float> matchDb { 0.0f };
    std::atomic<bool> matchResetRequest { false };

private:
    /** Neutralise-mask bits: each forces one control to its neutral value on the audio path. */
    enum NeutraliseBits
    {
        neutraliseDrive = 0x01,
        neutraliseSag = 0x02,
        neutraliseBias = 0x04,
        neutraliseMismatch = 0x08,
        neutraliseInputTrim = 0x10,
        neutraliseOutputTrim = 0x20,
        neutraliseMix = 0x40,
        neutraliseDepth = 0x80
    };

    template <typename Sample>
    void processWholeBlock (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi);

    void retargetTrim (LinearRamp& ramp, double newTarget, double fullRange) const noexcept;
    void resetModelAndDryPath() noexcept;
    void clearDryDelay() noexcept;

    void settleScopeLayout (bool mono) noexcept;
    /** Hands one sample pair in every `scopeStep` to the scope; inline, as it runs for every sample. */
    void writeScopePoint (double dryL, double dryR, double outL, double outR) noexcept
    {
        if (++scopeDecimationCounter < scopeStep)
            return;
        scopeDecimationCounter = 0;
        storeScopePoint (dryL, dryR, outL, outR);
    }
    void storeScopePoint (double dryL, double dryR, double outL, double outR) noexcept;
    void publishLevels (int numSamples, double sumIn, double peakInChunk, double sumOut, double peakOutChunk) noexcept;

    // Guards the destructor against a housekeeping pass still running on the message thread.
    std::atomic<int> housekeepingCallers { 0 };
    std::atomic<bool> shuttingDown { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
