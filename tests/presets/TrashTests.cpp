// The freedesktop home Trash: records, names, encoding and the cases where nothing may move.
#include "PresetTestSupport.h"

#include "presets/PresetBank.h"
#include "presets/Trash.h"
#include "tools/support/ToolSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace presettest;

namespace
{
/** A folder inside the bank; establishing the bank creates the data home the Trash lives in. */
juce::File bankFolder()
{
    // Removes any earlier tree first, so each test begins with an empty folder.
    auto folder = presetBankRoot().getChildFile ("trash-test");
    j294tools::removeTree (folder);
    folder.createDirectory();
    return folder;
}

juce::File trashFolder()
{
    // The Trash lives directly under the data home, with "files" and "info" subfolders.
    return userDataHome().getChildFile ("Trash");
}

int modeOf (const juce::File& file)
{
    struct stat info {};
    ::stat (file.getFullPathName().toRawUTF8(), &info);
    // Keeps the permission bits only, so results compare with octal literals such as 0700.
    return (int) (info.st_mode & 0777);
}

juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}
} // namespace

TEST (Trash, PercentEncodingAndRecordContent)
{
    // Space becomes %20, the percent sign %25, each byte of a non-ASCII character %XX in upper
    // case, while "/" and the characters "_-.~" stay as they are.
    EXPECT_EQ (percentEncodeTrashPath (utf8 ("/a b/Caf\xc3\xa9%_-.~x/Z9")), "/a%20b/Caf%C3%A9%25_-.~x/Z9");

    // juce::Time counts months from zero, so the record shows one month more than the argument;
    // the final true means local time, which the record writes without a zone.
    const juce::Time when (2024, 4, 1, 14, 3, 9, 0, true);
    EXPECT_EQ (trashInfoContent ("/x/Warm Pad.J294Preset", when),
               "[Trash Info]\nPath=/x/Warm%20Pad.J294Preset\nDeletionDate=2024-05-01T14:03:09\n");
}

TEST (Trash, MovesAFileWithItsRecord)
{
    const auto bank = bankFolder();
    const auto item = makeFile (bank, "Warm Pad.J294Preset", "warm");

    // A successful move returns true and leaves nothing at the old path.
    ASSERT_TRUE (moveToTrash (item));
    EXPECT_FALSE (item.exists());

    const auto moved = trashFolder().getChildFile ("files/Warm Pad.J294Preset");
    const auto record = trashFolder().getChildFile ("info/Warm Pad.J294Preset.trashinfo");
    EXPECT_EQ (moved.loadFileAsString(), "warm");
    // The record is the three-line form checked above, with Path taken from the item's full path.
    const auto lines = juce::StringArray::fromLines (record.loadFileAsString());
    EXPECT_EQ (lines[0], "[Trash Info]");
    EXPECT_EQ (lines[1], "Path=" + percentEncodeTrashPath (item.getFullPathName()));
    EXPECT_TRUE (lines[1].contains ("Warm%20Pad.J294Preset"));
    EXPECT_TRUE (lines[2].startsWith ("DeletionDate="));
    // 13 characters for "DeletionDate=" plus 19 for the date and time down to seconds, with no
    // fraction or zone.
    EXPECT_EQ (lines[2].length(), 13 + 19);

    // The Trash and both subfolders are private to the owner, and each record is readable and
    // writable only by the owner.
    EXPECT_EQ (modeOf (trashFolder()), 0700);
    EXPECT_EQ (modeOf (trashFolder().getChildFile ("files")), 0700);
    EXPECT_EQ (modeOf (trashFolder().getChildFile ("info")), 0700);
    EXPECT_EQ (modeOf (record), 0600);
}

// The second item of the same name gets ".2" after its full name, and its record takes the same
// numbered name.
TEST (Trash, CollisionsTakeNumberedNames)
{
    const auto bank = bankFolder();
    ASSERT_TRUE (moveToTrash (makeFile (bank, "a/Warm Pad.J294Preset", "1")));
    ASSERT_TRUE (moveToTrash (makeFile (bank, "b/Warm Pad.J294Preset", "2")));
    EXPECT_EQ (trashFolder().getChildFile ("files/Warm Pad.J294Preset.2").loadFileAsString(), "2");
    EXPECT_TRUE (trashFolder().getChildFile ("info/Warm Pad.J294Preset.2.trashinfo").existsAsFile());

    // A left-over record without its item, and a dangling link among the items, both block names.
    trashFolder().getChildFile ("info/Pad.J294Preset.trashinfo").replaceWithText ("stale");
    ::symlink ("nowhere", trashFolder().getChildFile ("files/Pad.J294Preset.2").getFullPathName().toRawUTF8());
    // The base name is blocked by a record whose item is gone and ".2" by a dangling link, so the
    // next free name is ".3".
    ASSERT_TRUE (moveToTrash (makeFile (bank, "Pad.J294Preset", "3")));
    EXPECT_EQ (trashFolder().getChildFile ("files/Pad.J294Preset.3").loadFileAsString(), "3");
    // No record is written for a skipped name, and the stale record is left untouched.
    EXPECT_FALSE (trashFolder().getChildFile ("info/Pad.J294Preset.2.trashinfo").exists());
    EXPECT_EQ (trashFolder().getChildFile ("info/Pad.J294Preset.trashinfo").loadFileAsString(), "stale");
}

TEST (Trash, FoldersMoveWholeAndNamesStayInsideTheTrash)
{
    const auto bank = bankFolder();
    makeFile (bank, "Pads/One.J294Preset");
    makeFile (bank, "Pads/Deep/Two.J294Preset");
    // A folder moves as one item, keeping everything below it.
    ASSERT_TRUE (moveToTrash (bank.getChildFile ("Pads")));
    EXPECT_TRUE (trashFolder().getChildFile ("files/Pads/Deep/Two.J294Preset").existsAsFile());

    // A name JUCE would read as a home folder lands in the Trash like any other.
    const auto tilde = juce::File (bank.getFullPathName() + "/~root.J294Preset");
    // The path is built by string so the tilde stays part of the file name.
    tilde.replaceWithText ("t");
    ASSERT_TRUE (moveToTrash (tilde));
    EXPECT_TRUE (juce::File (trashFolder().getFullPathName() + "/files/~root.J294Preset").existsAsFile());
}

TEST (Trash, MissingItemIsNoSuccessAndCreatesNothing)
{
    // A missing item yields false, and the failed move must not create the Trash on its way.
    EXPECT_FALSE (moveToTrash (scratchFolder().getChildFile ("none.J294Preset")));
    EXPECT_FALSE (trashFolder().exists());
}

TEST (Trash, ItemOnAnotherFileSystemStaysWithoutRecord)
{
    struct stat a {}, b {};
    // Runs only where /dev/shm is on a different device than the temporary home.
    if (::stat ("/dev/shm", &a) != 0 || ::stat (j294test::temporaryHome(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "needs /dev/shm on a file system of its own";

    // Establishes the data home as bankFolder does, so the failure comes from the device and not
    // from a missing home.
    presetBankRoot();
    const auto item = juce::File ("/dev/shm").getNonexistentChildFile ("j294-trash", ".J294Preset");
    item.replaceWithText ("stay");
    // The item stays where it is with its content, and neither a record nor a moved file is left
    // behind.
    EXPECT_FALSE (moveToTrash (item));
    EXPECT_EQ (item.loadFileAsString(), "stay");
    EXPECT_EQ (listTree (trashFolder().getChildFile ("info")).size(), 0);
    EXPECT_EQ (listTree (trashFolder().getChildFile ("files")).size(), 0);
    // Cleans up /dev/shm, which the test home does not cover.
    item.deleteFile();
}

TEST (Trash, MissingDataHomeFails)
{
    const auto bank = bankFolder();
    const auto item = makeFile (bank, "Keep.J294Preset");
    // Points the data home at a path that does not exist for this scope; ScopedEnv restores the
    // old value at the end of the test.
    ScopedEnv env ("XDG_DATA_HOME", (bank.getFullPathName() + "/no/such/home").toRawUTF8());
    EXPECT_FALSE (moveToTrash (item));
    // The move fails and the file stays in place.
    EXPECT_TRUE (item.existsAsFile());
}
