// Runs a check with few file descriptors left to open.
#pragma once

#include <cstdlib>
#include <functional>
#include <sys/resource.h>

namespace j294test
{
/** Runs the check with the process's soft limit on open descriptors lowered to limit, and gives the
    old limit back afterwards. In this process, not in a forked child: a child of a process with other
    threads can wait forever on a lock one of them held at the fork (the sanitizers' allocator is one).
    Nothing else of the test opens descriptors meanwhile. False when the limit cannot be lowered. */
inline bool passesWithFewDescriptors (rlim_t limit, const std::function<bool()>& check)
{
    rlimit before {};
    if (::getrlimit (RLIMIT_NOFILE, &before) != 0)
        return false;
    const rlimit few { limit, before.rlim_max };
    if (::setrlimit (RLIMIT_NOFILE, &few) != 0)
        return false;
    struct Restore
    {
        const rlimit& before;
        ~Restore()
        {
            if (::setrlimit (RLIMIT_NOFILE, &before) != 0)
                std::abort();  // the rest of the tests would fail for want of descriptors
        }
    } restore { before };
    return check();
}
} // namespace j294test
