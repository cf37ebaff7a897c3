// A host that unloads and loads the module again (rescans, sandbox restarts), opening the editor each
// time: the module must leave no X connection behind.
#include "ReferenceHost.h"
#include "support/NeedsDisplay.h"
#include "tools/support/TolerateXErrors.h"
#include "support/XClients.h"
#include "tools/support/ToolSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
using namespace Steinberg;

/** One load of a fresh copy of the module: its editor opened in the host's window, shown for a while,
    closed, and the module unloaded. Returns what went wrong, or an empty text. */
std::string loadShowAndUnload (const juce::File& folder, int round, hosttest::ReferenceRunLoop& loop,
                               hosttest::ReferenceHostFrame& frame, void* parentWindow)
{
    hosttest::RawModule module (folder, round);
    std::string problem = module.problem();
    if (problem.empty())
    {
        if (auto* view = module.createView())
        {
            frame.setView (view);
            view->setFrame (&frame);
            if (view->attached (parentWindow, kPlatformTypeX11EmbedWindowID) == kResultTrue)
            {
                if (loop.registrations() == 0)
                    problem = "the editor registered nothing with the host's run loop";
                loop.pump (300); // the editor's timer ticks and asks X about its window
                view->removed();
                if (loop.registrations() != 0)
                    problem = "the removed editor left registrations in the host's run loop";
            }
            else
            {
                problem = "the editor did not attach to the host's window";
            }
            view->setFrame (nullptr);
            view->release();
            frame.setView (nullptr);
        }
        else
        {
            problem = "the controller made no editor";
        }
    }
    module.unload();
    loop.pump (50);
    return problem;
}
} // namespace

TEST (ModuleReload, LoadingAndUnloadingWithTheEditorOpenLeavesNoXClientBehind)
{
    J294_NEEDS_DISPLAY();
    j294tools::tolerateXErrors();

    juce::Component hostWindow;
    hostWindow.setBounds (0, 0, 910, 505);
    hostWindow.setVisible (true);
    hostWindow.addToDesktop (0);
    hosttest::ReferenceRunLoop loop;
    hosttest::ReferenceHostFrame frame (hostWindow, loop);
    loop.pump (50);
    auto* parent = hostWindow.getPeer()->getNativeHandle();
    const auto folder = juce::File::createTempFile ("reload");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // The first round loads the libraries the module shares with the host; the count starts after it.
    ASSERT_EQ (loadShowAndUnload (folder, 0, loop, frame, parent), "");
    const auto before = j294test::xClientsOfThisProcess();
    ASSERT_TRUE (before.has_value()) << "needs libXRes.so.1 (Debian: libxres1) and X-Resource 1.2";

    // Each load decodes the whole skin again (seconds each): ten rounds show a leak of one per load.
    for (int round = 1; round <= 10; ++round)
    {
        ASSERT_EQ (loadShowAndUnload (folder, round, loop, frame, parent), "") << "round " << round;
        ASSERT_EQ (j294test::xClientsOfThisProcess(), *before) << "round " << round;
    }
    j294tools::removeTree (folder);
}
