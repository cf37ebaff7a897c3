// Names and links as real disks hold them: names that are not UTF-8 (old archives), the longest
// names, names that look like options or paths, links inside, out of and into large trees, and
// folders closed to the user, through every walk of the preset store. Run in the sanitizer build,
// where a string built from bad bytes would overrun its buffer.
#include "PresetTestSupport.h"
#include "support/AsNobody.h"

#include "platform/ProductConstants.h"
#include "presets/BankIndex.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/SavePlanning.h"
#include "presets/Trash.h"
#include "support/ScratchFolder.h"
#include "tools/support/ToolSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace presettest;

namespace
{
struct NameCase
{
    const char* what;
    std::string bytes;
    bool isUtf8;
};

/** The names a copied archive or a shared drive brings, as raw bytes. */
std::vector<NameCase> nameCases()
{
    return {
        { "plain ASCII", "Plain", true },
        { "UTF-8 beyond ASCII", "Caf\xc3\xa9 \xe2\x98\x85", true },
        { "Latin-1", "Voil\xe0", false },
        { "CP1252", "Caf\xe9\x80", false },
        { "bytes never in UTF-8", "\xc0\xc1", false },
        { "overlong zero", "A\xc0\x80Z", false },
        { "surrogate", "S\xed\xa0\x80", false },
        { "above U+10FFFF", "B\xf4\x90\x80\x80", false },
        { "cut-off sequence", "Cut\xe2\x82", false },
        { "leading dash", "-rf", true },
        { "leading tilde", "~root", true },
        { "line break", "two\nlines", true },
    };
}

const std::string extension = ProductNames::presetExtension.toStdString();

std::string pathOf (const juce::File& folder) { return folder.getFullPathName().toStdString(); }

/** Writes a readable preset at a raw path (no juce::File can name some of them). */
void writeRawPreset (const std::string& path)
{
    const auto source = juce::File (j294test::temporaryHome()).getChildFile ("source" + ProductNames::presetExtension);
    if (! source.existsAsFile())
    {
        PresetData record;
        record.params["vn_j294_mix_s"] = 0.5f;
        ASSERT_TRUE (writePresetFile (source, record));
    }
    juce::MemoryBlock bytes;
    ASSERT_TRUE (source.loadFileAsData (bytes));
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE (fd, 0) << path;
    ASSERT_EQ (::write (fd, bytes.getData(), bytes.getSize()), (ssize_t) bytes.getSize());
    ::close (fd);
}

/** For every name: a folder of that name holding "Inside" and a preset of that name, side by side. */
void fillWithNames (const juce::File& folder, const std::vector<NameCase>& cases)
{
    for (const auto& c : cases)
    {
        const auto sub = pathOf (folder) + "/" + c.bytes;
        ASSERT_EQ (::mkdir (sub.c_str(), 0755), 0) << c.what;
        writeRawPreset (sub + "/Inside" + extension);
        writeRawPreset (sub + extension);
    }
}

juce::String utf8 (const std::string& bytes) { return juce::String (juce::CharPointer_UTF8 (bytes.c_str())); }

juce::StringArray relativePaths (const BankIndex& index, const juce::File& root)
{
    juce::StringArray names;
    for (const auto& entry : index.entries)
        names.add (entry.file.getRelativePathFrom (root));
    names.sort (false);
    return names;
}

/** What a bank of these names should list: every name that is UTF-8, as folder and as preset. */
juce::StringArray expectedListing (const std::vector<NameCase>& cases)
{
    juce::StringArray names;
    for (const auto& c : cases)
    {
        if (! c.isUtf8)
            continue;
        names.add (utf8 (c.bytes) + "/Inside" + ProductNames::presetExtension);
        names.add (utf8 (c.bytes) + ProductNames::presetExtension);
    }
    names.sort (false);
    return names;
}

int invalidCount (const std::vector<NameCase>& cases)
{
    int count = 0;
    for (const auto& c : cases)
        count += c.isUtf8 ? 0 : 1;
    return count;
}

juce::File bankSubfolder (const juce::String& name)
{
    auto folder = presetBankRoot().getChildFile (name);
    j294tools::removeTree (folder);
    folder.createDirectory();
    return folder;
}

/** The longest name a file system takes: 255 bytes, the preset extension included. */
std::string longestPresetName()
{
    return std::string (255 - extension.size(), 'L') + extension;
}
} // namespace

TEST (HostileNames, TheScanListsWhatCanBeNamedAndCountsWhatCannot)
{
    const auto cases = nameCases();
    const auto root = bankSubfolder ("names");
    fillWithNames (root, cases);

    BankIndex index;
    ASSERT_TRUE (rebuildIndex (root, nullptr, index, nullptr, BankScan::readBudget));
    EXPECT_EQ (relativePaths (index, root), expectedListing (cases));
    // A folder and a preset per name that is not UTF-8; what lies inside such a folder is out of reach.
    EXPECT_EQ (index.unshowableNames, 2 * invalidCount (cases));
    for (const auto& entry : index.entries)
        EXPECT_TRUE (entry.readOk) << entry.file.getFullPathName();

    // A rescan that reuses every entry sees the same, and the fingerprint-only walk agrees.
    BankIndex again;
    ASSERT_TRUE (rebuildIndex (root, nullptr, again, &index, BankScan::readBudget));
    EXPECT_EQ (relativePaths (again, root), expectedListing (cases));
    int noReads = 0;
    EXPECT_EQ (scanBankFolder (root, root, nullptr, nullptr, nullptr, noReads), index.fingerprint);
}

TEST (HostileNames, FolderListingAndCountsAgreeWithTheScan)
{
    const auto cases = nameCases();
    const auto root = bankSubfolder ("names");
    fillWithNames (root, cases);

    juce::StringArray listed;
    for (const auto& file : presetFilesIn (root))
        listed.add (file.getFileName());
    listed.sort (false);
    juce::StringArray expected;
    for (const auto& c : cases)
        if (c.isUtf8)
            expected.add (utf8 (c.bytes) + ProductNames::presetExtension);
    expected.sort (false);
    EXPECT_EQ (listed, expected);

    // Everything goes to the Trash with the folder, so everything is counted, names in any bytes
    // and the contents of folders so named included.
    const auto contents = countFolderContents (root);
    EXPECT_TRUE (contents.complete);
    EXPECT_EQ (contents.visibleFolders, (int) cases.size());
    EXPECT_EQ (contents.presets + contents.otherFiles, 2 * (int) cases.size());
    EXPECT_EQ (contents.presets, 2 * (int) cases.size() - invalidCount (cases));
    EXPECT_EQ (contents.hiddenItems, 0);
}

TEST (HostileNames, SavePlansAndCaseChecksPassOverNamesThatAreNotUtf8)
{
    const auto cases = nameCases();
    const auto root = bankSubfolder ("names");
    fillWithNames (root, cases);

    for (const auto& c : cases)
    {
        if (! c.isUtf8)
            continue;
        SCOPED_TRACE (c.what);
        const auto name = utf8 (c.bytes);
        // (getChildFile would read "~root" as a home folder.)
        const auto file = childInFolder (root, name + ProductNames::presetExtension);
        EXPECT_EQ (caseVariantOnDisk (file), file.getFileName());
        // Names with a line break are refused by the naming rules; the others are existing presets.
        const auto plan = planSave ({}, 0, root, true, name);
        if (plan.error.isEmpty())
        {
            EXPECT_EQ (plan.target, file);
        }
    }
    EXPECT_EQ (caseVariantOnDisk (root.getChildFile ("plain" + ProductNames::presetExtension)), "Plain" + ProductNames::presetExtension);
    EXPECT_EQ (caseVariantOnDisk (root.getChildFile ("Nowhere" + ProductNames::presetExtension)), juce::String());
}

TEST (HostileNames, AFolderOfSuchNamesGoesToTheTrashWhole)
{
    const auto cases = nameCases();
    const auto folder = bankSubfolder ("old archive");
    fillWithNames (folder, cases);

    ASSERT_TRUE (moveToTrash (folder));
    EXPECT_FALSE (folder.exists());
    const auto moved = userDataHome().getChildFile ("Trash/files/old archive");
    EXPECT_EQ (countFolderContents (moved).presets + countFolderContents (moved).otherFiles, 2 * (int) cases.size());
}

TEST (HostileNames, TheLongestNamesGoToTheTrashUnderAShorterNameAndKeepTheirPath)
{
    const auto folder = bankSubfolder ("long");
    const auto name = longestPresetName();
    writeRawPreset (pathOf (folder) + "/" + name);
    const auto longFolder = folder.getChildFile (juce::String (std::string (255, 'F')));
    ASSERT_TRUE (longFolder.createDirectory().wasOk());

    const auto trash = userDataHome().getChildFile ("Trash");
    for (const auto& item : { folder.getChildFile (juce::String (name)), longFolder })
    {
        SCOPED_TRACE (item.getFileName().length());
        for (int copy = 0; copy < 2; ++copy)
        {
            // The second round meets the cut name of the first and takes a number.
            if (copy == 1)
            {
                if (item == longFolder)
                    ASSERT_TRUE (longFolder.createDirectory().wasOk());
                else
                    writeRawPreset (item.getFullPathName().toStdString());
            }
            ASSERT_TRUE (moveToTrash (item));
            EXPECT_FALSE (item.exists());
        }
    }

    int records = 0;
    for (const auto& record : trash.getChildFile ("info").findChildFiles (juce::File::findFiles, false, "[FL]*"))
    {
        ++records;
        EXPECT_LE (record.getFileName().getNumBytesAsUTF8(), 255u);
        const auto stored = record.getFileName().dropLastCharacters (10);
        EXPECT_TRUE (trash.getChildFile ("files").getChildFile (stored).exists()) << stored;
        const auto content = record.loadFileAsString();
        const auto original = stored.startsWithChar ('F') ? longFolder : folder.getChildFile (juce::String (name));
        EXPECT_TRUE (content.contains ("Path=" + percentEncodeTrashPath (original.getFullPathName()) + "\n")) << content;
    }
    EXPECT_EQ (records, 4);
}

//==============================================================================
// Links: one rule everywhere.

TEST (BankLinksRule, OnlyLinksToRegularFilesInsideTheBankStandForPresets)
{
    const auto root = presetBankRoot();
    const auto folder = bankSubfolder ("links");
    const auto outside = scratchFolder ("outside");
    writeRawPreset (pathOf (folder) + "/Real" + extension);
    writeRawPreset (pathOf (outside) + "/Stranger" + extension);
    bankSubfolder ("elsewhere");
    writeRawPreset (pathOf (root) + "/elsewhere/Shared" + extension);
    ::mkfifo ((pathOf (folder) + "/pipe").c_str(), 0644);

    struct LinkCase
    {
        const char* name;
        std::string target;
        bool standsForPreset;
    };
    const LinkCase links[] = {
        { "Beside", "Real" + extension, true },
        { "Across", "../elsewhere/Shared" + extension, true },
        { "Chain", "Beside" + extension, true },
        { "Out", pathOf (outside) + "/Stranger" + extension, false },
        { "Folder", "../elsewhere", false },
        { "Nothing", "Gone" + extension, false },
        { "Pipe", "pipe", false },
        { "Self", "Self" + extension, false },
        { "System", "/etc/hostname", false },
    };
    for (const auto& link : links)
        ASSERT_EQ (::symlink (link.target.c_str(), (pathOf (folder) + "/" + link.name + extension).c_str()), 0) << link.name;

    juce::StringArray expected { "Real" };
    for (const auto& link : links)
        if (link.standsForPreset)
            expected.add (link.name);
    expected.sort (false);

    // The folder view.
    juce::StringArray listed;
    for (const auto& file : presetFilesIn (folder))
        listed.add (file.getFileNameWithoutExtension());
    listed.sort (false);
    EXPECT_EQ (listed, expected);

    // The scan, and so search and stepping through search results.
    BankIndex index;
    ASSERT_TRUE (rebuildIndex (root, nullptr, index, nullptr, BankScan::readBudget));
    juce::StringArray scanned;
    for (const auto& entry : index.entries)
        if (entry.file.getParentDirectory() == folder)
        {
            scanned.add (entry.file.getFileNameWithoutExtension());
            EXPECT_TRUE (entry.readOk) << entry.file.getFileName();
        }
    scanned.sort (false);
    EXPECT_EQ (scanned, expected);

    // Loading.
    for (const auto& link : links)
    {
        PresetData record;
        EXPECT_EQ (readPresetFile (folder.getChildFile (juce::String (link.name) + ProductNames::presetExtension), record),
                   link.standsForPreset) << link.name;
    }

    // The counts: a link is one entry, a preset only by the same rule.
    const auto contents = countFolderContents (folder);
    EXPECT_EQ (contents.presets, expected.size());
    EXPECT_EQ (contents.otherFiles, (int) std::size (links) + 2 - expected.size());  // the pipe and the other links
}

TEST (BankLinksRule, ALinkToALargeTreeIsCountedOnceAndNeverEntered)
{
    const auto folder = bankSubfolder ("big");
    writeRawPreset (pathOf (folder) + "/One" + extension);
    ASSERT_EQ (::symlink ("/usr", (pathOf (folder) + "/usr").c_str()), 0);

    const auto contents = countFolderContents (folder);
    EXPECT_TRUE (contents.complete);
    EXPECT_EQ (contents.presets, 1);
    EXPECT_EQ (contents.otherFiles, 1);
    EXPECT_EQ (contents.visibleFolders, 0);
}

TEST (BankLinksRule, ACountStopsAtItsLimitAndSaysSo)
{
    const auto folder = bankSubfolder ("wide");
    for (int i = 0; i < 110; ++i)
    {
        const auto path = pathOf (folder) + "/" + std::to_string (i) + extension;
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE (fd, 0);
        ::close (fd);
    }
    const auto contents = countFolderContents (folder, 100);
    EXPECT_FALSE (contents.complete);
    EXPECT_EQ (contents.presets, 100);
    EXPECT_TRUE (countFolderContents (folder, 110).complete);
}

TEST (FolderCount, AFolderThatCannotBeReadIsNeverTakenForAnEmptyOne)
{
    // Below /tmp and open to others, so that the unprivileged user reaches it (the private home is
    // closed to others), one for each case; the folders closed here are owned by root.
    const juce::String nested = juce::String::repeatedString ("a/", FolderContents::maxDepth);

    struct Case
    {
        const char* what;
        juce::StringArray presets;  // paths below the folder, without the extension
        const char* closed;         // the sub-folder closed to the user, "" for the folder itself
        mode_t mode;
        int countedPresets;
        int visibleFolders;
        bool complete;
        bool unreadable;
    };
    const Case cases[] = {
        { "another owner's folder beside a preset", { "Open", "Closed/Inside" }, "Closed", 0700, 1, 1, false, true },
        { "only a folder no one may open", { "Shut/Inside" }, "Shut", 0000, 0, 1, false, true },
        { "the folder itself closed", { "Inside" }, "", 0700, 0, 0, false, true },
        // Its names can be read, not what they name: counted as far as listed, as the scan marks it.
        { "a folder listed but not searchable", { "Open", "Listed/Inside" }, "Listed", 0444, 2, 1, false, true },
        { "the folder itself listed but not searchable", { "Inside" }, "", 0444, 1, 0, false, true },
        // Nothing listed that could not be looked at: whole, as the scan finds it.
        { "an empty folder listed but not searchable", { "Open" }, "Empty", 0444, 1, 1, true, false },
        { "folders deeper than a count goes", { nested + "Deep" }, nullptr, 0, 0, FolderContents::maxDepth, false, false },
        { "every folder open", { "Open", "Sub/Inside" }, nullptr, 0, 2, 1, true, false },
    };

    for (const auto& c : cases)
    {
        const j294test::ScratchFolder scratch ("count");
        const auto folder = scratch.get();
        ASSERT_TRUE (folder.isDirectory());
        for (const auto& preset : c.presets)
            makeFile (folder, preset + ProductNames::presetExtension);
        if (c.closed != nullptr)
        {
            ASSERT_TRUE (folder.getChildFile (c.closed).createDirectory()) << c.what;
            ASSERT_EQ (::chmod (pathOf (folder.getChildFile (c.closed)).c_str(), c.mode), 0) << c.what;
        }

        EXPECT_TRUE (j294test::passesAsNobody ([&]
        {
            const auto contents = countFolderContents (folder);
            const bool asExpected = contents.presets == c.countedPresets && contents.visibleFolders == c.visibleFolders
                                    && contents.complete == c.complete && contents.unreadable == c.unreadable;
            if (! asExpected)
                std::fprintf (stderr, "%s: %d presets, %d folders, complete %d, unreadable %d\n", c.what, contents.presets,
                              contents.visibleFolders, (int) contents.complete, (int) contents.unreadable);
            return asExpected;
        })) << c.what;
    }
}
