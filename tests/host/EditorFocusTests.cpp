// Where the keys and the pointer go, on an X display of the test's own. Two editors of the module open
// in one host process, each in a host window of its own under a window manager: the keyboard moves
// between them, a window of the host's and their text fields, and the wheel turns the knob under the
// pointer. Both editors share the module's one message thread, its one record of the focused
// component, its one mouse source and its one X connection; busy threads beside the test make its X
// events arrive late and in bursts, as on a loaded machine. And in a plain host window that holds the
// keys, a click on a control that takes none leaves them there.
#include "EditorOnScreen.h"
#include "Desk.h"
#include "HostSession.h"
#include "ReferenceHost.h"
#include "StoredState.h"
#include "X11TestSupport.h"
#include "support/ToleratedAssertions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <sched.h>
#include <thread>
#include <vector>

namespace
{
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::File bank()
{
    return juce::File (juce::String (std::getenv ("XDG_DATA_HOME"))).getChildFile ("Velloran/J294 Tenvora/Presets");
}

/** The processors this process may run on: all of the machine's, or the few a CPU set (taskset, a
    container) leaves it. hardware_concurrency counts the machine's whatever the set. */
unsigned int usableCores()
{
    cpu_set_t usable;
    CPU_ZERO (&usable);
    if (::sched_getaffinity (0, sizeof (usable), &usable) == 0 && CPU_COUNT (&usable) > 0)
        return (unsigned int) CPU_COUNT (&usable);
    return std::max (1u, std::thread::hardware_concurrency());
}

/** Keeps every core this process may use busy while it lives. */
class BusyCores
{
public:
    BusyCores()
    {
        const auto count = 2 * usableCores();
        for (unsigned int i = 0; i < count; ++i)
            threads.emplace_back ([this]
            {
                unsigned int spin = 0;
                while (! stopping.load (std::memory_order_relaxed))
                    spin = spin * 1664525u + 1013904223u;
                sink.fetch_add (spin, std::memory_order_relaxed);
            });
    }

    ~BusyCores()
    {
        stopping = true;
        for (auto& thread : threads)
            thread.join();
    }

    BusyCores (const BusyCores&) = delete;
    BusyCores& operator= (const BusyCores&) = delete;

private:
    std::atomic<bool> stopping { false };
    std::atomic<unsigned int> sink { 0 };
    std::vector<std::thread> threads;
};

/** A window of the host's own that holds no plug-in: it takes the keyboard when clicked, as a host's
    main window does, and counts the keys that reach it. */
class PlainHostWindow final : public juce::Component
{
public:
    PlainHostWindow() { setWantsKeyboardFocus (true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslategrey); }
    bool keyPressed (const juce::KeyPress&) override
    {
        ++keys;
        return true;
    }
    int keys = 0;
};

/** One instance with its editor in a host window of its own at a place on the screen. */
struct HostedEditor
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    float drive() const { return hosttest::storedPlainValue (*instance, "vn_j294_drive_s"); }
    hosttest::EditorOnScreen screen() const { return hosttest::EditorOnScreen (*editor); }
    // A knob (DRIVE), and a point of the browser's folder column below its last row, which the editor
    // beneath draws as still background.
    juce::Point<int> knob() const { return screen().at (260.0f, 298.0f); }
    juce::Point<int> browserProbe() const { return screen().at (200.0f, 330.0f); }

    void close()
    {
        editor->removeFromDesktop();
        juce::MessageManager::callAsync ([closing = editor.release()] { delete closing; });
        pump (200);
    }
};

HostedEditor openEditor (juce::Point<int> topLeft, juce::String& error)
{
    HostedEditor open;
    open.instance = j294host::loadPlugin (juce::File (J294_BUNDLE_PATH), 48000.0, 512, error);
    if (open.instance == nullptr)
        return open;
    open.editor.reset (open.instance->createEditorIfNeeded());
    if (open.editor == nullptr)
    {
        error = "no editor";
        return open;
    }
    open.editor->setVisible (true);
    open.editor->addToDesktop (0);
    open.editor->setTopLeftPosition (topLeft);
    return open;
}

/** Where the typing went in each round of one order of clicks. */
struct Tally
{
    int rounds = 0, lost = 0, strayed = 0, otherBrowserClosed = 0;
};

enum class From
{
    knob,      // a knob of the other editor
    field,     // the other editor's search field, its browser open
    hostWindow // a window of the host's own
};

const char* describe (From from)
{
    switch (from)
    {
        case From::knob: return "a knob of the other editor";
        case From::field: return "the other editor's search field";
        case From::hostWindow: return "the host's own window";
    }
    return "";
}

/** Closes the editors as a host does, then lets their instances go. */
void closeEditors (std::initializer_list<HostedEditor*> editors)
{
    for (auto* open : editors)
        open->close();
    const j294test::ToleratedAssertions hostRunLoopTeardown ({ "juce_linux_Messaging.cpp:165" });
    for (auto* open : editors)
        open->instance.reset();
}

constexpr int roundsPerOrder = 5;
} // namespace

TEST (EditorFocus, InTwoEditorsEachClickedFieldGetsTheKeysAndNoEditorClosesTheOthersBrowser)
{
    hosttest::Desk desk (hosttest::PrivateDisplay::WindowManager::openbox, std::chrono::seconds (420));
    ASSERT_TRUE (desk.ready());
    hosttest::XErrorWatch errors;
    auto& guard = desk.guard;
    auto& input = desk.input;

    // One preset per round, each found by a search for its whole name alone, each with a Drive of its
    // own: the Drive an instance ends at tells which search its typing made.
    constexpr int presetCount = 6 * roundsPerOrder;
    const auto presetName = [] (int i) { return "Take " + juce::String (i).paddedLeft ('0', 3); };
    const auto presetDrive = [] (int i) { return -30.0f + 0.5f * static_cast<float> (i); };
    ASSERT_TRUE (bank().createDirectory().wasOk());
    for (int i = 0; i < presetCount; ++i)
    {
        const auto bytes = hosttest::presetFileBytes (presetDrive (i));
        ASSERT_TRUE (bank().getChildFile (presetName (i) + ".J294Preset").replaceWithData (bytes.data(), bytes.size()));
    }

    guard.step ("loading the module twice and opening both editors");
    juce::String error;
    auto a = openEditor ({ 960, 40 }, error);
    ASSERT_NE (a.editor, nullptr) << error;
    auto b = openEditor ({ 20, 40 }, error);
    ASSERT_NE (b.editor, nullptr) << error;
    pump (500);
    // The user moves the windows where they want them: each one over where the other opened.
    a.editor->setTopLeftPosition (20, 40);
    b.editor->setTopLeftPosition (960, 40);
    PlainHostWindow hostWindow;
    hostWindow.setBounds (20, 640, 400, 240);
    hostWindow.setVisible (true);
    hostWindow.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    pump (800);

    // Each host window holding a plug-in takes the X focus around every press inside it, as a GTK 2
    // host's does.
    hosttest::HostFocusDance danceA (hosttest::windowOf (*a.editor)), danceB (hosttest::windowOf (*b.editor));
    ASSERT_TRUE (danceA.works() && danceB.works());

    // A click of the test's setting up lets the module see the pointer arrive first; a click of the
    // user's, whose clicks the rounds count, presses as the pointer arrives, while the module may still
    // have the pointer's way there to handle.
    const auto click = [&] (juce::Point<int> where) { desk.click (where, pump, 30, 150); };
    const auto userClick = [&] (juce::Point<int> where) { desk.click (where, pump, 0, 150); };
    const auto press = [&] (unsigned long keysym, int modifiers = 0)
    {
        input.press (keysym, modifiers);
        pump (40);
    };

    // What the probe point shows with the browser closed, then open.
    const auto closedColour = hosttest::pixelAt (a.browserProbe());
    click (a.screen().presetName());
    pump (400);
    const auto openColour = hosttest::pixelAt (a.browserProbe());
    ASSERT_NE (openColour, closedColour) << "the browser did not open, or the probe point does not show it";
    const auto browserOpen = [&] (const HostedEditor& side) { return hosttest::pixelAt (side.browserProbe()) == openColour; };
    const auto setBrowserOpen = [&] (HostedEditor& side, bool open)
    {
        if (browserOpen (side) == open)
            return;
        click (open ? side.screen().presetName() : side.screen().closeButton());
        pump (300);
    };

    const BusyCores load;
    int next = 0;
    std::vector<std::pair<juce::String, Tally>> tallies;
    for (const auto from : { From::knob, From::field, From::hostWindow })
    {
        for (const auto forwards : { true, false })
        {
            auto& source = forwards ? a : b;
            auto& target = forwards ? b : a;
            Tally tally;
            guard.step (describe (from));
            for (int round = 0; round < roundsPerOrder; ++round, ++next)
            {
                setBrowserOpen (target, true);
                switch (from)
                {
                    case From::knob:
                        setBrowserOpen (source, false);
                        userClick (source.knob());
                        break;
                    case From::field:
                        setBrowserOpen (source, true);
                        userClick (source.screen().searchField());
                        break;
                    case From::hostWindow:
                        userClick (hostWindow.getScreenBounds().getCentre());
                        break;
                }
                const auto sourceBrowserWasOpen = browserOpen (source);
                const auto sourceDrive = source.drive();
                pump (50 + 150 * (round % 4)); // the issue was seen after 1 s and after 0.3 s alike

                if (! browserOpen (target))
                    ++tally.otherBrowserClosed; // closed by what happened in the other window
                setBrowserOpen (target, true);
                userClick (target.screen().searchField());
                pump (300);
                press (hosttest::FakeInput::letterAKeysym, hosttest::FakeInput::controlMask);
                input.type (presetName (next).toLowerCase());
                pump (100);
                press (hosttest::FakeInput::returnKeysym); // from the search field to its results
                press (hosttest::FakeInput::returnKeysym); // loads the first result
                pump (300);

                ++tally.rounds;
                if (target.drive() != presetDrive (next))
                    ++tally.lost;
                if (source.drive() != sourceDrive)
                    ++tally.strayed;
                if (sourceBrowserWasOpen && ! browserOpen (source))
                    ++tally.otherBrowserClosed;
            }
            tallies.emplace_back (juce::String ("from ") + describe (from) + (forwards ? " (A to B)" : " (B to A)"), tally);
        }
    }

    for (const auto& [order, tally] : tallies)
    {
        EXPECT_EQ (tally.lost, 0) << order << ": the typed search did not reach the clicked field in " << tally.lost
                                  << " of " << tally.rounds << " rounds";
        EXPECT_EQ (tally.strayed, 0) << order << ": keys typed into one editor changed the other in " << tally.strayed
                                     << " rounds";
        EXPECT_EQ (tally.otherBrowserClosed, 0) << order << ": an open browser closed " << tally.otherBrowserClosed
                                                << " times without a click of its own";
    }
    EXPECT_EQ (hostWindow.keys, 0) << "keys typed into the editors reached the host's window";
    EXPECT_EQ (errors.pluginErrors(), 0) << errors.describePluginErrors();

    guard.step ("closing both editors");
    hostWindow.removeFromDesktop();
    closeEditors ({ &a, &b });
}

// The pointer over one editor is over that editor only, whichever editor had it before: a wheel turn
// over a knob turns that knob, in either order. (The wheel takes no click that could set it right.)
TEST (EditorFocus, InTwoEditorsTheWheelTurnsTheKnobUnderThePointer)
{
    hosttest::Desk desk (hosttest::PrivateDisplay::WindowManager::openbox, std::chrono::seconds (200));
    ASSERT_TRUE (desk.ready());
    hosttest::XErrorWatch errors;
    auto& guard = desk.guard;
    auto& input = desk.input;

    guard.step ("opening both editors");
    juce::String error;
    auto a = openEditor ({ 20, 40 }, error);
    ASSERT_NE (a.editor, nullptr) << error;
    auto b = openEditor ({ 960, 40 }, error);
    ASSERT_NE (b.editor, nullptr) << error;
    pump (800);

    for (const auto forwards : { true, false })
    {
        auto& before = forwards ? a : b;
        auto& turned = forwards ? b : a;
        guard.step (forwards ? "from A to B" : "from B to A");
        // A click on the first editor's meter, which changes nothing, then the pointer over the other's knob.
        desk.click (before.screen().at (456.0f, 330.0f), pump, 100, 200);
        input.moveTo (turned.knob());
        pump (200);

        const auto beforeDrive = before.drive(), turnedDrive = turned.drive();
        for (int notch = 0; notch < 3; ++notch)
        {
            input.button (hosttest::FakeInput::wheelUp, true);
            input.button (hosttest::FakeInput::wheelUp, false);
            pump (80);
        }
        pump (300);
        EXPECT_NE (turned.drive(), turnedDrive) << (forwards ? "B" : "A") << "'s DRIVE did not turn under the wheel";
        EXPECT_EQ (before.drive(), beforeDrive) << "the wheel over one editor turned the other's DRIVE";
    }
    EXPECT_EQ (errors.pluginErrors(), 0) << errors.describePluginErrors();

    guard.step ("closing both editors");
    closeEditors ({ &a, &b });
}

namespace
{
struct PlainControl
{
    const char* name;
    float x, y;
};

// Controls that take no keys: a knob, a meter, a switch and a button of the header.
const PlainControl plainControls[] = {
    { "the DRIVE knob", 260.0f, 298.0f },
    { "the stereo phase meter", 456.0f, 330.0f },
    { "the MATCH switch", 745.0f, 355.0f },
    { "the A/B bar's B", 822.0f, 12.0f },
};
} // namespace

// A plain host window (the reference host's, nothing of JUCE's hosting in it) that keeps a GTK host's
// keyboard window and holds the X focus there. No window manager: nothing but the plug-in may move the
// focus.
TEST (EditorFocus, AClickOnAControlThatTakesNoKeysLeavesTheHostItsKeys)
{
    hosttest::Desk desk (hosttest::PrivateDisplay::WindowManager::none, std::chrono::seconds (200));
    ASSERT_TRUE (desk.ready());
    hosttest::XErrorWatch errors;
    auto& guard = desk.guard;
    auto& input = desk.input;

    guard.step ("opening the editor");
    {
        hosttest::RawModule module (desk.folder, 0);
        hosttest::ReferenceRunLoop loop;
        hosttest::ReferenceEditor editor (module, 0, loop, hosttest::ReferenceHostFrame::Answer::follow, { 40, 40 });
        ASSERT_EQ (editor.problem(), "");
        hosttest::HostKeyWindow hostKeys (hosttest::windowOf (editor.hostWindow));
        ASSERT_TRUE (hostKeys.works());
        const hosttest::EditorOnScreen screen (editor.hostWindow);

        for (const auto& control : plainControls)
        {
            guard.step (control.name);
            hostKeys.takeFocus();
            loop.pump (100);
            ASSERT_EQ (hosttest::focusedWindow(), hostKeys.window()) << "the host's window could not take the keyboard";

            desk.click (screen.at (control.x, control.y), [&loop] (int milliseconds) { loop.pump (milliseconds); }, 30, 300);
            EXPECT_EQ (hosttest::focusedWindow(), hostKeys.window()) << "a click on " << control.name << " moved the X focus";

            const auto before = hostKeys.keyPresses();
            input.press (' ');
            loop.pump (200);
            EXPECT_EQ (hostKeys.keyPresses(), before + 1) << "the space after a click on " << control.name
                                                          << " did not reach the host's window";
        }
        EXPECT_EQ (errors.pluginErrors(), 0) << errors.describePluginErrors();
        guard.step ("closing the editor");
    }
}
