// The editor opened, given the keyboard and closed again and again while audio plays, in both orders
// hosts close it in, with and without a window manager, on an X display of the test's own. The host's
// X error handler behaves as a GTK 2 host's: one X error of the plug-in's would end such a host.
#include "EditorOnScreen.h"
#include "HangGuard.h"
#include "HostSession.h"
#include "RealTimeAudio.h"
#include "X11TestSupport.h"
#include "support/ToleratedAssertions.h"
#include "tools/support/TestSignals.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void openFocusAndCloseRepeatedly (hosttest::PrivateDisplay::WindowManager windowManager)
{
    const hosttest::PrivateDisplay display (windowManager);
    ASSERT_EQ (display.problem(), "");

    hosttest::HangGuard guard (std::chrono::seconds (300));
    hosttest::XErrorWatch errors;
    hosttest::FakeInput input;
    ASSERT_TRUE (input.works()) << "needs libXtst.so.6 (Debian: libxtst6) and an X server with XTEST";

    guard.step ("loading the module");
    juce::String error;
    auto instance = j294host::loadPlugin (juce::File (J294_BUNDLE_PATH), sampleRate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> programme;
    ASSERT_TRUE (j294host::makeTestSignal ("program", sampleRate, 2 * static_cast<int> (sampleRate), programme));
    j294host::RealTimeAudio audio (*instance, programme, sampleRate, blockSize);

    constexpr int closings = 16;
    int focusedInside = 0;
    for (int i = 0; i < closings; ++i)
    {
        guard.step ("opening the editor");
        errors.phase ("opening");
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setVisible (true);
        editor->addToDesktop (0);
        editor->setTopLeftPosition (60, 60);
        pump (200);

        // A click on the preset bar opens the browser, whose search field takes the keyboard: the X
        // focus is then inside the plug-in's window, where a user's is while typing.
        guard.step ("clicking into the editor");
        errors.phase ("focusing");
        const hosttest::EditorOnScreen screen (*editor);
        input.moveTo (screen.presetName());
        input.button (hosttest::FakeInput::leftButton, true);
        input.button (hosttest::FakeInput::leftButton, false);
        pump (150);
        input.type ("a");
        pump (50);
        if (hosttest::focusIsInside (hosttest::windowOf (*editor)))
            ++focusedInside;

        // The view removed before the host's window goes, as the VST3 interface asks; or the host's
        // window destroyed first, taking the plug-in's window with it.
        guard.step ("closing the editor");
        errors.phase (i % 2 == 0 ? "closing, host window first" : "closing, view first");
        if (i % 2 == 0)
            editor->removeFromDesktop();
        // JUCE 7's embedding on the host's side posts messages holding a raw pointer to its window
        // component: the component goes in a message of its own, after those.
        juce::MessageManager::callAsync ([closing = editor.release(), &errors]
        {
            delete closing;
            errors.phase ("closed"); // what comes now is work left behind
        });
        pump (150);
    }
    pump (300);

    guard.step ("waiting for the audio thread");
    audio.stop();
    instance->releaseResources();

    EXPECT_GT (focusedInside, closings / 2) << "the clicks did not put the X focus into the plug-in's window";
    EXPECT_EQ (errors.pluginErrors(), 0)
        << "X errors of the plug-in's connections that reached the host's handler: "
        << errors.pluginErrorsIn ("opening") << " opening, " << errors.pluginErrorsIn ("focusing") << " focused, "
        << errors.pluginErrorsIn ("closing, view first") << " closing (view first), "
        << errors.pluginErrorsIn ("closing, host window first") << " closing (host window first), "
        << errors.pluginErrorsIn ("closed") << " after the editor was gone; the first:\n"
        << errors.describePluginErrors();
    EXPECT_TRUE (audio.allFinite);

    guard.step ("destroying the instance");
    {
        // As in the editor stress test: the host library's run-loop teardown may meet a descriptor its
        // loop no longer holds (a check in the host's code, not the plug-in's).
        const j294test::ToleratedAssertions hostRunLoopTeardown ({ "juce_linux_Messaging.cpp:165" });
        instance.reset();
    }
    pump (100);
    EXPECT_EQ (errors.pluginErrors(), 0) << "after the instance went:\n" << errors.describePluginErrors();

    // The host's own errors still reach its handler.
    const auto hostErrorsBefore = errors.hostErrors();
    hosttest::XErrorWatch::provokeHostError();
    EXPECT_EQ (errors.hostErrors(), hostErrorsBefore + 1);
}
} // namespace

TEST (EditorClosing, NoXErrorOfThePluginReachesTheHostWithoutAWindowManager)
{
    openFocusAndCloseRepeatedly (hosttest::PrivateDisplay::WindowManager::none);
}

TEST (EditorClosing, NoXErrorOfThePluginReachesTheHostUnderAWindowManager)
{
    openFocusAndCloseRepeatedly (hosttest::PrivateDisplay::WindowManager::openbox);
}
