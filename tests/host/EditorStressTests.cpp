// The plug-in's editor opened and closed again and again in a real window while audio plays in real
// time on another thread, as a user does during playback in a DAW.
#include "HangGuard.h"
#include "HostSession.h"
#include "support/TolerateXErrors.h"
#include "tools/support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256; // a common device buffer: 5.3 ms a block
constexpr auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / sampleRate));

/** Plays a looped programme through the plug-in on its own thread at a sound card's pace: one block a
    period, against absolute deadlines. A block that comes back late loses the periods it overran, as a
    device's does, so the blocks delivered against the periods that passed show whether the audio
    thread kept up. */
class RealTimeAudio
{
public:
    RealTimeAudio (juce::AudioPluginInstance& pluginToPlay, const juce::AudioBuffer<float>& programmeToLoop)
        : plugin (pluginToPlay), programme (programmeToLoop)
    {
        thread = std::thread ([this] { run(); });
    }

    ~RealTimeAudio() { stop(); }

    RealTimeAudio (const RealTimeAudio&) = delete;
    RealTimeAudio& operator= (const RealTimeAudio&) = delete;

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    // Read after stop().
    long delivered = 0;
    long periodsPassed = 0;
    Clock::duration longestBlock {};
    bool allFinite = true;
    float peak = 0.0f;

private:
    void run()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int position = 0;
        const auto start = Clock::now();
        auto deadline = start;

        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, programme, ch, position, blockSize);
            position = (position + blockSize) % programme.getNumSamples();

            const auto began = Clock::now();
            plugin.processBlock (block, midi);
            longestBlock = std::max (longestBlock, Clock::now() - began);
            ++delivered;
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto* samples = block.getReadPointer (ch);
                for (int i = 0; i < blockSize; ++i)
                {
                    allFinite = allFinite && std::isfinite (samples[i]);
                    peak = std::max (peak, std::abs (samples[i]));
                }
            }

            deadline += period;
            const auto now = Clock::now();
            if (now > deadline)
                deadline += period * ((now - deadline) / period + 1); // the periods it overran are gone
            std::this_thread::sleep_until (deadline);
        }
        periodsPassed = static_cast<long> ((Clock::now() - start) / period);
    }

    juce::AudioPluginInstance& plugin;
    const juce::AudioBuffer<float>& programme;
    std::atomic<bool> running { true };
    std::thread thread;
};

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

TEST (EditorStress, OpensAndClosesTheEditorWhileAudioPlaysInRealTime)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display: run the tests under xvfb-run";

    // Generous: the openings take about a minute in the sanitizer build on a loaded machine.
    hosttest::HangGuard guard (std::chrono::seconds (400));
    j294test::tolerateXErrors();

    guard.step ("loading the module");
    juce::String error;
    auto instance = j294host::loadPlugin (juce::File (J294_BUNDLE_PATH), sampleRate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    ASSERT_TRUE (instance->hasEditor());
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> programme;
    ASSERT_TRUE (j294host::makeTestSignal ("program", sampleRate, 4 * static_cast<int> (sampleRate), programme));
    RealTimeAudio audio (*instance, programme);

    constexpr int openings = 300;
    for (int i = 0; i < openings; ++i)
    {
        guard.step ("opening the editor");
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "opening " << i;
        editor->setVisible (true);
        editor->addToDesktop (0);

        // Most openings are brief; every tenth stays long enough for the editor's timers to run
        // many times over the meters the audio thread writes.
        guard.step ("running the editor");
        pump (i % 10 == 9 ? 300 : 20);

        // A host either takes the window off the screen first or deletes it with it.
        guard.step ("closing the editor");
        if (i % 2 == 0)
            editor->removeFromDesktop();
        // JUCE 7's window embedding on the host's side posts messages holding a raw pointer to itself
        // when the plug-in's window is configured, and they must not outlive it: the host's window
        // goes in a message of its own, after the ones already posted, as a JUCE host's closing does.
        juce::MessageManager::callAsync ([closing = editor.release()] { delete closing; });
        pump (5);
    }

    guard.step ("waiting for the audio thread to finish its block");
    audio.stop();
    instance->releaseResources();

    // Loose bounds, only a stall or a thread starved by the editor fails them; an idle machine
    // delivers nearly every period.
    const auto longestBlockMs = std::chrono::duration<double, std::milli> (audio.longestBlock).count();
    EXPECT_GE (audio.delivered, audio.periodsPassed / 2) << "blocks delivered on time; longest block " << longestBlockMs << " ms";
    EXPECT_LT (longestBlockMs, 2000.0) << "one block stalled the audio thread";
    EXPECT_TRUE (audio.allFinite);
    EXPECT_GT (audio.peak, 0.01f) << "the programme did not come through the plug-in";
    guard.step ("destroying the instance");
    instance.reset();
}
