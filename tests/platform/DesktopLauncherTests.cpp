// A target reaches xdg-open as one unchanged argument, no shell ever sees it, and nothing of the
// host (its streams, its descriptors, a child to reap, a wait for the viewer) goes with it.
#include "platform/DesktopLauncher.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
/** Descriptor number the fixture holds open, inheritable, while the launcher runs. High enough
    that neither dash (10 and up) nor bash (255) uses it for the script itself. */
constexpr int probeDescriptor = 100;

/** What the stub xdg-open saw when it ran. */
struct Call
{
    std::string stdinTarget, stdoutTarget, stderrTarget;
    bool probeInherited = false;
    std::string session;
    std::vector<std::string> arguments;
};

/** Writes an executable file (a script, or anything else that should look like a program). */
void writeProgram (const juce::File& file, const juce::String& content, int mode = 0755)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText (content, false, false, "\n"));
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), (mode_t) mode), 0);
}

juce::String quotedForShell (const juce::File& file)
{
    return "'" + file.getFullPathName().replace ("'", "'\\''") + "'";
}

/** The test process starts no children of its own, so after a launch none may be left. */
void expectNoChildLeft()
{
    int status = 0;
    errno = 0;
    EXPECT_EQ (::waitpid (-1, &status, WNOHANG), -1);
    EXPECT_EQ (errno, ECHILD);
}

class DesktopLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scratch = juce::File (j294test::temporaryHome()).getChildFile ("launcher").getNonexistentChildFile ("run", {}, false);
        stubFolder = scratch.getChildFile ("bin");
        calls = scratch.getChildFile ("calls");
        writing = scratch.getChildFile ("writing");
        hold = scratch.getChildFile ("hold");
        work = scratch.getChildFile ("work");
        for (const auto& folder : { stubFolder, calls, writing, work })
            ASSERT_TRUE (folder.createDirectory().wasOk());

        // Everything is measured on the shell's own descriptors ($$) before any redirection, and
        // the record appears whole (written aside, then renamed) so that a poll never reads half.
        writeProgram (stubFolder.getChildFile ("xdg-open"),
                      "#!/bin/sh\n"
                      "n=0\n"
                      "while [ -e " + quotedForShell (hold) + " ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n + 1)); done\n"
                      "in=$(readlink /proc/$$/fd/0)\n"
                      "out=$(readlink /proc/$$/fd/1)\n"
                      "err=$(readlink /proc/$$/fd/2)\n"
                      "if [ -e /proc/$$/fd/" + juce::String (probeDescriptor) + " ]; then probe=inherited; else probe=closed; fi\n"
                      "sid=$(cut -d' ' -f6 /proc/$$/stat)\n"
                      "{ printf '%s\\n' \"$in\" \"$out\" \"$err\" \"$probe\" \"$sid\"; printf '%s\\0' \"$@\"; } > "
                          + quotedForShell (writing) + "/$$ && mv " + quotedForShell (writing) + "/$$ "
                          + quotedForShell (calls) + "/$$\n");

        // An inheritable descriptor of the host's, as a host's sockets and devices often are.
        const int opened = ::open (scratch.getChildFile ("held-open").getFullPathName().toRawUTF8(),
                                   O_RDWR | O_CREAT, 0600);
        ASSERT_GE (opened, 0);
        ASSERT_EQ (::dup2 (opened, probeDescriptor), probeDescriptor);
        ::close (opened);
        ASSERT_EQ (::fcntl (probeDescriptor, F_GETFD) & FD_CLOEXEC, 0);

        if (const char* path = std::getenv ("PATH"))
            savedPath = path;
        setPath (stubFolder.getFullPathName() + ":" + savedPath.value_or ("/usr/bin:/bin"));

        char cwd[PATH_MAX];
        ASSERT_NE (::getcwd (cwd, sizeof cwd), nullptr);
        savedWorkingFolder = cwd;
        ASSERT_EQ (::chdir (work.getFullPathName().toRawUTF8()), 0);
    }

    void TearDown() override
    {
        if (savedWorkingFolder.isNotEmpty())
        {
            EXPECT_EQ (::chdir (savedWorkingFolder.toRawUTF8()), 0);
        }
        if (savedPath)
            ::setenv ("PATH", savedPath->c_str(), 1);
        else
            ::unsetenv ("PATH");
        ::close (probeDescriptor);
        hold.deleteFile();
    }

    static void setPath (const juce::String& path) { ::setenv ("PATH", path.toRawUTF8(), 1); }

    juce::Array<juce::File> recordedCalls() const
    {
        return calls.findChildFiles (juce::File::findFiles, false);
    }

    /** Waits for the stub to finish one call (a deadline only so that a broken launcher fails
        instead of hanging), reads its record and removes it. */
    std::optional<Call> nextCall()
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        auto found = recordedCalls();
        while (found.isEmpty() && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::Thread::sleep (10);
            found = recordedCalls();
        }
        if (found.isEmpty())
            return std::nullopt;

        juce::MemoryBlock bytes;
        EXPECT_TRUE (found.getFirst().loadFileAsData (bytes));
        found.getFirst().deleteFile();
        const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());

        Call call;
        std::string::size_type at = 0;
        const auto field = [&] (char end)
        {
            const auto stop = text.find (end, at);
            if (stop == std::string::npos)
            {
                ADD_FAILURE() << "record cut short";
                at = text.size();
                return std::string();
            }
            auto value = text.substr (at, stop - at);
            at = stop + 1;
            return value;
        };
        call.stdinTarget = field ('\n');
        call.stdoutTarget = field ('\n');
        call.stderrTarget = field ('\n');
        call.probeInherited = field ('\n') == "inherited";
        call.session = field ('\n');
        while (at < text.size())
            call.arguments.push_back (field ('\0'));
        return call;
    }

    juce::File scratch, stubFolder, calls, writing, hold, work;
    std::optional<std::string> savedPath;
    juce::String savedWorkingFolder;
};

TEST_F (DesktopLauncherTest, EveryTargetArrivesAsOneUnchangedArgumentAndNothingElseRuns)
{
    const auto home = juce::File (j294test::temporaryHome()).getChildFile ("Guides");
    const auto executable = home.getChildFile ("run me.sh");
    writeProgram (executable, "#!/bin/sh\ntouch ran\n");

    const struct
    {
        const char* what;
        juce::String target;
    } rows[] = {
        { "a space", home.getChildFile ("User Guide.pdf").getFullPathName() },
        { "double quotes", home.getChildFile ("The \"Studio\" Edition.pdf").getFullPathName() },
        { "command substitution", home.getChildFile ("$(touch x).pdf").getFullPathName() },
        { "backquotes", home.getChildFile ("`touch y`.pdf").getFullPathName() },
        { "a single quote", home.getChildFile ("Producer's Guide.pdf").getFullPathName() },
        { "a newline", home.getChildFile ("two\nlines.pdf").getFullPathName() },
        { "non-ASCII", home.getChildFile (juce::String::fromUTF8 ("Anleitung \xe2\x80\x93 \xc3\x9c" "bersicht.pdf")).getFullPathName() },
        { "an executable file", executable.getFullPathName() },
        { "a folder", home.getFullPathName() },
        { "a URL with & and ;", "https://example.com/docs?page=2&lang=en;touch z#part" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        ASSERT_TRUE (j294::openWithDesktop (row.target));
        const auto call = nextCall();
        ASSERT_TRUE (call.has_value());
        EXPECT_EQ (call->arguments, std::vector<std::string> { row.target.toStdString() });
    }

    // x, y, z or ran would be made in the working folder, which every child shares.
    EXPECT_TRUE (work.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
    EXPECT_TRUE (recordedCalls().isEmpty());
}

TEST_F (DesktopLauncherTest, RefusedTargetsStartNothing)
{
    for (const char* target : { "", "-h", "--help", "-" })
    {
        SCOPED_TRACE (target);
        EXPECT_FALSE (j294::openWithDesktop (target));
    }

    // A started call shows up in the record before this one's does.
    const juce::String sentinel ("https://example.com/");
    ASSERT_TRUE (j294::openWithDesktop (sentinel));
    const auto call = nextCall();
    ASSERT_TRUE (call.has_value());
    EXPECT_EQ (call->arguments, std::vector<std::string> { sentinel.toStdString() });
    EXPECT_TRUE (recordedCalls().isEmpty());
}

TEST_F (DesktopLauncherTest, FailsWhenNoXdgOpenCanBeStarted)
{
    const auto empty = scratch.getChildFile ("empty");
    ASSERT_TRUE (empty.createDirectory().wasOk());
    const auto notExecutable = scratch.getChildFile ("not-executable");
    writeProgram (notExecutable.getChildFile ("xdg-open"), "#!/bin/sh\n", 0644);
    const auto aFolder = scratch.getChildFile ("a-folder");
    ASSERT_TRUE (aFolder.getChildFile ("xdg-open").createDirectory().wasOk());
    const auto notAProgram = scratch.getChildFile ("not-a-program");
    writeProgram (notAProgram.getChildFile ("xdg-open"), "this is no program\n");
    // Relative entries name folders under the host's working directory, and there it would start.
    writeProgram (work.getChildFile ("xdg-open"), "#!/bin/sh\nexit 0\n");
    writeProgram (work.getChildFile ("bin").getChildFile ("xdg-open"), "#!/bin/sh\nexit 0\n");

    const struct
    {
        const char* what;
        juce::String path;
    } rows[] = {
        { "an empty folder", empty.getFullPathName() },
        { "an empty PATH", "" },
        { "relative entries", ".::bin" },
        { "a file without the execute bit", notExecutable.getFullPathName() },
        { "a folder named xdg-open", aFolder.getFullPathName() },
        { "a file the kernel cannot run", notAProgram.getFullPathName() },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        setPath (row.path);
        EXPECT_FALSE (j294::openWithDesktop ("https://example.com/"));
        expectNoChildLeft();
    }

    EXPECT_TRUE (recordedCalls().isEmpty());
}

TEST_F (DesktopLauncherTest, TheFirstAbsoluteExecutableOnPathWins)
{
    const auto notExecutable = scratch.getChildFile ("not-executable");
    writeProgram (notExecutable.getChildFile ("xdg-open"), "#!/bin/sh\n", 0644);
    // Would be taken if relative entries counted: it starts fine and records nothing.
    writeProgram (work.getChildFile ("xdg-open"), "#!/bin/sh\nexit 0\n");
    const auto later = scratch.getChildFile ("later");
    writeProgram (later.getChildFile ("xdg-open"), "#!/bin/sh\nexit 0\n");

    // The system folders stay at the end: the stub needs their tools.
    setPath (".:" + notExecutable.getFullPathName() + "::" + stubFolder.getFullPathName() + "/:"
             + later.getFullPathName() + ":" + savedPath.value_or ("/usr/bin:/bin"));
    ASSERT_TRUE (j294::openWithDesktop ("https://example.com/"));
    const auto call = nextCall();
    ASSERT_TRUE (call.has_value());
    EXPECT_EQ (call->arguments, std::vector<std::string> { "https://example.com/" });
}

TEST_F (DesktopLauncherTest, TheHostKeepsNoChildAndDoesNotWaitForTheViewer)
{
    // The stub stands for a viewer that stays open: it holds until the file goes away.
    ASSERT_TRUE (hold.create().wasOk());
    ASSERT_TRUE (j294::openWithDesktop ("https://example.com/"));
    expectNoChildLeft();
    EXPECT_TRUE (recordedCalls().isEmpty());

    ASSERT_TRUE (hold.deleteFile());
    const auto call = nextCall();
    ASSERT_TRUE (call.has_value());
    expectNoChildLeft();
}

TEST_F (DesktopLauncherTest, XdgOpenGetsNoStreamOrDescriptorOfTheHost)
{
    ASSERT_TRUE (j294::openWithDesktop ("https://example.com/"));
    const auto call = nextCall();
    ASSERT_TRUE (call.has_value());

    EXPECT_EQ (call->stdinTarget, "/dev/null");
    EXPECT_EQ (call->stdoutTarget, "/dev/null");
    EXPECT_EQ (call->stderrTarget, "/dev/null");
    EXPECT_FALSE (call->probeInherited);
    // A session of its own: a signal to the host's terminal or process group does not reach it.
    EXPECT_NE (call->session, std::to_string (::getsid (0)));
}
} // namespace
