// The bank scan: read budget and reuse, natural order, what gets no entry, unreadable files and
// folders, deep banks and the fingerprint.
#include "PresetTestSupport.h"
#include "support/AsNobody.h"
#include "support/FewDescriptors.h"

#include "presets/BankIndex.h"
#include "presets/Favourites.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/SearchFolding.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace presettest;

namespace
{
// A fixed local time in whole seconds, so a time set on a file reads back equal, and offsets of a
// few seconds from it give times the scan sees as different.
const juce::Time someSecond (2023, 0, 10, 12, 0, 0, 0, true);

// Writes a valid preset through writePresetFile. The note becomes the entry's description and,
// with the tags, part of its search text; the file is returned so callers can keep using it.
juce::File writePreset (const juce::File& file, const juce::String& note, const juce::StringArray& tags = {})
{
    PresetData record;
    record.note = note;
    record.tags = tags;
    record.params["vn_j294_mix_s"] = 1.0f;
    // These banks lie outside the preset bank, where the store creates no folder by itself.
    file.getParentDirectory().createDirectory();
    // EXPECT rather than ASSERT, since gtest's ASSERT macros may only be used in functions
    // returning void and this one returns the file.
    EXPECT_TRUE (writePresetFile (file, record));
    return file;
}

/** A preset file written directly, for building large banks quickly. */
void writePresetQuickly (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // Copies prepared bytes without encoding a record each time; this is how the 2500-file bank in
    // the budget test is built.
    file.getParentDirectory().createDirectory();
    auto* handle = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
    // This function returns void, so ASSERT can stop it early when the file cannot be opened,
    // before fwrite gets a null handle.
    ASSERT_NE (handle, nullptr);
    std::fwrite (bytes.getData(), 1, bytes.getSize(), handle);
    std::fclose (handle);
}

// Encodes one preset with the given note to a scratch file outside any scanned bank, loads it back
// as bytes and deletes the file, so many identical presets can then be written by plain copying.
juce::MemoryBlock presetBytes (const juce::String& note)
{
    const auto scratch = juce::File (j294test::temporaryHome()).getChildFile ("bytes.J294Preset");
    writePreset (scratch, note);
    juce::MemoryBlock bytes;
    scratch.loadFileAsData (bytes);
    scratch.deleteFile();
    return bytes;
}

/** Rewrites the file with a new note but keeps its modification time, so only a read sees it. */
void rewriteKeepingTime (const juce::File& file, const juce::String& note)
{
    // The time is taken before the rewrite and put back after it, so a rescan comparing times
    // counts the file as unchanged; only an actual read would show the new note.
    const auto time = file.getLastModificationTime();
    writePreset (file, note);
    file.setLastModificationTime (time);
}

// Runs rebuildIndex without a thread and expects it to finish. Passing the previous index lets
// entries whose time has not changed be reused; the budget caps how many files are read this time.
BankIndex scan (const juce::File& root, const BankIndex* previous = nullptr, int budget = BankScan::readBudget)
{
    BankIndex index;
    EXPECT_TRUE (rebuildIndex (root, nullptr, index, previous, budget));
    return index;
}

// Keeps the index's order, so comparing these arrays checks order as well as membership.
juce::StringArray relativeNames (const BankIndex& index, const juce::File& root)
{
    juce::StringArray names;
    for (const auto& entry : index.entries)
        names.add (entry.file.getRelativePathFrom (root));
    return names;
}

int countWithNote (const BankIndex& index, const juce::String& note)
{
    int n = 0;
    for (const auto& entry : index.entries)
        n += entry.description == note ? 1 : 0;
    return n;
}
} // namespace

// Five folders of 500 files each give 2500 entries. The first scan reads 2000 and leaves 500
// unread, so the default budget is spent across folders, not per folder.
TEST (BankIndex, ReadBudgetIsSharedAndUnchangedEntriesAreReused)
{
    const auto root = scratchFolder ("bank");
    const auto oldBytes = presetBytes ("old");
    for (int folder = 0; folder < 5; ++folder)
        for (int i = 0; i < 500; ++i)
            writePresetQuickly (root.getChildFile ("F" + juce::String (folder) + "/P" + juce::String (i) + ".J294Preset"), oldBytes);

    const auto first = scan (root);
    EXPECT_EQ (first.entries.size(), 2500u);
    EXPECT_EQ (first.unreadCount, 500);
    EXPECT_EQ (countWithNote (first, "old"), 2000);
    // Every file here is a valid preset, so each file that was read must also have parsed.
    for (const auto& entry : first.entries)
        EXPECT_EQ (entry.wasRead, entry.readOk);

    // Change every file's content but not its time: reused entries keep "old", read ones say "new".
    const auto newBytes = presetBytes ("new");
    for (const auto& entry : first.entries)
    {
        writePresetQuickly (entry.file, newBytes);
        // Restores the time the first scan recorded, in milliseconds, so every entry looks
        // unchanged to the second scan.
        entry.file.setLastModificationTime (juce::Time (entry.modificationTime));
    }

    // The 2000 entries read before are reused and still say "old". The 500 unread ones are read
    // now, get "new" and bring the unread count to zero.
    const auto second = scan (root, &first);
    EXPECT_EQ (second.unreadCount, 0);
    EXPECT_EQ (countWithNote (second, "old"), 2000);
    EXPECT_EQ (countWithNote (second, "new"), 500);

    // byPath must map each entry's full path to its position in entries.
    for (size_t i = 0; i < second.entries.size(); ++i)
        EXPECT_EQ (second.byPath.at (second.entries[i].file.getFullPathName()), (int) i);
}

// The expected order puts "preset 1" before "Preset 2" before "Preset 10", and folder "a" before
// "B": digits are compared as numbers and case is ignored.
TEST (BankIndex, EntriesAreInNaturalOrderIgnoringCase)
{
    const auto root = scratchFolder ("bank");
    for (const char* name : { "Preset 10", "Preset 2", "preset 1", "B/x", "a/y", "A b/z", "Default" })
        writePreset (root.getChildFile (juce::String (name) + ".J294Preset"), "");

    const auto index = scan (root);
    // The false argument makes compareNatural ignore case; each neighbouring pair must be in
    // order.
    for (size_t i = 1; i < index.entries.size(); ++i)
        EXPECT_LE (index.entries[i - 1].file.getFullPathName().compareNatural (index.entries[i].file.getFullPathName(), false), 0) << i;

    const auto names = relativeNames (index, root);
    EXPECT_LT (names.indexOf ("preset 1.J294Preset"), names.indexOf ("Preset 2.J294Preset")) << names.joinIntoString ("|");
    EXPECT_LT (names.indexOf ("Preset 2.J294Preset"), names.indexOf ("Preset 10.J294Preset")) << names.joinIntoString ("|");
    EXPECT_LT (names.indexOf ("a/y.J294Preset"), names.indexOf ("B/x.J294Preset")) << names.joinIntoString ("|");
}

TEST (BankIndex, HiddenLinkedAndTemporaryFilesGetNoEntry)
{
    const auto root = scratchFolder ("bank");
    const auto other = scratchFolder ("elsewhere");
    writePreset (root.getChildFile ("Real.J294Preset"), "");
    // The name only looks like a temporary file; it is not hidden, so it stays listed. notes.txt
    // lacks the preset extension and gets no entry.
    writePreset (root.getChildFile ("Drums_temp120.J294Preset"), "");  // a user's name, shown
    writePreset (other.getChildFile ("Outside.J294Preset"), "");
    makeFile (root, "notes.txt");

    const auto before = scan (root);
    EXPECT_EQ (relativeNames (before, root), juce::StringArray ({ "Drums_temp120.J294Preset", "Real.J294Preset" }));

    // Adds a hidden file, a hidden folder, a leftover hidden temporary file, links to a file and
    // to a folder, and a link back to the root. None of them may add entries, and the loop must
    // not trap the walk.
    writePreset (root.getChildFile (".Hidden.J294Preset"), "");
    writePreset (root.getChildFile (".folder/Inside.J294Preset"), "");
    makeFile (root, ".Real_temp3fa2.J294Preset");  // what an interrupted save leaves
    ::symlink (other.getChildFile ("Outside.J294Preset").getFullPathName().toRawUTF8(),
               root.getChildFile ("Link.J294Preset").getFullPathName().toRawUTF8());
    ::symlink (other.getFullPathName().toRawUTF8(), root.getChildFile ("LinkedFolder").getFullPathName().toRawUTF8());
    ::symlink (root.getFullPathName().toRawUTF8(), root.getChildFile ("Loop").getFullPathName().toRawUTF8());

    const auto after = scan (root);
    EXPECT_EQ (relativeNames (after, root), relativeNames (before, root));
    // An unchanged fingerprint shows the skipped entries do not feed it either.
    EXPECT_EQ (after.fingerprint, before.fingerprint);
}

TEST (BankIndex, UnreadableFilesAreListedAndNotReadAgainWhileTheirTimeStays)
{
    const auto root = scratchFolder ("bank");
    // Content that does not parse as a preset. Its time is fixed so later steps can leave it
    // unchanged or move it forward.
    const auto broken = makeFile (root, "Sub/Broken Lead.J294Preset", "<J294/>");
    broken.setLastModificationTime (someSecond);

    const auto first = scan (root);
    ASSERT_EQ (first.entries.size(), 1u);
    EXPECT_TRUE (first.entries[0].wasRead);
    EXPECT_FALSE (first.entries[0].readOk);
    // The broken file is still searchable by its name and folder words, folded to lower case.
    for (const auto& word : splitSearchTokens ("broken sub"))
        EXPECT_TRUE (matchesSearchToken (word, first.entries[0].searchText, {})) << word;

    // With the time unchanged, the second scan reuses the failed result without reading the file
    // again.
    rewriteKeepingTime (broken, "fixed");
    const auto second = scan (root, &first);
    EXPECT_FALSE (second.entries[0].readOk);

    // One second later the time differs, so the third scan reads the fixed content.
    broken.setLastModificationTime (someSecond + juce::RelativeTime::seconds (1));
    const auto third = scan (root, &second);
    EXPECT_TRUE (third.entries[0].readOk);
    EXPECT_EQ (third.entries[0].description, "fixed");
}

TEST (BankIndex, EntriesCarryFoldedSearchData)
{
    const auto root = scratchFolder ("bank");
    // The accented folder and name are folded to plain lowercase letters.
    writePreset (root.getChildFile (juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9s/Cr\xc3\xa8me.J294Preset"))),
                 "Bright LEAD", { "Warm", "Dark" });
    const auto index = scan (root);
    ASSERT_EQ (index.entries.size(), 1u);
    const auto& entry = index.entries[0];
    // The search text holds the name, then the folder, then the description, then the tags, each
    // folded.
    EXPECT_EQ (entry.searchText, "creme cafes bright lead warm dark");
    EXPECT_EQ (entry.tags, juce::StringArray ({ "Warm", "Dark" }));
    // The tags keep their case; the folded copies are lowercase for matching.
    EXPECT_EQ (entry.foldedTags, juce::StringArray ({ "warm", "dark" }));
    EXPECT_EQ (entry.description, "Bright LEAD");
    EXPECT_EQ (entry.modificationTime, entry.file.getLastModificationTime().toMilliseconds());

    // Listed unread: name and folder only.
    const auto unread = scan (root, nullptr, 0);
    EXPECT_EQ (unread.unreadCount, 1);
    EXPECT_EQ (unread.entries[0].searchText, "creme cafes");
    EXPECT_FALSE (unread.entries[0].wasRead);
}

TEST (BankIndex, EntriesCarryTheKeyBankKeyForFileGives)
{
    // Keys are relative to the bank root, where bankKeyForFile can answer for the same files.
    const auto root = presetBankRoot();
    // Includes an accented name, a backslash and a control character, to check that the scan's key
    // agrees with bankKeyForFile even for unusual names.
    for (const char* relativePath : { "Top.J294Preset", "Pads/Deep/Soft.J294Preset",
                                      "Caf\xc3\xa9s/Cr\xc3\xa8me.J294Preset", "Back\\slash.J294Preset",
                                      "Pads/Bell\x01Tone.J294Preset" })
        writePreset (root.getChildFile (juce::String (juce::CharPointer_UTF8 (relativePath))), "");

    const auto fresh = scan (root);
    const auto unread = scan (root, nullptr, 0);
    const auto reused = scan (root, &fresh);
    // Fresh, unread and reused entries must all carry the same key; GE only requires the five
    // files written here to be present.
    for (const auto* index : { &fresh, &unread, &reused })
    {
        ASSERT_GE (index->entries.size(), 5u);
        for (const auto& entry : index->entries)
            EXPECT_EQ (entry.bankKey, bankKeyForFile (entry.file)) << entry.file.getFullPathName();
    }
    // The key is the path relative to the bank root, with forward slashes.
    EXPECT_EQ (fresh.entries[(size_t) fresh.byPath.at (root.getChildFile ("Pads/Deep/Soft.J294Preset").getFullPathName())].bankKey,
               "Pads/Deep/Soft.J294Preset");
}

TEST (BankIndex, FingerprintSumsPathHashesAndTimes)
{
    const auto root = scratchFolder ("bank");
    const auto file = writePreset (root.getChildFile ("Pads/Soft.J294Preset"), "");
    const auto pads = root.getChildFile ("Pads");
    file.setLastModificationTime (someSecond);
    pads.setLastModificationTime (someSecond + juce::RelativeTime::seconds (7));

    // The sum of path hash and time in milliseconds over each folder and file below the root, the
    // root itself not included, added as unsigned so overflow wraps, then cast back.
    const auto expected = (juce::int64) ((juce::uint64) pads.getFullPathName().hashCode64()
                                         + (juce::uint64) pads.getLastModificationTime().toMilliseconds()
                                         + (juce::uint64) file.getFullPathName().hashCode64()
                                         + (juce::uint64) file.getLastModificationTime().toMilliseconds());
    int noBudget = 0;
    // Called directly with no index and a zero budget, the walk still returns the same
    // fingerprint.
    EXPECT_EQ (scanBankFolder (root, root, nullptr, nullptr, nullptr, noBudget), expected);
    EXPECT_EQ (scan (root).fingerprint, expected);

    // Touching a file changes it; renaming a folder changes it and makes its files be read again.
    const auto first = scan (root);
    file.setLastModificationTime (someSecond + juce::RelativeTime::seconds (60));
    EXPECT_NE (scan (root).fingerprint, first.fingerprint);

    rewriteKeepingTime (file, "read again");
    // Renaming the folder changes every path below it, so no previous entry matches by path. The
    // file is read again even though its time is unchanged, and the new note shows.
    ASSERT_TRUE (pads.moveFileTo (root.getChildFile ("Pads 2")));
    const auto renamed = scan (root, &first);
    EXPECT_NE (renamed.fingerprint, first.fingerprint);
    EXPECT_EQ (renamed.entries[0].description, "read again");
}

TEST (BankIndex, RescansReuseAndFingerprintNamesBeyondAscii)
{
    // ASCII names and others take different ways through the walk; both must give the same results.
    for (const char* relativePath : { "Pads/Soft.J294Preset", "Caf\xc3\xa9s/Cr\xc3\xa8me \xc3\x86ther.J294Preset",
                                      "\xe2\x80\x93/\xc3\x9f.J294Preset" })
    {
        const auto root = scratchFolder ("bank");
        const auto file = writePreset (root.getChildFile (juce::String (juce::CharPointer_UTF8 (relativePath))), "old");
        const auto folder = file.getParentDirectory();
        const auto setTimes = [&]
        {
            file.setLastModificationTime (someSecond);
            folder.setLastModificationTime (someSecond + juce::RelativeTime::seconds (3));
        };
        // The folder's time is someSecond plus 3000 ms, matching the times setTimes applies.
        const auto expected = (juce::int64) ((juce::uint64) folder.getFullPathName().hashCode64()
                                             + (juce::uint64) (someSecond.toMilliseconds() + 3000)
                                             + (juce::uint64) file.getFullPathName().hashCode64()
                                             + (juce::uint64) someSecond.toMilliseconds());

        setTimes();
        const auto first = scan (root);
        EXPECT_EQ (first.fingerprint, expected) << relativePath;

        rewriteKeepingTime (file, "new");
        // Writing into the folder can change the folder's time, so both times are set again before
        // the rescan for the fingerprint to match.
        setTimes();
        const auto second = scan (root, &first);
        EXPECT_EQ (second.fingerprint, expected) << relativePath;
        ASSERT_EQ (second.entries.size(), 1u);
        // Path and time match the first scan, so the entry is reused and the rewrite stays unseen.
        EXPECT_EQ (second.entries[0].description, "old") << relativePath;
        EXPECT_EQ (second.byPath.at (file.getFullPathName()), 0);
    }
}

TEST (BankIndex, MissingRootAndStopRequestsGiveNoIndex)
{
    BankIndex index;
    index.unreadCount = 42;
    // A missing root fails and leaves the given index untouched, so the unread count stays 42.
    EXPECT_FALSE (rebuildIndex (scratchFolder().getChildFile ("none"), nullptr, index, nullptr, 10));
    EXPECT_EQ (index.unreadCount, 42);

    const auto root = scratchFolder ("bank");
    writePreset (root.getChildFile ("A.J294Preset"), "");

    struct IdleThread : juce::Thread
    {
        IdleThread() : juce::Thread ("idle") {}
        void run() override {}
    } stopped;
    // The thread is never started; only its exit flag is set, so the scan sees a stop request from
    // the start.
    stopped.signalThreadShouldExit();

    int budget = 10;
    BankIndex partial;
    EXPECT_FALSE (rebuildIndex (root, &stopped, partial, nullptr, budget));
    EXPECT_TRUE (partial.entries.empty());
    EXPECT_EQ (scanBankFolder (root, root, &stopped, &partial, nullptr, budget), 0);
    // A stopped walk spends none of the budget it was handed.
    EXPECT_EQ (budget, 10);
}

TEST (BankIndex, ABankNestedDeeperThanTheDescriptorLimitIsScannedToTheBottom)
{
    const auto root = scratchFolder ("bank");
    // The bottom preset lies 1100 folders deep, so the scan must find it without holding one
    // descriptor open for each level.
    const auto bottom = writePreset (root.getChildFile (juce::String::repeatedString ("d/", 1100) + "Bottom.J294Preset"), "bottom");
    writePreset (root.getChildFile ("Top.J294Preset"), "top");
    int noBudget = 0;
    // The reference fingerprint is taken first, with no descriptor limit in place.
    const auto fingerprint = scanBankFolder (root, root, nullptr, nullptr, nullptr, noBudget);

    // Under a limit of 64 descriptors the scan must still finish with both entries, no unreadable
    // folders and the same fingerprint.
    EXPECT_TRUE (j294test::passesWithFewDescriptors (64, [&]
    {
        BankIndex index;
        const bool complete = rebuildIndex (root, nullptr, index, nullptr, BankScan::readBudget);
        const auto found = index.byPath.find (bottom.getFullPathName());
        const bool asExpected = complete && index.entries.size() == 2 && found != index.byPath.end()
                                && index.entries[(size_t) found->second].description == "bottom"
                                && index.unreadableFolders == 0 && index.fingerprint == fingerprint;
        // The check runs in a lambda that only returns a bool, so on failure the counts are
        // printed to explain it.
        if (! asExpected)
            std::fprintf (stderr, "%d entries, %d folders unread, fingerprint %s\n", (int) index.entries.size(),
                          index.unreadableFolders, index.fingerprint == fingerprint ? "same" : "differs");
        return asExpected;
    }));
}

TEST (BankIndex, FoldersTheScanCannotOpenAreCountedAndTheirPresetsLeftOut)
{
    // Below /tmp and open to others, so that the unprivileged user reaches it (the private home is
    // closed to others); the closed folders are owned by root.
    const j294test::ScratchFolder scratch ("bank");
    const auto root = scratch.get();
    ASSERT_TRUE (root.isDirectory());
    // Six presets in all: two in open folders and four below the folders that are locked next.
    for (const char* path : { "Open", "Fine/Deep/Also", "Closed/Inside", "Shut/Inside", "Shut/Below/Further", "Listed/Inside" })
        writePreset (root.getChildFile (juce::String (path) + ".J294Preset"), "");
    ::chmod (root.getChildFile ("Closed").getFullPathName().toRawUTF8(), 0700);
    ::chmod (root.getChildFile ("Shut").getFullPathName().toRawUTF8(), 0000);
    // Its names can be read, but what they name cannot be looked at.
    ::chmod (root.getChildFile ("Listed").getFullPathName().toRawUTF8(), 0444);
    // The same with nothing in it: nothing is missing there.
    ASSERT_TRUE (root.getChildFile ("Empty").createDirectory());
    ::chmod (root.getChildFile ("Empty").getFullPathName().toRawUTF8(), 0444);

    // Root reads them all.
    const auto asRoot = scan (root);
    // Root can enter every folder, so all six presets are listed and nothing counts as unreadable.
    EXPECT_EQ (asRoot.entries.size(), 6u);
    EXPECT_EQ (asRoot.unreadableFolders, 0);

    EXPECT_TRUE (j294test::passesAsNobody ([&]
    {
        BankIndex index;
        const bool complete = rebuildIndex (root, nullptr, index, nullptr, BankScan::readBudget);
        const auto names = relativeNames (index, root);
        // As an unprivileged user, Closed, Shut and Listed count as unreadable. Shut/Below is
        // never reached, so it is not counted on its own, and the empty unreadable folder counts
        // for nothing; the scan still reports itself complete.
        const bool asExpected = complete && index.unreadableFolders == 3
                                && names == juce::StringArray ({ "Fine/Deep/Also.J294Preset", "Open.J294Preset" });
        if (! asExpected)
            std::fprintf (stderr, "%d folders unread; listed %s\n", index.unreadableFolders, names.joinIntoString (", ").toRawUTF8());
        return asExpected;
    }));
}
