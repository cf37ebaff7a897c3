// An X display of a test's own and what a host does on it: real pointer and key input (XTEST), a
// host's process-wide X error handler, and a host window that moves the keyboard focus around a click
// as a GTK 2 host's does. Only this header's own types show: Xlib's headers define macros (None,
// Bool, KeyPress) that collide with JUCE's names, so they stay inside X11TestSupport.cpp.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace hosttest
{
/** An Xvfb server started for one test, optionally managed by openbox, that keeps running between
    clients. DISPLAY names it while it lives, so every X connection the process opens afterwards (the
    host's JUCE, the module's JUCE, the input below) goes there, and nothing another test does on the
    shared display reaches it. Start it before anything in the process opens a connection. */
class PrivateDisplay
{
public:
    enum class WindowManager
    {
        none,
        openbox
    };

    explicit PrivateDisplay (WindowManager);
    ~PrivateDisplay();
    PrivateDisplay (const PrivateDisplay&) = delete;
    PrivateDisplay& operator= (const PrivateDisplay&) = delete;

    /** Empty when the server (and the window manager asked for) is up; else what went wrong. */
    const std::string& problem() const noexcept { return failure; }

private:
    std::string failure;
    int serverPid = -1;
    int managerPid = -1;
};

/** The process's X error handler, installed as a GTK 2 host installs its own: every X error of every
    connection in the process reaches it. The errors of the host's own connections (this process's
    JUCE, and the test's input and focus connections) are counted apart from all the others, which can
    only come from the plug-in's connections. */
class XErrorWatch
{
public:
    XErrorWatch();
    ~XErrorWatch();
    XErrorWatch (const XErrorWatch&) = delete;
    XErrorWatch& operator= (const XErrorWatch&) = delete;

    /** Labels the errors that arrive from now on (a static string: "opening", "closing"). */
    void phase (const char* name) noexcept;

    int pluginErrors() const noexcept;
    int hostErrors() const noexcept;
    /** How many of the plug-in's errors arrived in the named phase. */
    int pluginErrorsIn (const char* phaseName) const;
    /** The first of the plug-in's errors, one per line: phase, error, request. */
    std::string describePluginErrors() const;

    /** Makes one X error on a connection of the host's own (a question about a window that does not
        exist) and waits for its answer: it must reach this handler, whatever the plug-in did. */
    static void provokeHostError();
};

/** Real pointer and key input through the XTEST extension, on a connection of its own. */
class FakeInput
{
public:
    FakeInput();
    ~FakeInput();
    FakeInput (const FakeInput&) = delete;
    FakeInput& operator= (const FakeInput&) = delete;

    bool works() const noexcept;

    void moveTo (juce::Point<int> screen);
    void button (unsigned int which, bool down);
    /** Gives the characters of a text that the keyboard map lacks (letters of other layouts) key codes
        of their own, as a user's layout has them. Call before the module opens its connection: a client
        reads the keyboard map once. */
    void makeTypeable (const juce::String& text);
    /** A key by its X keysym. */
    void key (unsigned long keysym, bool down);
    /** Presses and releases a key with modifier keys held (controlMask, shiftMask). */
    void press (unsigned long keysym, int modifiers = 0);
    /** Types a text of letters, digits, spaces and Latin-1 letters, one key press each. */
    void type (const juce::String& text);

    static constexpr unsigned int leftButton = 1, rightButton = 3, wheelDown = 5, wheelUp = 4;
    static constexpr int controlMask = 1, shiftMask = 2;
    static constexpr unsigned long escapeKeysym = 0xff1b, returnKeysym = 0xff0d, tabKeysym = 0xff09,
                                   backspaceKeysym = 0xff08, deleteKeysym = 0xffff, homeKeysym = 0xff50,
                                   endKeysym = 0xff57, downKeysym = 0xff54, letterAKeysym = 0x61;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

/** Makes a host window answer every button press inside it (its plug-in's window included) as a GTK 2
    host's window does under a window manager: the host's top-level takes the X keyboard focus when the
    button goes down, before the press reaches the window under the pointer, and hands the focus back
    to the window that had it a moment later. The plug-in's window sees FocusOut (NotifyAncestor, and
    NotifyPointer where the pointer is) and then FocusIn around each of its presses. Served by the
    message loop, as the host's toolkit is. */
class HostFocusDance
{
public:
    /** topLevel: the host's window (its X id). */
    explicit HostFocusDance (unsigned long topLevel);
    ~HostFocusDance();
    HostFocusDance (const HostFocusDance&) = delete;
    HostFocusDance& operator= (const HostFocusDance&) = delete;

    bool works() const noexcept;
    /** How many presses the host's window answered so. */
    int pressesAnswered() const noexcept { return answered.load(); }

private:
    struct Connection;
    std::shared_ptr<Connection> connection; // shared with the hand-backs still waiting
    std::atomic<int> answered { 0 };
};

/** A host window's own keyboard window, as a GTK host keeps one: a 1 x 1 input-only child of the
    host's window that the host gives the X focus to, so keys reach the host wherever the pointer is
    (the X server sends a key to the window under the pointer only when that lies inside the focused
    one). Counts the key presses that reach it. */
class HostKeyWindow
{
public:
    explicit HostKeyWindow (unsigned long hostWindow);
    ~HostKeyWindow();
    HostKeyWindow (const HostKeyWindow&) = delete;
    HostKeyWindow& operator= (const HostKeyWindow&) = delete;

    bool works() const noexcept { return keyWindow != 0; }
    unsigned long window() const noexcept { return keyWindow; }
    /** Gives the window the X focus, as the host does after a click on its own part of the window. */
    void takeFocus();
    /** How many key presses have reached the window so far. */
    int keyPresses();

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
    unsigned long keyWindow = 0;
    int seen = 0;
};

/** With J294_TEST_SCREENSHOTS naming a folder, saves the whole screen there (ImageMagick's import). */
void screenshot (const char* name);

/** The X window that holds the keyboard focus now (0 for none, 1 for PointerRoot). */
unsigned long focusedWindow();

/** Whether the X keyboard focus is now on a window inside the given one (not on the window itself):
    for a host's window, on the plug-in's window or one of its own. */
bool focusIsInside (unsigned long window);

/** The X window of a component's window (its peer's handle), 0 without one. */
unsigned long windowOf (const juce::Component&);

/** Where the direct children of an X window lie inside it, as the X server has them now: for a host's
    window, the plug-in's window. */
std::vector<juce::Rectangle<int>> childWindowBounds (unsigned long window);

/** The colour the screen shows at a point now (0xRRGGBB), whichever window draws it. */
juce::uint32 pixelAt (juce::Point<int> screen);
} // namespace hosttest
