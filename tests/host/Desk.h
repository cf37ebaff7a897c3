// What a host-level test with real input has around it: an X display of its own, a hand on it, a
// guard against hangs and a folder for the module's copies.
#pragma once

#include "HangGuard.h"
#include "X11TestSupport.h"
#include "tools/support/ToolSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace hosttest
{
struct Desk
{
    Desk (PrivateDisplay::WindowManager windowManager, std::chrono::seconds limit)
        : display (windowManager), guard (limit)
    {
    }
    ~Desk() { j294tools::removeTree (folder); }
    Desk (const Desk&) = delete;
    Desk& operator= (const Desk&) = delete;

    testing::AssertionResult ready()
    {
        if (! display.problem().empty())
            return testing::AssertionFailure() << display.problem();
        if (! input.works())
            return testing::AssertionFailure() << "needs libXtst.so.6 (Debian: libxtst6) and an X server with XTEST";
        if (! folder.createDirectory().wasOk())
            return testing::AssertionFailure() << "cannot make " << folder.getFullPathName();
        return testing::AssertionSuccess();
    }

    /** A left click at a point of the screen; pump serves the host's loop for a while. The press comes
        arrivingMs after the pointer moved there (0: as it arrives, before anything saw it move, as a
        hand clicks), and settlingMs are served after the release. */
    void click (juce::Point<int> where, const std::function<void (int)>& pump, int arrivingMs, int settlingMs)
    {
        input.moveTo (where);
        if (arrivingMs > 0)
            pump (arrivingMs);
        input.button (FakeInput::leftButton, true);
        pump (60);
        input.button (FakeInput::leftButton, false);
        pump (settlingMs);
    }

    PrivateDisplay display; // first: what follows connects to it
    HangGuard guard;
    FakeInput input;
    juce::File folder = juce::File::createTempFile ("host-test");
};
} // namespace hosttest
