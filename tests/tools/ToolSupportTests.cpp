// The tree removal every test process, tool and fuzzer cleans up with: everything in the folder goes,
// nothing outside it, whatever links and names it holds and however deep it is.
#include "support/AsNobody.h"
#include "support/FewDescriptors.h"
#include "support/TempHome.h"
#include "tools/support/ToolSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

    // With few descriptors, so that a walk holding one per level could not finish.
    EXPECT_TRUE (j294test::passesWithFewDescriptors (32, [&tree] { return j294tools::removeTree (tree); }));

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

    // With a trailing slash the kernel would follow the link: it is still the link that goes.
    ASSERT_EQ (::symlink ((home + "/real").c_str(), (home + "/link").c_str()), 0);
    EXPECT_TRUE (j294tools::removeTree (home + "/link//"));
    EXPECT_FALSE (exists (home + "/link"));
    EXPECT_TRUE (exists (home + "/real/file"));
}

TEST (TreeRemoval, AFolderThatMayBeListedButNotEnteredStopsNothingElse)
{
    // As an ordinary user: folders of the user's own that may be listed but not entered (0644) are
    // opened up and go; another owner's cannot, and is told as left while everything around it goes.
    const std::string home = j294test::temporaryHome();
    const j294test::HomeOpenToOthers openHome;
    const auto tree = home + "/tree";
    for (const auto* folder : { "/a", "/b", "/up/down", "/z", "/theirs" })
        ASSERT_TRUE (juce::File (tree + folder).createDirectory());
    for (const auto* file : { "/a/file", "/b/file", "/up/down/file", "/z/file", "/theirs/file" })
        makeFile (tree + file);
    for (const auto* entry : { "", "/a", "/a/file", "/b", "/b/file", "/up", "/up/down", "/up/down/file", "/z", "/z/file" })
        ASSERT_EQ (::chown ((tree + entry).c_str(), 65534, 65534), 0) << entry;
    for (const auto* folder : { "/a", "/up/down", "/theirs" })
        ASSERT_EQ (::chmod ((tree + folder).c_str(), 0644), 0) << folder;

    EXPECT_TRUE (j294test::passesAsNobody ([&tree]
    {
        std::vector<std::string> left;
        return ! j294tools::removeTree (tree, &left) && left == std::vector<std::string> { tree + "/theirs" };
    }));
    for (const auto* gone : { "/a", "/b", "/up", "/z" })
        EXPECT_FALSE (exists (tree + gone)) << gone;
    EXPECT_TRUE (exists (tree + "/theirs/file"));
    ASSERT_EQ (::chmod ((tree + "/theirs").c_str(), 0755), 0);
    EXPECT_TRUE (j294tools::removeTree (tree));
}
