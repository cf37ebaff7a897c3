// The one check of the hosting side's JUCE that the host-level tests let through, for all of them.
#include "support/ToleratedAssertions.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
/** JUCE's VST3 plug-ins on Linux run their messages on a thread of their own until an editor hands
    them the host's run loop, so their restart requests (a new latency after a prepare) reach the host
    from that thread. JUCE's host checks for its own message thread there, then hands the request to
    it, as a DAW must: the plug-in's JUCE decides the thread, which the plug-in's code cannot change. */
class HostSideChecks final : public ::testing::Environment
{
    void SetUp() override { tolerated = std::make_unique<j294test::ToleratedAssertions> (std::initializer_list<const char*> { "juce_VST3PluginFormat.cpp:3635" }); }
    void TearDown() override { tolerated.reset(); }

    std::unique_ptr<j294test::ToleratedAssertions> tolerated;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new HostSideChecks());
} // namespace
