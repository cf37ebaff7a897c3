// Bank location, seeding, counting, folder creation, non-replacing moves and temp names.
#include "PresetTestSupport.h"

#include "platform/DurableFiles.h"
#include "platform/ProductConstants.h"
#include "presets/BankLinkMoves.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/PresetTexts.h"
#include "support/ActionAtFolderOpen.h"
#include "support/FailingSyncs.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace presettest;

namespace
{
juce::File home()
{
    return juce::File (j294test::temporaryHome());
}
} // namespace

TEST (BankLocation, DataHomeFollowsXdgRule)
{
    struct Case
    {
        const char* value;
        juce::File expected;
    };
    const Case cases[] = {
        { nullptr, home().getChildFile (".local/share") },
        { "", home().getChildFile (".local/share") },
        { "data", home().getChildFile (".local/share") },
        { "~/xdg-data", home().getChildFile ("xdg-data") },
        { "/opt/shared-data", juce::File ("/opt/shared-data") },
    };
    for (const auto& c : cases)
    {
        ScopedEnv env ("XDG_DATA_HOME", c.value);
        EXPECT_EQ (userDataHome().getFullPathName(), c.expected.getFullPathName()) << (c.value ? c.value : "(unset)");
    }
}

TEST (BankLocation, RootIsFixedForTheProcessAndCreated)
{
    const auto expected = home().getChildFile (".local/share/Velloran/J294 Tenvora/Presets");
    EXPECT_EQ (userPresetFolder(), expected);

    const auto root = presetBankRoot();
    EXPECT_EQ (root, expected);
    EXPECT_TRUE (root.isDirectory());

    ScopedEnv env ("XDG_DATA_HOME", "/somewhere/else");
    EXPECT_EQ (presetBankRoot(), expected);
    EXPECT_EQ (defaultPresetFile(), expected.getChildFile ("Default.J294Preset"));
}

TEST (BankLocation, SeedsANewBankFromTheFirstFactoryFolderOnly)
{
    const auto scratch = scratchFolder();
    const auto missingFactory = scratch.getChildFile ("nofactory");
    const auto factory = scratch.getChildFile ("factory");
    makeFile (factory, "Warm.J294Preset", "warm");
    makeFile (factory, "Pads/Soft.J294Preset", "soft");
    makeFile (factory, "Pads/Deep/Low.J294Preset", "low");
    makeFile (factory, ".Hidden.J294Preset");
    makeFile (factory, ".secret/Inside.J294Preset");
    makeFile (factory, "Wrong.j294preset");
    makeFile (factory, "readme.txt");
    // A link loop inside the factory tree must not make seeding endless.
    ::symlink ("..", factory.getChildFile ("Pads/loop").getFullPathName().toRawUTF8());

    const auto root = scratch.getChildFile ("bank/Presets");
    presetbank_detail::establishBankRoot (root, { missingFactory, factory });

    // Only the real folders are copied: the link's second view of the tree is the same folder.
    const auto seeded = listTree (root);
    EXPECT_TRUE (seeded.contains ("Warm.J294Preset"));
    EXPECT_TRUE (seeded.contains ("Pads/Soft.J294Preset"));
    EXPECT_TRUE (seeded.contains ("Pads/Deep/Low.J294Preset"));
    EXPECT_FALSE (seeded.contains (".Hidden.J294Preset"));
    EXPECT_FALSE (seeded.contains ("Wrong.j294preset"));
    EXPECT_FALSE (seeded.contains ("readme.txt"));
    EXPECT_FALSE (seeded.contains (".secret"));
    EXPECT_EQ (root.getChildFile ("Pads/Soft.J294Preset").loadFileAsString(), "soft");
}

TEST (BankLocation, SeedingHappensOnlyOnFirstCreation)
{
    const auto scratch = scratchFolder();
    const auto emptyFactory = scratch.getChildFile ("first");
    emptyFactory.createDirectory();
    const auto fullFactory = scratch.getChildFile ("second");
    makeFile (fullFactory, "A.J294Preset");

    // An existing (empty) root is never seeded.
    const auto existing = scratch.getChildFile ("existing");
    existing.createDirectory();
    presetbank_detail::establishBankRoot (existing, { fullFactory });
    EXPECT_EQ (listTree (existing).size(), 0);

    // The first factory folder that exists is the only one used, even when it is empty.
    const auto fresh = scratch.getChildFile ("fresh");
    presetbank_detail::establishBankRoot (fresh, { emptyFactory, fullFactory });
    EXPECT_TRUE (fresh.isDirectory());
    EXPECT_EQ (listTree (fresh).size(), 0);

    // A factory folder at the root's own path is skipped.
    const auto atRoot = scratch.getChildFile ("atroot");
    presetbank_detail::establishBankRoot (atRoot, { atRoot, fullFactory });
    EXPECT_TRUE (atRoot.getChildFile ("A.J294Preset").existsAsFile());

    // A root taken by a plain file is returned but neither created nor seeded.
    const auto plain = makeFile (scratch, "plainfile");
    EXPECT_EQ (presetbank_detail::establishBankRoot (plain, { fullFactory }), plain);
    EXPECT_TRUE (plain.existsAsFile());
}

TEST (BankLocation, CountsPresetsAndOtherFilesWithoutFollowingLinks)
{
    // A link is counted as the one entry that would go to the Trash with the folder, so a loop
    // costs nothing.
    const auto folder = scratchFolder();
    makeFile (folder, "a.J294Preset");
    makeFile (folder, "b.txt");
    makeFile (folder, ".hidden.J294Preset");
    makeFile (folder, "sub/c.J294Preset");
    ::symlink (folder.getFullPathName().toRawUTF8(), folder.getChildFile ("sub/back").getFullPathName().toRawUTF8());
    ::symlink ("../sub", folder.getChildFile ("sub/again").getFullPathName().toRawUTF8());

    int presets = -1, others = -1;
    countPresetsInFolder (folder, presets, others);
    EXPECT_EQ (presets, 2);
    EXPECT_EQ (others, 3);

    countPresetsInFolder (folder.getChildFile ("a.J294Preset"), presets, others);
    EXPECT_EQ (presets, 0);
    EXPECT_EQ (others, 0);
}

TEST (BankLocation, CreateFolderInBankReportsFailures)
{
    const auto root = presetBankRoot();
    EXPECT_TRUE (createFolderInBank (root).wasOk());
    EXPECT_TRUE (createFolderInBank (root.getChildFile ("x/y/z")).wasOk());
    EXPECT_TRUE (root.getChildFile ("x/y/z").isDirectory());
    EXPECT_TRUE (createFolderInBank (root.getChildFile ("x/y/z")).wasOk());

    makeFile (root, "blocker");
    EXPECT_TRUE (createFolderInBank (root.getChildFile ("blocker/inner")).failed());
}

TEST (BankLocation, CreateFolderInBankNeverMakesAFolderOutsideTheBank)
{
    const auto root = presetBankRoot();
    const auto scratch = scratchFolder();
    ::symlink (scratch.getFullPathName().toRawUTF8(), root.getChildFile ("link").getFullPathName().toRawUTF8());
    const auto rootPath = root.getFullPathName();

    const juce::File outside[] = {
        scratch.getChildFile ("a"),
        root.getParentDirectory().getChildFile ("Presets2"),
        juce::File (rootPath + "/../escaped"),
        juce::File (rootPath + "/new/../../escaped"),
        root.getChildFile ("link/a"),
        root.getChildFile ("link/deeper/a"),
        juce::File(),
    };
    const auto homeBefore = listTree (juce::File (j294test::temporaryHome()));
    for (const auto& folder : outside)
        EXPECT_TRUE (createFolderInBank (folder).failed()) << folder.getFullPathName();
    EXPECT_EQ (listTree (juce::File (j294test::temporaryHome())), homeBefore);

    // Names JUCE would read as paths of their own are plain names inside the bank.
    for (const char* name : { "~", "~root", "..x" })
    {
        const auto folder = childInFolder (root, name);
        EXPECT_TRUE (createFolderInBank (folder).wasOk()) << name;
        EXPECT_TRUE (folder.isDirectory()) << name;
    }
}

TEST (BankLocation, EveryWriteAndMoveRefusesAFolderOnTheWayThatIsALinkNow)
{
    // The file layer itself, without the browser's look beforehand: what a swap right after that look
    // meets. Folder Sub of the bank is a link, to a folder outside it or to another folder of it, with
    // a file of the name waiting there; every write and move through Sub is refused as a folder link
    // and changes nothing on either side. The bank root itself may be a link (checked last).
    const auto root = presetBankRoot();
    const auto trash = scratchFolder ("trash");
    const auto clearBankRoot = [&root]
    {
        j294tools::removeTree (root);
        ASSERT_TRUE (root.createDirectory().wasOk());
    };
    const auto waiting = [] (const juce::File& folder) { return folder.getChildFile ("Inner.J294Preset"); };
    const auto write = [] (const juce::File& file)
    {
        return j294::replaceFileDurably (file, "new", 3, presetBankRoot());
    };
    struct Case
    {
        const char* what;
        std::function<j294::DurableWrite()> act;
    };
    const Case cases[] = {
        { "a replacing write", [&] { return write (root.getChildFile ("Sub/Inner.J294Preset")); } },
        { "a new file", [&] { return j294::createFileDurably (root.getChildFile ("Sub/New.J294Preset"), "new", 3, root); } },
        { "a move out of the folder", [&] { return moveWithoutReplace (root.getChildFile ("Sub/Inner.J294Preset"), root.getChildFile ("Out.J294Preset")); } },
        { "a move into the folder", [&] { return moveWithoutReplace (root.getChildFile ("Top.J294Preset"), root.getChildFile ("Sub/Top.J294Preset")); } },
        { "a move to the Trash's folder", [&] { return moveWithoutReplace (root.getChildFile ("Sub/Inner.J294Preset"), trash.getChildFile ("Inner")); } },
        { "a new folder",
          [&]
          {
              j294::DurableWrite result;
              const auto made = createFolderInBank (root.getChildFile ("Sub/Made"));
              result.throughFolderLink = made.getErrorMessage() == folderLinkMessage;
              return result;
          } },
    };
    for (const auto& c : cases)
    {
        for (const auto intoBank : { false, true })
        {
            SCOPED_TRACE (std::string (c.what) + (intoBank ? ", a link to another folder of the bank" : ", a link out of the bank"));
            clearBankRoot();
            makeFile (root, "Top.J294Preset", "top");
            const auto target = intoBank ? root.getChildFile ("Other") : scratchFolder ("outside");
            ASSERT_TRUE (target.createDirectory().wasOk());
            ASSERT_TRUE (waiting (target).replaceWithText ("waiting"));
            ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), root.getChildFile ("Sub").getFullPathName().toRawUTF8()), 0);
            const auto home = juce::File (j294test::temporaryHome());
            const auto before = listTree (home);

            const auto result = c.act();
            EXPECT_FALSE (result);
            EXPECT_TRUE (result.throughFolderLink);
            EXPECT_EQ (listTree (home), before);
            EXPECT_EQ (waiting (target).loadFileAsString(), "waiting");
        }
    }

    // Through a bank root that is itself a link, the same write goes ahead.
    clearBankRoot();
    const auto realRoot = scratchFolder ("real-root");
    const auto linkedRoot = scratchFolder ("linked").getChildFile ("Presets");
    ASSERT_EQ (::symlink (realRoot.getFullPathName().toRawUTF8(), linkedRoot.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (realRoot.getChildFile ("Sub").createDirectory().wasOk());
    const auto written = j294::replaceFileDurably (linkedRoot.getChildFile ("Sub/Inner.J294Preset"), "new", 3, linkedRoot);
    EXPECT_TRUE (written);
    EXPECT_EQ (realRoot.getChildFile ("Sub/Inner.J294Preset").loadFileAsString(), "new");
}

TEST (BankLocation, AFolderSwappedWhileAChangeWaitsOnTheDiskChangesNothingOutsideTheBank)
{
    // Another program (a sync or dotfile tool) moves a bank folder aside and puts a link to a folder
    // outside the bank in its place, at the very moment an operation waits for the disk (at a sync),
    // just before it starts, or for a moment only: around the operation's first look at a folder, its
    // listing of the folder it moves, or between its walk to both folders and its first sync. Outside,
    // files of the same names wait, a link that leads into the bank among them. Whatever the operation
    // still does must land in the bank's real folders or be undone: nothing outside changes, the
    // preset stands in exactly one place of the bank, the bank keeps as many links as it had and
    // gains none that reads as a path out of it, the preset every link leads to is never written, and
    // no temporary name is left.
    const auto outside = scratchFolder ("outside");
    const auto ext = ProductNames::presetExtension;
    const auto link = [] (const std::string& text, const juce::File& at)
    {
        at.getParentDirectory().createDirectory();
        ASSERT_EQ (::symlink (text.c_str(), at.getFullPathName().toRawUTF8()), 0) << at.getFullPathName();
    };
    const auto told = [] (const LinkKeepingMove& move)
    {
        juce::String text (move.outcome == LinkKeepingMove::Outcome::moved ? "moved" : "not moved");
        if (move.links > 0)
            text << ", " << move.links << " link(s) not kept";
        return move.throughFolderLink ? text + ", a folder on the way is a link" : text;
    };
    // A/x, a relative link to Real/x, and its move to C/D.
    const auto linkInA = [&] (const juce::File& bank) { link ("../Real/x" + ext.toStdString(), bank.getChildFile ("A/x" + ext)); };
    const auto moveToD = [&] (const juce::File& bank)
    {
        return told (movePresetKeepingLink (bank.getChildFile ("A/x" + ext), bank.getChildFile ("C/D/x" + ext)));
    };
    // F/Sub/x, a relative link to Real/x, and the move of F into G.
    const auto linkBelowF = [&] (const juce::File& bank)
    {
        link ("../../Real/x" + ext.toStdString(), bank.getChildFile ("F/Sub/x" + ext));
        bank.getChildFile ("G").createDirectory();
    };
    const auto moveFIntoG = [&] (const juce::File& bank)
    {
        return told (moveFolderKeepingLinks (bank.getChildFile ("F"), bank.getChildFile ("G/F")));
    };
    // A save through the file layer itself, as SAVE makes it after its own checks.
    const auto saveInA = [] (const juce::String& name)
    {
        return [name] (const juce::File& bank) { return j294::replaceFileDurably (bank.getChildFile ("A/" + name), "saved", 5, bank).reason; };
    };
    PresetData record, changed;
    record.params[ParameterIds::driveId] = 3.0f;
    changed.params[ParameterIds::driveId] = 7.0f;
    const auto factory = scratchFolder ("factory");
    const auto newBank = home().getChildFile ("NewBank");

    enum class Timing
    {
        beforeIt,                     // swapped just before the operation, for good
        atSync1,                      // swapped as the operation waits on its first sync, for good
        atSync2,                      // ... on its second sync
        beforeItBackAtItsFirstLook,   // swapped before it, back as it opens its first folder
        onceBothAreReachedBackAtSync1, // swapped as its walk has reached folder D, back at its first sync
        atTheListingAndBack           // swapped as the folder it moves (F) is opened for its listing, back after
    };
    struct Case
    {
        const char* what;
        juce::File bank;
        std::function<void (const juce::File& bank)> make;
        const char* swapped;  // the folder swapped, below the bank
        Timing when;
        std::function<juce::String (const juce::File& bank)> act;
        const char* expected;
        const char* preset;   // the name that must stand once in the bank (Real's own file aside); any one when null
    };
    const Case cases[] = {
        { "the old folder of a link move", presetBankRoot(), linkInA, "A", Timing::atSync1, moveToD,
          "not moved, a folder on the way is a link", "x" },
        { "a sub-folder of a moved folder", presetBankRoot(), linkBelowF, "G/F/Sub", Timing::atSync1, moveFIntoG,
          "moved, 1 link(s) not kept, a folder on the way is a link", "x" },
        { "the destination of a link move", presetBankRoot(), linkInA, "C/D", Timing::atSync1, moveToD,
          "not moved, a folder on the way is a link", "x" },
        { "the destination of a link move, just before it", presetBankRoot(), linkInA, "C/D", Timing::beforeIt, moveToD,
          "not moved, a folder on the way is a link", "x" },
        { "the folder of the file a saved link leads to", presetBankRoot(),
          [&] (const juce::File& bank)
          {
              ASSERT_TRUE (writePresetFile (bank.getChildFile ("B/x" + ext), record));
              link ("../B/x" + ext.toStdString(), bank.getChildFile ("A/l" + ext));
          },
          "B", Timing::atSync1, [&] (const juce::File& bank) { return writePresetFile (bank.getChildFile ("A/l" + ext), changed).reason; },
          folderLinkMessage.toRawUTF8(), "x" },
        { "a folder of the factory presets' first copy", newBank,
          [&] (const juce::File&)
          {
              makeFile (factory, "Pads/x" + ext, "factory");
              makeFile (factory, "Pads/y" + ext, "factory");
          },
          "Pads", Timing::atSync2, [&] (const juce::File& bank) { return juce::String (presetbank_detail::establishBankRoot (bank, { factory }) == bank ? "" : "?"); },
          "", nullptr },
        // Where the link in A leads is read through the folder the walk reached, not by A's path:
        // the moved link keeps leading to the bank's Real/x, not to the Real/x beside the outside folder.
        { "the old folder of a link move, for a moment once both folders are reached", presetBankRoot(), linkInA, "A",
          Timing::onceBothAreReachedBackAtSync1, moveToD, "moved", "x" },
        { "a folder being moved, for a moment at its listing", presetBankRoot(), linkBelowF, "F", Timing::atTheListingAndBack,
          moveFIntoG, "not moved, a folder on the way is a link", "x" },
        // What a save replaces is looked at through the folder the walk reached: the link stays a link
        // (outside, a file of its name), and a plain preset is written itself (outside, a link of its
        // name leads to the bank's Real/x).
        { "the folder of a saved link, for a moment before the save", presetBankRoot(),
          [&] (const juce::File& bank)
          {
              makeFile (bank, "B/x" + ext, "b");
              link ("../B/x" + ext.toStdString(), bank.getChildFile ("A/l" + ext));
          },
          "A", Timing::beforeItBackAtItsFirstLook, saveInA ("l" + ext), "", "x" },
        { "the folder of a saved preset, for a moment before the save", presetBankRoot(),
          [&] (const juce::File& bank) { makeFile (bank, "A/p" + ext, "p"); }, "A", Timing::beforeItBackAtItsFirstLook,
          saveInA ("p" + ext), "", "p" },
    };

    // Every link in the tree with its text: a name that is not UTF-8 has no place here.
    const auto linksIn = [] (const juce::File& bank)
    {
        std::map<juce::String, std::string> links;
        for (const auto& entry : j294test::treeEntries (bank))
        {
            if (entry.kind != j294::EntryKind::link)
                continue;
            char text[4096] {};
            const auto length = ::readlink (bank.getChildFile (entry.path).getFullPathName().toRawUTF8(), text, sizeof (text) - 1);
            links[entry.path] = length > 0 ? std::string (text, (size_t) length) : std::string();
        }
        return links;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        j294tools::removeTree (presetBankRoot());
        j294tools::removeTree (newBank);
        j294tools::removeTree (factory);
        j294tools::removeTree (home().getChildFile ("Real"));
        ASSERT_TRUE (presetBankRoot().createDirectory().wasOk());
        const auto real = makeFile (presetBankRoot(), "Real/x" + ext, "real");
        ASSERT_TRUE (presetBankRoot().getChildFile ("C/D").createDirectory().wasOk());
        for (const auto& name : { "x", "y", "l" })
            makeFile (outside, name + ext, "the user's own");
        // Beside the outside folder, as Real lies beside A in the bank.
        makeFile (home(), "Real/x" + ext, "the user's own");
        outside.getChildFile ("p" + ext).deleteFile();
        link (real.getFullPathName().toStdString(), outside.getChildFile ("p" + ext));
        c.make (c.bank);
        const auto outsideBefore = j294test::treeBytes (outside);
        const auto linksBefore = linksIn (c.bank);
        const auto aside = c.bank.getChildFile ("Aside");
        const auto folder = c.bank.getChildFile (c.swapped);
        const auto swap = [&]
        {
            ASSERT_EQ (::rename (folder.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()), 0);
            ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), folder.getFullPathName().toRawUTF8()), 0);
        };
        const auto swapBack = [&]
        {
            ASSERT_EQ (::unlink (folder.getFullPathName().toRawUTF8()), 0);
            ASSERT_EQ (::rename (aside.getFullPathName().toRawUTF8(), folder.getFullPathName().toRawUTF8()), 0);
        };
        const auto asideBefore = j294test::treeBytes (folder);

        using Opening = j294test::ActionAtFolderOpen;
        juce::String result;
        switch (c.when)
        {
            case Timing::beforeIt:
                swap();
                result = c.act (c.bank);
                break;
            case Timing::atSync1:
            case Timing::atSync2:
            {
                const j294test::ActionAtSync swapping (c.when == Timing::atSync1 ? 1 : 2, swap);
                result = c.act (c.bank);
                EXPECT_TRUE (j294test::ActionAtSync::ran());
                break;
            }
            case Timing::beforeItBackAtItsFirstLook:
            {
                swap();
                const Opening back (Opening::first, swapBack);
                result = c.act (c.bank);
                EXPECT_TRUE (Opening::ran());
                break;
            }
            case Timing::onceBothAreReachedBackAtSync1:
            {
                const Opening swapping (Opening::opening ("D", true), {}, swap);
                const j294test::ActionAtSync back (1, swapBack);
                result = c.act (c.bank);
                EXPECT_TRUE (Opening::ran() && j294test::ActionAtSync::ran());
                break;
            }
            case Timing::atTheListingAndBack:
            {
                const Opening swapping (Opening::opening ("F", false), swap, swapBack);
                result = c.act (c.bank);
                EXPECT_TRUE (Opening::ran());
                break;
            }
        }

        EXPECT_EQ (result, c.expected);
        EXPECT_TRUE (j294test::treeBytes (outside) == outsideBefore) << "something outside the bank changed";
        EXPECT_EQ (real.loadFileAsString(), "real") << "the preset the links lead to was written";

        // Once in the bank: where the operation left it, or in the folder moved aside. The factory
        // copy refuses whatever it meets behind the swap, so only the preset copied before it stands.
        std::map<juce::String, int> places;
        for (const auto& entry : j294test::treeEntries (c.bank))
        {
            const auto name = entry.path.fromLastOccurrenceOf ("/", false, false);
            EXPECT_FALSE (name.startsWith (".j294-")) << "left behind: " << entry.path;
            if (name.endsWith (ext) && ! entry.path.startsWith ("Real/"))
                ++places[name.upToLastOccurrenceOf (ext, false, false)];
        }
        if (c.preset != nullptr)
        {
            EXPECT_EQ (places[c.preset], 1);
        }
        else
        {
            EXPECT_EQ (places.size(), 1u) << "the preset copied before the swap, and no other";
        }
        for (const auto& [name, count] : places)
            EXPECT_EQ (count, 1) << name;

        // A link stays a link, and one written anew reads as a path inside the bank. The link the
        // other program put in the swapped folder's place is its own.
        auto linksAfter = linksIn (c.bank);
        linksAfter.erase (c.swapped);
        EXPECT_EQ (linksAfter.size(), linksBefore.size()) << "a link was lost or made";
        const auto bankPath = c.bank.getFullPathName();
        std::set<std::string> textsBefore;
        for (const auto& [path, text] : linksBefore)
            textsBefore.insert (text);
        for (const auto& [path, text] : linksAfter)
        {
            const auto readsAs = c.bank.getChildFile (path).getParentDirectory().getChildFile (juce::String (text)).getFullPathName();
            EXPECT_TRUE (textsBefore.count (text) > 0 || readsAs.startsWith (bankPath + "/")) << path << " now reads " << text;
        }

        // The refused save left the preset behind the link as it was.
        if (juce::String (c.swapped) == "B")
        {
            EXPECT_TRUE (j294test::treeBytes (aside) == asideBefore) << "the refused save changed the preset";
        }
    }
}

TEST (BankLocation, MoveWithoutReplaceNeverReplaces)
{
    const auto scratch = scratchFolder();
    const auto a = makeFile (scratch, "a.J294Preset", "A");
    const auto b = makeFile (scratch, "b.J294Preset", "B");
    const auto folder = scratch.getChildFile ("folder");
    folder.createDirectory();

    EXPECT_FALSE (moveWithoutReplace (a, b));
    EXPECT_FALSE (moveWithoutReplace (a, folder));
    EXPECT_EQ (a.loadFileAsString(), "A");
    EXPECT_EQ (b.loadFileAsString(), "B");

    // A dangling link counts as an existing entry too.
    const auto link = scratch.getChildFile ("dangling");
    ::symlink ("nowhere", link.getFullPathName().toRawUTF8());
    EXPECT_FALSE (moveWithoutReplace (a, link));

    EXPECT_TRUE (moveWithoutReplace (a, a));
    EXPECT_TRUE (moveWithoutReplace (a, scratch.getChildFile ("c.J294Preset")));
    EXPECT_FALSE (a.exists());
    EXPECT_EQ (scratch.getChildFile ("c.J294Preset").loadFileAsString(), "A");

    EXPECT_TRUE (moveWithoutReplace (folder, scratch.getChildFile ("renamed")));
    EXPECT_TRUE (scratch.getChildFile ("renamed").isDirectory());
}

TEST (BankLocation, MoveAcrossFileSystemsFailsCleanly)
{
    const juce::File shm ("/dev/shm");
    struct stat a {}, b {};
    if (::stat ("/dev/shm", &a) != 0 || ::stat (j294test::temporaryHome(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "needs /dev/shm on a file system of its own";

    const auto source = shm.getNonexistentChildFile ("j294-move", ".J294Preset");
    source.replaceWithText ("S");
    const auto target = scratchFolder().getChildFile ("moved.J294Preset");

    EXPECT_FALSE (moveWithoutReplace (source, target));
    EXPECT_EQ (source.loadFileAsString(), "S");
    EXPECT_FALSE (target.exists());
    source.deleteFile();
}

TEST (BankLocation, LinkFallbackNeverReplacesAndRefusesFolders)
{
    const auto scratch = scratchFolder();
    const auto a = makeFile (scratch, "a", "A");
    const auto b = makeFile (scratch, "b", "B");
    const auto folder = scratch.getChildFile ("folder");
    folder.createDirectory();

    EXPECT_FALSE (presetbank_detail::linkThenUnlink (a, b));
    EXPECT_EQ (a.loadFileAsString(), "A");
    EXPECT_EQ (b.loadFileAsString(), "B");

    EXPECT_FALSE (presetbank_detail::linkThenUnlink (folder, scratch.getChildFile ("folder2")));
    EXPECT_TRUE (folder.isDirectory());

    EXPECT_TRUE (presetbank_detail::linkThenUnlink (a, scratch.getChildFile ("c")));
    EXPECT_FALSE (a.exists());
    EXPECT_EQ (scratch.getChildFile ("c").loadFileAsString(), "A");
}

TEST (BankLocation, TempNamesAreHiddenLeftoversOnly)
{
    struct Case
    {
        const char* name;
        bool isTemp;
    };
    const Case cases[] = {
        { ".Warm_temp3fa2", true },
        { ".A_temp1_temp2b", true },  // the last occurrence counts
        { ".Warm_temp12345678", true },
        { ".Warm_temp", false },
        { "._temp12", false },
        { ".Warm_tempABC", false },
        { ".Warm_temp123456789", false },
        // Names a user can save are never temporary files, so a saved preset never vanishes.
        { "Warm_temp3fa2", false },
        { "Drums_temp120", false },
        { "_temp12", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isTempName (juce::String (c.name)), c.isTemp) << c.name;

    // The safe write's temporary files are exactly such names.
    const juce::TemporaryFile temp (scratchFolder().getChildFile ("Drums.J294Preset"), juce::TemporaryFile::useHiddenFile);
    EXPECT_TRUE (isTempName (temp.getFile().getFileNameWithoutExtension())) << temp.getFile().getFileName();
}

TEST (BankLocation, ChildInFolderNeverLeavesTheFolder)
{
    const auto folder = scratchFolder();
    for (const char* name : { "~root", "~", "~/x", "..x", "a b.J294Preset" })
    {
        const auto child = childInFolder (folder, juce::String (name));
        if (juce::String (name).containsChar ('/'))
        {
            EXPECT_EQ (child, juce::File()) << name;
            continue;
        }
        EXPECT_EQ (child.getParentDirectory(), folder) << name;
        EXPECT_EQ (child.getFileName(), juce::String (name)) << name;
    }
    for (const char* name : { "", ".", "..", "../x", "/etc/passwd", "a/b" })
        EXPECT_EQ (childInFolder (folder, juce::String (name)), juce::File()) << name;
}
