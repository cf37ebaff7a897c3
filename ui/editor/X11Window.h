// Asks the X server about the host's window through a private XCB connection. libxcb is loaded at run
// time, so the module neither links X nor fails to load where it is missing; every error comes back as
// an answer to the call that caused it, so none ever reaches an Xlib error handler of the process.
// JUCE's own connection gets the same guarantee from keepConnectionErrorsFromHost.
#pragma once

#include <optional>

namespace j294x11
{
/** Keeps the private connection available while it lives: the connection opens on the first question
    asked while a user exists and closes when the last user goes, so a module that is unloaded and
    loaded again leaves no X client behind. One per editor. Message thread only. */
class ConnectionUser
{
public:
    ConnectionUser() noexcept;
    ~ConnectionUser();
    ConnectionUser (const ConnectionUser&) = delete;
    ConnectionUser& operator= (const ConnectionUser&) = delete;
};

/** Whether the X window behind a native handle is viewable: mapped, and every ancestor mapped (a window
    the window manager iconified is not). True whenever X cannot be asked: no libxcb, no display, no
    user, no handle, or a window that no longer exists. Message thread only. */
bool isWindowViewable (void* nativeWindowHandle);

/** Keeps every X error of JUCE's own connection (the module's windows, their painting, focus and
    teardown) away from the process's X error handler, which is the host's; the host's own connections
    keep theirs. Opens JUCE's connection if it is not open yet. Cheap after the first call on a
    connection. Message thread only. */
void keepConnectionErrorsFromHost();

/** A window's area on its screen, in physical pixels. */
struct ScreenArea
{
    int x = 0, y = 0, width = 0, height = 0;
};

/** Where the X window behind a native handle is on its screen, as the X server knows it now; nothing
    when X cannot be asked. Message thread only. */
std::optional<ScreenArea> windowAreaOnScreen (void* nativeWindowHandle);
}
