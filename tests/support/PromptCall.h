// Tests of code that must never block on what stands in the user's folders.
#pragma once

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace j294test
{
/** Watches a call made on this thread (where the host would make it): when it has not returned
    after ten seconds, the call counts as blocked, and the pipes are opened and closed by a writer
    again and again, which ends any read waiting on one, so the test ends either way. */
class Watchdog
{
public:
    explicit Watchdog (std::vector<juce::File> pipesToRelease)
        : pipes (std::move (pipesToRelease)), thread ([this] { watch(); })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        wake.notify_all();
        thread.join();
    }

    bool fired() const { return hasFired.load(); }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (wake.wait_for (lock, std::chrono::seconds (10), [this] { return finished; }))
            return;
        hasFired = true;
        while (! wake.wait_for (lock, std::chrono::milliseconds (50), [this] { return finished; }))
            for (const auto& pipe : pipes)
                if (const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    ::close (fd);
    }

    const std::vector<juce::File> pipes;
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::atomic<bool> hasFired { false };
    std::thread thread;
};

/** The call's result; the test fails when the call blocked (see Watchdog). */
template <typename Call>
auto promptly (std::vector<juce::File> placed, const char* what, Call&& call)
{
    std::optional<Watchdog> watchdog;
    watchdog.emplace (std::move (placed));
    auto result = call();
    const bool blocked = watchdog->fired();
    watchdog.reset();
    EXPECT_FALSE (blocked) << what << " blocked";
    return result;
}
} // namespace j294test
