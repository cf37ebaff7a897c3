// The X side of the host-level tests. This file alone sees Xlib's headers (through JUCE's own switch
// for them), so it is compiled without the test area's precompiled header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "X11TestSupport.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace hosttest
{
namespace
{
//==============================================================================
// The connections the host itself opens: its JUCE's, and the test's input and focus connections.

std::mutex hostConnectionsLock;
std::vector<::Display*> hostConnections;

void addHostConnection (::Display* display)
{
    const std::lock_guard<std::mutex> hold (hostConnectionsLock);
    hostConnections.push_back (display);
}

void removeHostConnection (::Display* display)
{
    const std::lock_guard<std::mutex> hold (hostConnectionsLock);
    hostConnections.erase (std::remove (hostConnections.begin(), hostConnections.end(), display), hostConnections.end());
}

bool isHostConnection (::Display* display)
{
    if (auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating())
        if (windowing->getDisplay() == display)
            return true;
    const std::lock_guard<std::mutex> hold (hostConnectionsLock);
    return std::find (hostConnections.begin(), hostConnections.end(), display) != hostConnections.end();
}

/** Asks a question on a connection of the host's own, opened for it. */
template <typename Question>
auto askX (Question question) -> decltype (question (nullptr))
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};
    addHostConnection (display);
    const auto answer = question (display);
    removeHostConnection (display);
    XCloseDisplay (display);
    return answer;
}

::Window focusOn (::Display* display)
{
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (display, &focus, &revert);
    return focus;
}

//==============================================================================
/** Starts a program with DISPLAY as it is now; it gets SIGTERM when the test's thread ends, so a
    crashed test leaves no server behind. extraFd, when set, is the child's descriptor 3. */
int startProgram (const std::vector<std::string>& arguments, int extraFd = -1)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    const auto pid = ::fork();
    if (pid == 0)
    {
        // Only async-signal-safe calls between fork and exec.
        ::prctl (PR_SET_PDEATHSIG, SIGTERM);
        if (extraFd >= 0)
            ::dup2 (extraFd, 3);
        const int devNull = ::open ("/dev/null", O_WRONLY);
        if (devNull >= 0)
        {
            ::dup2 (devNull, STDOUT_FILENO);
            ::dup2 (devNull, STDERR_FILENO);
        }
        ::execvp (argv[0], argv.data());
        ::_exit (127);
    }
    return pid;
}

void stopProgram (int& pid)
{
    if (pid <= 0)
        return;
    ::kill (pid, SIGTERM);
    int status = 0;
    ::waitpid (pid, &status, 0);
    pid = -1;
}

/** Reads the display number Xvfb writes to its -displayfd descriptor, waiting at most 15 s. */
std::string readDisplayNumber (int fd)
{
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (15);
    while (std::chrono::steady_clock::now() < deadline)
    {
        pollfd entry { fd, POLLIN, 0 };
        if (::poll (&entry, 1, 200) <= 0)
            continue;
        char c = 0;
        if (::read (fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return number;
        number += c;
    }
    return {};
}

/** Whether a window manager has announced itself on the default screen (openbox sets this root
    property once it manages the screen). */
bool windowManagerRuns (::Display* display)
{
    const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const auto status = XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW,
                                            &type, &format, &items, &after, &data);
    if (data != nullptr)
        XFree (data);
    return status == Success && items == 1;
}

//==============================================================================
struct ErrorRecord
{
    bool fromHost = false;
    const char* phase = "";
    int error = 0, request = 0, minor = 0;
    unsigned long resource = 0;
};

constexpr int maxRecords = 4096;
std::array<ErrorRecord, maxRecords> records;
std::atomic<int> recorded { 0 };
std::atomic<int> pluginCount { 0 }, hostCount { 0 };
std::atomic<const char*> currentPhase { "" };
XErrorHandler previousHandler = nullptr;

int recordError (::Display* display, XErrorEvent* event)
{
    const auto fromHost = isHostConnection (display);
    ++(fromHost ? hostCount : pluginCount);
    const auto index = recorded.fetch_add (1);
    if (index < maxRecords)
        records[static_cast<size_t> (index)] = { fromHost, currentPhase.load(), event->error_code, event->request_code,
                                                 event->minor_code, event->resourceid };
    // A GTK 2 host ends here (gdk_x_error exits outside its own traps); the test counts instead and
    // goes on, so one run shows every error.
    return 0;
}
} // namespace

//==============================================================================
PrivateDisplay::PrivateDisplay (WindowManager windowManager)
{
    int pipeFds[2];
    if (::pipe2 (pipeFds, O_CLOEXEC) != 0)
    {
        failure = std::string ("pipe: ") + std::strerror (errno);
        return;
    }
    // dup2 in the child clears close-on-exec on descriptor 3 only. -noreset: the server would reset
    // whenever its last client leaves, and a client connecting meanwhile (the module's, the test's
    // input) would be refused or cut off.
    serverPid = startProgram ({ "Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset" },
                              pipeFds[1]);
    ::close (pipeFds[1]);
    const auto number = serverPid > 0 ? readDisplayNumber (pipeFds[0]) : std::string();
    ::close (pipeFds[0]);
    if (number.empty())
    {
        failure = "Xvfb did not start (package xvfb)";
        stopProgram (serverPid);
        return;
    }
    ::setenv ("DISPLAY", (":" + number).c_str(), 1);

    if (windowManager == WindowManager::openbox)
    {
        managerPid = startProgram ({ "openbox", "--sm-disable" });
        auto* display = XOpenDisplay (nullptr);
        bool running = false;
        for (int i = 0; i < 150 && display != nullptr && ! running; ++i)
        {
            running = windowManagerRuns (display);
            if (! running)
                std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
        if (display != nullptr)
            XCloseDisplay (display);
        if (! running)
            failure = "openbox did not take the screen (package openbox)";
    }
}

PrivateDisplay::~PrivateDisplay()
{
    // The window manager goes now; the server stays until the process ends (it has the host's JUCE
    // connection, which closes only when JUCE shuts down after the tests).
    stopProgram (managerPid);
}

//==============================================================================
XErrorWatch::XErrorWatch()
{
    recorded = 0;
    pluginCount = 0;
    hostCount = 0;
    previousHandler = XSetErrorHandler (recordError);
}

XErrorWatch::~XErrorWatch()
{
    XSetErrorHandler (previousHandler);
}

void XErrorWatch::phase (const char* name) noexcept
{
    currentPhase = name;
}

int XErrorWatch::pluginErrors() const noexcept
{
    return pluginCount.load();
}

int XErrorWatch::hostErrors() const noexcept
{
    return hostCount.load();
}

int XErrorWatch::pluginErrorsIn (const char* phaseName) const
{
    const auto count = std::min (recorded.load(), maxRecords);
    int matching = 0;
    for (int i = 0; i < count; ++i)
        if (! records[static_cast<size_t> (i)].fromHost && std::strcmp (records[static_cast<size_t> (i)].phase, phaseName) == 0)
            ++matching;
    return matching;
}

std::string XErrorWatch::describePluginErrors() const
{
    const auto count = std::min (recorded.load(), maxRecords);
    std::string text;
    int shown = 0;
    for (int i = 0; i < count && shown < 12; ++i)
    {
        const auto& r = records[static_cast<size_t> (i)];
        if (r.fromHost)
            continue;
        ++shown;
        text += std::string ("  ") + r.phase + ": error " + std::to_string (r.error) + ", request "
                + std::to_string (r.request) + "." + std::to_string (r.minor) + ", resource 0x"
                + juce::String::toHexString (static_cast<juce::int64> (r.resource)).toStdString() + "\n";
    }
    return text;
}

void XErrorWatch::provokeHostError()
{
    askX ([] (::Display* display)
    {
        XWindowAttributes attributes;
        const auto status = XGetWindowAttributes (display, 0x7fffffff, &attributes); // no client owns such an id
        XSync (display, False);
        return status;
    });
}

//==============================================================================
struct FakeInput::Connection
{
    ::Display* display = nullptr;
    std::map<unsigned long, KeyCode> remapped;
};

FakeInput::FakeInput() : connection (std::make_unique<Connection>())
{
    auto* display = XOpenDisplay (nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (display != nullptr && XTestQueryExtension (display, &event, &error, &major, &minor) == False)
    {
        XCloseDisplay (display);
        display = nullptr;
    }
    connection->display = display;
    if (display != nullptr)
        addHostConnection (display);
}

FakeInput::~FakeInput()
{
    if (auto* display = connection->display)
    {
        removeHostConnection (display);
        XCloseDisplay (display);
    }
}

bool FakeInput::works() const noexcept
{
    return connection->display != nullptr;
}

void FakeInput::moveTo (juce::Point<int> screen)
{
    XTestFakeMotionEvent (connection->display, -1, screen.x, screen.y, CurrentTime);
    XSync (connection->display, False);
}

void FakeInput::button (unsigned int which, bool down)
{
    XTestFakeButtonEvent (connection->display, which, down ? True : False, CurrentTime);
    XSync (connection->display, False);
}

namespace
{
/** A key code for the keysym: its own, or a spare key code given to it (the highest with nothing on
    it, at its first level). */
KeyCode keyCodeFor (::Display* display, unsigned long keysym, std::map<unsigned long, KeyCode>& remapped)
{
    if (const auto code = XKeysymToKeycode (display, keysym); code != 0)
        return code;
    auto& spare = remapped[keysym];
    if (spare != 0)
        return spare;

    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes (display, &minCode, &maxCode);
    auto* map = XGetKeyboardMapping (display, static_cast<KeyCode> (minCode), maxCode - minCode + 1, &perCode);
    for (int c = maxCode; c >= minCode && spare == 0; --c)
    {
        bool empty = true;
        for (int level = 0; level < perCode; ++level)
            empty = empty && map[(c - minCode) * perCode + level] == NoSymbol;
        if (empty)
            spare = static_cast<KeyCode> (c);
    }
    XFree (map);
    KeySym symbol = keysym;
    XChangeKeyboardMapping (display, spare, 1, &symbol, 1);
    XSync (display, False);
    return spare;
}

/** Latin-1 keysyms are the characters' own numbers; capitals sit on their letters' keys, shifted. */
unsigned long keysymOf (juce::juce_wchar c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned long> (c + ('a' - 'A')) : static_cast<unsigned long> (c);
}
} // namespace

void FakeInput::makeTypeable (const juce::String& text)
{
    for (const auto c : text)
        keyCodeFor (connection->display, keysymOf (c), connection->remapped);
}

void FakeInput::key (unsigned long keysym, bool down)
{
    XTestFakeKeyEvent (connection->display, keyCodeFor (connection->display, keysym, connection->remapped),
                       down ? True : False, CurrentTime);
    XSync (connection->display, False);
}

void FakeInput::press (unsigned long keysym, int modifiers)
{
    constexpr unsigned long controlKey = 0xffe3, shiftKey = 0xffe1;
    if ((modifiers & controlMask) != 0)
        key (controlKey, true);
    if ((modifiers & shiftMask) != 0)
        key (shiftKey, true);
    key (keysym, true);
    key (keysym, false);
    if ((modifiers & shiftMask) != 0)
        key (shiftKey, false);
    if ((modifiers & controlMask) != 0)
        key (controlKey, false);
}

void FakeInput::type (const juce::String& text)
{
    for (const auto c : text)
        press (keysymOf (c), c >= 'A' && c <= 'Z' ? shiftMask : 0);
}

//==============================================================================
struct HostFocusDance::Connection
{
    ::Display* display = nullptr;
    ::Window topLevel = 0;
};

namespace
{
bool isInside (::Display* display, ::Window window, ::Window ancestor)
{
    while (window != 0 && window != PointerRoot)
    {
        if (window == ancestor)
            return true;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        window = parent;
    }
    return false;
}
} // namespace

HostFocusDance::HostFocusDance (unsigned long topLevel) : connection (std::make_shared<Connection>())
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    connection->display = display;
    connection->topLevel = static_cast<::Window> (topLevel);
    addHostConnection (display);

    // A passive grab on the windows inside the host's window (the one that holds the plug-in's among
    // them): a press inside comes here first and waits (synchronous pointer) until the host lets it
    // go on to the window under the pointer. Not on the host's window itself, where a window manager
    // may hold grabs of its own (only one client may grab a button on a window).
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, connection->topLevel, &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
            XGrabButton (display, AnyButton, AnyModifier, children[i], True, ButtonPressMask | ButtonReleaseMask,
                         GrabModeSync, GrabModeAsync, None, None);
        if (children != nullptr)
            XFree (children);
    }
    XSync (display, False);

    auto* c = connection.get();
    auto* counter = &answered;
    const std::weak_ptr<Connection> alive = connection;
    juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [c, counter, alive] (int)
    {
        while (XPending (c->display) > 0)
        {
            XEvent event;
            XNextEvent (c->display, &event);
            if (event.type != ButtonPress)
                continue;

            ::Window hadFocus = 0;
            int revert = 0;
            XGetInputFocus (c->display, &hadFocus, &revert);
            const auto time = event.xbutton.time;
            XSetInputFocus (c->display, c->topLevel, RevertToParent, time);
            XAllowEvents (c->display, ReplayPointer, time);
            XFlush (c->display);
            ++*counter;

            // The focus goes back once the toolkit has run its own handlers for the press.
            if (hadFocus != c->topLevel && isInside (c->display, hadFocus, c->topLevel))
                juce::Timer::callAfterDelay (30, [alive, hadFocus]
                {
                    if (const auto open = alive.lock(); open != nullptr && open->display != nullptr)
                    {
                        XSetInputFocus (open->display, hadFocus, RevertToParent, CurrentTime);
                        XFlush (open->display);
                    }
                });
        }
    });
}

HostFocusDance::~HostFocusDance()
{
    if (auto* display = connection->display)
    {
        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));
        removeHostConnection (display);
        XCloseDisplay (display);
        connection->display = nullptr;
    }
}

bool HostFocusDance::works() const noexcept
{
    return connection->display != nullptr;
}

//==============================================================================
struct HostKeyWindow::Connection
{
    ::Display* display = nullptr;
};

HostKeyWindow::HostKeyWindow (unsigned long hostWindow) : connection (std::make_unique<Connection>())
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    connection->display = display;
    addHostConnection (display);
    XSetWindowAttributes attributes {};
    attributes.event_mask = KeyPressMask;
    const auto window = XCreateWindow (display, static_cast<::Window> (hostWindow), -1, -1, 1, 1, 0, 0, InputOnly,
                                       nullptr, CWEventMask, &attributes);
    XMapWindow (display, window);
    XSync (display, False);
    keyWindow = window;
}

HostKeyWindow::~HostKeyWindow()
{
    if (auto* display = connection->display)
    {
        removeHostConnection (display);
        XCloseDisplay (display); // takes the window with it
    }
}

void HostKeyWindow::takeFocus()
{
    if (auto* display = connection->display)
    {
        XSetInputFocus (display, static_cast<::Window> (keyWindow), RevertToParent, CurrentTime);
        XSync (display, False);
    }
}

int HostKeyWindow::keyPresses()
{
    if (auto* display = connection->display)
    {
        XSync (display, False);
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type == 2) // X's KeyPress, a name JUCE's headers take away
                ++seen;
        }
    }
    return seen;
}

//==============================================================================
void screenshot (const char* name)
{
    const auto* folder = std::getenv ("J294_TEST_SCREENSHOTS");
    if (folder == nullptr)
        return;
    juce::ChildProcess import;
    if (import.start (juce::StringArray { "import", "-window", "root", juce::String (folder) + "/" + name + ".png" }))
        import.waitForProcessToFinish (5000);
}

unsigned long focusedWindow()
{
    return askX ([] (::Display* display) { return focusOn (display); });
}

bool focusIsInside (unsigned long window)
{
    return askX ([window] (::Display* display)
    {
        const auto focus = focusOn (display);
        return focus != window && isInside (display, focus, static_cast<::Window> (window));
    });
}

unsigned long windowOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? reinterpret_cast<unsigned long> (peer->getNativeHandle()) : 0;
}

std::vector<juce::Rectangle<int>> childWindowBounds (unsigned long window)
{
    return askX ([window] (::Display* display)
    {
        std::vector<juce::Rectangle<int>> bounds;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, static_cast<::Window> (window), &root, &parent, &children, &count) == 0)
            return bounds;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (display, children[i], &attributes) != 0)
                bounds.emplace_back (attributes.x, attributes.y, attributes.width, attributes.height);
        }
        if (children != nullptr)
            XFree (children);
        return bounds;
    });
}

juce::uint32 pixelAt (juce::Point<int> screen)
{
    return askX ([screen] (::Display* display) -> juce::uint32
    {
        auto* image = XGetImage (display, DefaultRootWindow (display), screen.x, screen.y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        const auto pixel = static_cast<juce::uint32> (XGetPixel (image, 0, 0) & 0xffffff);
        XDestroyImage (image);
        return pixel;
    });
}
} // namespace hosttest
