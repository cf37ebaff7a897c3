// Hosts and tests that open windows without a window manager: some window hints then fail harmlessly.
#pragma once

#include <dlfcn.h>

namespace j294tools
{
/** JUCE installs its tolerant X error handler only in standalone applications; a plug-in relies on its
    host for one. Without a window manager some window hints fail harmlessly, and Xlib's default
    handler would end the test process, so install an ignoring handler as a host would. */
inline void tolerateXErrors()
{
    static const bool installed = [] {
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
        {
            using Handler = int (*) (void*, void*);
            using SetHandler = Handler (*) (Handler);
            if (auto* set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
        }
        return true;
    }();
    (void) installed;
}
} // namespace j294tools
