// Runs xdg-open for a target through an argument vector, detached from the host by a double fork.
#include "platform/DesktopLauncher.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace j294
{
namespace
{
/** Without close_range the child closes descriptors one by one up to the soft limit, but never
    past this: a host that raised its limit into the millions would otherwise keep the child busy
    for seconds. */
constexpr unsigned int maxDescriptorsClosedByLoop = 1u << 16;

class ScopedDescriptor
{
public:
    explicit ScopedDescriptor (int descriptor = -1) noexcept : fd (descriptor) {}
    ~ScopedDescriptor() { reset(); }
    ScopedDescriptor (const ScopedDescriptor&) = delete;
    ScopedDescriptor& operator= (const ScopedDescriptor&) = delete;

    int get() const noexcept { return fd; }

    void reset() noexcept
    {
        if (fd >= 0)
            ::close (fd);
        fd = -1;
    }

private:
    int fd;
};

/** Everything the child needs, built before forking: after fork only async-signal-safe calls may
    run, because another thread of the host may have held the allocator's lock at that moment. */
struct Launch
{
    const char* path;
    char* const* argv;
    char* const* envp;
    int devNull;
    int report;   // write end of a close-on-exec pipe: it carries errno when the launch failed
    unsigned int loopLimit;
};

/** The first executable regular file of that name in an absolute folder on $PATH. Empty and
    relative entries are skipped: they would resolve against the host's working directory, which
    can be any folder at all (a downloads folder, a project folder of someone else's). */
std::string findOnPath (const char* name)
{
    const char* variable = std::getenv ("PATH");
    // What execvp falls back on when PATH is unset.
    const std::string path = variable != nullptr ? variable : "/bin:/usr/bin";

    for (std::string::size_type start = 0;;)
    {
        const auto end = path.find (':', start);
        const auto folder = path.substr (start, end == std::string::npos ? std::string::npos : end - start);

        if (! folder.empty() && folder.front() == '/')
        {
            const auto candidate = folder + (folder.back() == '/' ? "" : "/") + name;
            struct stat info {};
            if (::stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode)
                && ::access (candidate.c_str(), X_OK) == 0)
                return candidate;
        }

        if (end == std::string::npos)
            return {};
        start = end + 1;
    }
}

/** Moves a new descriptor above the standard streams. A host that closed one of them gets that
    number back from open or pipe, and the child's dup2 onto 0, 1 and 2 would then overwrite it. */
int aboveStandardStreams (int fd) noexcept
{
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    const int moved = ::fcntl (fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close (fd);
    return moved;
}

unsigned int descriptorLoopLimit() noexcept
{
    struct rlimit limit {};
    if (::getrlimit (RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
        || limit.rlim_cur > maxDescriptorsClosedByLoop)
        return maxDescriptorsClosedByLoop;
    return (unsigned int) limit.rlim_cur;
}

/** Async-signal-safe. */
void closeDescriptors (unsigned int first, unsigned int last, unsigned int loopLimit) noexcept
{
    if (first > last)
        return;
#ifdef SYS_close_range
    if (::syscall (SYS_close_range, first, last, 0u) == 0)
        return;
#endif
    // Kernels before 5.9 have no close_range.
    for (auto fd = first; fd <= last && fd < loopLimit; ++fd)
        ::close ((int) fd);
}

/** Async-signal-safe. The write may fail only when the parent is gone, and then nobody is left to
    tell. */
void reportError (int report, int error) noexcept
{
    ssize_t written = 0;
    do
        written = ::write (report, &error, sizeof error);
    while (written < 0 && errno == EINTR);
}

/** The grandchild: async-signal-safe calls only, up to execve. */
[[noreturn]] void execXdgOpen (const Launch& launch) noexcept
{
    // A signal the host ignores stays ignored across exec (hosts commonly ignore SIGPIPE); the
    // viewer and whatever it starts should get the defaults. Handled signals are reset by exec.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    ::sigemptyset (&defaults.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP)
            ::sigaction (sig, &defaults, nullptr);

    // The signal mask survives exec too: undo the blocking done around fork.
    sigset_t none;
    ::sigemptyset (&none);
    ::sigprocmask (SIG_SETMASK, &none, nullptr);

    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream)
    {
        if (::dup2 (launch.devNull, stream) < 0)
        {
            reportError (launch.report, errno);
            ::_exit (127);
        }
    }

    // Nothing else of the host's (its sockets, its audio device, files it holds) reaches the
    // viewer. Only the report pipe stays open here, and exec closes it.
    const auto report = (unsigned int) launch.report;
    closeDescriptors (STDERR_FILENO + 1, report - 1, launch.loopLimit);
    closeDescriptors (report + 1, ~0u, launch.loopLimit);

    ::execve (launch.path, launch.argv, launch.envp);
    reportError (launch.report, errno);
    ::_exit (127);
}

/** The intermediate child: async-signal-safe calls only. It exits at once, so the parent's wait is
    short, and the grandchild is left to init (or the session's subreaper), never to the host. */
[[noreturn]] void forkDetached (const Launch& launch) noexcept
{
    // A session of its own: a signal to the host's process group or terminal (Ctrl+C where the
    // host was started) does not reach the viewer.
    ::setsid();

    const pid_t grandchild = ::fork();
    if (grandchild == 0)
        execXdgOpen (launch);
    if (grandchild < 0)
    {
        reportError (launch.report, errno);
        ::_exit (1);
    }
    ::_exit (0);
}

/** Blocks every signal of the calling thread until destroyed: a handler of the host's must not run
    in the forked copy of the host before the child has reset the dispositions. */
class ScopedAllSignalsBlocked
{
public:
    ScopedAllSignalsBlocked() noexcept
    {
        sigset_t all;
        ::sigfillset (&all);
        ::pthread_sigmask (SIG_BLOCK, &all, &previous);
    }
    ~ScopedAllSignalsBlocked() { ::pthread_sigmask (SIG_SETMASK, &previous, nullptr); }
    ScopedAllSignalsBlocked (const ScopedAllSignalsBlocked&) = delete;
    ScopedAllSignalsBlocked& operator= (const ScopedAllSignalsBlocked&) = delete;

private:
    sigset_t previous {};
};
} // namespace

bool openWithDesktop (const juce::String& target)
{
    if (target.isEmpty() || target.startsWithChar ('-'))
        return false;

    auto path = findOnPath ("xdg-open");
    if (path.empty())
        return false;

    std::string name = "xdg-open";
    std::string targetBytes = target.toStdString();
    char* const argv[] = { name.data(), targetBytes.data(), nullptr };

    const ScopedDescriptor devNull (aboveStandardStreams (::open ("/dev/null", O_RDWR | O_CLOEXEC)));
    if (devNull.get() < 0)
        return false;

    int ends[2] = { -1, -1 };
    if (::pipe2 (ends, O_CLOEXEC) != 0)
        return false;
    const ScopedDescriptor readEnd (aboveStandardStreams (ends[0]));
    ScopedDescriptor writeEnd (aboveStandardStreams (ends[1]));
    if (readEnd.get() < 0 || writeEnd.get() < 0)
        return false;

    const Launch launch { path.c_str(), argv, environ, devNull.get(), writeEnd.get(), descriptorLoopLimit() };

    pid_t intermediate = -1;
    {
        const ScopedAllSignalsBlocked blocked;
        intermediate = ::fork();
        if (intermediate == 0)
            forkDetached (launch);
    }

    // From here only the children hold the write end, so the read below ends when the grandchild
    // has exec'd (close-on-exec) or reported why it could not.
    writeEnd.reset();
    if (intermediate < 0)
        return false;

    int status = 0;
    pid_t waited = -1;
    do
        waited = ::waitpid (intermediate, &status, 0);
    while (waited < 0 && errno == EINTR);

    // ECHILD: a host that sets SIGCHLD to SIG_IGN, or reaps every child itself, has already
    // collected it; the report pipe still tells whether xdg-open started.
    const bool intermediateOk = waited == intermediate ? (WIFEXITED (status) && WEXITSTATUS (status) == 0)
                                                       : errno == ECHILD;

    int error = 0;
    ssize_t received = -1;
    do
        received = ::read (readEnd.get(), &error, sizeof error);
    while (received < 0 && errno == EINTR);

    return intermediateOk && received == 0;
}
} // namespace j294
