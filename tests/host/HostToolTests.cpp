// Drives the built VST3 module through JUCE's VST3 hosting, the way a DAW does.
#include "HostSession.h"
#include "StoredState.h"
#include "support/NeedsDisplay.h"
#include "support/PrintedAssertions.h"
#include "support/PromptCall.h"
#include "tools/support/TolerateXErrors.h"
#include "tools/support/TestSignals.h"
#include "tools/support/ToolSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sys/stat.h>

namespace
{
// Every test reaches the built module through the path the build defines as J294_BUNDLE_PATH.
juce::File bundle()
{
    return juce::File (J294_BUNDLE_PATH);
}

// The load failure is only recorded with EXPECT_NE, so a null instance still comes back and each
// caller must ASSERT on it before use.
std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
{
    juce::String error;
    auto instance = j294host::loadPlugin (bundle(), rate, block, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

// Splits the host's description of the module into lines; any error text fails the calling test
// but the lines, possibly empty, are still returned.
juce::StringArray infoLines()
{
    juce::String error;
    const auto text = j294host::describePlugin (bundle(), error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return juce::StringArray::fromLines (text);
}
} // namespace

TEST (HostTool, ListsTheModuleLikeADaw)
{
    const auto lines = infoLines();
    // StringArray::contains compares whole lines, so each entry must match a line exactly; the
    // latency lines show the value chosen by sample rate: 123 at 44.1 kHz, 99 at 96 kHz and 0 at
    // 192 kHz.
    for (const auto* expected : { "name: J294 Tenvora",
                                  "vendor: Velloran",
                                  "category: Fx|Distortion",
                                  "version: 1.0.0",
                                  "instrument: no",
                                  "layout mono->mono: yes",
                                  "layout mono->stereo: no",
                                  "layout stereo->mono: no",
                                  "layout stereo->stereo: yes",
                                  "parameters: 10",
                                  "tail: 0",
                                  "midi in: yes",
                                  "midi out: no",
                                  "latency@44100: 123",
                                  "latency@96000: 99",
                                  "latency@192000: 0" })
        EXPECT_TRUE (lines.contains (expected)) << expected;
}

TEST (HostTool, ShowsTheTenParametersWithTheirTexts)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    struct Row
    {
        const char* name;
        bool automatable;
        const char* defaultText;
        const char* textAtZero;
        const char* textAtOne;
    };
    // Rows are matched to parameters by position, so this table must follow the module's parameter
    // order; texts are taken at normalised 0 and 1, so Bias reads +8.0 V at 0 and -12.0 V at 1,
    // and Dump Info shows a single space everywhere.
    const Row table[] = {
        { "Depth", true, "0.95", "0.50", "0.95" },
        { "Drive", true, "0.00", "-40.00", "24.00" },
        { "Sag", true, "0.0000000", "0.0000000", "100.0000000" },
        { "Bias", true, "+8.0 V", "+8.0 V", "-12.0 V" },
        { "Tube Mismatch", true, "0.0000000", "0.0000000", "100.0000000" },
        { "Input Trim", true, "0.00", "-12.00", "12.00" },
        { "Output Trim", true, "0.00", "-12.00", "12.00" },
        { "Mix", true, "0% D", "0% D", "100% D" },
        { "Bypass", true, "Off", "Off", "On" },
        { "Dump Info", false, " ", " ", " " },
    };

    const auto& parameters = instance->getParameters();
    // At least ten parameters are required; any beyond the tenth are not checked.
    ASSERT_GE (parameters.size(), 10);
    for (int i = 0; i < 10; ++i)
    {
        auto* p = parameters[i];
        const auto& row = table[i];
        EXPECT_EQ (p->getName (64), row.name);
        EXPECT_EQ (p->isAutomatable(), row.automatable) << row.name;
        EXPECT_EQ (p->getText (p->getDefaultValue(), 64), row.defaultText) << row.name;
        EXPECT_EQ (p->getText (0.0f, 64), row.textAtZero) << row.name;
        EXPECT_EQ (p->getText (1.0f, 64), row.textAtOne) << row.name;
    }

    // The host must find Bypass, the ninth entry, as the module's bypass parameter.
    EXPECT_EQ (instance->getBypassParameter(), parameters[8]);
    // The VST3 ID a host stores is the wrapper's hash of the plug-in's string ID.
    auto* drive = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[1]);
    ASSERT_NE (drive, nullptr);
    // The host-side parameter ID is compared with the hash computed by vst3ParamIdFor, not with
    // the string ID itself.
    EXPECT_EQ (drive->getParameterID(), juce::String (j294host::vst3ParamIdFor ("vn_j294_drive_s")));
    // Host-side text parsing reaches the plug-in's own parser.
    EXPECT_NEAR (parameters[3]->getValueForText ("-12.0 V"), 1.0f, 1.0e-6f);
}

TEST (HostTool, StateRoundTripRestoresEveryParameter)
{
    juce::String report;
    // stateRoundTrip fills the report with what differed, which is printed only when it fails.
    EXPECT_TRUE (j294host::stateRoundTrip (bundle(), report)) << report;
}

TEST (HostTool, RendersStereoAndMonoInBothPrecisions)
{
    // Four runs, each on a fresh instance: float and double processing, each with mono and stereo.
    for (const auto useDouble : { false, true })
    {
        for (const auto channels : { 1, 2 })
        {
            auto instance = load();
            ASSERT_NE (instance, nullptr);
            juce::AudioBuffer<float> input, output;
            ASSERT_TRUE (j294host::makeTestSignal ("program", 48000.0, 48000, input));
            // Resizes the one-second program signal to the run's channel count, keeping the
            // samples it already has.
            input.setSize (channels, input.getNumSamples(), true);

            j294host::RenderOptions options;
            options.doublePrecision = useDouble;
            // 480-sample blocks split the 48000 samples into exactly 100 blocks.
            options.blockSize = 480;
            j294host::RenderResult result;
            juce::String error;
            ASSERT_TRUE (j294host::render (*instance, input, output, options, result, error)) << error;
            EXPECT_EQ (output.getNumChannels(), channels);
            EXPECT_EQ (output.getNumSamples(), input.getNumSamples());
            EXPECT_TRUE (std::isfinite (result.output.rms));
            // An RMS above 0.01 shows the output is not silent, not merely finite.
            EXPECT_GT (result.output.rms, 0.01) << "double=" << useDouble << " channels=" << channels;
        }
    }
}

TEST (HostTool, FullDryImpulseArrivesAtTheReportedLatencyWithTheOutputGain)
{
    for (const auto rate : { 48000.0, 96000.0, 192000.0 })
    {
        auto instance = load (rate);
        ASSERT_NE (instance, nullptr);
        juce::AudioBuffer<float> input, output;
        ASSERT_TRUE (j294host::makeTestSignal ("impulse", rate, 1024, input));

        j294host::RenderOptions options;
        options.sampleRate = rate;
        // Mix is set to 100 and Output Trim to +6 dB by their texts, so each run checks the text
        // parser as well as the gain.
        options.settings = { { "Mix", "100" }, { "Output Trim", "6" } };
        j294host::RenderResult result;
        juce::String error;
        ASSERT_TRUE (j294host::render (*instance, input, output, options, result, error)) << error;

        // Same rate-to-latency rule as the listing: 48000 is below 50000, giving 123; 96000 gives
        // 99; 192000 gives 0.
        const auto latency = rate < 50000.0 ? 123 : (rate < 100000.0 ? 99 : 0);
        EXPECT_EQ (result.latencySamples, latency) << rate;
        // +6 dB is 10^0.3, about 1.995, so the impulse must arrive as about 0.998 at exactly the
        // latency sample, with every other sample within 1e-6 of zero.
        const auto gain = std::pow (10.0, 0.05 * 6.0);
        for (int i = 0; i < 1024; ++i)
            ASSERT_NEAR (output.getSample (0, i), i == latency ? 0.5 * gain : 0.0, 1.0e-6) << rate << " sample " << i;
    }
}

TEST (HostTool, CommandLineRendersAWavFile)
{
    const auto out = juce::File::createTempFile (".wav");
    juce::ChildProcess tool;
    // The command-line tool runs as a child process, so this covers argument parsing and WAV
    // output rather than the in-process host; Drive=3 is given as a name=value setting.
    ASSERT_TRUE (tool.start (juce::StringArray { J294_HOST_TOOL, "render", bundle().getFullPathName(),
                                                 "--signal", "sine", "--seconds", "0.5", "--out",
                                                 out.getFullPathName(), "Drive=3" }));
    // readAllProcessOutput waits for the tool to end, so the exit code read next is final.
    const auto text = tool.readAllProcessOutput();
    EXPECT_EQ (tool.getExitCode(), 0u) << text;
    // Assertion messages printed by the tool fail the test even when it exits with 0.
    j294test::failOnAssertionsPrintedBy ("j294host", text.toStdString());
    EXPECT_TRUE (text.contains ("latency: ")) << text;
    EXPECT_TRUE (text.contains ("output: RMS ")) << text;

    juce::AudioBuffer<float> written;
    double rate = 0.0;
    juce::String error;
    EXPECT_TRUE (j294host::readWav (out, written, rate, error)) << error;
    EXPECT_EQ (rate, 48000.0);
    // Half a second of sine at the default 48 kHz is 24000 samples.
    EXPECT_EQ (written.getNumSamples(), 24000);
    out.deleteFile();
}

TEST (HostTool, ControlChangeMovesTheMappedParameter)
{
    // The module runs in this process and reads the same temporary XDG_CONFIG_HOME.
    const auto folder = juce::File (std::getenv ("XDG_CONFIG_HOME")).getChildFile ("Velloran MIDI/J294 Tenvora");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // The mapping file, binding CC 7 to Drive, is written before the module loads so that it is
    // present when the module reads its mappings.
    ASSERT_TRUE (folder.getChildFile ("Current.j294midi")
                     .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<J294MIDIMAP><map cc=\"7\" param=\"vn_j294_drive_s\"/></J294MIDIMAP>"));
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    // Drive starts at its default of 0 dB, so the later check shows the control change, not a
    // stored value, moved it.
    EXPECT_EQ (hosttest::storedPlainValue (*instance, "vn_j294_drive_s"), 0.0f);

    j294host::RenderOptions options;
    options.controlChanges = { { 7, 127, 0 } };
    // Silent input is enough, because only the control change's effect on the parameter is
    // checked.
    juce::AudioBuffer<float> input (2, 1024), output;
    input.clear();
    j294host::RenderResult result;
    juce::String error;
    ASSERT_TRUE (j294host::render (*instance, input, output, options, result, error)) << error;
    // CC value 127 is the top of the MIDI range and maps to Drive's top, 24 dB, matching its text
    // at normalised 1.
    EXPECT_EQ (hosttest::storedPlainValue (*instance, "vn_j294_drive_s"), 24.0f); // Drive's maximum
}

TEST (HostTool, LoadsWithPipesWhereTheDefaultPresetAndTheMappingsBelong)
{
    // The module runs in this process: it reads the Default preset from the same temporary
    // XDG_DATA_HOME and the mappings from the same XDG_CONFIG_HOME. A pipe blocks any reader until
    // a writer opens it, so a plug-in that reads one without care hangs its host.
    const juce::File pipes[] = {
        juce::File (std::getenv ("XDG_DATA_HOME")).getChildFile ("Velloran/J294 Tenvora/Presets/Default.J294Preset"),
        juce::File (std::getenv ("XDG_CONFIG_HOME")).getChildFile ("Velloran MIDI/J294 Tenvora/Current.j294midi"),
    };
    for (const auto& pipe : pipes)
    {
        ASSERT_TRUE (pipe.getParentDirectory().createDirectory().wasOk());
        // Each pipe takes the place of a file the module reads at load; mkfifo must succeed, so
        // leftovers from an earlier run fail here.
        ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0) << pipe.getFullPathName();
    }

    // The load runs through j294test::promptly, which is given the pipes and a description of the
    // step.
    auto instance = j294test::promptly ({ std::begin (pipes), std::end (pipes) }, "loading the plug-in", [] { return load(); });
    ASSERT_NE (instance, nullptr);
    // Drive still at 0 shows the module took no value from either pipe.
    EXPECT_EQ (hosttest::storedPlainValue (*instance, "vn_j294_drive_s"), 0.0f);

    juce::AudioBuffer<float> input (2, 4800), output;
    ASSERT_TRUE (j294host::makeTestSignal ("sine", 48000.0, 4800, input));
    j294host::RenderResult result;
    juce::String error;
    ASSERT_TRUE (j294host::render (*instance, input, output, {}, result, error)) << error;
    EXPECT_GT (output.getMagnitude (0, output.getNumSamples()), 0.0f);

    // Nothing was written in their place.
    instance.reset();
    for (const auto& pipe : pipes)
    {
        struct stat info {};
        // lstat rather than stat, so a symbolic link or regular file put in a pipe's place is seen
        // as such and fails the check.
        EXPECT_TRUE (::lstat (pipe.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode))
            << pipe.getFullPathName();
    }
}

TEST (HostTool, OpensItsOwnEditorInAWindowAndClosesIt)
{
    J294_NEEDS_DISPLAY();

    // X errors are tolerated before the module loads, so errors from its window calls do not end
    // the process.
    j294tools::tolerateXErrors();
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    // The plug-in's own window opens at its design size, not as a list of parameters.
    EXPECT_EQ (editor->getWidth(), 910);
    EXPECT_EQ (editor->getHeight(), 505);

    // Shown in a real window while audio runs, so its timer asks X about the window.
    editor->setVisible (true);
    editor->addToDesktop (0);
    juce::AudioBuffer<float> input (2, 4800), output;
    ASSERT_TRUE (j294host::makeTestSignal ("program", 48000.0, 4800, input));
    j294host::RenderResult result;
    juce::String error;
    ASSERT_TRUE (j294host::render (*instance, input, output, {}, result, error)) << error;
    // Running the message loop for 300 ms lets the editor's timers and X traffic happen while the
    // window is on screen.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    // Teardown runs in reverse: the window leaves the desktop, then the editor is destroyed before
    // the processor it belongs to.
    editor->removeFromDesktop();
    editor.reset();
    instance.reset();
}

TEST (HostTool, WavOutputIsWrittenThroughTheNodeThePathNames)
{
    // An output path that is a symbolic link (like /dev/null, a node the tool must not replace)
    // stays what it is; the file behind it receives the whole WAV, replacing longer old content.
    const auto folder = juce::File::createTempFile ("wavout");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto target = folder.getChildFile ("target.wav");
    // 100000 copies of a 12-character text make 1,200,000 bytes, more than a 4800-sample WAV
    // needs.
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("old content ", 100000)));
    const auto link = folder.getChildFile ("link.wav");
    // Makes link.wav a symbolic link to target.wav, refusing to overwrite an existing file.
    ASSERT_TRUE (target.createSymbolicLink (link, false));

    juce::AudioBuffer<float> signal;
    ASSERT_TRUE (j294host::makeTestSignal ("sine", 48000.0, 4800, signal));
    juce::String error;
    ASSERT_TRUE (j294host::writeWav (link, signal, 48000.0, error)) << error;
    EXPECT_TRUE (link.isSymbolicLink());

    juce::AudioBuffer<float> readBack;
    double rate = 0.0;
    ASSERT_TRUE (j294host::readWav (target, readBack, rate, error)) << error;
    EXPECT_EQ (rate, 48000.0);
    ASSERT_EQ (readBack.getNumSamples(), 4800);
    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (readBack.getSample (1, i), signal.getSample (1, i)) << i;
    // A size below the old 1,200,000 bytes shows the target was truncated, not overwritten in
    // place.
    EXPECT_LT (target.getSize(), 1200000); // no tail of the old content

    // A path inside a folder that does not exist must fail, and the error must say so.
    EXPECT_FALSE (j294host::writeWav (folder.getChildFile ("missing/out.wav"), signal, 48000.0, error));
    EXPECT_TRUE (error.contains ("cannot write")) << error;
    j294tools::removeTree (folder);
}
