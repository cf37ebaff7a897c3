// Ends a host-level test that hangs, saying what the host was doing.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace hosttest
{
/** Ends the process when the step in progress has not finished in time: a module that blocks the
    message thread (walking /usr, reading a pipe) or its audio thread hangs the host, and the test must
    end anyway. */
class HangGuard
{
public:
    explicit HangGuard (std::chrono::seconds limit) : thread ([this, limit] { watch (limit); }) {}

    ~HangGuard()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        wake.notify_all();
        thread.join();
    }

    HangGuard (const HangGuard&) = delete;
    HangGuard& operator= (const HangGuard&) = delete;

    void step (const char* what) { current.store (what); }

private:
    void watch (std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (wake.wait_for (lock, limit, [this] { return finished; }))
            return;
        std::fprintf (stderr, "%s: the host hung while %s\n", testName.c_str(), current.load());
        std::fflush (stderr);
        std::_Exit (EXIT_FAILURE);
    }

    const std::string testName = [] {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return test != nullptr ? std::string (test->test_suite_name()) + "." + test->name() : std::string ("test");
    }();
    std::atomic<const char*> current { "starting" };
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::thread thread;
};
} // namespace hosttest
