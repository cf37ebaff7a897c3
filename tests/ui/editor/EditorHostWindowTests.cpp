// The editor in a real X window, as a host shows it: its ticks and the host's automation send no X error to the host's handler
// and leave the host's handler in place, its private X connection goes with the last editor, and its
// size limits follow the host's window to another display.
#include "EditorTestSupport.h"

#include "support/XClients.h"

using editortest::EditorFixture;

namespace
{
/** The editor asks X itself, instead of the fixture's answer. */
void useRealViewability (PluginEditor& editor)
{
    editor.windowViewable = [&editor] { return editor.isHostWindowViewable(); };
}

/** Two displays side by side, in place of what the X server reports, while in scope. */
class TwoDisplays
{
public:
    static constexpr int leftLimit = 1152;  // 0.9 x 1280
    static constexpr int rightLimit = 576;  // 0.9 x 640

    TwoDisplays() : displays (const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()))
    {
        saved.swapWith (displays.displays);
        displays.displays.add (display ({ 0, 0, 1280, 1080 }, true));
        displays.displays.add (display ({ 1280, 0, 640, 1080 }, false));
    }

    ~TwoDisplays() { saved.swapWith (displays.displays); }

    TwoDisplays (const TwoDisplays&) = delete;
    TwoDisplays& operator= (const TwoDisplays&) = delete;

    const juce::Displays::Display* left() const { return &displays.displays.getReference (0); }
    const juce::Displays::Display* right() const { return &displays.displays.getReference (1); }

private:
    static juce::Displays::Display display (juce::Rectangle<int> area, bool isMain)
    {
        juce::Displays::Display d;
        d.isMain = isMain;
        d.totalArea = area;
        d.userArea = area;
        d.topLeftPhysical = area.getTopLeft();
        d.scale = 1.0;
        d.dpi = 96.0;
        return d;
    }

    juce::Displays& displays;
    juce::Array<juce::Displays::Display> saved;
};

void expectLimit (PluginEditor& editor, int maxWidth, const char* where)
{
    SCOPED_TRACE (where);
    ASSERT_NE (editor.getConstrainer(), nullptr);
    EXPECT_EQ (editor.getConstrainer()->getMaximumWidth(), maxWidth);
    EXPECT_EQ (editor.sizeConstrainer.getMaximumWidth(), maxWidth);
}
} // namespace

TEST (EditorHostWindow, NoXErrorReachesTheHostsHandlerOverAMinuteOfTicks)
{
    J294_NEEDS_DISPLAY();
    j294tools::tolerateXErrors(); // the host's handler while its windows are made

    // The host's window, and the editor embedded in it as a VST3 host does.
    juce::Component hostWindow;
    hostWindow.setBounds (0, 0, 910, 505);
    hostWindow.setVisible (true);
    hostWindow.addToDesktop (0);
    ASSERT_NE (hostWindow.getPeer(), nullptr);
    EditorFixture f;
    auto& editor = f.open();
    useRealViewability (editor);
    editor.setVisible (true);
    editor.addToDesktop (0, hostWindow.getPeer()->getNativeHandle());
    editortest::dispatchFor (200); // mapped

    // Installed after the windows exist: only what the ticks send is counted. The test runs on a bare
    // X server, where no window manager defined WM_STATE.
    j294test::CountingXErrorHandler handler;
    ASSERT_TRUE (handler.installed());
    j294test::CountingXErrorHandler::reset();

    // The host automates a knob meanwhile, as it does while a session plays. The knobs read the
    // test's clock, so the value popup stays up from tick to tick however slowly the ticks run: JUCE
    // itself asks the window manager's state whenever a component in the window is shown or moved.
    auto& drive = f.parameter ("vn_j294_drive_s");
    editor.knobPanel.setClock (f.clock.function());

    ASSERT_TRUE (editor.isHostWindowViewable());
    for (int tick = 0; tick < 1800; ++tick) // a minute at 33 ms
    {
        drive.setValueNotifyingHost ((float) (tick % 100) / 100.0f);
        f.tick();
        if (tick % 60 == 0)
            editortest::dispatchFor (5); // the window's own traffic goes out and comes back in between
    }
    editortest::dispatchFor (100); // errors of requests without a reply arrive with the next events

    // Each tick or automated change that asked the window manager's state would send one error (1,800
    // and more), and JUCE's own show-and-move paths ask it too: the editor's connection keeps all of
    // them to itself.
    EXPECT_EQ (j294test::CountingXErrorHandler::errors(), 0);
    EXPECT_TRUE (handler.isStillTheProcessHandler());

    // The host's window minimised (unmapped): X alone tells, and the meters stop. Hiding and showing
    // its window is the host's own doing (JUCE asks the window manager's state there), so only what
    // the question itself sends is counted.
    for (const bool shown : { false, true })
    {
        hostWindow.setVisible (shown);
        editortest::dispatchFor (100);
        j294test::CountingXErrorHandler::reset();
        EXPECT_EQ (editor.isHostWindowViewable(), shown);
        EXPECT_EQ (j294test::CountingXErrorHandler::errors(), 0);
    }
    editor.removeFromDesktop();
}

TEST (EditorHostWindow, ThePrivateXConnectionClosesWithTheLastEditor)
{
    J294_NEEDS_DISPLAY();
    j294tools::tolerateXErrors();
    juce::Component hostWindow;
    hostWindow.setBounds (0, 0, 200, 100);
    hostWindow.setVisible (true);
    hostWindow.addToDesktop (0); // the test's own connection opens before counting
    editortest::dispatchFor (50);
    const auto before = j294test::xClientsOfThisProcess();
    ASSERT_TRUE (before.has_value()) << "needs libXRes.so.1 (Debian: libxres1) and X-Resource 1.2";

    // Two editors of the module open one connection, and it stays while either is open.
    EditorFixture first, second;
    for (auto* f : { &first, &second })
    {
        auto& editor = f->open();
        useRealViewability (editor);
        editor.setVisible (true);
        editor.addToDesktop (0);
        editortest::dispatchFor (50);
        f->tick();
    }
    EXPECT_EQ (j294test::xClientsOfThisProcess(), *before + 1);

    first.close();
    second.tick();
    EXPECT_EQ (j294test::xClientsOfThisProcess(), *before + 1);

    second.close();
    EXPECT_EQ (j294test::xClientsOfThisProcess(), *before);

    // The next editor opens it again.
    auto& again = first.open();
    useRealViewability (again);
    again.setVisible (true);
    again.addToDesktop (0);
    editortest::dispatchFor (50);
    first.tick();
    EXPECT_EQ (j294test::xClientsOfThisProcess(), *before + 1);
    first.close();
    EXPECT_EQ (j294test::xClientsOfThisProcess(), *before);
}

TEST (EditorHostWindow, TheLimitsFollowTheHostWindowToAnotherDisplay)
{
    J294_NEEDS_DISPLAY();
    j294tools::tolerateXErrors();
    const TwoDisplays displays;

    // The host's window on the left display, the editor embedded in it as a VST3 host does.
    juce::Component hostWindow;
    hostWindow.setBounds (100, 100, 1000, 600);
    hostWindow.setVisible (true);
    hostWindow.addToDesktop (0);
    ASSERT_NE (hostWindow.getPeer(), nullptr);
    EditorFixture f;
    auto& editor = f.open();
    editor.setVisible (true);
    editor.addToDesktop (0, hostWindow.getPeer()->getNativeHandle());
    editortest::dispatchFor (100);
    expectLimit (editor, TwoDisplays::leftLimit, "opened on the left display");

    // The host's window is dragged to the right display. Nothing of the editor moved inside its
    // parent, so JUCE tells it nothing; within half a second of ticks it has the new limits.
    hostWindow.setTopLeftPosition (1300, 100);
    editortest::dispatchFor (100);
    for (int tick = 0; tick < PluginEditor::displayCheckTicks; ++tick)
        f.tick();
    EXPECT_EQ (editor.lastDisplay, displays.right());
    expectLimit (editor, TwoDisplays::rightLimit, "dragged to the right display");

    // And back.
    hostWindow.setTopLeftPosition (100, 100);
    editortest::dispatchFor (100);
    for (int tick = 0; tick < PluginEditor::displayCheckTicks; ++tick)
        f.tick();
    EXPECT_EQ (editor.lastDisplay, displays.left());
    expectLimit (editor, TwoDisplays::leftLimit, "dragged back");

    editor.removeFromDesktop();
}

TEST (EditorHostWindow, TheLimitsFollowAParentComponentToAnotherDisplay)
{
    // Without any X window: a host that places the editor inside a component of its own.
    const TwoDisplays displays;
    juce::Component hostWindow;
    hostWindow.setBounds (100, 100, 1000, 600);
    EditorFixture f;
    auto& editor = f.open();
    hostWindow.addAndMakeVisible (editor);
    expectLimit (editor, TwoDisplays::leftLimit, "opened on the left display");

    hostWindow.setTopLeftPosition (1300, 100);
    for (int tick = 0; tick < PluginEditor::displayCheckTicks; ++tick)
        f.tick();
    EXPECT_EQ (editor.lastDisplay, displays.right());
    expectLimit (editor, TwoDisplays::rightLimit, "moved with its parent");
    hostWindow.removeChildComponent (&editor);
}
