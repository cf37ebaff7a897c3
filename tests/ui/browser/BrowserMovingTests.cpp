// Moving presets and folders by dropping them on the folder column, and starring by a drop on Favorites.
#include "BrowserTestSupport.h"

#include "presets/PresetTexts.h"
#include "support/FailingSyncs.h"

#include <climits>
#include <map>
#include <string>

using namespace browsertest;

namespace
{
// This is the status shared by every drop whose description is not a preset or folder of this
// bank.
const juce::String notOfThisBank { "That is not a preset or folder of this bank. Nothing was moved." };
// favouritesRow and searchRow are markers that rowFor maps to the Favorites row (0) and the Search
// row (1), not folder paths.
const juce::String favouritesRow { "<favorites>" };
const juce::String searchRow { "<search>" };

/** The entry at a "/"-separated path below the bank root, joined one name at a time, so that names
    such as "~Drums" stay inside the bank. */
juce::File bankPath (const juce::String& relative)
{
    // Each "/"-separated name is joined through childInFolder, so a name starting with "~" stays
    // under the bank. An empty relative path gives no tokens and so returns the bank root, which
    // rowFor uses for the top of the bank.
    auto file = presetBankRoot();
    for (const auto& name : juce::StringArray::fromTokens (relative, "/", {}))
        file = childInFolder (file, name);
    return file;
}

juce::File presetAt (const juce::String& relative)
{
    // The extension goes on the last segment only: "Lead/Saw" becomes Lead/Saw plus the preset
    // extension under the root.
    return bankPath (relative + ProductNames::presetExtension);
}

juce::File outsideFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("outside");
}

juce::String folderDrag (const juce::File& folder)
{
    // A folder drag is the folder's full path behind folderDragPrefix, while a preset drag is the
    // bare full path. The browser tells the two kinds apart by that prefix.
    return folderDragPrefix + folder.getFullPathName();
}

/** A visible browser on a small bank:
    Default, Loose, Bass/{Sub1, Deep/Low}, Bass2/Other, Lead/{Saw, ~Pad, Poly/}, ~Drums/Kick. */
struct MovingFixture : BrowserFixture
{
    MovingFixture()
    {
        writePreset ("Default");
        writePreset ("Loose");
        writePreset ("Bass/Sub1");
        writePreset ("Bass/Deep/Low");
        writePreset ("Bass2/Other");
        writePreset ("Lead/Saw", "saw note");
        bankPath ("Lead/Poly").createDirectory();

        // Names that JUCE would read as home-folder paths are put in place by hand.
        const auto pad = writePreset ("Pad");
        EXPECT_TRUE (pad.moveFileTo (presetAt ("Lead/~Pad")));
        const auto kick = writePreset ("Kick");
        EXPECT_TRUE (bankPath ("~Drums").createDirectory());
        EXPECT_TRUE (kick.moveFileTo (presetAt ("~Drums/Kick")));

        // The outside folder is wiped and rebuilt for each fixture, so one case's changes cannot
        // leak into the next snapshot.
        outsideFolder().deleteRecursively();
        EXPECT_TRUE (outsideFolder().getChildFile ("Sub").createDirectory());
        EXPECT_TRUE (outsideFolder().getChildFile ("x" + ProductNames::presetExtension).replaceWithText ("outside"));

        open();
        browser->setBrowserVisible (true);
        browser->stopTimer();
    }

    /** Links inside the bank: one to a folder of the bank, one to a folder outside it. */
    static void makeLinks()
    {
        // Both links are made as folder links inside the bank. LinkIn points at Lead and LinkOut
        // at the outside folder, and the last argument lets an existing entry be replaced.
        EXPECT_TRUE (bankPath ("Lead").createSymbolicLink (bankPath ("LinkIn"), true));
        EXPECT_TRUE (outsideFolder().createSymbolicLink (bankPath ("LinkOut"), true));
    }

    /** The folder column's row of a folder below the bank root ("" = the root), Favorites or Search. */
    int rowFor (const juce::String& target) const
    {
        // Favorites maps to row 0 and Search to row 1, and any other target is a folder, placed at
        // row index + 2. An empty target is the bank root. A folder that isn't listed fails the
        // EXPECT instead of silently returning row 1.
        if (target == favouritesRow)
            return 0;
        if (target == searchRow)
            return 1;
        const auto index = browser->findFolderIndex (bankPath (target));
        EXPECT_GE (index, 0) << target;
        return index + 2;
    }

    void drop (const juce::String& description, const juce::String& target)
    {
        // The view is rebuilt first so that the folder indexes rowFor looks up match whatever the
        // case changed on disk.
        browser->rebuildView();
        browser->handleDrop (description, rowFor (target));
    }

    juce::String status() const { return browser->statusText; }
};

bool starred (const juce::String& relative)
{
    return isFavourite (presetAt (relative));
}

void star (const juce::String& relative)
{
    juce::String error;
    // The star must be set without an error text, or the later checks would test a star that was
    // never stored.
    EXPECT_TRUE (toggleFavourite (presetAt (relative), error)) << relative;
    EXPECT_TRUE (error.isEmpty()) << error;
}
} // namespace

// The folder column has to judge each drag description before anything is dropped. A preset
// already deleted is still accepted, so that the drop can report it as gone. A folder that is gone
// is refused. So is anything outside the bank, relative, starting with "~", a link, reached
// through a link, or not a preset file.
TEST (BrowserMoving, TheFolderColumnTakesOnlyPresetsAndFoldersOfTheBank)
{
    MovingFixture f;
    MovingFixture::makeLinks();
    const auto root = presetBankRoot().getFullPathName();
    const auto outside = outsideFolder().getFullPathName();

    const struct
    {
        const char* name;
        juce::String description;
        bool accepted;
    } cases[] = {
        { "a preset", presetAt ("Lead/Saw").getFullPathName(), true },
        { "a preset in the root", presetAt ("Loose").getFullPathName(), true },
        { "a preset gone meanwhile, so the drop can say so", presetAt ("Lead/Nope").getFullPathName(), true },
        { "a folder", folderDrag (bankPath ("Bass")), true },
        { "a sub-folder", folderDrag (bankPath ("Bass/Deep")), true },
        { "a folder named with a tilde", folderDrag (bankPath ("~Drums")), true },
        { "the bank root", folderDrag (presetBankRoot()), false },
        { "a preset outside the bank", outside + "/x" + ProductNames::presetExtension, false },
        { "a folder outside the bank", folderDragPrefix + outside, false },
        { "a path climbing out of the bank", root + "/Lead/../../../outside/x" + ProductNames::presetExtension, false },
        { "a relative preset path", "Lead/Saw" + ProductNames::presetExtension, false },
        { "a relative folder path", folderDragPrefix + "Bass", false },
        { "a home-folder path", "~/x" + ProductNames::presetExtension, false },
        { "a home-folder path into the bank",
          "~/" + presetAt ("Lead/Saw").getRelativePathFrom (juce::File::getSpecialLocation (juce::File::userHomeDirectory)), false },
        { "a folder that is gone", folderDrag (bankPath ("Gone")), false },
        { "a folder description naming a preset", folderDrag (presetAt ("Loose")), false },
        { "a link to a folder of the bank", folderDrag (bankPath ("LinkIn")), false },
        { "a link to a folder outside", folderDrag (bankPath ("LinkOut")), false },
        { "a folder reached through a link", folderDrag (bankPath ("LinkOut/Sub")), false },
        { "a preset reached through a link", root + "/LinkOut/x" + ProductNames::presetExtension, false },
        { "the bare folder prefix", folderDragPrefix, false },
        { "other text", "hello", false },
        { "a path of another kind", presetAt ("Loose").getFullPathName() + ".txt", false },
    };

    for (const auto& c : cases)
    {
        // Each description is offered as text, with no source component and a zero position.
        const juce::DragAndDropTarget::SourceDetails details (c.description, nullptr, {});
        EXPECT_EQ (f.browser->folderList.isInterestedInDragSource (details), c.accepted) << c.name;
    }

    // Only text is a description.
    EXPECT_FALSE (f.browser->folderList.isInterestedInDragSource ({ juce::var (42), nullptr, {} }));
}

// Every refused drop is checked against an exact status. Each case gets a fresh fixture and runs
// its `before` step. The test then takes byte snapshots of the bank and the outside folder and the
// stored favourites. After the drop, all three must be unchanged.
TEST (BrowserMoving, RefusedDropsSayWhyAndChangeNothing)
{
    struct Case
    {
        const char* name;
        std::function<juce::String()> description;
        juce::String target;
        juce::String status;
        std::function<void()> before = {};
    };
    // These helpers turn a relative path into a deferred description builder. The preset and
    // folder paths are then only read inside the loop, after each case's fixture and `before`
    // step.
    const auto preset = [] (const char* relative) { return [relative] { return presetAt (relative).getFullPathName(); }; };
    const auto folder = [] (const char* relative) { return [relative] { return folderDrag (bankPath (relative)); }; };

    const Case cases[] = {
        { "preset onto its own folder", preset ("Lead/Saw"), "Lead", "\"Saw\" is already in \"Lead\"." },
        { "root preset onto the root", preset ("Loose"), "", "\"Loose\" is already in the top of the bank." },
        { "Default onto a folder", preset ("Default"), "Bass",
          "\"Default\" is the startup preset and stays in the bank root. Nothing was moved." },
        { "preset onto a folder with that name", preset ("Lead/Saw"), "Bass",
          "\"Bass\" already has a \"Saw\". Rename one of them first; nothing was moved.",
          [] { writePreset ("Bass/Saw", "the other saw"); } },
        { "folder onto itself", folder ("Bass"), "Bass", "Cannot move \"Bass\" inside itself." },
        { "folder onto its own sub-folder", folder ("Bass"), "Bass/Deep", "Cannot move \"Bass\" inside itself." },
        { "folder onto its own parent", folder ("Bass/Deep"), "Bass", "\"Deep\" is already in \"Bass\"." },
        { "top folder onto the root", folder ("Bass"), "", "\"Bass\" is already in the top of the bank." },
        { "folder onto a folder holding that name", folder ("Bass/Deep"), "Lead",
          "\"Lead\" already has a folder called \"Deep\". Rename one of them first; nothing was moved.",
          [] { bankPath ("Lead/Deep").createDirectory(); } },
        { "folder onto a folder holding a file of that name", folder ("Bass/Deep"), "Lead",
          "\"Lead\" already has a folder called \"Deep\". Rename one of them first; nothing was moved.",
          [] { bankPath ("Lead/Deep").replaceWithText ("a file"); } },
        { "folder onto Favorites", folder ("Bass"), favouritesRow, "Folders cannot be favorites. Star the presets inside it instead." },
        { "preset onto Search", preset ("Lead/Saw"), searchRow,
          "Search is a view, not a place. Drop it on a folder, or on Favorites to star it." },
        { "folder onto Search", folder ("Bass"), searchRow,
          "Search is a view, not a place. Drop it on a folder, or on Favorites to star it." },
        { "preset outside the bank", [] { return outsideFolder().getChildFile ("x" + ProductNames::presetExtension).getFullPathName(); },
          "Bass", notOfThisBank },
        { "preset outside the bank onto Favorites",
          [] { return outsideFolder().getChildFile ("x" + ProductNames::presetExtension).getFullPathName(); }, favouritesRow,
          notOfThisBank },
        { "path climbing out of the bank",
          [] { return presetBankRoot().getFullPathName() + "/Lead/../../../outside/x" + ProductNames::presetExtension; }, "Bass",
          notOfThisBank },
        { "relative path", [] { return "Lead/Saw" + ProductNames::presetExtension; }, "Bass", notOfThisBank },
        { "the bank root", [] { return folderDrag (presetBankRoot()); }, "Lead", notOfThisBank },
        { "link to a folder of the bank", folder ("LinkIn"), "Bass", folderLinkMessage, MovingFixture::makeLinks },
        { "link to a folder outside", folder ("LinkOut"), "Bass", folderLinkMessage, MovingFixture::makeLinks },
        { "folder through a link", folder ("LinkOut/Sub"), "Bass", folderLinkMessage, MovingFixture::makeLinks },
        { "preset through a link", [] { return presetBankRoot().getFullPathName() + "/LinkOut/x" + ProductNames::presetExtension; },
          "Bass", folderLinkMessage, MovingFixture::makeLinks },
        { "other text", [] { return juce::String ("hello"); }, "Bass", notOfThisBank },
    };

    for (const auto& c : cases)
    {
        MovingFixture f;
        if (c.before)
            c.before();
        const auto bank = treeBytes (presetBankRoot());
        const auto outside = treeBytes (outsideFolder());
        const auto favourites = loadFavourites();

        // Here `description` is called to build the text, and the drop goes to the row rowFor
        // finds for the target.
        f.drop (c.description(), c.target);

        EXPECT_EQ (f.status(), c.status) << c.name;
        EXPECT_TRUE (treeBytes (presetBankRoot()) == bank) << c.name << ": the bank changed";
        EXPECT_TRUE (treeBytes (outsideFolder()) == outside) << c.name << ": the folder outside changed";
        EXPECT_EQ (loadFavourites(), favourites) << c.name;
    }
}

// Each source is deleted after its target row is resolved, so the drop meets a source that was
// listed but is now gone. The status says why nothing happened, and the source is hidden. The
// browser's generation also advances.
TEST (BrowserMoving, ASourceGoneSinceTheDragIsReportedAndHidden)
{
    const struct
    {
        const char* name;
        bool isFolder;
        juce::String target;
        juce::String status;
    } cases[] = {
        { "preset onto a folder", false, "Bass", "\"Saw\" is gone (deleted or moved outside J294). Nothing was moved." },
        { "preset onto Favorites", false, favouritesRow, "\"Saw\" is gone (deleted or moved outside J294). It was not starred." },
        { "folder onto a folder", true, "Lead", "The folder \"Bass2\" is gone (renamed, moved or deleted outside J294). Nothing was moved." },
    };

    for (const auto& c : cases)
    {
        MovingFixture f;
        auto& b = *f.browser;
        const auto source = c.isFolder ? bankPath ("Bass2") : presetAt ("Lead/Saw");
        const auto description = c.isFolder ? folderDrag (source) : source.getFullPathName();
        b.rebuildView();
        const auto row = f.rowFor (c.target);
        source.deleteRecursively();
        // The generation is captured after the deletion, so any rise seen afterwards must come
        // from handleDrop.
        const auto generationBefore = b.generation;

        b.handleDrop (description, row);

        EXPECT_EQ (f.status(), c.status) << c.name;
        // For a folder, a path inside it is checked, which shows the whole subtree is hidden, not
        // only the folder itself.
        EXPECT_TRUE (b.isGone (c.isFolder ? source.getChildFile ("Other" + ProductNames::presetExtension) : source)) << c.name;
        // Only a scan started after this can confirm that the source is gone.
        EXPECT_GT (b.generation, generationBefore) << c.name;
        EXPECT_FALSE (starred ("Lead/Saw")) << c.name;
    }
}

// Each move must remove the source and put every listed entry at its new place. A preset's bytes
// must come through unchanged, and the old place must be hidden. Bass moved into Bass2 checks that
// a shared name start does not count as being inside. Folder-move statuses join the destination's
// path segments with the escaped separator (Lead, separator, Poly), while preset statuses name
// only the last folder.
TEST (BrowserMoving, MovesTakeEverythingAlongAndReplaceNothing)
{
    const struct
    {
        const char* name;
        juce::String source;
        bool isFolder;
        juce::String target;
        juce::String status;
        juce::StringArray nowThere;
    } cases[] = {
        { "preset into a folder", "Lead/Saw", false, "Bass", "Moved \"Saw\" to \"Bass\".", { "Bass/Saw.J294Preset" } },
        { "preset to the top", "Lead/Saw", false, "", "Moved \"Saw\" to the top of the bank.", { "Saw.J294Preset" } },
        { "root preset into a sub-folder", "Loose", false, "Bass/Deep", "Moved \"Loose\" to \"Deep\".", { "Bass/Deep/Loose.J294Preset" } },
        { "preset named with a tilde", "Lead/~Pad", false, "Bass", "Moved \"~Pad\" to \"Bass\".", { "Bass/~Pad.J294Preset" } },
        { "folder into a folder", "Bass", true, "Lead", "Moved folder \"Bass\" to \"Lead\", with everything in it.",
          { "Lead/Bass/Sub1.J294Preset", "Lead/Bass/Deep/Low.J294Preset" } },
        { "folder into a sibling that shares its name's start", "Bass", true, "Bass2",
          "Moved folder \"Bass\" to \"Bass2\", with everything in it.", { "Bass2/Bass/Deep/Low.J294Preset", "Bass2/Other.J294Preset" } },
        { "sub-folder to the top", "Bass/Deep", true, "", "Moved folder \"Deep\" to the top of the bank, with everything in it.",
          { "Deep/Low.J294Preset", "Bass/Sub1.J294Preset" } },
        { "folder into a sub-folder elsewhere", "Bass/Deep", true, "Lead/Poly",
          "Moved folder \"Deep\" to \"Lead" + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) + "Poly\", with everything in it.",
          { "Lead/Poly/Deep/Low.J294Preset" } },
        { "folder named with a tilde", "~Drums", true, "Lead", "Moved folder \"~Drums\" to \"Lead\", with everything in it.",
          { "Lead/~Drums/Kick.J294Preset" } },
    };

    for (const auto& c : cases)
    {
        MovingFixture f;
        auto& b = *f.browser;
        const auto source = c.isFolder ? bankPath (c.source) : presetAt (c.source);
        // Only a preset's bytes are compared. A folder's contents are checked through the entries
        // in nowThere.
        const auto contentBefore = c.isFolder ? juce::String() : source.loadFileAsString();
        const auto generationBefore = b.generation;

        f.drop (c.isFolder ? folderDrag (source) : source.getFullPathName(), c.target);

        EXPECT_EQ (f.status(), c.status) << c.name;
        EXPECT_FALSE (source.exists()) << c.name;
        for (const auto& relative : c.nowThere)
        {
            EXPECT_TRUE (bankPath (relative).existsAsFile()) << c.name << ": " << relative;
        }
        if (! c.isFolder)
        {
            EXPECT_EQ (bankPath (c.nowThere[0]).loadFileAsString(), contentBefore) << c.name << ": the moved preset's content";
        }
        // A folder is hidden with everything below it.
        EXPECT_TRUE (b.isGone (c.isFolder ? source.getChildFile ("Any" + ProductNames::presetExtension) : source)) << c.name;
        EXPECT_GT (b.generation, generationBefore) << c.name;
    }
}

// The processor's record of the loaded preset must follow its file through a move. The first block
// gives an old time of 12345, and that time is kept, not refreshed, so a file edited since loading
// still reads as changed.
TEST (BrowserMoving, TheLoadedPresetRecordFollowsItsFile)
{
    {
        MovingFixture f;
        const auto saw = presetAt ("Lead/Saw");
        // The time as loaded, older than the file's: the move must not make a changed file look unchanged.
        f.processor.setCurrentPresetRecord (saw, "Saw", 12345);
        f.drop (saw.getFullPathName(), "Bass");
        EXPECT_EQ (f.processor.getCurrentPresetFile(), presetAt ("Bass/Saw"));
        EXPECT_EQ (f.processor.currentPresetName, "Saw");
        EXPECT_EQ (f.processor.currentPresetMtime, 12345);
    }
    {
        // Unchanged since it was loaded: the browser's own move is no change on disk at the next SAVE.
        MovingFixture f;
        const auto saw = presetAt ("Lead/Saw");
        // With no time given, the record takes a full stamp from the file. After the browser's own
        // move, the file at the new path is not stale against that stamp.
        f.processor.setCurrentPresetRecord (saw, "Saw");
        f.drop (saw.getFullPathName(), "Bass");
        const auto record = f.processor.getLoadedPresetRecord();
        EXPECT_EQ (record.file, presetAt ("Bass/Saw"));
        EXPECT_TRUE (record.stamp.full);
        EXPECT_FALSE (isStale (record.file, record.stamp));
    }
    {
        MovingFixture f;
        // The loaded preset sits two levels inside the moved Bass folder. Its path is rebased to
        // Lead/Bass/Deep/Low, and the name and time are kept.
        f.processor.setCurrentPresetRecord (presetAt ("Bass/Deep/Low"), "Low as loaded", 777);
        f.drop (folderDrag (bankPath ("Bass")), "Lead");
        EXPECT_EQ (f.processor.getCurrentPresetFile(), presetAt ("Lead/Bass/Deep/Low"));
        EXPECT_EQ (f.processor.currentPresetName, "Low as loaded");
        EXPECT_EQ (f.processor.currentPresetMtime, 777);
    }
    {
        // A preset in a sibling whose name starts the same is not inside the moved folder.
        MovingFixture f;
        const auto other = presetAt ("Bass2/Other");
        f.processor.setCurrentPresetRecord (other, "Other", 55);
        f.drop (folderDrag (bankPath ("Bass")), "Lead");
        EXPECT_EQ (f.processor.getCurrentPresetFile(), other);
        EXPECT_EQ (f.processor.currentPresetMtime, 55);
    }
    {
        MovingFixture f;
        const auto loose = presetAt ("Loose");
        f.processor.setCurrentPresetRecord (loose, "Loose", 9);
        f.drop (presetAt ("Lead/Saw").getFullPathName(), "Bass");
        // Moving a different preset leaves the loaded record untouched.
        EXPECT_EQ (f.processor.getCurrentPresetFile(), loose);
    }
}

// After a move, the browser shows the destination folder with the moved preset selected in its
// list. A folder move shows the destination, and the moved folder is listed only at its new path.
// In the Favorites view, the view stays and the row follows the preset to its new path.
TEST (BrowserMoving, AfterAMoveTheDestinationIsShownWithTheMovedPresetSelected)
{
    MovingFixture f;
    auto& b = *f.browser;
    b.showFolder (b.findFolderIndex (bankPath ("Lead")));

    f.drop (presetAt ("Lead/Saw").getFullPathName(), "Bass/Deep");
    EXPECT_EQ (b.viewMode, VNBankBrowser::ViewMode::Folder);
    EXPECT_EQ (b.folderPaths[b.currentFolder], bankPath ("Bass/Deep").getFullPathName());
    // The folder column's selection is the shown folder's index plus the two fixed rows above the
    // folders.
    EXPECT_EQ (b.folderList.getSelectedRow(), b.currentFolder + 2);
    ASSERT_GE (b.presetList.getSelectedRow(), 0);
    EXPECT_EQ (b.rowPaths[b.presetList.getSelectedRow()], presetAt ("Bass/Deep/Saw").getFullPathName());

    // A folder move shows the destination; the moved folder is listed at its new place only.
    f.drop (folderDrag (bankPath ("Bass")), "Lead/Poly");
    EXPECT_EQ (b.folderPaths[b.currentFolder], bankPath ("Lead/Poly").getFullPathName());
    EXPECT_EQ (b.folderList.getSelectedRow(), b.currentFolder + 2);
    EXPECT_TRUE (b.folderPaths.contains (bankPath ("Lead/Poly/Bass/Deep").getFullPathName()));
    EXPECT_FALSE (b.folderPaths.contains (bankPath ("Bass").getFullPathName()));

    // From the Favorites view a move keeps that view.
    star ("Loose");
    b.showFavourites();
    f.drop (presetAt ("Loose").getFullPathName(), "Bass2");
    EXPECT_EQ (b.viewMode, VNBankBrowser::ViewMode::Favorites);
    EXPECT_EQ (namesOf (b.rowPaths), juce::StringArray ("Loose"));
    EXPECT_EQ (b.rowPaths[b.presetList.getSelectedRow()], presetAt ("Bass2/Loose").getFullPathName());
}

// Stars are stored as bank-relative paths with "/" separators. After the preset move and the
// folder move, the three keys name the new places, as the sorted join shows.
TEST (BrowserMoving, StarsFollowMovedPresetsAndFolders)
{
    {
        MovingFixture f;
        star ("Lead/Saw");
        star ("Bass/Deep/Low");
        star ("Bass2/Other");

        f.drop (presetAt ("Lead/Saw").getFullPathName(), "Bass2");
        EXPECT_EQ (f.status(), "Moved \"Saw\" to \"Bass2\".");
        f.drop (folderDrag (bankPath ("Bass")), "Lead");
        EXPECT_EQ (f.status(), "Moved folder \"Bass\" to \"Lead\", with everything in it.");

        auto keys = loadFavourites();
        keys.sort (true);
        EXPECT_EQ (keys.joinIntoString ("|"), "Bass2/Other.J294Preset|Bass2/Saw.J294Preset|Lead/Bass/Deep/Low.J294Preset");
        EXPECT_EQ (f.browser->favourites.size(), 3);
    }
    {
        // A destination whose name the favourites list cannot store: the move stands and says so.
        MovingFixture f;
        // A destination name holding a backslash cannot be stored in the favourites list. The move
        // still happens, and the status names each star that was lost: 1 for Saw, then 2 for Sub1
        // and Deep/Low inside the folder.
        ASSERT_TRUE (bankPath ("Back\\slash").createDirectory());
        star ("Lead/Saw");
        star ("Bass/Sub1");
        star ("Bass/Deep/Low");

        f.drop (presetAt ("Lead/Saw").getFullPathName(), "Back\\slash");
        EXPECT_EQ (f.status(), "Moved \"Saw\" to \"Back\\slash\". ITS STAR DID NOT FOLLOW: that folder's name holds a character "
                               "the favorites list cannot store. Rename the folder and star it again.");
        EXPECT_TRUE (presetAt ("Back\\slash/Saw").existsAsFile());

        f.drop (folderDrag (bankPath ("Bass")), "Back\\slash");
        EXPECT_EQ (f.status(), "Moved folder \"Bass\" to \"Back\\slash\", with everything in it. 2 star(s) inside DID NOT FOLLOW: "
                               "the destination folder's name holds a character the favorites list cannot store. Rename it and "
                               "star them again.");
        EXPECT_TRUE (presetAt ("Back\\slash/Bass/Deep/Low").existsAsFile());
    }
    {
        // An unstarred preset has no star to lose.
        MovingFixture f;
        ASSERT_TRUE (bankPath ("Back\\slash").createDirectory());
        f.drop (presetAt ("Lead/Saw").getFullPathName(), "Back\\slash");
        EXPECT_EQ (f.status(), "Moved \"Saw\" to \"Back\\slash\".");
    }
}

// A drop on Favorites stars the preset and leaves the file where it is, even for Default, which
// may not be moved. A second drop reports that the preset is already starred and keeps the star.
// The bank's bytes stay the same throughout.
TEST (BrowserMoving, ADropOnFavoritesStarsThePresetWhereItIs)
{
    MovingFixture f;
    auto& b = *f.browser;
    const auto bank = treeBytes (presetBankRoot());

    f.drop (presetAt ("Lead/Saw").getFullPathName(), favouritesRow);
    EXPECT_EQ (f.status(), "\"Saw\" is now a favorite; the file did not move.");
    EXPECT_TRUE (starred ("Lead/Saw"));
    EXPECT_TRUE (b.favourites.contains ("Lead/Saw.J294Preset"));

    // Dropped again, it stays starred.
    f.drop (presetAt ("Lead/Saw").getFullPathName(), favouritesRow);
    EXPECT_EQ (f.status(), "\"Saw\" is already a favorite. Click its star to remove it.");
    EXPECT_TRUE (starred ("Lead/Saw"));

    // The startup Default may be starred, though it may not move.
    f.drop (presetAt ("Default").getFullPathName(), favouritesRow);
    EXPECT_EQ (f.status(), "\"Default\" is now a favorite; the file did not move.");
    EXPECT_TRUE (starred ("Default"));
    EXPECT_TRUE (treeBytes (presetBankRoot()) == bank);

    // The Favorites view lists a preset starred by a drop once the drop's callback is over.
    b.showFavourites();
    f.drop (presetAt ("Bass2/Other").getFullPathName(), favouritesRow);
    // Running the message loop lets the Favorites view pick up the star after handleDrop has
    // returned.
    dispatchFor (50);
    auto names = namesOf (b.rowPaths);
    names.sort (true);
    EXPECT_EQ (names.joinIntoString (","), "Default,Other,Saw");
}

// The path a real drop takes through the folder list is exercised here. Entering over the centre
// of the Bass row highlights that row, and itemDropped clears the highlight and moves the preset
// there.
TEST (BrowserMoving, ADropOnTheFolderListMovesThePresetUnderThePointer)
{
    MovingFixture f;
    auto& b = *f.browser;
    b.rebuildView();
    const auto row = f.rowFor ("Bass");
    const auto where = b.folderList.getRowPosition (row, true).getCentre();
    const auto saw = presetAt ("Lead/Saw").getFullPathName();

    const juce::DragAndDropTarget::SourceDetails details (saw, &b.presetList, where);
    ASSERT_TRUE (b.folderList.isInterestedInDragSource (details));
    b.folderList.itemDragEnter (details);
    EXPECT_EQ (b.dropHighlightRow, row);
    b.folderList.itemDropped (details);

    EXPECT_EQ (b.dropHighlightRow, -1);
    EXPECT_EQ (f.status(), "Moved \"Saw\" to \"Bass\".");
    EXPECT_TRUE (presetAt ("Bass/Saw").existsAsFile());
}

// Folder indexes -1 and 999 match no listed folder. Both the preset move and the folder move
// report that, and the bank's bytes stay the same.
TEST (BrowserMoving, AFolderIndexNoLongerListedMovesNothing)
{
    MovingFixture f;
    auto& b = *f.browser;
    const auto bank = treeBytes (presetBankRoot());
    const auto message = juce::String ("That folder is no longer in the bank. Nothing was moved.");

    for (const auto index : { -1, 999 })
    {
        b.movePresetTo (presetAt ("Lead/Saw").getFullPathName(), index);
        EXPECT_EQ (f.status(), message) << index;
        // The status is cleared between the two calls, so the folder move's check cannot pass on
        // the preset move's message.
        b.statusText.clear();
        b.moveFolderTo (bankPath ("Bass").getFullPathName(), index);
        EXPECT_EQ (f.status(), message) << index;
    }
    EXPECT_TRUE (treeBytes (presetBankRoot()) == bank);
}

namespace
{
/** The centre of a list's row in the browser's coordinates. */
juce::Point<float> rowCentre (VNBankBrowser& b, juce::ListBox& list, int row)
{
    // The list's row rectangle is converted from the list's coordinates into the browser's, which
    // the driver clicks in.
    return b.getLocalArea (&list, list.getRowPosition (row, true)).getCentre().toFloat();
}

/** Presses on one point, drags in small steps to another and lets go there, as a hand does. */
void dragThroughWindow (widgettest::DesktopDriver& driver, juce::Point<float> from, juce::Point<float> to)
{
    // The drag moves in eight equal steps, at fraction step/8 of the way; step 4, for instance, is
    // the midpoint. The release happens at the end point.
    driver.press (from);
    constexpr int steps = 8;
    for (int step = 1; step <= steps; ++step)
        driver.dragTo (from + (to - from) * (static_cast<float> (step) / steps));
    driver.release (to);
    dispatchFor (30);
    // The drag's picture fades out through the desktop's animator in a window of its own; it is let
    // finish, or that window would be torn down only at exit, after the display connection closed.
    for (int waited = 0; juce::Desktop::getInstance().getAnimator().isAnimating() && waited < 2000; waited += 10)
        dispatchFor (10);
}

/** Shared/Target (its own drive) and Mine/Linked, a link to it by the relative text a user writes. */
void makeRelativeLink()
{
    // Target's drive of -7.5 marks a load that really went through the link. The link's text is
    // relative and resolves from Mine to Shared/Target.
    writePreset ("Shared/Target", "target note", {}, -7.5f);
    ASSERT_TRUE (bankPath ("Mine").createDirectory());
    ASSERT_EQ (::symlink (("../Shared/Target" + ProductNames::presetExtension).toRawUTF8(),
                          presetAt ("Mine/Linked").getFullPathName().toRawUTF8()),
               0);
}

bool leadsToTarget (const juce::File& link)
{
    // A file counts only if it is still a link and presetBehind resolves it within the bank to
    // Shared/Target.
    return link.isSymbolicLink() && BankLinks (presetBankRoot()).presetBehind (link) == presetAt ("Shared/Target");
}

/** Clicks the moved link's row in the shown folder: it must load the target's sound from there. */
void clickToLoadTheTarget (MovingFixture& f, widgettest::DesktopDriver& driver, const juce::File& moved)
{
    auto& b = *f.browser;
    const auto row = f.rowOf ("Linked");
    ASSERT_GE (row, 0);
    // The row must list the moved link's own path, not the target's, and a click loads that path
    // while giving Target's drive.
    EXPECT_EQ (b.rowPaths[row], moved.getFullPathName());
    driver.click (rowCentre (b, b.presetList, row));
    dispatchFor (30);
    EXPECT_EQ (f.processor.getCurrentPresetFile(), moved);
    EXPECT_FLOAT_EQ (f.drive(), -7.5f);
}
} // namespace

// The link text "../Shared/Target…", kept unchanged in Bass/Deep, would resolve to
// Bass/Shared/Target. leadsToTarget therefore shows that the link still leads to the same preset
// from its new folder. The loaded record and the star were set before the drag, and both follow
// the link as they would follow a file.
TEST (BrowserMoving, ARelativeLinkDraggedOntoADeeperFolderStillLoadsItsPresetThere)
{
    J294_NEEDS_DISPLAY();
    MovingFixture f;
    auto& b = *f.browser;
    makeRelativeLink();
    widgettest::DesktopDriver driver (b);
    b.rebuildView();
    b.showFolder (b.findFolderIndex (bankPath ("Mine")));
    const auto linkedRow = f.rowOf ("Linked");
    ASSERT_GE (linkedRow, 0) << "the link is listed as a preset";
    // Loaded and starred before the move: both follow it as they follow a file.
    f.processor.setCurrentPresetRecord (presetAt ("Mine/Linked"), "Linked");
    star ("Mine/Linked");

    dragThroughWindow (driver, rowCentre (b, b.presetList, linkedRow), rowCentre (b, b.folderList, f.rowFor ("Bass/Deep")));

    EXPECT_EQ (f.status(), "Moved \"Linked\" to \"Deep\".");
    const auto moved = presetAt ("Bass/Deep/Linked");
    EXPECT_TRUE (leadsToTarget (moved));
    EXPECT_FALSE (presetAt ("Mine/Linked").isSymbolicLink());
    const auto record = f.processor.getLoadedPresetRecord();
    EXPECT_EQ (record.file, moved);
    EXPECT_FALSE (isStale (record.file, record.stamp));
    EXPECT_TRUE (starred ("Bass/Deep/Linked"));
    EXPECT_FALSE (starred ("Mine/Linked"));

    // Shown where it now lies, and loaded from there by a click on its row.
    clickToLoadTheTarget (f, driver, moved);
}

// Mine is moved to Bass/Deep/Mine. Unchanged, Linked's "../Shared/…" would then mean
// Bass/Deep/Shared, so it must still reach Target after the move. Inner's text "Own…" points
// inside the moved folder and has to stay exactly as written.
TEST (BrowserMoving, AFolderDraggedElsewhereKeepsTheRelativeLinksThatLeadOutOfIt)
{
    J294_NEEDS_DISPLAY();
    MovingFixture f;
    auto& b = *f.browser;
    makeRelativeLink();
    // A link to a preset inside the moved folder keeps its text exactly.
    writePreset ("Mine/Own", {}, {}, 3.0f);
    ASSERT_EQ (::symlink (("Own" + ProductNames::presetExtension).toRawUTF8(),
                          presetAt ("Mine/Inner").getFullPathName().toRawUTF8()),
               0);
    widgettest::DesktopDriver driver (b);
    b.rebuildView();

    dragThroughWindow (driver, rowCentre (b, b.folderList, f.rowFor ("Mine")), rowCentre (b, b.folderList, f.rowFor ("Bass/Deep")));

    EXPECT_EQ (f.status(), "Moved folder \"Mine\" to \"Bass" + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "))
                               + "Deep\", with everything in it.");
    const auto moved = presetAt ("Bass/Deep/Mine/Linked");
    EXPECT_TRUE (leadsToTarget (moved));
    EXPECT_EQ (presetAt ("Bass/Deep/Mine/Inner").getNativeLinkedTarget(), "Own" + ProductNames::presetExtension);

    // The moved folder opened by a click, and the link loaded from it by a click on its row.
    driver.click (rowCentre (b, b.folderList, f.rowFor ("Bass/Deep/Mine")));
    dispatchFor (30);
    clickToLoadTheTarget (f, driver, moved);
}

// Two drags are checked while a folder on the move's way is swapped: one of the link's row and one
// of a folder holding the link. The first case reports folderLinkMessage. The second finishes the
// move and reports the one link that no longer leads where it did.
TEST (BrowserMoving, DragsThatKeepLinksChangeNothingOutsideTheBankWhenAFolderIsSwappedMeanwhile)
{
    // A relative link dragged onto a deeper folder, and a folder holding one dragged there. While the
    // move waits for the disk to confirm it, another program (a sync or dotfile tool) moves a folder of
    // it aside and puts a link to a folder outside the bank in its place, where a file of the same
    // name waits. Nothing outside may change, and the preset stands in exactly one place of the bank.
    J294_NEEDS_DISPLAY();
    const auto middleDot = juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    struct Case
    {
        const char* what;
        const char* linkAt;   // the relative link, below the bank root
        // This is the literal text stored in the relative link.
        std::string text;
        const char* dragged;  // the folder dragged, or null for the link's row
        const char* swapped;  // the folder swapped at the move's first sync
        juce::String expected;
    };
    const Case cases[] = {
        { "the link, its old folder swapped", "Mine/Linked", "../Shared/Target.J294Preset", nullptr, "Mine", folderLinkMessage },
        { "a folder holding it, its sub-folder swapped", "Mine/Sub/Linked", "../../Shared/Target.J294Preset", "Mine",
          "Bass/Deep/Mine/Sub",
          "Moved folder \"Mine\" to \"Bass" + middleDot + "Deep\", with everything in it. 1 link(s) inside NO LONGER LEAD "
          "where they did: a folder on the way is now a link, and the bank does not follow links to folders." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MovingFixture f;
        auto& b = *f.browser;
        writePreset ("Shared/Target", {}, {}, -7.5f);
        const auto link = presetAt (c.linkAt);
        ASSERT_TRUE (link.getParentDirectory().createDirectory());
        ASSERT_EQ (::symlink (c.text.c_str(), link.getFullPathName().toRawUTF8()), 0);
        // A file with the link's name is placed in the outside folder, so a move that followed the
        // swapped-in link would land on it or replace it.
        ASSERT_TRUE (outsideFolder().getChildFile ("Linked" + ProductNames::presetExtension).replaceWithText ("the user's own"));
        const auto outsideBefore = treeBytes (outsideFolder());
        widgettest::DesktopDriver driver (b);
        b.rebuildView();
        if (c.dragged == nullptr)
            b.showFolder (b.findFolderIndex (link.getParentDirectory()));

        // The swap renames the case's folder to Aside and puts a link to the outside folder at its
        // old path.
        const auto swap = [&c]
        {
            const auto folder = bankPath (c.swapped);
            ASSERT_EQ (::rename (folder.getFullPathName().toRawUTF8(), bankPath ("Aside").getFullPathName().toRawUTF8()), 0);
            ASSERT_EQ (::symlink (outsideFolder().getFullPathName().toRawUTF8(), folder.getFullPathName().toRawUTF8()), 0);
        };
        {
            // The swap is armed for the move's first sync and lasts only for this block. ran()
            // confirms it fired during the drag.
            const j294test::ActionAtSync swapping (1, swap);
            const auto from = c.dragged == nullptr ? rowCentre (b, b.presetList, f.rowOf ("Linked"))
                                                   : rowCentre (b, b.folderList, f.rowFor (c.dragged));
            dragThroughWindow (driver, from, rowCentre (b, b.folderList, f.rowFor ("Bass/Deep")));
            EXPECT_TRUE (j294test::ActionAtSync::ran());
        }

        EXPECT_EQ (f.status(), c.expected);
        EXPECT_EQ (treeBytes (outsideFolder()), outsideBefore) << "something outside the bank changed";
        // No entry whose name starts with the checked prefix may remain. Exactly one path in the
        // bank may end in Linked plus the extension.
        int places = 0;
        for (const auto& [path, bytes] : treeBytes (presetBankRoot()))
        {
            EXPECT_FALSE (path.fromLastOccurrenceOf ("/", false, false).startsWith (".j294-")) << "left behind: " << path;
            places += path.endsWith ("/Linked" + ProductNames::presetExtension) ? 1 : 0;
        }
        EXPECT_EQ (places, 1) << "the preset stands once in the bank";
    }
}

// The preset lies at the end of very long folder names, and the destination is very deep. From the
// destination, the relative text back to Target would pass PATH_MAX, so the move is refused, the
// bank's bytes stay the same, and the status says why.
TEST (BrowserMoving, ALinkThatCannotLeadToItsPresetFromTheDestinationStaysAndTheStatusSaysWhy)
{
    // The link lies beside its preset at the end of long folder names; from a destination that deep
    // the text climbing back to the preset would not fit in a link.
    MovingFixture f;
    auto& b = *f.browser;
    const auto extension = ProductNames::presetExtension;
    const auto rootLength = presetBankRoot().getFullPathName().getNumBytesAsUTF8();
    const auto longName = juce::String::repeatedString ("f", 250);
    // Each level costs 251 bytes, 250 letters plus a "/". Take PATH_MAX as 4096, a root of 40
    // bytes and "Target" plus the extension at 17: then (4096 − 2 − 40 − 17 − 1) / 251 gives 16
    // levels, and far is 4015 bytes long.
    const auto levels = (PATH_MAX - 2 - static_cast<int> (rootLength) - ("Target" + extension).length() - 1) / (longName.length() + 1);
    juce::String far;
    for (int i = 0; i < levels; ++i)
        far += (far.isEmpty() ? "" : "/") + longName;
    juce::String deep = "Deep";
    // In that example, (4096 − 4015) / 3 + 2 gives 29 "/d" segments below Deep. Climbing back out
    // takes about 90 bytes of "../" before far's 4015 bytes, which goes past the limit.
    for (int i = 0; i < (PATH_MAX - far.length()) / 3 + 2; ++i)
        deep += "/d";
    ASSERT_TRUE (bankPath (deep).createDirectory());
    writePreset (far + "/Target");
    ASSERT_EQ (::symlink (("Target" + extension).toRawUTF8(), presetAt (far + "/Linked").getFullPathName().toRawUTF8()), 0);
    b.rebuildView();
    const auto folderIndex = b.findFolderIndex (bankPath (deep));
    ASSERT_GE (folderIndex, 0);
    const auto bank = treeBytes (presetBankRoot());

    b.movePresetTo (presetAt (far + "/Linked").getFullPathName(), folderIndex);

    EXPECT_EQ (f.status(), "Could not move \"Linked\" to \"d\": it is a link, and it could not be made to lead to the same "
                           "preset from there. Nothing was moved.");
    EXPECT_TRUE (treeBytes (presetBankRoot()) == bank);
}
