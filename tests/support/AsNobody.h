// Runs a check as the unprivileged user "nobody": root may write anything, so permission failures can
// only be seen from an ordinary user.
#pragma once

#include "support/TempHome.h"

#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace j294test
{
/** Runs the check as the unprivileged user "nobody" and tells whether it returned true there.

    Only the calling thread takes nobody's user and group (real and effective; its supplementary
    groups stay), through the raw system calls: the C library's wrappers would change every thread of
    the process. The saved ids stay root's, so the thread takes root's identity back afterwards. No
    child is forked for it: a child of a process with other threads can wait forever on a lock one of
    them held at the fork (the sanitizers' allocator is one), and the test would hang with it. What the
    check changes in memory stays, as in any other part of the test; a thread it starts keeps nobody's
    identity. A test process that is not root is unprivileged already and runs the check itself. */
inline bool passesAsNobody (const std::function<bool()>& check)
{
    if (::geteuid() != 0)
        return check();

    struct AsNobody
    {
        AsNobody()
        {
            // The group first: once the user is nobody, the thread may no longer change it.
            entered = ::syscall (SYS_setresgid, 65534, 65534, 0) == 0
                      && ::syscall (SYS_setresuid, 65534, 65534, 0) == 0;
        }

        ~AsNobody()
        {
            // Root again (from the saved id), then root's group: a test left as nobody would go on
            // testing something else.
            if (::syscall (SYS_setresuid, 0, 0, 0) != 0 || ::syscall (SYS_setresgid, 0, 0, 0) != 0)
                std::abort();
        }

        AsNobody (const AsNobody&) = delete;
        AsNobody& operator= (const AsNobody&) = delete;

        bool entered = false;
    };

    const AsNobody nobody;
    return nobody.entered && check();
}

/** Lets others enter the private home (not list it) while it lives, so that the unprivileged user
    reaches the bank and the settings below it. */
struct HomeOpenToOthers
{
    HomeOpenToOthers() { ::chmod (temporaryHome(), 0711); }
    ~HomeOpenToOthers() { ::chmod (temporaryHome(), 0700); }
    HomeOpenToOthers (const HomeOpenToOthers&) = delete;
    HomeOpenToOthers& operator= (const HomeOpenToOthers&) = delete;
};
} // namespace j294test
