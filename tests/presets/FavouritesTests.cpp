// Bank keys in both directions and every operation on the favourites list.
#include "presets/Favourites.h"
#include "presets/GlobalSettingsFile.h"
#include "presets/PresetBank.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Declared by hand so the spawned children inherit this process's environment.
extern char** environ;

namespace
{
// Makes an empty file at the key below the bank root, with its parent folders. It still returns
// the file when creation fails, and that failure is reported against the key.
juce::File preset (const juce::String& key)
{
    auto file = presetBankRoot().getChildFile (key);
    EXPECT_TRUE (file.create().wasOk()) << key;
    return file;
}

// Writes the value exactly as given, so tests can store lists that loadFavourites has not cleaned.
// A failed ASSERT here only returns from this helper, not from the calling test.
void storeRaw (const juce::String& value)
{
    ASSERT_TRUE (writeGlobalSetting ("favourites", value));
}

// Reads the stored value back as it is, before any cleaning.
juce::String storedRaw()
{
    return openGlobalSettings()->getValue ("favourites");
}
} // namespace

// A key is the path relative to the bank root with forward slashes, and folders get keys too. The
// root itself, a null file, anything outside the root, and a name with a line break or a backslash
// give an empty key.
TEST (BankKeys, RoundTripsAndFilesWithoutKeys)
{
    const auto root = presetBankRoot();
    const auto deep = preset ("Bass/Deep/Sub.J294Preset");
    EXPECT_EQ (bankKeyForFile (deep), "Bass/Deep/Sub.J294Preset");
    EXPECT_EQ (fileForBankKey ("Bass/Deep/Sub.J294Preset"), deep);
    EXPECT_EQ (bankKeyForFile (deep.getParentDirectory()), "Bass/Deep");

    EXPECT_EQ (bankKeyForFile (root), "");
    EXPECT_EQ (bankKeyForFile (juce::File()), "");
    EXPECT_EQ (bankKeyForFile (root.getSiblingFile ("Beside.J294Preset")), "");
    // The list is stored one key per line, so a key holding a line break could not be stored.
    EXPECT_EQ (bankKeyForFile (root.getChildFile ("Line\nBreak/x.J294Preset")), "");
    EXPECT_EQ (bankKeyForFile (root.getChildFile ("Back\\slash.J294Preset")), "");
}

// Absolute and home-relative keys, "." or ".." segments, empty segments, a trailing slash, a
// backslash or a line break must all map to a null file, and so must "..x".
TEST (BankKeys, KeysThatWouldLeaveTheBankGiveNoFile)
{
    const auto outside = presetBankRoot().getParentDirectory().getChildFile ("notes.txt");
    for (const auto& key : { juce::String(), juce::String ("../x"), juce::String ("..x"), outside.getFullPathName(),
                             juce::String ("/etc/passwd"), juce::String ("~/x"), juce::String ("a/../../x"),
                             juce::String ("a/./b"), juce::String ("a//b"), juce::String ("a/"), juce::String ("a\\b"),
                             juce::String ("a\nb"), juce::String ("a/..") })
        EXPECT_EQ (fileForBankKey (key), juce::File()) << key;
}

TEST (BankKeys, SameOrInside)
{
    // Case is ignored, but whole segments must match: "Bass2" and "Bassline.J294Preset" are not
    // inside "Bass", and an empty folder holds nothing.
    const std::tuple<const char*, const char*, bool> table[] = {
        { "Bass/Sub.J294Preset", "bass", true },  { "Bass2/x.J294Preset", "Bass", false },
        { "Bass", "BASS", true },                 { "Bass/x", "", false },
        { "Bassline.J294Preset", "Bass", false }, { "A/B/C", "a/b", true },
    };
    for (const auto& [key, folder, inside] : table)
        EXPECT_EQ (isSameOrInsideKey (key, folder), inside) << key << " in " << folder;
}

// BankKeySet must agree with juce's equalsIgnoreCase for every pair of keys, whichever C locale is
// set.
TEST (BankKeys, TheKeySetMatchesExactlyAsTheListDoesIgnoringCase)
{
    // Pairs where upper-casing and lower-casing disagree, beside plain ones: the long s and dotless i
    // upper-case to ASCII letters, the Kelvin sign lower-cases to k but stays itself in upper case.
    const char* const keys[] = {
        "Pads/Warm.J294Preset", "pads/WARM.J294Preset", "Pads/Warm.J294Preset ", "Pads/Warm.J294Prese",
        "Caf\xc3\xa9.J294Preset", "CAF\xc3\x89.J294Preset", "\xc5\xbfub.J294Preset", "SUB.J294Preset",
        "sub.J294Preset", "\xe2\x84\xaa" "ey.J294Preset", "key.J294Preset", "KEY.J294Preset", "\xc4\xb1" "d.J294Preset",
        "ID.J294Preset", "\xcf\x83.J294Preset", "\xcf\x82.J294Preset", "\xc3\x9f.J294Preset", "SS.J294Preset",
    };
    juce::StringArray all;
    for (const auto* key : keys)
        all.add (juce::String (juce::CharPointer_UTF8 (key)));

    // The locale is saved first so that later tests run under the one they started with.
    const juce::String saved = std::setlocale (LC_CTYPE, nullptr);
    // The C locale maps ASCII only; a UTF-8 one, as a host may set, maps the rest as well.
    for (const char* locale : { "C", "C.UTF-8" })
    {
        ASSERT_NE (std::setlocale (LC_CTYPE, locale), nullptr) << locale;
        if (juce::String (locale) != "C")
        {
            // Checks that the C library behaves as the test needs; without this, the UTF-8 round
            // would not exercise the pairs that disagree.
            ASSERT_TRUE (all[6].equalsIgnoreCase (all[7]) && ! all[9].equalsIgnoreCase (all[10]))
                << "the C library should map the long s and keep the Kelvin sign in " << locale;
        }

        // Every pair, each stored alone and all stored together.
        for (const auto& stored : all)
            for (const auto& asked : all)
                EXPECT_EQ (BankKeySet (juce::StringArray (stored)).contains (asked), stored.equalsIgnoreCase (asked))
                    << locale << ": " << stored << " / " << asked;

        // firstOfEach mirrors the set through a case-ignoring contains, so add must return true
        // only for a key with no equal key already in the set.
        juce::StringArray firstOfEach;
        BankKeySet together;
        for (const auto& key : all)
        {
            EXPECT_EQ (together.add (key), ! firstOfEach.contains (key, true)) << locale << ": " << key;
            if (! firstOfEach.contains (key, true))
                firstOfEach.add (key);
        }
        for (const auto& asked : all)
            EXPECT_TRUE (together.contains (asked)) << locale << ": " << asked;
        // A key unlike any stored one must not match.
        EXPECT_FALSE (together.contains ("Pads/Cold.J294Preset"));
    }
    std::setlocale (LC_CTYPE, saved.toRawUTF8());
}

TEST (Favourites, StoredValueIsCleanedWhenRead)
{
    // Blank lines, whitespace-only lines and CR or CRLF endings are dropped, and "A.J294Preset" is
    // dropped as a case-blind repeat of "a.J294Preset". The first spelling is the one kept.
    storeRaw ("a.J294Preset\r\n\r\n   \nA.J294Preset\rb.J294Preset\n");
    EXPECT_EQ (loadFavourites(), juce::StringArray ({ "a.J294Preset", "b.J294Preset" }));
}

TEST (Favourites, ToggleStarsAndUnstarsIgnoringCase)
{
    const auto file = preset ("Pads/Warm.J294Preset");
    juce::String error;
    // True means the preset is now starred and false means it is now unstarred; the error stays
    // empty when the change is stored.
    EXPECT_TRUE (toggleFavourite (file, error));
    EXPECT_TRUE (error.isEmpty());
    EXPECT_TRUE (isFavourite (file));
    EXPECT_EQ (storedRaw(), "Pads/Warm.J294Preset");

    // The stored spelling differs only in case, so the toggle unstars it and keeps the other
    // entry.
    storeRaw ("pads/WARM.J294Preset\nOther.J294Preset");
    EXPECT_FALSE (toggleFavourite (file, error));
    EXPECT_EQ (storedRaw(), "Other.J294Preset");

    const auto unstorable = preset ("Line\nBreak/x.J294Preset");
    EXPECT_FALSE (toggleFavourite (unstorable, error));
    EXPECT_EQ (error, FavouriteMessages::cannotStar);
    // A file beside the bank has no key either, so it gets the same error.
    EXPECT_FALSE (toggleFavourite (presetBankRoot().getSiblingFile ("x.J294Preset"), error));
    EXPECT_EQ (error, FavouriteMessages::cannotStar);
}

TEST (Favourites, TwoProcessesStarringAtOnceLoseNoStar)
{
    // Two hosts open at once, or a host that runs each plug-in in a process of its own: both star
    // different presets at the same moments, each through a read of the list and a write of the
    // whole settings file. Every star of both is stored, and a setting written before is kept.
    ASSERT_TRUE (writeGlobalSetting ("tooltip_on", 1));
    presetBankRoot(); // found (and made) here, once, before both look for it
    // Keys 0 to 299 go to one child and 300 to 599 to the other, matching the check below.
    constexpr int perProcess = 300;

    int start[2];
    // The read end reaches a child only through the dup2 onto its standard input. Close-on-exec
    // keeps the write end out of both children, so end-of-file arrives only once the parent closes
    // it.
    ASSERT_EQ (::pipe2 (start, O_CLOEXEC), 0);
    std::vector<pid_t> children;
    for (const auto first : { 0, perProcess })
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, start[0], STDIN_FILENO);
        std::string program (J294_STARRING_PROCESS), firstText = std::to_string (first), count = std::to_string (perProcess);
        char* const args[] = { program.data(), firstText.data(), count.data(), nullptr };
        pid_t child = 0;
        // A failed spawn is not recorded, so the size check below fails the test instead of
        // waiting on nothing.
        if (::posix_spawn (&child, program.c_str(), &actions, nullptr, args, environ) == 0)
            children.push_back (child);
        posix_spawn_file_actions_destroy (&actions);
    }
    // Each waits for its standard input to close: both start at this moment.
    ::close (start[0]);
    ::close (start[1]);
    ASSERT_EQ (children.size(), 2u);
    for (const auto child : children)
    {
        int status = 0;
        // A zero exit is how a child reports that every one of its stars held.
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "a process said a preset was not starred";
    }

    const auto stored = loadFavourites();
    juce::StringArray missing;
    for (int n = 0; n < 2 * perProcess; ++n)
        if (const auto key = "Race/" + juce::String (n) + ".J294Preset"; ! stored.contains (key))
            missing.add (key);
    // The size must be exactly 600, so no key was doubled and nothing else was added.
    EXPECT_EQ (stored.size(), 2 * perProcess);
    EXPECT_TRUE (missing.isEmpty()) << missing.size() << " stars lost, among them " << missing[0];
    // The earlier setting must survive the whole-file writes of both children.
    EXPECT_EQ (openGlobalSettings()->getIntValue ("tooltip_on"), 1);
}

TEST (Favourites, RenameFollowsMovesAndRenames)
{
    const auto root = presetBankRoot();
    storeRaw ("Bass/a.J294Preset\nBassline.J294Preset\nBass/Deep/b.J294Preset");
    juce::String error;
    // Only keys inside "Bass" are rewritten, with the new prefix, which gives a count of 2;
    // "Bassline.J294Preset" is a sibling, not a child, and stays.
    EXPECT_EQ (renameFavourites (root.getChildFile ("Bass"), root.getChildFile ("Low/Bass"), error), 2);
    EXPECT_EQ (loadFavourites(), juce::StringArray ({ "Low/Bass/a.J294Preset", "Bassline.J294Preset", "Low/Bass/Deep/b.J294Preset" }));

    // Out of the bank: nothing changes, the result counts what stays behind.
    EXPECT_EQ (renameFavourites (root.getChildFile ("Bassline.J294Preset"), root.getSiblingFile ("x.J294Preset"), error), -1);
    // The move out of the bank left all three entries in place.
    EXPECT_EQ (loadFavourites().size(), 3);
    // Renaming a file to itself changes nothing and returns 0.
    EXPECT_EQ (renameFavourites (root.getChildFile ("Bassline.J294Preset"), root.getChildFile ("Bassline.J294Preset"), error), 0);

    // A change of case alone counts, and duplicates that result are merged.
    storeRaw ("pad.J294Preset\nPAD.J294Preset");
    // Both case variants match the old name; the expected count is 1 and the list ends with one
    // entry in the new spelling.
    EXPECT_EQ (renameFavourites (root.getChildFile ("pad.J294Preset"), root.getChildFile ("Pad.J294Preset"), error), 1);
    EXPECT_EQ (loadFavourites(), juce::StringArray ({ "Pad.J294Preset" }));
}

TEST (Favourites, RemoveForgetsADeletedFolder)
{
    storeRaw ("Bass/a.J294Preset\nKeys/b.J294Preset\nbass/Deep/c.J294Preset");
    juce::String error;
    // Matching ignores case, so "bass/Deep/c.J294Preset" goes too, which makes 2.
    EXPECT_EQ (removeFavourites (presetBankRoot().getChildFile ("Bass"), error), 2);
    EXPECT_EQ (loadFavourites(), juce::StringArray ({ "Keys/b.J294Preset" }));
    // A folder with no starred keys removes nothing.
    EXPECT_EQ (removeFavourites (presetBankRoot().getChildFile ("Nothing"), error), 0);
}

TEST (Favourites, PruneDropsFewMissingEntriesButNotMany)
{
    struct Row
    {
        int present, gone, expectedRemoved;
    };
    // Each row gives present, gone and removed counts: 0+1 removes 1, 2+2 removes 0, 3+2 removes
    // 2, and 3+0 removes 0.
    const Row table[] = { { 0, 1, 1 }, { 2, 2, 0 }, { 3, 2, 2 }, { 3, 0, 0 } };
    int run = 0;
    for (const auto& row : table)
    {
        juce::StringArray list;
        for (int i = 0; i < row.present; ++i)
            list.add (bankKeyForFile (preset ("Run" + juce::String (run) + "/p" + juce::String (i) + ".J294Preset")));
        for (int i = 0; i < row.gone; ++i)
            list.add ("Run" + juce::String (run) + "/gone" + juce::String (i) + ".J294Preset");
        ASSERT_TRUE (saveFavourites (list));
        // With the flag false, no row loses an entry.
        EXPECT_EQ (pruneFavourites (false), 0);
        EXPECT_EQ (pruneFavourites (true), row.expectedRemoved) << row.present << "+" << row.gone;
        EXPECT_EQ (loadFavourites().size(), list.size() - row.expectedRemoved);
        ++run;
    }
}

TEST (Favourites, ExistingFilesInDisplayOrder)
{
    const auto pad10 = preset ("Pads/Pad 10.J294Preset");
    const auto pad2 = preset ("Pads/Pad 2.J294Preset");
    const auto pad3 = preset ("Pads/pad 3.J294Preset");
    const auto zed = preset ("Zed.J294Preset");
    const auto one = preset ("Alpha/One.J294Preset");
    storeRaw ("Zed.J294Preset\nPads/Pad 10.J294Preset\nMissing.J294Preset\nPads/pad 3.J294Preset\n"
              "Alpha/One.J294Preset\nPads/Pad 2.J294Preset\nPads");
    // The missing key and the folder key "Pads" are skipped, which leaves 5 of the 7. Within Pads,
    // case is ignored and numbers compare by value, so 2, 3, 10.
    const auto files = existingFavouriteFiles();
    ASSERT_EQ (files.size(), 5);
    EXPECT_EQ (files[0], one);
    EXPECT_EQ (files[1], pad2);
    EXPECT_EQ (files[2], pad3);
    EXPECT_EQ (files[3], pad10);
    EXPECT_EQ (files[4], zed);
}

TEST (Favourites, NaturalPathOrderIsDepthFirstWithSiblingsByNumber)
{
    juce::StringArray paths { "/b/Pad 10", "/b/Pad 2", "/b/choir", "/b/Bass/Sub", "/b/Bass", "/b", "/b/Bass 2" };
    sortByNaturalPath (paths);
    // A parent comes before its children, and a folder's subtree comes before the next sibling
    // even when that sibling's name extends it ("Bass/Sub" before "Bass 2"). Case is ignored, so
    // "choir" falls between "Bass 2" and "Pad 2".
    EXPECT_EQ (paths.joinIntoString (", "), "/b, /b/Bass, /b/Bass/Sub, /b/Bass 2, /b/choir, /b/Pad 2, /b/Pad 10");
    // The comparison used for sorting must agree on each adjacent pair.
    for (int i = 1; i < paths.size(); ++i)
        EXPECT_TRUE (naturalPathLess (paths[i - 1], paths[i])) << paths[i];
}
