// The browser's layout, its two columns and what they list, stars, the info strip's texts, search.
#include "BrowserTestSupport.h"

#include "presets/PresetRules.h"
#include "presets/PresetTexts.h"
#include "processor/GlobalSettings.h"
#include "support/NeedsDisplay.h"

#include <cstdio>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace browsertest;
using widgettest::DesktopDriver;

namespace
{
// Returns the child's bounds in its parent's coordinates, so each check below compares against a
// rectangle local to the browser.
juce::Rectangle<int> boundsOf (const juce::Component& c) { return c.getBounds(); }
} // namespace

// Layout is checked at the design size and at exactly twice it, so every expected rectangle is the
// 720 x 440 design grid multiplied by a whole factor.
TEST (BrowserLayout, ChildrenSitOnTheDesignGridAtAnyWidth)
{
    BrowserFixture f;
    auto& b = f.open();

    struct Case
    {
        int width, height;
    };
    for (const auto c : { Case { 720, 440 }, Case { 1440, 880 } })
    {
        b.setSize (c.width, c.height);
        // Integer division: 720 gives k = 1 and 1440 gives k = 2; a width that is not a multiple
        // of 720 would not fit this scaling.
        const auto k = c.width / 720;
        // h is the height in design units. At 1440 x 880 it is 880 / 2 = 440, so the columns are
        // (440 - 122) * 2 = 636 pixels tall.
        const auto h = c.height / k;
        const auto scaled = [k] (int x, int y, int w, int hh) { return juce::Rectangle<int> (x * k, y * k, w * k, hh * k); };

        EXPECT_EQ (boundsOf (b.searchBox), scaled (10, 10, 474, 22)) << c.width;
        EXPECT_EQ (boundsOf (b.tagsButton), scaled (492, 10, 90, 22)) << c.width;
        EXPECT_EQ (boundsOf (b.starButton), scaled (590, 10, 22, 22)) << c.width;
        EXPECT_EQ (boundsOf (b.counterLabel), scaled (620, 10, 90, 22)) << c.width;
        EXPECT_EQ (boundsOf (b.folderList), scaled (10, 38, 190, h - 122)) << c.width;
        EXPECT_EQ (boundsOf (b.presetList), scaled (208, 38, 502, h - 122)) << c.width;
        // The info strip and its text area are plain rectangles the browser reports, not child
        // components, so they are compared directly rather than through boundsOf.
        EXPECT_EQ (b.infoStripArea(), scaled (10, h - 78, 700, 38)) << c.width;
        EXPECT_EQ (b.infoTextArea(), scaled (20, h - 74, 680, 30)) << c.width;
        EXPECT_EQ (b.presetList.getRowHeight(), 24 * k);

        // Six buttons share the row after five gaps; what the division leaves stays empty at the right
        // (at 720: 111 wide, 4 left over).
        const auto gap = 6 * k;
        // At k = 2 the same sum gives (1400 - 60) / 6 = 223 after truncation, and 6 * 223 + 60 =
        // 1398 leaves 2 pixels at the right.
        const auto width = (700 * k - 5 * gap) / 6;
        EXPECT_EQ (width, k == 1 ? 111 : 223);
        // Button i starts at 10k + i * (width + gap). At k = 1, button 2 starts at 10 + 2 * 117 =
        // 244.
        auto buttons = b.actionButtons();
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ (boundsOf (*buttons[i]), juce::Rectangle<int> (10 * k + (int) i * (width + gap), (h - 34) * k, width, 24 * k))
                << c.width << " button " << i;
    }
}

// At 40 x 30, sizes such as h - 122 would be negative. The test requires only that every child's
// width and height end at zero or more.
TEST (BrowserLayout, ATinyBrowserGivesNoNegativeSizes)
{
    BrowserFixture f;
    auto& b = f.open();
    b.setSize (40, 30);
    for (auto* child : b.getChildren())
    {
        EXPECT_GE (child->getWidth(), 0);
        EXPECT_GE (child->getHeight(), 0);
    }
}

//==============================================================================
TEST (BrowserFolders, FoldersInNaturalDepthFirstOrderWithoutHiddenOrLinkedOnes)
{
    // The names test ordering that is both natural and independent of case: "Pad 2" comes before
    // "Pad 10", and lower-case "choir" sorts between Bass and Pad. A folder starting with a dot
    // must be left out, together with its child.
    BrowserFixture f;
    for (const auto* folder : { "Pad 10", "Pad 2", "choir", "Bass/Sub", ".hidden/Inner" })
        presetBankRoot().getChildFile (folder).createDirectory();
    // The target sits in the private home but outside the bank, so it can only reach the list
    // through the link made next.
    const auto outside = juce::File (j294test::temporaryHome()).getChildFile ("elsewhere/Deep");
    outside.createDirectory();
    // Creates a link named Linked inside the bank that points at "elsewhere". Neither Linked nor
    // the Deep folder under it may appear in the list.
    outside.getParentDirectory().createSymbolicLink (presetBankRoot().getChildFile ("Linked"), true);

    auto& b = f.open();
    juce::StringArray shown;
    // Each entry is rendered as display path "@" depth. The root is at depth 0, and a nested
    // folder shows its parent and its own name at depth 2.
    for (int i = 0; i < b.folderPaths.size(); ++i)
        shown.add (b.folderDisplayPath (i) + "@" + juce::String (b.folderDepth (i)));

    EXPECT_EQ (shown.joinIntoString (", "), juce::CharPointer_UTF8 (
        "All / root@0, Bass@1, Bass \xc2\xb7 Sub@2, choir@1, Pad 2@1, Pad 10@1"));
    // The folder column has two rows before the folder entries. Folder index n therefore sits on
    // row n + 2, and the root is on row 2.
    EXPECT_EQ (b.catModel.getNumRows(), b.folderPaths.size() + 2);
    // Counting in the listed order: root 0, Bass 1, Bass/Sub 2, choir 3.
    EXPECT_EQ (b.findFolderIndex (presetBankRoot().getChildFile ("choir")), 3);
    // A default-constructed File matches no folder, so the lookup gives -1.
    EXPECT_EQ (b.findFolderIndex (juce::File()), -1);
}

TEST (BrowserFolders, OnlyASingleFolderBelowTheRootCanBeDragged)
{
    BrowserFixture f;
    presetBankRoot().getChildFile ("Bass").createDirectory();
    auto& b = f.open();

    // Each row becomes the half-open range [row, row + 1), as a list box selection of single rows
    // would be.
    const auto describe = [&b] (std::initializer_list<int> rows)
    {
        juce::SparseSet<int> set;
        for (auto row : rows)
            set.addRange ({ row, row + 1 });
        return b.catModel.getDragSourceDescription (set);
    };
    // Rows 0 and 1 are the two rows above the folders. A void description means the row cannot be
    // dragged.
    EXPECT_TRUE (describe ({ 0 }).isVoid());
    EXPECT_TRUE (describe ({ 1 }).isVoid());
    EXPECT_TRUE (describe ({ 2 }).isVoid()); // the root
    // A selection of the root and Bass together is refused as well, even though Bass alone can be
    // dragged.
    EXPECT_TRUE (describe ({ 2, 3 }).isVoid());
    // The description is the prefix followed by the folder's full path.
    EXPECT_EQ (describe ({ 3 }).toString(), "J294FOLDER:" + presetBankRoot().getChildFile ("Bass").getFullPathName());
}

TEST (BrowserPresets, DefaultOnTopThenNaturalOrderWithoutForksOrSaveLeftovers)
{
    BrowserFixture f;
    for (const auto* name : { "Pad 10", "Pad 2", "Bass", "Bass 2", "Arp", "Sub/default", "Sub/Zed", "Sub/Alpha" })
        writePreset (name);
    // Default is written last, yet it must lead the list.
    writePreset ("Default");
    // These two files carry the preset extension but are junk. They must be left out, while a real
    // preset named .Hidden is listed.
    writeJunk ("._Arp");
    writeJunk (".Arp_temp1a2b");
    writePreset (".Hidden");

    auto& b = f.open();
    // "Bass 2" comes before "Bass". That fits a comparison of whole file names, where the space
    // sorts before the dot of the extension; .Hidden comes before Arp for the same reason. The
    // presets inside Sub are not part of the root's rows.
    EXPECT_EQ (namesOf (b.rowPaths).joinIntoString (", "), "Default, .Hidden, Arp, Bass 2, Bass, Pad 2, Pad 10");

    b.showFolder (b.findFolderIndex (presetBankRoot().getChildFile ("Sub")));
    // A preset named "default" in lower case leads inside a subfolder as well.
    EXPECT_EQ (namesOf (b.rowPaths).joinIntoString (", "), "default, Alpha, Zed");
}

TEST (BrowserPresets, RebuildKeepsTheSelectionAndFallsBackToTheRootWhenTheFolderWent)
{
    BrowserFixture f;
    writePreset ("Keep/One");
    writePreset ("Keep/Two");
    auto& b = f.open();
    b.showFolder (b.findFolderIndex (presetBankRoot().getChildFile ("Keep")));
    b.presetList.selectRow (1);
    // Sets the strip to the same row that was selected, so there is a selection and a strip state
    // for the rebuild to keep.
    b.updateInfoStrip (1);

    b.rebuildView();
    EXPECT_EQ (b.presetList.getSelectedRow(), 1);
    // The folder column's selection follows the shown folder, offset by the two leading rows.
    EXPECT_EQ (b.folderList.getSelectedRow(), b.currentFolder + 2);

    // Once the shown folder is gone, the rebuild falls back to index 0, the root. The root is
    // empty because only Keep held presets.
    presetBankRoot().getChildFile ("Keep").deleteRecursively();
    b.rebuildView();
    EXPECT_EQ (b.currentFolder, 0);
    EXPECT_TRUE (b.rowPaths.isEmpty());
}

TEST (BrowserPresets, FavouritesViewListsExistingStarsInKeyOrder)
{
    BrowserFixture f;
    const auto deep = writePreset ("B/Deep");
    const auto arp = writePreset ("Arp");
    const auto gone = writePreset ("Gone");
    auto& b = f.open();
    juce::String error;
    // The free toggleFavourite writes the stored favourites directly and reports any failure
    // through error. The browser is told nothing until it reloads.
    for (const auto& file : { deep, arp, gone })
        ASSERT_TRUE (toggleFavourite (file, error)) << error;
    // Gone is deleted after being starred, so its key stays stored while its file no longer
    // exists.
    gone.deleteFile();

    b.showFavourites();
    // The view lists only stars whose files still exist. They come in key order: the key of Arp
    // sorts before the key of B/Deep.
    EXPECT_EQ (namesOf (b.rowPaths).joinIntoString (", "), "Arp, Deep");
    b.reloadFavourites();
    EXPECT_EQ (b.favourites.size(), 3) << "a missing favourite still counts until it is pruned";
    EXPECT_TRUE (b.isRowFavourite (0));
    // Row 5 lies past the two listed rows, and asking about it answers false.
    EXPECT_FALSE (b.isRowFavourite (5));
}

TEST (BrowserPresets, StarTogglesReportAndFollowTheView)
{
    BrowserFixture f;
    writePreset ("Warm");
    writePreset ("Cold");
    auto& b = f.open();
    b.setBrowserVisible (true);

    const auto warm = f.rowOf ("Warm");
    b.toggleFavourite (warm);
    EXPECT_TRUE (b.isRowFavourite (warm));
    EXPECT_EQ (b.statusText, "\"Warm\" starred.");

    b.showFavourites();
    ASSERT_EQ (b.rowPaths.size(), 1);
    b.toggleFavourite (0);
    EXPECT_EQ (b.statusText, "\"Warm\" un-starred.");
    // After an un-star in the Favorites view, the row stays until the message loop turns.
    // dispatchFor lets the queued refresh run.
    EXPECT_EQ (b.rowPaths.size(), 1) << "the Favorites rows change on the next turn of the message loop";
    dispatchFor (20);
    EXPECT_TRUE (b.rowPaths.isEmpty());
}

TEST (BrowserPresets, AStarClickSetsWhatItsRowShowsWhateverAnotherInstanceStoredMeanwhile)
{
    // Another instance on the same bank changes the favourites after this window last read them; the
    // click on s1's star, through the window's peer, must do what the star showed, not flip the file.
    J294_NEEDS_DISPLAY();
    struct Case
    {
        const char* what;
        bool stored;   // s1 in the settings file when the click comes
        bool shown;    // s1's star as the row shows it
        bool expected; // s1 in the file afterwards
        const char* message;
    };
    const Case cases[] = {
        { "an empty star, nothing stored", false, false, true, "\"s1\" starred." },
        { "an empty star, starred meanwhile elsewhere", true, false, true, "\"s1\" starred." },
        { "a filled star, un-starred meanwhile elsewhere", false, true, false, "\"s1\" un-starred." },
        { "a filled star, still stored", true, true, false, "\"s1\" un-starred." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BrowserFixture f;
        const auto s1 = writePreset ("s1");
        const auto s2 = writePreset ("s2");
        const auto key = bankKeyForFile (s1);
        // The stored list is written before the browser opens, so the star the row shows at open
        // is c.shown.
        ASSERT_TRUE (saveFavourites (c.shown ? juce::StringArray (key) : juce::StringArray()));
        auto& b = f.open();
        DesktopDriver window (b);
        b.setBrowserVisible (true);
        // With the timer stopped, the window does not reread the stored list by itself. Its star
        // still shows c.shown when the click arrives, even though the file has changed under it.
        b.stopTimer();
        const auto row = f.rowOf ("s1");
        ASSERT_EQ (b.isRowFavourite (row), c.shown);

        // The other instance also starred s2, which the click must leave alone.
        juce::StringArray meanwhile (bankKeyForFile (s2));
        if (c.stored)
            meanwhile.add (key);
        ASSERT_TRUE (saveFavourites (meanwhile));
        // The click goes through the window's peer, onto the centre of s1's star square.
        window.click (rowPoint (b, row, true));
        dispatchFor (20);

        // In every case the result is the opposite of what the row showed, whatever was stored
        // when the click came.
        EXPECT_EQ (isFavourite (s1), c.expected);
        // s2 survives, so the click changed only s1's entry and did not write back the older list
        // the window had read.
        EXPECT_TRUE (isFavourite (s2));
        EXPECT_EQ (b.isRowFavourite (row), c.expected);
        EXPECT_EQ (b.statusText, c.message);
    }
}

TEST (BrowserPresets, TwoInstancesOnOneBankShowAndKeepEachOthersStars)
{
    // Two browsers on one bank, both in the folder view of its root, as on two tracks of a session.
    BrowserFixture first, second;
    const juce::StringArray names { "s1", "s2", "s3", "s4", "s5", "s6" };
    for (const auto& name : names)
        writePreset (name);
    auto& one = first.open();
    auto& two = second.open();
    for (auto* b : { &one, &two })
    {
        b->setBrowserVisible (true);
        b->stopTimer();
    }
    // Six timer calls are what these tests use to make a browser look at the disk again and pick
    // up stars set elsewhere.
    const auto tick = [] (VNBankBrowser& b)
    {
        for (int i = 0; i < 6; ++i)
            b.timerCallback();
    };

    // A star set in one shows in the other at its next look at the disk, with the Favorites count,
    // and so does its removal.
    one.toggleFavourite (first.rowOf ("s1"));
    EXPECT_EQ (one.statusText, "\"s1\" starred.");
    // Before its next look at the disk, the second window still shows the state it read earlier.
    EXPECT_FALSE (two.isRowFavourite (second.rowOf ("s1")));
    tick (two);
    EXPECT_TRUE (two.isRowFavourite (second.rowOf ("s1")));
    EXPECT_EQ (two.favourites.size(), 1);
    two.toggleFavourite (second.rowOf ("s1"));
    EXPECT_EQ (two.statusText, "\"s1\" un-starred.");
    tick (one);
    EXPECT_FALSE (one.isRowFavourite (first.rowOf ("s1")));
    EXPECT_EQ (one.favourites.size(), 0);

    // Clicks in turns, each window looking at the disk only now and then: every click sets what its
    // own row showed it would, so the stars end as the last click on each row promised.
    std::map<juce::String, bool> promised;
    // The two instances click in turns, and the other window is ticked only after every fifth
    // click. Many clicks therefore land on a star the clicking window has not refreshed.
    const std::pair<int, const char*> clicks[] = { { 1, "s1" }, { 2, "s1" }, { 1, "s2" }, { 2, "s3" }, { 1, "s3" },
                                                   { 2, "s4" }, { 1, "s1" }, { 2, "s5" }, { 1, "s5" }, { 2, "s6" },
                                                   { 1, "s4" }, { 2, "s2" }, { 1, "s6" }, { 2, "s1" }, { 1, "s2" },
                                                   { 2, "s3" }, { 1, "s5" }, { 2, "s6" }, { 1, "s4" }, { 2, "s4" } };
    int count = 0;
    for (const auto& [instance, name] : clicks)
    {
        auto& fixture = instance == 1 ? first : second;
        auto& b = *fixture.browser;
        const auto row = fixture.rowOf (name);
        // The promise is the opposite of what this window's row shows now. A later click on the
        // same name overwrites it, so the map ends with each name's last promise.
        promised[name] = ! b.isRowFavourite (row);
        b.toggleFavourite (row);
        // The clicked window shows its promise at once, without waiting for a tick.
        EXPECT_EQ (b.isRowFavourite (row), promised[name]) << name;
        if (++count % 5 == 0)
            tick (instance == 1 ? two : one);
    }
    // At the end, the stored file and both windows, after a tick each, must all agree with the
    // last promise for each name.
    for (const auto& name : names)
    {
        const auto file = presetBankRoot().getChildFile (name + ProductNames::presetExtension);
        EXPECT_EQ (isFavourite (file), promised[name]) << name;
        tick (one);
        tick (two);
        EXPECT_EQ (one.isRowFavourite (first.rowOf (name)), promised[name]) << name;
        EXPECT_EQ (two.isRowFavourite (second.rowOf (name)), promised[name]) << name;
    }
}

TEST (BrowserPresets, InfoStripAndHoverTextsOfAPreset)
{
    BrowserFixture f;
    writePreset ("Tagged", {}, { "warm", "pad" });
    writePreset ("Described", juce::CharPointer_UTF8 ("Soft\xe2\x80\xae glow"));
    writeJunk ("Broken");
    auto& b = f.open();

    b.updateInfoStrip (f.rowOf ("Tagged"));
    // With tags and no note, the strip shows the tags joined by commas, followed by the separator
    // and an empty note.
    EXPECT_EQ (b.infoText, juce::CharPointer_UTF8 ("warm, pad  \xc2\xb7  "));
    b.updateInfoStrip (f.rowOf ("Described"));
    // The special character written into the note is removed before display, which leaves the two
    // words joined by a single space.
    EXPECT_EQ (b.infoText, "Soft glow") << "a direction mark from the file is never shown";
    b.updateInfoStrip (f.rowOf ("Broken"));
    // A file that does not parse as a preset shows a fixed text instead of being skipped.
    EXPECT_EQ (b.infoText, "(unreadable preset)");
    b.updateInfoStrip (-1);
    EXPECT_TRUE (b.infoText.isEmpty());

    // With neither tags nor a note, the detail text still reports that there is no description.
    EXPECT_EQ (VNBankBrowser::hoverDetailText ({}, {}), "  (no description)");
    EXPECT_EQ (VNBankBrowser::hoverDetailText ({ "a", "b" }, "Note"), juce::CharPointer_UTF8 ("  \xc2\xb7  a, b  \xc2\xb7  Note"));
}

TEST (BrowserPresets, HoverReadsAnUnindexedPresetOnceAndFollowsItsChanges)
{
    BrowserFixture f;
    const auto file = writePreset ("Hover", "First");
    auto& b = f.open();
    const auto row = f.rowOf ("Hover");
    const auto rowArea = b.presetList.getRowPosition (row, false);
    // Places the mouse on the centre of the row in browser coordinates, by adding the row's area
    // to the list's position.
    f.mouse = b.presetList.getPosition() + rowArea.getCentre();

    b.updateHoverHelp();
    EXPECT_EQ (b.hoverText, juce::CharPointer_UTF8 ("Hover  \xc2\xb7  First"));
    // A single hover caches exactly one entry, for the file under the mouse.
    EXPECT_EQ (b.hoverCache.size(), 1u);

    // A rewrite with a new time is read again; the cached line is not reused.
    writePreset ("Hover", "Second");
    // The modification time is pushed five seconds ahead, so it differs from the time stored with
    // the cached entry even if both writes fall within the same clock tick.
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    b.updateHoverHelp();
    EXPECT_EQ (b.hoverText, juce::CharPointer_UTF8 ("Hover  \xc2\xb7  Second"));
}

TEST (BrowserPresets, HelpSentencesOnlyWhileTheHelpSwitchIsOn)
{
    BrowserFixture f;
    auto& b = f.open();
    // The close button is a child of the browser, so its bounds are already in the coordinates the
    // mouse function reports.
    f.mouse = b.closeButton.getBounds().getCentre();

    // tooltipsOnSetting is a global. Its value outlives this test, and later tests set it again
    // before they rely on it.
    tooltipsOnSetting = true;
    b.updateHoverHelp();
    EXPECT_EQ (b.hoverText, "Closes the browser. Nothing is saved or discarded by closing.");

    tooltipsOnSetting = false;
    b.updateHoverHelp();
    EXPECT_TRUE (b.hoverText.isEmpty());
}

TEST (BrowserPresets, AFolderThatCannotBeListedSaysSoWhereAnEmptyOneIsQuiet)
{
    // Seen by the unprivileged user: a folder it may enter but not list has an empty column that must
    // not pass for an empty folder, in the strip and in the hover help of the preset column.
    BrowserFixture f;
    struct Case
    {
        const char* folder;
        mode_t mode;
        bool ownedByNobody;
        bool unlistable;
    };
    // 0333 gives everyone write and search but no read. 0711 lets others only pass through. 0755
    // can be read by anyone, so an empty column there is truly empty.
    const Case cases[] = {
        { "Drop", 0333, true, true },     // its owner's drop folder
        { "Passage", 0711, false, true }, // another owner's, which lets others through
        { "Empty", 0755, false, false },  // only empty
    };
    for (const auto& c : cases)
    {
        const auto folder = presetBankRoot().getChildFile (c.folder);
        ASSERT_TRUE (folder.createDirectory().wasOk());
        // Only Drop changes owner. chown needs privilege, and the assert stops the test when the
        // run does not have it.
        if (c.ownedByNobody)
        {
            ASSERT_EQ (::chown (folder.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        }
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), c.mode), 0);
    }
    // openHome lives until the end of the test, so the checks that run as the unprivileged user
    // can still reach the bank.
    const HomeOpenToOthers openHome;
    auto& b = f.open();
    tooltipsOnSetting = true;
    // The mouse rests over the preset column, so the hover help describes that column's empty
    // state.
    f.mouse = b.presetList.getBounds().getCentre();

    const juce::String said ("this folder's presets cannot be listed: its permissions do not let J294 read it.");
    for (const auto& c : cases)
    {
        // The lambda reports a single bool instead of using gtest checks, so when the bool is
        // false it prints both texts to stderr to make the failure readable.
        EXPECT_TRUE (j294test::passesAsNobody ([&]
        {
            b.showFolder (b.findFolderIndex (presetBankRoot().getChildFile (c.folder)));
            b.updateHoverHelp();
            const auto strip = b.defaultInfoText();
            const auto hover = b.hoverText;
            // No folder may list rows. The strip must say the fixed sentence exactly when the
            // folder is unlistable, and the hover must say the same sentence with a capital first
            // letter. The hover must never be empty, so the Empty folder has to say something
            // else.
            const auto ok = b.rowPaths.isEmpty() && (strip == said) == c.unlistable
                            && (hover == capitaliseFirstLetter (said)) == c.unlistable && hover.isNotEmpty();
            if (! ok)
                std::fprintf (stderr, "%s: strip \"%s\", hover \"%s\"\n", c.folder, strip.toRawUTF8(), hover.toRawUTF8());
            return ok;
        })) << c.folder;
    }
}

//==============================================================================
namespace
{
/** A browser with an index of the bank as it is now. */
struct SearchFixture : BrowserFixture
{
    /** Types the query (the box reports edits asynchronously, so the search is run here). */
    VNBankBrowser& search (const juce::String& query)
    {
        // Passing false sends no change message, so the search is started by hand on the next
        // line.
        browser->searchBox.setText (query, false);
        browser->runSearch();
        return *browser;
    }
};
} // namespace

TEST (BrowserSearch, WordsMatchNamesFoldersDescriptionsAndTagsOnlyWithHash)
{
    SearchFixture f;
    writePreset ("Warm Pad");
    writePreset (juce::CharPointer_UTF8 ("Caf\xc3\xa9 Keys"));
    writePreset ("Plain", "a warm description");
    writePreset ("Tagged", {}, { "warmth" });
    writePreset ("Drums/Kick");
    auto& b = f.open();
    f.waitForScan();

    struct Case
    {
        const char* query;
        const char* expected;
    };
    // The cases show the search rules. A repeated word still gives one row, "cafe" finds the
    // accented name, "drums" matches through the folder, and "warm" matches a description and the
    // prefix of the tag "warmth". A "#" limits the search to tags, and "#" alone matches any
    // tagged preset.
    const Case cases[] = {
        { "pad warm", "Warm Pad" },
        { "pad pad", "Warm Pad" },
        { "PAD", "Warm Pad" },
        { "cafe", juce::CharPointer_UTF8 ("Caf\xc3\xa9 Keys") },
        { "drums", "Kick" },
        { "warm", "Plain, Tagged, Warm Pad" },
        { "#warm", "Tagged" },
        { "#", "Tagged" },
        { "nothing-here", "" },
    };
    for (const auto& c : cases)
    {
        f.search (juce::CharPointer_UTF8 (c.query));
        EXPECT_EQ (b.viewMode, VNBankBrowser::ViewMode::Search) << c.query;
        EXPECT_EQ (namesOf (b.rowPaths).joinIntoString (", "), juce::String (juce::CharPointer_UTF8 (c.expected))) << c.query;
        // The counter shows listed rows against all matches, and the two are equal here because
        // the results stay under any cap.
        EXPECT_EQ (b.counterLabel.getText(), juce::String (b.rowPaths.size()) + " / " + juce::String (b.matchCount));
    }

    // A query of only whitespace leaves search mode, returns to the folder view and clears the
    // counter.
    f.search (" \t ");
    EXPECT_EQ (b.viewMode, VNBankBrowser::ViewMode::Folder);
    EXPECT_TRUE (b.counterLabel.getText().isEmpty());
}

TEST (BrowserSearch, FiveHundredRowsAreListedAndEveryMatchCounted)
{
    SearchFixture f;
    for (int i = 0; i < 812; ++i)
        writePreset ("Many/Tone " + juce::String (i));
    auto& b = f.open();
    f.waitForScan();

    f.search ("tone");
    // 812 presets match, but only the first 500 become rows, while matchCount keeps the full
    // total.
    EXPECT_EQ (b.rowPaths.size(), 500);
    EXPECT_EQ (b.matchCount, 812);
    EXPECT_EQ (b.counterLabel.getText(), "500 / 812");
    EXPECT_EQ (b.defaultInfoText(), "showing the first 500 of 812 matches - type another word.");
}

TEST (BrowserSearch, TheStarRestrictsToFavouritesAndReRunsAtOnce)
{
    SearchFixture f;
    const auto starred = writePreset ("Lead One");
    writePreset ("Lead Two");
    auto& b = f.open();
    f.waitForScan();
    juce::String error;
    // The return value is not checked. reloadFavourites makes the browser see the star written by
    // the free function.
    toggleFavourite (starred, error);
    b.reloadFavourites();

    f.search ("lead");
    EXPECT_EQ (b.rowPaths.size(), 2);
    b.starButton.triggerClick();
    // triggerClick delivers its click through the message loop, so the loop has to run before the
    // star's effect can be checked.
    dispatchFor (20);
    EXPECT_TRUE (b.favouritesOnly);
    EXPECT_EQ (namesOf (b.rowPaths).joinIntoString (", "), "Lead One");
    EXPECT_EQ (b.defaultInfoText(), "1 match for \"lead\" - the folder each one lives in is on the right.");

    f.search ("two");
    EXPECT_EQ (b.defaultInfoText(), "nothing matches \"two\". Descriptions and tags are searched too; type #tag to search "
                                     "tags only. The star is lit, so only favorites were considered.");
}

TEST (BrowserSearch, TheStarFindsKeysStoredInAnotherCaseAndDropsAnUnstarredRowAtOnce)
{
    SearchFixture f;
    writePreset ("Pads/Lead One");
    writePreset ("Lead Two");
    writePreset ("Lead Three");
    auto& b = f.open();
    f.waitForScan();
    // Written by hand or by an older list: the letter case differs from the files' names.
    ASSERT_TRUE (saveFavourites ({ "PADS/lead one.J294Preset", "lead TWO.J294Preset" }));
    b.reloadFavourites();
    // The flag is set directly rather than through the star button, so no re-run happens until the
    // next search.
    b.favouritesOnly = true;

    f.search ("lead");
    // Both stored keys match although their letter case differs from the files' names. The order
    // fits sorting by path in the bank, where Lead Two at the root comes before Pads/Lead One.
    EXPECT_EQ (namesOf (b.rowPaths).joinIntoString (", "), "Lead Two, Lead One");

    // Un-starring Lead Two removes the key stored in a different case, and its row leaves the
    // search once the loop has turned.
    b.toggleFavourite (namesOf (b.rowPaths).indexOf ("Lead Two"));
    dispatchFor (20);
    EXPECT_EQ (namesOf (b.rowPaths).joinIntoString (", "), "Lead One");
    // The remaining key is kept exactly as it was stored, with its original case.
    EXPECT_EQ (loadFavourites(), juce::StringArray ({ "PADS/lead one.J294Preset" }));
}

TEST (BrowserSearch, WhatTheBrowserMovedOrDeletedStaysOutUntilANewerScan)
{
    SearchFixture f;
    const auto single = writePreset ("Gone One");
    writePreset ("Folder/Gone Two");
    writePreset ("Folder 2/Gone Three");
    auto& b = f.open();
    f.waitForScan();

    // The file is recorded as gone by its full path, and the generation is raised to mark a change
    // made after the current index was built.
    b.goneSet.insert (single.getFullPathName());
    ++b.generation;
    // Only the contents of Folder are hidden. Folder 2 shares the prefix but is a different
    // folder, so its preset remains.
    b.markFolderGone (presetBankRoot().getChildFile ("Folder"));
    f.search ("gone");
    EXPECT_EQ (namesOf (b.rowPaths).joinIntoString (", "), "Gone Three") << "a sibling named like the folder stays";

    // A scan started before the last change keeps the records; one started after it clears them.
    b.applyNewIndex (b.bankIndex->fingerprint, std::make_shared<BankIndex> (*b.bankIndex), b.generation - 1);
    EXPECT_FALSE (b.goneSet.empty());
    // A real scan starts after the last change, so when it is handed back both the gone files and
    // the gone folders are cleared.
    f.waitForScan();
    EXPECT_TRUE (b.goneSet.empty());
    EXPECT_TRUE (b.goneFolders.empty());
}

TEST (BrowserSearch, BeforeTheFirstScanNothingIsFound)
{
    SearchFixture f;
    writePreset ("Early");
    auto& b = f.open();
    f.search ("early");
    EXPECT_TRUE (b.rowPaths.isEmpty());
    // Without an index there are no matches at all, and the counter shows zero for both numbers.
    EXPECT_EQ (b.counterLabel.getText(), "0 / 0");
    EXPECT_EQ (b.defaultInfoText(), "still reading the bank - \"early\" will be answered as soon as the first pass finishes.");
}

TEST (BrowserSearch, HidingLeavesTheSearchAndComesBackInTheFolder)
{
    SearchFixture f;
    writePreset ("Sub/Inside");
    auto& b = f.open();
    f.waitForScan();
    b.showFolder (b.findFolderIndex (presetBankRoot().getChildFile ("Sub")));
    b.setBrowserVisible (true);

    f.search ("inside");
    // Hiding the browser drops the query and returns to the folder view, keeping Sub as the shown
    // folder.
    b.setBrowserVisible (false);
    EXPECT_EQ (b.viewMode, VNBankBrowser::ViewMode::Folder);
    EXPECT_TRUE (b.searchBox.getText().isEmpty());
    EXPECT_EQ (b.folderPaths[b.currentFolder], presetBankRoot().getChildFile ("Sub").getFullPathName());
}

TEST (BrowserPresets, RereadingTheRowsKeepsTheColumnTheUserUsedLast)
{
    // DELETE and RENAME act on the folder column's choice when it was used last: a re-read of the
    // rows behind the user's back must not quietly turn them onto the selected preset.
    SearchFixture f;
    const auto first = writePreset ("Lead One");
    writePreset ("Lead Two");
    const auto other = writePreset ("Pad");
    juce::String error;
    ASSERT_TRUE (toggleFavourite (first, error));
    auto& b = f.open();
    b.setBrowserVisible (true);
    b.stopTimer();

    // Search, with a row selected, then the folder column used.
    f.waitForScan();
    f.search ("lead");
    b.presetList.selectRow (0);
    // The flag is set by hand, as if the folder column had been the last one clicked.
    b.folderClickedLast = true;
    // The rescan rebuilds the search rows. The selected row and the flag must both survive it.
    f.waitForScan();
    EXPECT_EQ (b.presetList.getSelectedRow(), 0);
    EXPECT_TRUE (b.folderClickedLast) << "after a background rescan";

    // Favorites, re-read because another instance starred a preset.
    b.showFavourites();
    b.presetList.selectRow (0);
    b.folderClickedLast = true;
    // Starring Other elsewhere adds a row to the view. The check therefore follows the first file
    // by its path, not by row number.
    ASSERT_TRUE (saveFavourites ({ bankKeyForFile (first), bankKeyForFile (other) }));
    // Six timer calls, as in the other tests, let the browser reread the stored favourites and
    // rebuild its rows.
    for (int tick = 0; tick < 6; ++tick)
        b.timerCallback();
    EXPECT_EQ (b.rowPaths.size(), 2);
    EXPECT_EQ (b.rowPaths[b.presetList.getSelectedRow()], first.getFullPathName());
    EXPECT_TRUE (b.folderClickedLast) << "after the favourites were re-read";
}
