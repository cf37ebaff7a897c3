// Asks the X server whether a window is mapped, through libX11 loaded at run time, so the module
// neither links X11 nor fails to load where it is missing.
#pragma once

namespace j294x11
{
/** Whether the X window behind a native handle is viewable. True whenever X cannot be asked: no
    libX11, no display, no handle, or a window that no longer exists. An X error here never reaches
    the host's error handler. Message thread only. */
bool isWindowViewable (void* nativeWindowHandle);
}
