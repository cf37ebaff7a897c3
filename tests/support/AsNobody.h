// Runs a check as the unprivileged user "nobody": root may write anything, so permission failures can
// only be seen from an ordinary user.
#pragma once

#include "support/TempHome.h"

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace j294test
{
/** Runs the check in a child process as "nobody" and tells whether it returned true there. The child
    ends with _exit, so nothing of the test process (its files, its X connection) is torn down twice.
    A test process that is not root is unprivileged already and runs the check itself. */
inline bool passesAsNobody (const std::function<bool()>& check)
{
    if (::geteuid() != 0)
        return check();

    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        if (::setgid (65534) != 0 || ::setuid (65534) != 0)
            ::_exit (2);
        ::_exit (check() ? 0 : 1);
    }

    int status = 0;
    ::waitpid (child, &status, 0);
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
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
