// Test entry point for everything that uses JUCE: a private home, JUCE started once, GoogleTest.
#include "support/TempHome.h"
#include "support/ToleratedAssertions.h"
#include "tools/support/ToolSupport.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #include <sanitizer/common_interface_defs.h>
  #define J294_PRINT_STACK() __sanitizer_print_stack_trace()
 #endif
#endif
#ifndef J294_PRINT_STACK
 #define J294_PRINT_STACK()
#endif

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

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

namespace
{
std::mutex toleratedLock;
std::vector<std::string> tolerated; // the live scopes' places, innermost last
} // namespace

ToleratedAssertions::ToleratedAssertions (std::initializer_list<const char*> places)
    : ToleratedAssertions (std::vector<const char*> (places))
{
}

ToleratedAssertions::ToleratedAssertions (const std::vector<const char*>& places)
{
    const std::lock_guard<std::mutex> lock (toleratedLock);
    for (const auto* place : places)
        tolerated.emplace_back (place);
    count = static_cast<int> (places.size());
}

ToleratedAssertions::~ToleratedAssertions()
{
    const std::lock_guard<std::mutex> lock (toleratedLock);
    tolerated.resize (tolerated.size() - static_cast<size_t> (count));
}

bool ToleratedAssertions::tolerates (const char* message)
{
    const std::string text (message);
    const std::lock_guard<std::mutex> lock (toleratedLock);
    for (const auto& place : tolerated)
        if (text.size() >= place.size() && text.compare (text.size() - place.size(), place.size(), place) == 0)
            return true;
    return false;
}

namespace
{
/** Turns every failed jassert into a failure of the test that was running. Where assertions are
    compiled in and logged (the sanitizer build), JUCE hands each one to the current logger. One that
    fires outside any test (JUCE's leak check at exit, say) ends the process with a failure. */
class AssertionWatch final : public juce::Logger
{
public:
    std::atomic<int> outsideTests { 0 };
    std::atomic<bool> mainReturned { false };

private:
    void logMessage (const juce::String& message) override
    {
        std::cerr << message << std::endl;

        if (! message.startsWith ("JUCE Assertion failure") || ToleratedAssertions::tolerates (message.toRawUTF8()))
            return;

        J294_PRINT_STACK(); // where from: JUCE's message names only its own line

        if (mainReturned.load())
            std::_Exit (EXIT_FAILURE); // too late for an exit status any other way

        if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
            ADD_FAILURE() << message;
        else
            ++outsideTests;
    }
};

AssertionWatch& assertionWatch()
{
    // Never destroyed: JUCE's leak check reports from static destructors, after main has returned.
    static auto* watch = new AssertionWatch();
    return *watch;
}
} // namespace
} // namespace j294test

int main (int argc, char** argv)
{
    j294test::useTemporaryHome();
    ::testing::InitGoogleTest (&argc, argv);
    juce::Logger::setCurrentLogger (&j294test::assertionWatch());

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    // Leave nothing behind in /tmp.
    j294tools::removeTree (juce::File (j294test::temporaryHome()));

    auto& watch = j294test::assertionWatch();
    watch.mainReturned = true;
    return watch.outsideTests.load() > 0 ? EXIT_FAILURE : result;
}
