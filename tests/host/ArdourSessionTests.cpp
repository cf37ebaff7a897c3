// Runs the built bundle inside a real DAW: Ardour 7 from Debian, headless, on its dummy audio backend.
// A session with a stereo track and the plug-in is created, given a clip, exported through the
// plug-in, and opened again in fresh processes, the way a user's project lives on disk.
#include "HostSession.h"
#include "support/PrintedAssertions.h"
#include "tools/support/TestSignals.h"
#include "tools/support/ToolSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
const char* const ardourLua = "/usr/bin/ardour7-lua";
const char* const ardourExport = "/usr/bin/ardour7-export";
const char* const ardourLibs = "/usr/lib/ardour7";
const char* const vst3Scanner = "/usr/lib/ardour7/ardour-vst3-scanner";

constexpr int sampleRate = 48000;
// Ardour 7 counts session time in superclock ticks.
constexpr juce::int64 superclockPerSecond = 282240000;
constexpr juce::int64 superclockPerSample = superclockPerSecond / sampleRate;
// What the plug-in reports at 48 kHz.
constexpr int reportedLatency = 123;
// Drive spans -40 to +24 dB linearly, so +12 dB is 52/64 of its normalised range; the value is
// exact in binary, so it survives every float and text conversion on the way.
constexpr double driveAt12dB = 0.8125;
// A child that takes longer than this has hung.
constexpr int childTimeoutSeconds = 60;

struct ChildResult
{
    bool started = false;
    bool timedOut = false;
    int exitCode = -1; // 128 + the signal number when a signal ended it, as a shell reports it
    std::string output; // standard output and error, interleaved
};

std::ostream& operator<< (std::ostream& out, const ChildResult& result)
{
    out << (result.started ? "" : "[could not start] ") << (result.timedOut ? "[timed out] " : "")
        << "exit " << result.exitCode << ", output:\n"
        << result.output;
    return out;
}

/** What every thread of a stalled child is doing, for the failure message (gdb attaches for a moment). */
std::string threadStacksOf (pid_t pid)
{
    const auto command = "timeout 60 gdb -p " + std::to_string (pid) + " -batch -nx -ex 'thread apply all bt 25' 2>&1";
    std::string stacks;
    if (auto* pipe = ::popen (command.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t n; (n = std::fread (buffer, 1, sizeof (buffer), pipe)) > 0;)
            stacks.append (buffer, n);
        ::pclose (pipe);
    }
    return stacks.empty() ? "(gdb could not attach)\n" : stacks;
}

/** Runs a program with an argument vector and a complete environment, never through a shell, in
    its own process group, and collects what it prints. A child still running after the timeout is
    killed with everything it started. */
ChildResult runChild (const std::vector<std::string>& args, const std::vector<std::string>& environment)
{
    ChildResult result;
    std::vector<char*> argv, envp;
    for (const auto& a : args)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);
    for (const auto& e : environment)
        envp.push_back (const_cast<char*> (e.c_str()));
    envp.push_back (nullptr);

    int fds[2];
    if (::pipe (fds) != 0)
        return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addclose (&actions, fds[0]);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose (&actions, fds[1]);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup (&attributes, 0);

    pid_t pid = -1;
    result.started = ::posix_spawn (&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    ::close (fds[1]);
    if (! result.started)
    {
        ::close (fds[0]);
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (childTimeoutSeconds);
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
        {
            result.timedOut = true;
            result.output += "\n--- stalled; its threads:\n" + threadStacksOf (pid);
            ::kill (-pid, SIGKILL); // the group made for this child
            break;
        }
        pollfd p { fds[0], POLLIN, 0 };
        const auto ready = ::poll (&p, 1, static_cast<int> (std::min<juce::int64> (left.count(), 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const auto n = ::read (fds[0], buffer, sizeof (buffer));
        if (n <= 0)
            break; // every writer has closed its end
        result.output.append (buffer, static_cast<size_t> (n));
    }
    ::close (fds[0]);

    int status = 0;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED (status))
        result.exitCode = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        result.exitCode = 128 + WTERMSIG (status);
    j294test::failOnAssertionsPrintedBy (args[0], result.output);
    return result;
}

/** The printed "key=value" lines of a child; a key may come more than once. */
std::multimap<std::string, std::string> keyValues (const std::string& output)
{
    std::multimap<std::string, std::string> values;
    for (const auto& line : juce::StringArray::fromLines (juce::String (output)))
        if (line.containsChar ('='))
            values.emplace (line.upToFirstOccurrenceOf ("=", false, false).toStdString(),
                            line.fromFirstOccurrenceOf ("=", false, false).toStdString());
    return values;
}

std::string valueOf (const std::multimap<std::string, std::string>& values, const std::string& key)
{
    const auto found = values.find (key);
    return found == values.end() ? "<not printed>" : found->second;
}

double numberOf (const std::multimap<std::string, std::string>& values, const std::string& key)
{
    const auto text = valueOf (values, key);
    char* end = nullptr;
    const auto value = std::strtod (text.c_str(), &end);
    return end != text.c_str() && *end == 0 ? value : std::nan ("");
}

/** The bundle under test: J294_ARDOUR_BUNDLE names another build's bundle, else this build's. */
std::filesystem::path bundlePath()
{
    const char* overridden = std::getenv ("J294_ARDOUR_BUNDLE");
    std::error_code error;
    // Ardour's scanner cache is keyed on the bundle's path, so the scanner and the session must see
    // one spelling of it.
    return std::filesystem::canonical (overridden != nullptr && *overridden != 0 ? overridden : J294_BUNDLE_PATH, error);
}

/** Where the Ardour processes live: the test's temporary home (Ardour's settings and the scanner's
    cache go there too) and the bundle they load. */
struct ArdourSandbox
{
    juce::File home;
    std::filesystem::path bundle;

    /** This process's environment with the private folders, the bundle's folder on VST3_PATH and
        no display; extra entries come last and win. */
    std::vector<std::string> environment (const std::vector<std::string>& extra = {}) const
    {
        const auto homePath = home.getFullPathName().toStdString();
        // Headless, with no display at all: JUCE takes ":0.0" when DISPLAY is empty, and the session
        // must not depend on a server that may stand there (another test's, gone when that test ends).
        std::vector<std::string> set { "HOME=" + homePath,
                                       "XDG_CONFIG_HOME=" + homePath + "/.config",
                                       "XDG_DATA_HOME=" + homePath + "/.local/share",
                                       "XDG_CACHE_HOME=" + homePath + "/.cache",
                                       "VST3_PATH=" + bundle.parent_path().string(),
                                       "DISPLAY=no-display" };
        set.insert (set.end(), extra.begin(), extra.end());

        std::vector<std::string> result;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry (*e);
            const auto name = entry.substr (0, entry.find ('=') + 1);
            const auto replaced = std::any_of (set.begin(), set.end(), [&] (const std::string& s) { return s.rfind (name, 0) == 0; });
            if (! replaced && name != "WAYLAND_DISPLAY=")
                result.push_back (entry);
        }
        result.insert (result.end(), set.begin(), set.end());
        return result;
    }

    ChildResult lua (const char* script, std::vector<std::string> args) const
    {
        args.insert (args.begin(), { ardourLua, juce::File (J294_ARDOUR_SCRIPT_DIR).getChildFile (script).getFullPathName().toStdString() });
        return runChild (args, environment());
    }
};

/** Deletes a folder when the test ends, however it ends. */
struct RemovedAtExit
{
    juce::File folder;
    ~RemovedAtExit() { j294tools::removeTree (folder); }
};

juce::File sessionFile (const juce::File& sessionDir, const juce::String& name)
{
    return sessionDir.getChildFile (name + ".ardour");
}

std::unique_ptr<juce::XmlElement> readSession (const juce::File& file)
{
    return juce::XmlDocument::parse (file);
}

bool writeSession (const juce::XmlElement& session, const juce::File& file)
{
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 1 << 20;
    format.newLineChars = "\n";
    return session.writeTo (file, format);
}

juce::XmlElement* childWithAttribute (juce::XmlElement* parent, const juce::String& tag, const juce::String& attribute,
                                      const juce::String& value)
{
    if (parent != nullptr)
        for (auto* child : parent->getChildWithTagNameIterator (tag))
            if (child->getStringAttribute (attribute) == value)
                return child;
    return nullptr;
}

/** Puts a stereo clip at the start of the track of a closed session, the way Ardour stores an
    imported file: one mono file per channel in the session's audio folder, their sources, a
    whole-file region and a region on the track's playlist, and a session range as long as the clip.
    Ardour 7's headless interpreter cannot import audio, so the session file is written directly. */
::testing::AssertionResult addClip (const juce::File& sessionDir, const juce::String& name, const juce::String& track,
                                    const juce::AudioBuffer<float>& signal)
{
    const auto interchange = sessionDir.getChildFile ("interchange").findChildFiles (juce::File::findDirectories, false);
    if (interchange.size() != 1)
        return ::testing::AssertionFailure() << "expected one folder in " << sessionDir.getChildFile ("interchange").getFullPathName();
    const auto audioFiles = interchange[0].getChildFile ("audiofiles");

    auto session = readSession (sessionFile (sessionDir, name));
    if (session == nullptr)
        return ::testing::AssertionFailure() << "cannot parse the session file";
    auto* route = childWithAttribute (session->getChildByName ("Routes"), "Route", "name", track);
    auto* playlist = route == nullptr ? nullptr
                                      : childWithAttribute (session->getChildByName ("Playlists"), "Playlist", "id",
                                                            route->getStringAttribute ("audio-playlist"));
    auto* sources = session->getChildByName ("Sources");
    auto* regions = session->getChildByName ("Regions");
    auto* locations = session->getChildByName ("Locations");
    if (playlist == nullptr || sources == nullptr || regions == nullptr || locations == nullptr)
        return ::testing::AssertionFailure() << "the session has no playlist for " << track << " or lacks a list";

    // New objects take IDs above the session's counter, which then moves past them.
    auto nextId = session->getStringAttribute ("id-counter").getLargeIntValue();
    const auto newId = [&nextId] { return juce::String (++nextId); };

    juce::StringArray sourceIds;
    for (int channel = 0; channel < signal.getNumChannels(); ++channel)
    {
        const auto fileName = juce::String ("tenvora-in-") + (channel == 0 ? "L" : "R") + ".wav";
        juce::AudioBuffer<float> mono (1, signal.getNumSamples());
        mono.copyFrom (0, 0, signal, channel, 0, signal.getNumSamples());
        juce::String error;
        if (! j294host::writeWav (audioFiles.getChildFile (fileName), mono, sampleRate, error))
            return ::testing::AssertionFailure() << error;

        auto* source = sources->createNewChildElement ("Source");
        source->setAttribute ("name", fileName);
        source->setAttribute ("type", "audio");
        source->setAttribute ("flags", "");
        source->setAttribute ("id", newId());
        source->setAttribute ("origin", "");
        source->setAttribute ("channel", "0");
        sourceIds.add (source->getStringAttribute ("id"));
    }

    const auto length = juce::String (signal.getNumSamples() * superclockPerSample);
    const auto describeRegion = [&] (juce::XmlElement& region, const juce::String& regionName, bool wholeFile)
    {
        region.setAttribute ("name", regionName);
        region.setAttribute ("whole-file", wholeFile ? "1" : "0");
        region.setAttribute ("start", "a0");
        region.setAttribute ("length", "a" + length + "@a0");
        // No fades: the clip's first and last samples reach the plug-in as they are.
        region.setAttribute ("fade-in-active", "0");
        region.setAttribute ("fade-out-active", "0");
        region.setAttribute ("id", newId());
        region.setAttribute ("type", "audio");
        for (int i = 0; i < sourceIds.size(); ++i)
        {
            region.setAttribute ("source-" + juce::String (i), sourceIds[i]);
            region.setAttribute ("master-source-" + juce::String (i), sourceIds[i]);
        }
        region.setAttribute ("channels", sourceIds.size());
    };
    describeRegion (*regions->createNewChildElement ("Region"), "tenvora-in", true);
    describeRegion (*playlist->createNewChildElement ("Region"), "tenvora-in.1", false);

    auto* range = locations->createNewChildElement ("Location");
    range->setAttribute ("id", newId());
    range->setAttribute ("name", "session");
    range->setAttribute ("start", "a0");
    range->setAttribute ("end", "a" + length);
    range->setAttribute ("flags", "IsSessionRange");

    session->setAttribute ("id-counter", juce::String (nextId));
    if (! writeSession (*session, sessionFile (sessionDir, name)))
        return ::testing::AssertionFailure() << "cannot write the session file";
    return ::testing::AssertionSuccess();
}

/** Deletes the values Ardour keeps of the plug-in's parameters (its controls and its copy of every
    port), leaving the plug-in's own state chunk as the only record of them. */
::testing::AssertionResult forgetArdourParameterValues (const juce::File& file)
{
    auto session = readSession (file);
    if (session == nullptr)
        return ::testing::AssertionFailure() << "cannot parse the session file";

    int removed = 0;
    bool chunkKept = false;
    for (auto* route : session->getChildByName ("Routes")->getChildWithTagNameIterator ("Route"))
    {
        for (auto* processor : route->getChildWithTagNameIterator ("Processor"))
        {
            if (processor->getStringAttribute ("type") != "vst3")
                continue;
            // (parent, child) pairs, removed after the walk so that no iterator is invalidated.
            std::vector<std::pair<juce::XmlElement*, juce::XmlElement*>> doomed;
            for (auto* control : processor->getChildWithTagNameIterator ("Controllable"))
                if (control->hasAttribute ("parameter"))
                    doomed.emplace_back (processor, control);
            for (auto* vst3 : processor->getChildWithTagNameIterator ("vst3"))
            {
                for (auto* port : vst3->getChildWithTagNameIterator ("Port"))
                    doomed.emplace_back (vst3, port);
                chunkKept = chunkKept || vst3->getChildElementAllSubText ("chunk", {}).trim().isNotEmpty();
            }
            for (auto [parent, child] : doomed)
                parent->removeChildElement (child, true);
            removed += static_cast<int> (doomed.size());
        }
    }
    if (removed == 0)
        return ::testing::AssertionFailure() << "found no stored parameter values of a VST3 plug-in";
    if (! chunkKept)
        return ::testing::AssertionFailure() << "the session holds no state chunk of the plug-in";
    if (! writeSession (*session, file))
        return ::testing::AssertionFailure() << "cannot write the session file";
    return ::testing::AssertionSuccess();
}

/** The lag, within +-maxLag samples, at which output correlates best with input: 0 when the output
    is aligned with the input, positive when it comes late. */
int bestLag (const float* input, const float* output, int numSamples, int maxLag)
{
    int best = 0;
    double bestSum = -1.0e300;
    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        for (int i = std::max (0, -lag); i < std::min (numSamples, numSamples - lag); ++i)
            sum += static_cast<double> (input[i]) * output[i + lag];
        if (sum > bestSum)
        {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}

double rms (const float* samples, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += static_cast<double> (samples[i]) * samples[i];
    return numSamples > 0 ? std::sqrt (sum / numSamples) : 0.0;
}
} // namespace

TEST (ArdourSession, TrackWithThePluginExportsAlignedAndReopensWithItsState)
{
    for (const auto* program : { ardourLua, ardourExport, vst3Scanner })
        if (::access (program, X_OK) != 0)
            GTEST_SKIP() << program << " is not installed (package ardour)";
#if J294_MODULE_SANITIZED
    if (const auto* other = std::getenv ("J294_ARDOUR_BUNDLE"); other == nullptr || *other == 0)
        GTEST_SKIP() << "this build's module needs the sanitizer runtimes, which Ardour does not carry; "
                        "J294_ARDOUR_BUNDLE may name another build's bundle";
#endif

    ArdourSandbox ardour;
    ardour.bundle = bundlePath();
    ASSERT_TRUE (std::filesystem::is_directory (ardour.bundle / "Contents")) << "no bundle at " << ardour.bundle;
    // The test's main made this a private folder; everything Ardour writes stays inside it and goes
    // with it. The work folder is removed here as well, whatever the outcome.
    ardour.home = juce::File (std::getenv ("HOME"));
    ASSERT_TRUE (ardour.home.getFullPathName().startsWith ("/tmp/")) << ardour.home.getFullPathName();
    const auto work = ardour.home.getChildFile ("ardour-session-test");
    ASSERT_TRUE (work.createDirectory().wasOk());
    const RemovedAtExit removeWork { work };

    // A headless Ardour never scans: it lists what the scanner's cache holds.
    const auto scan = runChild ({ vst3Scanner, "-f", ardour.bundle.string() },
                                ardour.environment ({ std::string ("LD_LIBRARY_PATH=") + ardourLibs }));
    ASSERT_EQ (scan.exitCode, 0) << scan;
    ASSERT_GT (ardour.home.getChildFile (".cache/ardour7/vst").getNumberOfChildFiles (juce::File::findFiles, "*.v3i"), 0) << scan;

    // A 48 kHz session, a stereo track, the plug-in on it, Drive at +12 dB, saved.
    const juce::String name ("tenvora");
    const auto sessionDir = work.getChildFile ("session");
    const auto created = ardour.lua ("create_session.lua", { sessionDir.getFullPathName().toStdString(), name.toStdString(),
                                                             juce::String (driveAt12dB).toStdString() });
    ASSERT_EQ (created.exitCode, 0) << created;
    const auto facts = keyValues (created.output);
    EXPECT_EQ (valueOf (facts, "name"), "J294 Tenvora") << created;
    EXPECT_EQ (valueOf (facts, "maker"), "Velloran");
    EXPECT_EQ (valueOf (facts, "instances"), "1") << "Ardour had to replicate the plug-in for a stereo track";
    EXPECT_EQ (valueOf (facts, "inputs"), "2");
    EXPECT_EQ (valueOf (facts, "outputs"), "2");
    EXPECT_EQ (valueOf (facts, "latency"), std::to_string (reportedLatency));
    // A host lists what a user can automate: the nine controls, not the hidden "Dump Info" switch.
    std::vector<std::string> listed;
    for (auto [it, end] = facts.equal_range ("parameter"); it != end; ++it)
        listed.push_back (it->second);
    EXPECT_EQ (listed, (std::vector<std::string> { "Depth", "Drive", "Sag", "Bias", "Tube Mismatch", "Input Trim",
                                                   "Output Trim", "Mix", "Bypass" }));
    EXPECT_DOUBLE_EQ (numberOf (facts, "drive"), driveAt12dB);

    // A clip on the track, rendered through the plug-in by Ardour's own exporter.
    const int numSamples = 3 * sampleRate;
    juce::AudioBuffer<float> input, noise;
    ASSERT_TRUE (j294host::makeTestSignal ("program", sampleRate, numSamples, input));
    // Broadband noise under the tones gives the cross-correlation a sharp peak.
    ASSERT_TRUE (j294host::makeTestSignal ("noise", sampleRate, numSamples, noise));
    for (int channel = 0; channel < 2; ++channel)
        input.addFrom (channel, 0, noise, channel, 0, numSamples, 0.5f);
    ASSERT_TRUE (addClip (sessionDir, name, "Track", input));

    const auto exported = work.getChildFile ("export.wav");
    const auto exportSession = [&]
    {
        return runChild ({ ardourExport, "-b", "float", "-s", std::to_string (sampleRate), "-o",
                           exported.getFullPathName().toStdString(), sessionDir.getFullPathName().toStdString(),
                           name.toStdString() },
                         ardour.environment());
    };
    auto exporting = exportSession();
    // Ardour 7's exporter now and then stalls before its first block: the main thread waits in
    // Butler::wait_until_finished for a butler stuck in its transport work, with no plug-in code on
    // any thread (the stalled child's stacks show it), more often on a loaded machine. That stall is
    // Ardour's own; the export runs again, twice at most. A plug-in that hangs the export hangs it
    // every time and fails.
    for (int retry = 1; retry <= 2 && exporting.timedOut
                        && exporting.output.find ("Butler::wait_until_finished") != std::string::npos;
         ++retry)
    {
        std::cout << "Ardour's exporter stalled in its butler; exporting again\n";
        exporting = exportSession();
    }
    ASSERT_EQ (exporting.exitCode, 0) << exporting;
    juce::AudioBuffer<float> output;
    double exportedRate = 0.0;
    juce::String error;
    ASSERT_TRUE (j294host::readWav (exported, output, exportedRate, error)) << error << "\n" << exporting;
    EXPECT_EQ (exportedRate, sampleRate);
    ASSERT_EQ (output.getNumChannels(), 2);
    ASSERT_EQ (output.getNumSamples(), numSamples) << "the export covers the session range, the clip's length";

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* in = input.getReadPointer (channel);
        const auto* out = output.getReadPointer (channel);
        const auto firstBad = std::find_if (out, out + numSamples, [] (float v) { return ! std::isfinite (v); });
        ASSERT_EQ (firstBad, out + numSamples) << "channel " << channel << " sample " << (firstBad - out) << " is " << *firstBad;

        const auto outputLevel = rms (out, numSamples);
        EXPECT_GT (outputLevel, 0.1 * rms (in, numSamples)) << "channel " << channel << " is (nearly) silent";
        std::vector<float> difference (out, out + numSamples);
        for (int i = 0; i < numSamples; ++i)
            difference[static_cast<size_t> (i)] -= in[i];
        const auto differenceDb = juce::Decibels::gainToDecibels (rms (difference.data(), numSamples) / rms (in, numSamples), -200.0);
        EXPECT_GT (differenceDb, -30.0) << "channel " << channel << ": the export sounds like the clip, the plug-in did not process it";

        // Ardour compensates the latency the plug-in reports: the export lines up with the clip when
        // the report matches the real delay, and is off by the difference when it does not.
        EXPECT_EQ (bestLag (in, out, numSamples, 400), 0) << "channel " << channel << ": lag of the export behind the clip in samples";
    }

    // Opened again in a new process, the plug-in is back with Drive as it was set...
    const auto reopened = ardour.lua ("report_session.lua", { sessionDir.getFullPathName().toStdString(), name.toStdString() });
    ASSERT_EQ (reopened.exitCode, 0) << reopened;
    const auto restored = keyValues (reopened.output);
    EXPECT_EQ (valueOf (restored, "plugin"), "J294 Tenvora") << reopened;
    EXPECT_EQ (restored.count ("plugin"), 1u) << reopened;
    EXPECT_EQ (valueOf (restored, "latency"), std::to_string (reportedLatency));
    EXPECT_DOUBLE_EQ (numberOf (restored, "value Drive"), driveAt12dB) << reopened;

    // ...and also when the value can only come from the plug-in's own state chunk.
    ASSERT_TRUE (forgetArdourParameterValues (sessionFile (sessionDir, name)));
    const auto fromChunk = ardour.lua ("report_session.lua", { sessionDir.getFullPathName().toStdString(), name.toStdString() });
    ASSERT_EQ (fromChunk.exitCode, 0) << fromChunk;
    const auto chunkValues = keyValues (fromChunk.output);
    EXPECT_EQ (valueOf (chunkValues, "plugin"), "J294 Tenvora") << fromChunk;
    EXPECT_DOUBLE_EQ (numberOf (chunkValues, "value Drive"), driveAt12dB)
        << "Drive after a reopen without Ardour's stored parameter values\n" << fromChunk;
}
