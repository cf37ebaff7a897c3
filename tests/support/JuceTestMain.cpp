// Test entry point for everything that uses JUCE: a private home, JUCE started once, GoogleTest.
#include "support/TempHome.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace j294test
{
namespace
{
std::string tempHome;
}

void useTemporaryHome()
{
    std::string pattern = "/tmp/j294-test-XXXXXX";
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();
    tempHome = pattern;
    const auto data = tempHome + "/.local/share";
    const auto config = tempHome + "/.config";
    setenv ("HOME", tempHome.c_str(), 1);
    setenv ("XDG_DATA_HOME", data.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", config.c_str(), 1);
}

const char* temporaryHome() { return tempHome.c_str(); }
}

int main (int argc, char** argv)
{
    j294test::useTemporaryHome();
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    // Leave nothing behind in /tmp.
    juce::File (j294test::temporaryHome()).deleteRecursively();
    return result;
}
