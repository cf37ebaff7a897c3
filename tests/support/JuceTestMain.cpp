// Test entry point for everything that uses JUCE: a private home, JUCE started once, GoogleTest.
#include "support/PrintedAssertions.h"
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
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace j294test
{
namespace
{
std::string tempHome;

std::vector<void (*)()>& homeResets()
{
    static std::vector<void (*)()> resets;
    return resets;
}

/** Gives each test a fresh private home of its own, made as it starts and removed with everything
    in it as it ends, and sends the process back to its own home in between. A binary run whole then
    gives every test what ctest's one process per test gives it: nothing another test left in the
    home (a Trash, settings, names that are not UTF-8), no variable a test pointed elsewhere, and no
    state the plug-in found once for the home before. */
class FreshHomePerTest final : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart (const ::testing::TestInfo&) override
    {
        processHome = tempHome;
        useTemporaryHome();
        for (auto* reset : homeResets())
            reset();
    }

    void OnTestEnd (const ::testing::TestInfo&) override
    {
        j294tools::removeTree (tempHome);
        tempHome = processHome;
        j294tools::pointHomeAt (tempHome);
        for (auto* reset : homeResets())
            reset();
    }

private:
    std::string processHome;
};
} // namespace

void useTemporaryHome()
{
    const auto home = j294tools::usePrivateHome ("test");
    if (home == juce::File())
        std::abort();
    tempHome = home.getFullPathName().toStdString();
}

const char* temporaryHome() { return tempHome.c_str(); }

void resetWithEachHome (void (*reset)())
{
    homeResets().push_back (reset);
}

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
/** Turns every JUCE assertion printed in this process into a failure of the test that was running.
    Where assertions are compiled in and logged (the sanitizer build), JUCE prints each failed jassert
    through std::cerr: this process's own copy of JUCE, and every other copy loaded into it too (a
    VST3 module carries its own JUCE and its own Logger, out of the test's reach, so its printed line
    is all that shows). The watch sits behind std::cerr: it passes everything on to the real stream
    and checks each complete line. One that fires outside any test (JUCE's leak check at exit, a
    module's checks as it unloads) ends the process with a failure. */
class AssertionWatch final : public std::streambuf
{
public:
    explicit AssertionWatch (std::streambuf& realStream) : output (realStream) {}

    std::atomic<int> outsideTests { 0 };
    std::atomic<bool> mainReturned { false };

    /** who: the other process that printed the line, or empty for this one. */
    void check (const std::string& line, const std::string& who)
    {
        const auto at = line.find (assertionText);
        if (at == std::string::npos)
            return;
        auto message = line.substr (at);
        while (! message.empty() && std::isspace (static_cast<unsigned char> (message.back())))
            message.pop_back();
        if (ToleratedAssertions::tolerates (message.c_str()))
            return;

        if (who.empty())
        {
            J294_PRINT_STACK(); // where from: JUCE's message names only its own line
        }

        if (mainReturned.load())
            std::_Exit (EXIT_FAILURE); // too late for an exit status any other way

        if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
            ADD_FAILURE() << (who.empty() ? std::string() : who + " printed: ") << message;
        else
            ++outsideTests;
    }

private:
    static constexpr const char* assertionText = "JUCE Assertion failure";

    int overflow (int c) override
    {
        if (c == traits_type::eof())
            return traits_type::not_eof (c);
        const char ch = traits_type::to_char_type (c);
        return write (&ch, 1) == 1 ? c : traits_type::eof();
    }

    std::streamsize xsputn (const char* text, std::streamsize count) override { return write (text, count); }

    int sync() override { return output.pubsync(); }

    std::streamsize write (const char* text, std::streamsize count)
    {
        std::vector<std::string> complete;
        std::streamsize written = 0;
        {
            const std::lock_guard<std::mutex> hold (lock);
            written = output.sputn (text, count);
            // Lines are gathered per thread: JUCE writes a message and its line end in separate calls,
            // and another thread may print in between.
            auto& line = partialLines[std::this_thread::get_id()];
            for (std::streamsize i = 0; i < count; ++i)
            {
                if (text[i] != '\n')
                    line += text[i];
                else
                    complete.push_back (std::exchange (line, {}));
            }
            if (line.empty())
                partialLines.erase (std::this_thread::get_id());
        }
        // Outside the lock: a failure report may itself print.
        for (const auto& each : complete)
            check (each, {});
        return written;
    }

    std::streambuf& output;
    std::mutex lock;
    std::map<std::thread::id, std::string> partialLines;
};

AssertionWatch& assertionWatch()
{
    // Never destroyed: JUCE's leak check reports from static destructors, after main has returned.
    static auto* watch = new AssertionWatch (*std::cerr.rdbuf());
    return *watch;
}
} // namespace

void failOnAssertionsPrintedBy (const std::string& who, const std::string& output)
{
    std::string line;
    for (const auto c : output)
    {
        if (c != '\n')
            line += c;
        else
            assertionWatch().check (std::exchange (line, {}), who);
    }
    assertionWatch().check (line, who);
}
} // namespace j294test

int main (int argc, char** argv)
{
    j294test::useTemporaryHome();
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append (new j294test::FreshHomePerTest());
    std::cerr.rdbuf (&j294test::assertionWatch());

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
