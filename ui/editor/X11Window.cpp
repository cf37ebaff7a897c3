// The run-time link to libX11: loaded once per process, with its own display connection.
#include "ui/editor/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <dlfcn.h>

namespace j294x11
{
namespace
{
struct Functions
{
    decltype (&::XOpenDisplay) openDisplay = nullptr;
    decltype (&::XFlush) flush = nullptr;
    decltype (&::XSetWMNormalHints) setNormalHints = nullptr;
    decltype (&::XGetWindowAttributes) getWindowAttributes = nullptr;
    decltype (&::XSetErrorHandler) setErrorHandler = nullptr;
};

template <typename Function>
void lookUp (void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function> (::dlsym (library, name));
}

/** Loaded once and never released: other code of the process may hold the same handle. */
const Functions& loadX11Functions()
{
    static const Functions functions = []
    {
        Functions f;
        if (auto* library = ::dlopen ("libX11.so.6", RTLD_LAZY))
        {
            lookUp (library, "XOpenDisplay", f.openDisplay);
            lookUp (library, "XFlush", f.flush);
            lookUp (library, "XSetWMNormalHints", f.setNormalHints);
            lookUp (library, "XGetWindowAttributes", f.getWindowAttributes);
            lookUp (library, "XSetErrorHandler", f.setErrorHandler);
        }
        return f;
    }();
    return functions;
}

::Display* displayConnection (const Functions& f)
{
    static ::Display* const display = f.openDisplay != nullptr && f.flush != nullptr && f.setNormalHints != nullptr
                                          ? f.openDisplay (nullptr)
                                          : nullptr;
    return display;
}

int ignoreError (::Display*, ::XErrorEvent*)
{
    return 0;
}
} // namespace

bool isWindowViewable (void* nativeWindowHandle)
{
    const auto& f = loadX11Functions();
    auto* display = displayConnection (f);
    if (display == nullptr || nativeWindowHandle == nullptr || f.getWindowAttributes == nullptr
        || f.setErrorHandler == nullptr)
        return true;

    // The host may have destroyed its window already; Xlib's default handler would end the process
    // on the resulting BadWindow, so a no-op handler is in place for this one round trip.
    ::XWindowAttributes attributes {};
    const auto previous = f.setErrorHandler (ignoreError);
    const auto status = f.getWindowAttributes (display, (::Window) reinterpret_cast<std::uintptr_t> (nativeWindowHandle),
                                               &attributes);
    f.setErrorHandler (previous);

    return status == 0 || attributes.map_state == IsViewable;
}
}
