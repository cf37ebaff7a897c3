// What an open editor costs a host: the message thread's share of a core and the resident memory,
// measured the way a DAW runs the plug-in (audio on its own thread at a device's pace, the editor in a
// real window, the host's message loop running).
#include "WindowCost.h"

#include "HostSession.h"
#include "RealTimeAudio.h"
#include "tools/support/TestSignals.h"
#include "tools/support/TolerateXErrors.h"

#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>

namespace j294host
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

double threadCpuSeconds()
{
    timespec used {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<double> (used.tv_sec) + 1.0e-9 * static_cast<double> (used.tv_nsec);
}

double processCpuSeconds()
{
    timespec used {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double> (used.tv_sec) + 1.0e-9 * static_cast<double> (used.tv_nsec);
}

/** The process's resident memory in MB, from the kernel's own count. */
double residentMegabytes()
{
    auto* status = std::fopen ("/proc/self/status", "r");
    if (status == nullptr)
        return 0.0;
    char line[256];
    long kilobytes = 0;
    while (std::fgets (line, sizeof (line), status) != nullptr)
        if (std::sscanf (line, "VmRSS: %ld kB", &kilobytes) == 1)
            break;
    std::fclose (status);
    return static_cast<double> (kilobytes) / 1024.0;
}

struct PhaseFigures
{
    double messageThreadShare = 0.0; // of one core
    double otherThreadsShare = 0.0;  // of one core: every thread but this one and the audio thread
    double residentMb = 0.0;
};

/** Runs the host's message loop for the phase and measures it; the first second settles and is not
    counted (opening, resizing and the first full paint are not what a window costs while it is open). */
PhaseFigures measurePhase (double seconds, const RealTimeAudio& audio)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);

    const auto wallStart = juce::Time::getMillisecondCounterHiRes();
    const auto threadStart = threadCpuSeconds();
    const auto processStart = processCpuSeconds();
    const auto audioStart = audio.cpuSeconds();

    juce::MessageManager::getInstance()->runDispatchLoopUntil (static_cast<int> (seconds * 1000.0));

    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) * 0.001;
    const auto thread = threadCpuSeconds() - threadStart;
    const auto audioUsed = audio.cpuSeconds() - audioStart;
    const auto others = processCpuSeconds() - processStart - thread - audioUsed;
    return { thread / wall, juce::jmax (0.0, others / wall), residentMegabytes() };
}

void report (const char* phase, const PhaseFigures& figures, const PhaseFigures& baseline)
{
    std::printf ("%-28s message thread %5.1f %%   other threads %5.1f %%   resident %7.1f MB (%+7.1f MB)\n", phase,
                 100.0 * figures.messageThreadShare, 100.0 * figures.otherThreadsShare, figures.residentMb,
                 figures.residentMb - baseline.residentMb);
    std::fflush (stdout);
}

/** The host's side of the window, as a DAW's plug-in window: the editor on the desktop at a size. */
void showAt (juce::AudioProcessorEditor& editor, int width, int height)
{
    editor.setSize (width, height);
    if (! editor.isOnDesktop())
    {
        editor.setVisible (true);
        editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
    }
}
} // namespace

int runWindowCost (const juce::File& bundle, const juce::StringArray& args)
{
    juce::String signal = "noise";
    double seconds = 10.0;
    int onlyWidth = 0;
    std::vector<std::pair<juce::String, juce::String>> settings;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (arg == "--signal" && i + 1 < args.size())
            signal = args[++i];
        else if (arg == "--seconds" && i + 1 < args.size())
            seconds = args[++i].getDoubleValue();
        else if (arg == "--width" && i + 1 < args.size())
            onlyWidth = args[++i].getIntValue();
        else if (arg.contains ("="))
            settings.emplace_back (arg.upToFirstOccurrenceOf ("=", false, false), arg.fromFirstOccurrenceOf ("=", false, false));
        else
            seconds = -1.0;
    }
    if (seconds < 1.0 || seconds > 600.0 || (onlyWidth != 0 && (onlyWidth < 455 || onlyWidth > 2275)))
    {
        std::cerr << "usage: j294host window BUNDLE [--signal NAME] [--seconds S per phase, 1..600] [--width W, 455..2275]"
                     " [PARAM=TEXT ...]\n";
        return 2;
    }
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        std::cerr << "j294host: the window command needs a display (run it under xvfb-run or in a desktop session)\n";
        return 1;
    }

    j294tools::tolerateXErrors();

    juce::AudioBuffer<float> programme;
    if (! makeTestSignal (signal, sampleRate, 10 * static_cast<int> (sampleRate), programme))
    {
        std::cerr << "j294host: unknown signal: " << signal << "\n";
        return 1;
    }

    juce::String error;
    auto instance = loadPlugin (bundle, sampleRate, blockSize, error);
    if (instance == nullptr || ! applySettings (*instance, settings, error))
    {
        std::cerr << "j294host: " << error << "\n";
        return 1;
    }
    if (! instance->hasEditor())
    {
        std::cerr << "j294host: the plug-in has no editor\n";
        return 1;
    }
    instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

    std::printf ("plug-in: %s; %s at %.0f Hz, block %d, played in real time; %.0f s a phase\n",
                 instance->getName().toRawUTF8(), signal.toRawUTF8(), sampleRate, blockSize, seconds);

    RealTimeAudio audio (*instance, programme, sampleRate, blockSize);
    const auto baseline = measurePhase (seconds, audio);
    report ("no editor", baseline, baseline);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::cerr << "j294host: the plug-in did not open its editor\n";
        return 1;
    }
    for (const auto width : onlyWidth != 0 ? std::vector<int> { onlyWidth } : std::vector<int> { 910, 1820 })
    {
        const auto height = width * 505 / 910;
        showAt (*editor, width, height);
        const auto phase = "editor open at " + juce::String (width) + " x " + juce::String (height);
        report (phase.toRawUTF8(), measurePhase (seconds, audio), baseline);
    }

    showAt (*editor, 910, 505);
    editor->setVisible (false); // the host hides the window, as DAWs do with a closed plug-in window
    // JUCE queues the unmap without flushing it; a host's toolkit sends it at once. Asking X where the
    // pointer is makes a round trip, which sends everything queued before it.
    (void) juce::Desktop::getMousePosition();
    report ("window hidden", measurePhase (seconds, audio), baseline);

    // JUCE 7's window embedding posts messages holding a raw pointer to the host's window when the
    // plug-in's window is configured: the window goes in a message of its own, after those.
    editor->removeFromDesktop();
    juce::MessageManager::callAsync ([closing = editor.release()] { delete closing; });
    report ("editor closed", measurePhase (seconds, audio), baseline);

    audio.stop();
    instance->releaseResources();
    std::printf ("audio: %ld blocks delivered of %ld periods; longest block %.2f ms\n", audio.delivered,
                 audio.periodsPassed, std::chrono::duration<double, std::milli> (audio.longestBlock).count());
    return 0;
}
} // namespace j294host
