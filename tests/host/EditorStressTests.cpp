// The plug-in's editor opened and closed again and again in a real window while audio plays in real
// time on another thread, as a user does during playback in a DAW.
#include "HangGuard.h"
#include "HostSession.h"
#include "RealTimeAudio.h"
#include "support/NeedsDisplay.h"
#include "support/ToleratedAssertions.h"
#include "tools/support/TolerateXErrors.h"
#include "tools/support/TestSignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256; // a common device buffer: 5.3 ms a block

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

TEST (EditorStress, OpensAndClosesTheEditorWhileAudioPlaysInRealTime)
{
    J294_NEEDS_DISPLAY();

    // Generous: the openings take about a minute in the sanitizer build on a loaded machine.
    hosttest::HangGuard guard (std::chrono::seconds (400));
    j294tools::tolerateXErrors();

    guard.step ("loading the module");
    juce::String error;
    auto instance = j294host::loadPlugin (juce::File (J294_BUNDLE_PATH), sampleRate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    ASSERT_TRUE (instance->hasEditor());
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> programme;
    ASSERT_TRUE (j294host::makeTestSignal ("program", sampleRate, 4 * static_cast<int> (sampleRate), programme));
    j294host::RealTimeAudio audio (*instance, programme, sampleRate, blockSize);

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
    {
        // The host library's own run loop, torn down with the instance, unregisters every descriptor
        // the plug-in's handlers still hold there, and now and then one its loop no longer has (seen
        // once in CI under load: JUCE 7's host and wrapper both change that loop's table, the wrapper
        // also from the plug-in's message thread once no window is attached). The check is in the
        // host's teardown, not in the plug-in's code, so only there and only then is it let through.
        const j294test::ToleratedAssertions hostRunLoopTeardown ({ "juce_linux_Messaging.cpp:165" });
        instance.reset();
    }
}
