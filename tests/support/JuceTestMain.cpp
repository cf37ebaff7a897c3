// Test entry point for everything that uses JUCE: a private home, JUCE started once, GoogleTest.
#include "support/TempHome.h"
#include "tools/support/ToolSupport.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace j294test
{
namespace
{
std::string tempHome;
}

void useTemporaryHome()
{
    const auto home = j294tools::usePrivateHome ("test");
    if (home == juce::File())
        std::abort();
    tempHome = home.getFullPathName().toStdString();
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
