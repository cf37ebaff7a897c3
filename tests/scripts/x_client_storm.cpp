// Opens and closes short X connections on the display DISPLAY names, from several processes at once for
// a while, as the test command's parallel test processes do, and counts every connection that could
// not be opened or was cut off. An X server that resets whenever its last client leaves refuses or
// cuts a client that connects in that moment; the one the tests run under must not.
//
//   x_client_storm [SECONDS=4] [PROCESSES=2]
//
// Exit code 0 when every connection was opened and answered a round trip, else 1.
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** Shared by the processes of the storm. */
struct Counts
{
    std::atomic<long> opened { 0 }, refused { 0 };
};

/** Xlib calls this when a connection breaks, and exits after it: the process ends here instead, with
    its own code, so the storm counts the cut connection. */
int connectionCut (Display*)
{
    ::_exit (3);
}

void storm (Counts& counts, std::chrono::steady_clock::time_point end)
{
    XSetIOErrorHandler (connectionCut);
    while (std::chrono::steady_clock::now() < end)
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
        {
            ++counts.refused;
            continue;
        }
        XSync (display, False); // a round trip: the server answers on this connection
        XCloseDisplay (display);
        ++counts.opened;
    }
}
} // namespace

int main (int argc, char** argv)
{
    const auto seconds = argc > 1 ? std::atof (argv[1]) : 4.0;
    const auto processes = argc > 2 ? std::atoi (argv[2]) : 2;
    if (std::getenv ("DISPLAY") == nullptr || seconds <= 0 || processes < 1)
    {
        std::fprintf (stderr, "usage: DISPLAY=... %s [SECONDS] [PROCESSES]\n", argv[0]);
        return 2;
    }

    void* shared = ::mmap (nullptr, sizeof (Counts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        return 2;
    auto& counts = *new (shared) Counts();

    const auto end = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                                                            std::chrono::duration<double> (seconds));
    for (int i = 0; i < processes; ++i)
    {
        const auto child = ::fork();
        if (child < 0)
            return 2;
        if (child == 0)
        {
            storm (counts, end);
            ::_exit (0);
        }
    }

    int cut = 0, status = 0;
    while (::wait (&status) > 0)
    {
        if (WIFEXITED (status) && WEXITSTATUS (status) == 0)
            continue;
        ++cut;
        if (WIFSIGNALED (status))
            std::printf ("a client died of signal %d (SIGPIPE is %d)\n", WTERMSIG (status), SIGPIPE);
        else
            std::printf ("a client lost its connection\n");
    }

    std::printf ("%ld connections opened and closed, %ld could not be opened, %d cut off\n", counts.opened.load(),
                 counts.refused.load(), cut);
    return counts.refused.load() == 0 && cut == 0 && counts.opened.load() > 0 ? 0 : 1;
}
