// Loading the built VST3 module through JUCE's VST3 hosting and driving it the way a DAW does.
#include "HostSession.h"

#include <juce_audio_formats/juce_audio_formats.h>

// The VST3 SDK header supplies IAudioProcessor, which deliverHostCallbacks queries for the latency
// the plug-in's processor reports; the listed warnings are silenced only around this include.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wsign-conversion", "-Wzero-as-null-pointer-constant",
                                     "-Wextra-semi", "-Wnon-virtual-dtor", "-Wcast-align", "-Wold-style-cast")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cmath>
#include <fstream>
#include <limits>

namespace j294host
{
// Scans the bundle with JUCE's VST3 format and instantiates the first class found. Every null
// return leaves a non-empty error, set here or by JUCE.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error,
                                                       juce::PluginDescription* description)
{
    // A missing path is caught first so the message names it, rather than reporting an empty scan.
    if (! bundle.exists())
    {
        error = "no such bundle: " + bundle.getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // findAllTypesForFile adds one description for each plug-in class the module offers; only
    // types[0] is used below.
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.isEmpty())
    {
        error = "the bundle offers no plug-in: " + bundle.getFullPathName();
        return nullptr;
    }

    // The description is copied before instantiation, so the caller gets it even when creating the
    // instance fails.
    if (description != nullptr)
        *description = *types[0];

    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    // createInstanceFromDescription can fail without writing an error; this keeps the rule that a
    // null instance always comes with a message.
    if (instance == nullptr && error.isEmpty())
        error = "the plug-in could not be instantiated";
    return instance;
}

// hashCode gives a signed int; after the cast, a negative hash becomes a large unsigned value, and
// the mask then limits the result to 0..0x7fffffff.
juce::uint32 vst3ParamIdFor (const juce::String& stringId)
{
    // JUCE's VST3 wrapper hashes the string ID and clears the top bit for host compatibility.
    return static_cast<juce::uint32> (stringId.hashCode()) & 0x7fffffffu;
}

// Parameters are tried in the instance's order and the first match wins. A case-insensitive name
// match is checked before the ID, so a name equal to another parameter's ID can shadow it.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& key)
{
    // The key's derived number as decimal text, so a plug-in's string ID still matches a parameter
    // whose hosted ID is only that number.
    const auto hashed = juce::String (vst3ParamIdFor (key));
    for (auto* parameter : instance.getParameters())
    {
        if (parameter->getName (1024).equalsIgnoreCase (key))
            return parameter;
        // Only hosted parameters carry an ID; any other parameter can be found by name alone.
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == key || withId->getParameterID() == hashed)
                return parameter;
    }
    return nullptr;
}

namespace
{
juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

// Mono and stereo get short names; any other set falls back to JUCE's description.
juce::String layoutName (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() ? "mono" : set == juce::AudioChannelSet::stereo() ? "stereo" : set.getDescription();
}

// checkBusesLayoutSupported only asks and does not apply the layout, so describePlugin can probe
// all four combinations on one instance.
bool supportsLayout (juce::AudioPluginInstance& instance,
                     const juce::AudioChannelSet& in,
                     const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return instance.checkBusesLayoutSupported (layout);
}
} // namespace

/** A VST3 plug-in reports a new latency through a component restart that reaches the host on its
    message loop, as in a DAW; JUCE's plug-ins on Linux send it from a message thread of their own
    until an editor hands them the host's run loop, so it may come late. Runs the host's loop until its
    view of the latency is what the plug-in's audio processor reports, or for at most a few seconds. */
static void deliverHostCallbacks (juce::AudioPluginInstance& instance)
{
    // At most 5000 / 10 = 500 turns of the loop.
    constexpr int limitMilliseconds = 5000, stepMilliseconds = 10;
    // The visitor records the IComponent only when the instance is a VST3 client; otherwise the
    // pointer stays null.
    struct ComponentOf final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance.getExtensions (visitor);
    // The query yields null when there is no component or it does not offer IAudioProcessor.
    const Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> processor (visitor.component);
    for (int waited = 0; waited < limitMilliseconds; waited += stepMilliseconds)
    {
        // The loop dispatches before it compares, so every call runs the message loop for at least
        // one 10 ms step, even when the latencies already agree.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (stepMilliseconds);
        // Without a processor there is nothing to compare with, so it returns after that first
        // step.
        if (processor == nullptr || instance.getLatencySamples() == static_cast<int> (processor->getLatencySamples()))
            return;
    }
}

bool isMidiControllerParameter (const juce::AudioProcessorParameter& parameter)
{
    // JUCE's VST3 wrapper adds one hidden parameter per MIDI channel and controller so that hosts
    // can deliver Control Changes; they are not the plug-in's own parameters.
    return parameter.getName (1024).startsWith ("MIDI CC ");
}

// Loads its own instance at 48000 Hz with 512-sample blocks; on failure it returns an empty string
// and leaves loadPlugin's error.
juce::String describePlugin (const juce::File& bundle, juce::String& error)
{
    juce::PluginDescription description;
    auto instance = loadPlugin (bundle, 48000.0, 512, error, &description);
    if (instance == nullptr)
        return {};

    juce::StringArray lines;
    lines.add ("bundle: " + bundle.getFullPathName());
    lines.add ("name: " + description.name);
    lines.add ("vendor: " + description.manufacturerName);
    lines.add ("category: " + description.category);
    lines.add ("version: " + description.version);
    lines.add ("instrument: " + juce::String (description.isInstrument ? "yes" : "no"));

    // Four combinations: mono and stereo on each side.
    const juce::AudioChannelSet sets[] = { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() };
    for (const auto& in : sets)
        for (const auto& out : sets)
            lines.add ("layout " + layoutName (in) + "->" + layoutName (out) + ": "
                       + (supportsLayout (*instance, in, out) ? "yes" : "no"));

    // The bypass parameter is recognised later by pointer identity.
    const auto* bypass = instance->getBypassParameter();
    const auto& parameters = instance->getParameters();
    int midiControllerParameters = 0;
    for (auto* parameter : parameters)
        if (isMidiControllerParameter (*parameter))
            ++midiControllerParameters;
    // The count excludes the wrapper's MIDI CC parameters, which get a count of their own.
    lines.add ("parameters: " + juce::String (parameters.size() - midiControllerParameters));
    lines.add ("midi controller parameters: " + juce::String (midiControllerParameters));
    for (auto* parameter : parameters)
    {
        if (isMidiControllerParameter (*parameter))
            continue;

        juce::String id;
        // Parameters that are not hosted parameters are listed with an empty id.
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            id = withId->getParameterID();

        juce::String line;
        line << "param " << parameter->getParameterIndex() << ": id=" << id
             << " name=" << quoted (parameter->getName (1024))
             << " automatable=" << (parameter->isAutomatable() ? "yes" : "no")
             << " bypass=" << (parameter == bypass ? "yes" : "no")
             << " default=" << juce::String (parameter->getDefaultValue(), 6)
             << " " << quoted (parameter->getText (parameter->getDefaultValue(), 1024))
             << " texts=";
        // Texts at five normalised points; each is followed by a comma except the one at 1.0.
        for (auto v : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
            line << quoted (parameter->getText (v, 1024)) << (v < 1.0f ? "," : "");
        lines.add (line);
    }

    lines.add ("programs: " + juce::String (instance->getNumPrograms()));
    for (int i = 0; i < instance->getNumPrograms(); ++i)
        lines.add ("program " + juce::String (i) + ": " + quoted (instance->getProgramName (i)));
    lines.add ("tail: " + juce::String (instance->getTailLengthSeconds()));
    lines.add ("midi in: " + juce::String (instance->acceptsMidi() ? "yes" : "no"));
    lines.add ("midi out: " + juce::String (instance->producesMidi() ? "yes" : "no"));

    // For each rate, the instance is configured for 2 in and 2 out, prepared, given time for the
    // latency restart to reach the host, and released, so every rate starts from a released
    // instance.
    for (auto rate : { 44100.0, 96000.0, 192000.0 })
    {
        instance->setPlayConfigDetails (2, 2, rate, 512);
        instance->prepareToPlay (rate, 512);
        deliverHostCallbacks (*instance);
        lines.add ("latency@" + juce::String (static_cast<int> (rate)) + ": "
                   + juce::String (instance->getLatencySamples()));
        instance->releaseResources();
    }

    return lines.joinIntoString ("\n") + "\n";
}

// Squares are summed in double across all channels together: a stereo buffer of two samples per
// channel, all 0.5, gives sum 1.0, count 4, rms 0.5 and peak 0.5. An empty buffer gives zero for
// both.
SignalStats measure (const juce::AudioBuffer<float>& buffer)
{
    SignalStats stats;
    double sum = 0.0;
    const auto count = static_cast<double> (buffer.getNumChannels()) * buffer.getNumSamples();
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto v = static_cast<double> (buffer.getSample (ch, i));
            sum += v * v;
            stats.peak = std::max (stats.peak, std::abs (v));
        }
    stats.rms = count > 0 ? std::sqrt (sum / count) : 0.0;
    return stats;
}

// Stops at the first unknown key; settings before it stay applied. Each text goes through the
// parameter's own getValueForText.
bool applySettings (juce::AudioPluginInstance& instance,
                    const std::vector<std::pair<juce::String, juce::String>>& settings,
                    juce::String& error)
{
    for (const auto& [key, text] : settings)
    {
        auto* parameter = findParameter (instance, key);
        if (parameter == nullptr)
        {
            error = "unknown parameter: " + key;
            return false;
        }
        parameter->setValueNotifyingHost (parameter->getValueForText (text));
    }
    return true;
}

namespace
{
// Processes the input in blocks of blockSize, and the last block is shorter: 1000 samples at 512
// give blocks of 512 and 488. Samples are converted to Sample on the way in and back to float on
// the way out.
template <typename Sample>
void processAll (juce::AudioPluginInstance& instance,
                 const juce::AudioBuffer<float>& input,
                 juce::AudioBuffer<float>& output,
                 const RenderOptions& options)
{
    const auto channels = input.getNumChannels();
    const auto total = input.getNumSamples();
    juce::AudioBuffer<Sample> block (channels, options.blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += options.blockSize)
    {
        const auto n = std::min (options.blockSize, total - start);
        // avoidReallocating lets the shorter last block reuse the storage; the contents are
        // overwritten just below.
        block.setSize (channels, n, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                block.setSample (ch, i, static_cast<Sample> (input.getSample (ch, start + i)));

        // Clearing each block means the control changes go out only in the first block. Offsets
        // are clamped into that block: offset 600 with a first block of 512 lands at 511. Empty
        // input processes no block and sends none.
        midi.clear();
        if (start == 0)
            for (const auto& cc : options.controlChanges)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, cc.controller, cc.value),
                               juce::jlimit (0, n - 1, cc.sampleOffset));

        instance.processBlock (block, midi);

        // Writes into output at start + i, so output must already hold the input's length; render
        // sizes it.
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                output.setSample (ch, start + i, static_cast<float> (block.getSample (ch, i)));
    }
}
} // namespace

bool render (juce::AudioPluginInstance& instance,
             const juce::AudioBuffer<float>& input,
             juce::AudioBuffer<float>& output,
             const RenderOptions& options,
             RenderResult& result,
             juce::String& error)
{
    // Only one or two channels pass; the same set is used for input and output.
    const auto channels = input.getNumChannels();
    if (channels < 1 || channels > 2)
    {
        error = "the input must be mono or stereo";
        return false;
    }

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! instance.setBusesLayout (layout))
    {
        error = "the plug-in refuses the " + layoutName (set) + " layout";
        return false;
    }

    // Settings are applied before prepareToPlay. A failure here leaves the layout set above in
    // place.
    if (! applySettings (instance, options.settings, error))
        return false;

    // Double precision is used only when it is both asked for and supported; otherwise processing
    // is in float.
    const auto useDouble = options.doublePrecision && instance.supportsDoublePrecisionProcessing();
    instance.setProcessingPrecision (useDouble ? juce::AudioProcessor::doublePrecision
                                               : juce::AudioProcessor::singlePrecision);
    instance.setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
    instance.prepareToPlay (options.sampleRate, options.blockSize);
    // The latency is read after the host callbacks, so it reflects the prepared state rather than
    // an older value.
    deliverHostCallbacks (instance);
    result.latencySamples = instance.getLatencySamples();

    output.setSize (channels, input.getNumSamples());
    output.clear();
    if (useDouble)
        processAll<double> (instance, input, output, options);
    else
        processAll<float> (instance, input, output, options);
    // Resources are released before measuring; measure only reads the buffers.
    instance.releaseResources();

    result.input = measure (input);
    result.output = measure (output);
    return true;
}

bool stateRoundTrip (const juce::File& bundle, juce::String& report)
{
    juce::String error;
    auto source = loadPlugin (bundle, 48000.0, 512, error);
    // The second instance is loaded only if the first succeeds; both use 48000 Hz and 512 samples.
    auto target = source != nullptr ? loadPlugin (bundle, 48000.0, 512, error) : nullptr;
    if (source == nullptr || target == nullptr)
    {
        report = error;
        return false;
    }

    // Move every parameter away from its default to a value that is distinct per parameter.
    const auto& parameters = source->getParameters();
    for (auto* parameter : parameters)
    {
        if (isMidiControllerParameter (*parameter))
            continue;
        const auto steps = parameter->getNumSteps();
        // Two-step parameters are flipped to the other end. Others are moved by 0.37 + 0.05 ×
        // index, wrapped into [0, 1): default 0.2 at index 3 gives 0.72, and default 0.0 at index
        // 13 gives 1.02, which wraps to 0.02.
        const auto wanted = steps == 2 ? (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f)
                                       : std::fmod (parameter->getDefaultValue() + 0.37f
                                                        + 0.05f * static_cast<float> (parameter->getParameterIndex()),
                                                    1.0f);
        parameter->setValueNotifyingHost (wanted);
    }

    // The changes reach the plug-in's processor with the next processed block.
    source->prepareToPlay (48000.0, 512);
    // One silent stereo block of 512 samples is enough to carry the changes into the processor
    // before the state is saved.
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    juce::MidiBuffer midi;
    source->processBlock (silence, midi);
    source->releaseResources();

    juce::MemoryBlock state;
    source->getStateInformation (state);
    target->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    // Starts false for an empty state, so a plug-in that saves nothing never passes.
    bool allMatch = state.getSize() > 0;
    juce::StringArray lines;
    lines.add ("state bytes: " + juce::String (static_cast<juce::int64> (state.getSize())));
    const auto& restored = target->getParameters();
    // Parameters are paired by index. An index the target lacks reads as -1, so it mismatches and
    // is reported as missing. Values count as equal within 1e-6.
    for (int i = 0; i < parameters.size(); ++i)
    {
        if (isMidiControllerParameter (*parameters[i]))
            continue;
        const auto expected = parameters[i]->getValue();
        const auto actual = i < restored.size() ? restored[i]->getValue() : -1.0f;
        const auto same = std::abs (expected - actual) < 1.0e-6f;
        allMatch = allMatch && same;
        lines.add (parameters[i]->getName (1024) + ": " + parameters[i]->getText (expected, 1024)
                   + (same ? " == " : " != ") + (i < restored.size() ? restored[i]->getText (actual, 1024) : "missing"));
    }
    lines.add (allMatch ? "state round trip: OK" : "state round trip: MISMATCH");
    report = lines.joinIntoString ("\n") + "\n";
    return allMatch;
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate, juce::String& error)
{
    juce::WavAudioFormat wav;
    auto stream = file.createInputStream();
    if (stream == nullptr)
    {
        error = "cannot open " + file.getFullPathName();
        return false;
    }
    // The reader takes the stream as soon as it is handed over, so the stream is released from its
    // unique_ptr here.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    // Anything but one or two channels is rejected, and so is a length beyond int, because
    // AudioBuffer sizes are int.
    if (reader == nullptr || reader->numChannels < 1 || reader->numChannels > 2
        || reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = "not a mono or stereo WAV file: " + file.getFullPathName();
        return false;
    }
    buffer.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    // Reads the whole file into the buffer, taking both the left and right channels of the reader.
    if (! reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true))
    {
        error = "cannot read the samples of " + file.getFullPathName();
        return false;
    }
    // sampleRate is written only on success.
    sampleRate = reader->sampleRate;
    return true;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, juce::String& error)
{
    // The file is built in memory and then written over the target in place: deleting the target
    // first would unlink whatever node the path names (a symbolic link, or /dev/null for a root
    // user), and write errors, a full disk included, must reach the caller.
    juce::MemoryBlock bytes;
    {
        juce::WavAudioFormat wav;
        auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (buffer.getNumChannels()), 32, {}, 0));
        if (writer == nullptr)
        {
            error = "cannot encode WAV at " + juce::String (sampleRate) + " Hz";
            return false;
        }
        // The stream is released only once the writer exists; if creation fails, the unique_ptr
        // still owns the stream and deletes it.
        stream.release(); // the writer owns it now
        if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
        {
            error = "cannot encode WAV";
            return false;
        }
    } // the writer completes the header as it goes

    // Truncating the existing file in place keeps whatever node the path names; checking the
    // stream after close also catches errors that occur while the data is flushed.
    std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out.write (static_cast<const char*> (bytes.getData()), static_cast<std::streamsize> (bytes.getSize()));
    out.close();
    if (! out)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}
}
