// Tests that need an X display: where the test command provides one (J294_DISPLAY_REQUIRED is set), a
// display that cannot be opened fails the test, naming it, so no test that did not run passes as
// skipped; run by hand without a display, such tests skip. Xlib is opened at run time: its headers'
// macros collide with JUCE's names.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace j294test
{
/** Empty when the display DISPLAY names can be opened now; else why not, naming it. */
inline std::string displayProblem()
{
    const auto* name = std::getenv ("DISPLAY");
    if (name == nullptr || *name == 0)
        return "needs a display, and DISPLAY is not set: run the tests under xvfb-run";

    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    static void* const x11 = ::dlopen ("libX11.so.6", RTLD_LAZY);
    const auto openDisplay = x11 != nullptr ? reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay")) : nullptr;
    const auto closeDisplay = x11 != nullptr ? reinterpret_cast<CloseDisplay> (::dlsym (x11, "XCloseDisplay")) : nullptr;
    if (openDisplay == nullptr || closeDisplay == nullptr)
        return "needs a display, and libX11.so.6 could not be loaded to open \"" + std::string (name) + "\"";

    auto* display = openDisplay (name);
    if (display == nullptr)
        return "needs a display, and the display \"" + std::string (name) + "\" could not be opened";
    closeDisplay (display);
    return {};
}

/** True under the test command, which always provides a display. */
inline bool displayRequired()
{
    const auto* required = std::getenv ("J294_DISPLAY_REQUIRED");
    return required != nullptr && *required != 0 && std::string (required) != "0";
}
} // namespace j294test

/** At the top of a test that needs a display: fails or skips (see above) when there is none. */
#define J294_NEEDS_DISPLAY()                                                      \
    do                                                                            \
    {                                                                             \
        if (const auto j294DisplayProblem = j294test::displayProblem();           \
            ! j294DisplayProblem.empty())                                         \
        {                                                                         \
            if (j294test::displayRequired())                                      \
                FAIL() << j294DisplayProblem;                                     \
            else                                                                  \
                GTEST_SKIP() << j294DisplayProblem;                               \
        }                                                                         \
    } while (false)
