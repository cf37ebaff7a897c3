// The editor's side of the VST3 view interface, in a host that keeps the SDK's sequence to the letter
// (ReferenceHost.h) under a window manager, driven with real pointer input: the editor's own corner
// resizes the host's window, a host that refuses a size leaves the editor whole at the size it gave,
// opening asks for nothing, and a removed view leaves nothing in the host's run loop, so the host may
// unload the module at once, while another editor served by the same loop stays served. In JUCE's
// hosting, which resizes at once, the corner works as before.
#include "Desk.h"
#include "HostSession.h"
#include "ReferenceHost.h"
#include "StoredState.h"
#include "X11TestSupport.h"
#include "support/ToleratedAssertions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace
{
using namespace Steinberg;
using Answer = hosttest::ReferenceHostFrame::Answer;

/** The editor's content width as the module stored it in its state on its last layout. */
int storedEditorWidth (hosttest::RawModule& module, size_t instance)
{
    const auto state = module.componentState (instance);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    return xml != nullptr ? xml->getIntAttribute ("vn_j294_wwidth", -1) : -1;
}

/** Drags the bottom-right corner of the editor in a host's window by the offset, in a few steps as a
    hand does; pump serves the host's loop for a while. */
void dragCorner (hosttest::FakeInput& input, const juce::Component& hostWindow, juce::Point<int> by,
                 const std::function<void (int)>& pump)
{
    const auto start = hostWindow.getScreenBounds().getBottomRight() - juce::Point<int> (4, 4);
    input.moveTo (start);
    pump (100);
    input.button (hosttest::FakeInput::leftButton, true);
    pump (100);
    constexpr int steps = 6;
    for (int i = 1; i <= steps; ++i)
    {
        input.moveTo (start + by * i / steps);
        pump (120);
    }
    input.button (hosttest::FakeInput::leftButton, false);
    pump (500);
}

using OpenEditor = hosttest::ReferenceEditor;

/** Drags the corner of an open editor, serving the host's loop meanwhile. */
void dragCorner (hosttest::FakeInput& input, OpenEditor& editor, juce::Point<int> by)
{
    dragCorner (input, editor.hostWindow, by, [&editor] (int milliseconds) { editor.runLoop.pump (milliseconds); });
}

testing::AssertionResult isOpen (const OpenEditor& editor)
{
    if (const auto problem = editor.problem(); ! problem.empty())
        return testing::AssertionFailure() << problem;
    return testing::AssertionSuccess();
}

/** The editor fills the host's window: the plug-in's window has the host window's size and the
    editor inside it was laid out at that width. */
void expectEditorFills (OpenEditor& editor, const char* when, size_t instance = 0)
{
    const auto window = editor.hostWindow.getLocalBounds();
    const auto children = hosttest::childWindowBounds (hosttest::windowOf (editor.hostWindow));
    ASSERT_EQ (children.size(), 1u) << when;
    EXPECT_EQ (children.front(), window) << when << ": the plug-in's window does not cover the host's";
    EXPECT_EQ (storedEditorWidth (editor.module, instance), window.getWidth()) << when << ": the editor is not laid out at the window's width";
}

/** The tests' display, under openbox. */
struct Desk : hosttest::Desk
{
    Desk() : hosttest::Desk (hosttest::PrivateDisplay::WindowManager::openbox, std::chrono::seconds (240)) {}
};

/** The corner dragged out, then in past where it started, and the width a window that follows it
    reaches each time. */
struct CornerDrag
{
    juce::Point<int> by;
    int width;
    const char* name;
};
const CornerDrag outAndIn[] = { { { 90, 51 }, 1000, "grown" }, { { -180, -102 }, 820, "shrunk" } };

/** The host's window follows a drag at the design proportion. */
void expectWindowFollowed (juce::Rectangle<int> window, const CornerDrag& drag)
{
    EXPECT_NEAR (window.getWidth(), drag.width, 2) << drag.name << ": the host's window did not follow the corner";
    EXPECT_NEAR (window.getHeight(), window.getWidth() * 505.0 / 910.0, 1.5) << drag.name;
}
} // namespace

TEST (ViewProtocol, TheCornerResizesAHostThatKeepsTheSequenceAndOpeningAsksForNothing)
{
    Desk setUp;
    ASSERT_TRUE (setUp.ready());

    hosttest::RawModule module (setUp.folder, 0);
    hosttest::ReferenceRunLoop loop;
    OpenEditor editor (module, 0, loop, Answer::follow);
    ASSERT_TRUE (isOpen (editor));
    EXPECT_EQ (editor.hostWindow.getWidth(), 910);
    EXPECT_TRUE (editor.frame.requests.empty())
        << "opening asked for a size the window has already; the first: " << editor.frame.requests.front().toString();
    expectEditorFills (editor, "opened");

    for (const auto& drag : outAndIn)
    {
        setUp.guard.step ("dragging the corner");
        dragCorner (setUp.input, editor, drag.by);
        expectWindowFollowed (editor.hostWindow.getLocalBounds(), drag);
        expectEditorFills (editor, drag.name);
    }
    hosttest::screenshot ("view-protocol-shrunk");

    setUp.guard.step ("closing");
    editor.close();
    EXPECT_EQ (loop.registrations(), 0u) << "the removed view left registrations in the host's run loop";
}

TEST (ViewProtocol, AHostThatDoesNotResizeKeepsTheEditorWholeAtItsSize)
{
    Desk setUp;
    ASSERT_TRUE (setUp.ready());

    hosttest::RawModule module (setUp.folder, 0);
    hosttest::ReferenceRunLoop loop;
    for (const auto answer : { Answer::refuse, Answer::acceptWithoutResizing })
    {
        const auto name = answer == Answer::refuse ? "refused" : "accepted without resizing";
        OpenEditor editor (module, 0, loop, answer);
        ASSERT_TRUE (isOpen (editor));
        for (const auto& drag : outAndIn)
        {
            setUp.guard.step ("dragging the corner");
            dragCorner (setUp.input, editor, drag.by);
            EXPECT_FALSE (editor.frame.requests.empty()) << name << ": the corner asked for nothing";
            EXPECT_EQ (editor.hostWindow.getLocalBounds(), juce::Rectangle<int> (910, 505)) << name;
            expectEditorFills (editor, name);
        }
    }
}

TEST (ViewProtocol, ARemovedViewLeavesNothingInTheRunLoopAndTheModuleCanGoAtOnce)
{
    Desk setUp;
    ASSERT_TRUE (setUp.ready());

    hosttest::RawModule module (setUp.folder, 0);
    hosttest::ReferenceRunLoop loop;
    juce::Component hostWindow;
    // The SDK's host answers a registration with kResultTrue; another may answer kResultFalse and
    // keep the registration all the same.
    for (const auto answer : { Steinberg::kResultTrue, Steinberg::kResultFalse })
    {
        SCOPED_TRACE (answer == Steinberg::kResultTrue ? "registrations answered kResultTrue" : "answered kResultFalse");
        loop.registrationAnswer = answer;
        {
            OpenEditor editor (module, 0, loop, Answer::follow);
            ASSERT_TRUE (isOpen (editor));
            EXPECT_GT (loop.registrations(), 1u) << "expected the module's descriptors in the host's run loop";
            setUp.guard.step ("removing the view");
        }
        ASSERT_EQ (loop.registrations(), 0u) << "the removed view left registrations in the host's run loop";
    }
    setUp.guard.step ("unloading the module");
    module.unload();

    // The host's loop goes on with a window of its own; with nothing of the module's registered,
    // nothing can call into the unloaded code.
    setUp.guard.step ("running the host's loop on");
    hostWindow.setBounds (100, 100, 700, 400);
    hostWindow.setVisible (true);
    hostWindow.addToDesktop (0);
    loop.pump (500);
    EXPECT_EQ (loop.registrations(), 0u);
}

TEST (ViewProtocol, ClosingOneOfTwoEditorsLeavesTheOtherServedByTheRunLoop)
{
    Desk setUp;
    ASSERT_TRUE (setUp.ready());

    // Two instances of one module with their windows open in one host, one run loop for both.
    hosttest::RawModule module (setUp.folder, 0, 2);
    hosttest::ReferenceRunLoop loop;
    OpenEditor second (module, 1, loop, Answer::follow, { 560, 420 });
    {
        OpenEditor first (module, 0, loop, Answer::follow, { 20, 20 });
        ASSERT_TRUE (isOpen (first));
        ASSERT_TRUE (isOpen (second));
        setUp.guard.step ("closing the first editor");
    }
    EXPECT_GT (loop.registrations(), 1u) << "closing one editor took the other's descriptors out of the run loop";

    // The editor left open still answers the hand: its corner still resizes the window.
    setUp.guard.step ("dragging the second editor's corner");
    dragCorner (setUp.input, second, outAndIn[0].by);
    expectWindowFollowed (second.hostWindow.getLocalBounds(), outAndIn[0]);
    expectEditorFills (second, "the other closed", 1);

    second.close();
    EXPECT_EQ (loop.registrations(), 0u);
}

TEST (ViewProtocol, TheCornerStillResizesAHostThatResizesAtOnce)
{
    // JUCE's own hosting resizes its window as soon as the view asks and calls onSize itself, as
    // Ardour's does.
    Desk setUp;
    ASSERT_TRUE (setUp.ready());
    const auto pump = [] (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); };

    juce::String error;
    auto instance = j294host::loadPlugin (juce::File (J294_BUNDLE_PATH), 48000.0, 256, error);
    ASSERT_NE (instance, nullptr) << error;
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setVisible (true);
    editor->addToDesktop (0);
    editor->setTopLeftPosition (120, 90);
    pump (800);
    ASSERT_EQ (editor->getWidth(), 910);

    for (const auto& drag : outAndIn)
    {
        setUp.guard.step ("dragging the corner");
        dragCorner (setUp.input, *editor, drag.by, pump);
        expectWindowFollowed (editor->getLocalBounds(), drag);
        juce::MemoryBlock chunk;
        instance->getStateInformation (chunk);
        const auto state = hosttest::storedModuleState (chunk);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getIntAttribute ("vn_j294_wwidth"), editor->getWidth()) << "the editor is not laid out at the window's width";
    }

    setUp.guard.step ("closing");
    // JUCE 7's embedding on the host's side posts messages holding a raw pointer to its window
    // component: the component goes in a message of its own, after those.
    juce::MessageManager::callAsync ([closing = editor.release()] { delete closing; });
    pump (300);
    {
        const j294test::ToleratedAssertions hostRunLoopTeardown ({ "juce_linux_Messaging.cpp:165" });
        instance.reset();
    }
}
