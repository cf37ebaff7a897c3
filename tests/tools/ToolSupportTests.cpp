// The tree removal every test process, tool and fuzzer cleans up with: everything in the folder goes,
// nothing outside it, whatever links and names it holds and however deep it is.
#include "support/TempHome.h"
#include "tools/support/ToolSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
bool exists (const std::string& path)
{
    struct stat info {};
    return ::lstat (path.c_str(), &info) == 0;
}

/** By its bytes: some names here are not UTF-8. */
void makeFile (const std::string& path)
{
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE (fd, 0) << path;
    ::close (fd);
}
} // namespace

TEST (TreeRemoval, RemovesEverythingInsideAndNothingALinkLeadsTo)
{
    const std::string home = j294test::temporaryHome();
    const auto tree = home + "/tree";
    const auto outside = home + "/outside";
    ASSERT_TRUE (juce::File (outside + "/kept").createDirectory());
    makeFile (outside + "/kept/file");
    makeFile (outside + "/file");

    ASSERT_TRUE (juce::File (tree + "/a/b").createDirectory());
    makeFile (tree + "/a/b/file");
    ASSERT_EQ (::symlink (outside.c_str(), (tree + "/a/to-folder").c_str()), 0);
    ASSERT_EQ (::symlink ((outside + "/file").c_str(), (tree + "/to-file").c_str()), 0);
    ASSERT_EQ (::symlink ("../../outside", (tree + "/a/relative").c_str()), 0);
    makeFile (tree + "/caf\xe9");  // not UTF-8: JUCE's own recursive delete overruns on it
    auto deep = tree + "/d";
    for (int level = 0; level < 300; ++level)
        deep += "/d";
    ASSERT_TRUE (juce::File (deep).createDirectory());
    makeFile (deep + "/bottom");

    // In a child process with few descriptors, so that a walk holding one per level could not finish.
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        const rlimit few { 32, 32 };
        ::_exit (::setrlimit (RLIMIT_NOFILE, &few) == 0 && j294tools::removeTree (tree) ? 0 : 1);
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);

    EXPECT_FALSE (exists (tree));
    for (const auto& kept : { outside + "/kept/file", outside + "/file" })
        EXPECT_TRUE (exists (kept)) << kept;
}

TEST (TreeRemoval, ALinkGivenAsTheTreeIsRemovedAsALink)
{
    const std::string home = j294test::temporaryHome();
    ASSERT_TRUE (juce::File (home + "/real").createDirectory());
    makeFile (home + "/real/file");
    ASSERT_EQ (::symlink ((home + "/real").c_str(), (home + "/link").c_str()), 0);

    EXPECT_TRUE (j294tools::removeTree (home + "/link"));
    EXPECT_FALSE (exists (home + "/link"));
    EXPECT_TRUE (exists (home + "/real/file"));
    EXPECT_TRUE (j294tools::removeTree (home + "/gone")) << "nothing there is nothing left";
}
