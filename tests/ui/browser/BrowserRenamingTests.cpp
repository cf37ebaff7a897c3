// RENAME of presets and folders and NEW FOLDER through the browser on a real bank.
#include "BrowserTestSupport.h"

#include "presets/PresetRules.h"
#include "presets/PresetTexts.h"

#include <algorithm>
#include <map>

using namespace browsertest;

namespace
{
// The preset file extension, appended to every expected bank path so the tables below match the
// names as stored on disk.
const juce::String ext = ProductNames::presetExtension;

/** Every entry below folder as a relative path, with the size of each file (-1 for a folder). */
std::map<juce::String, juce::int64> treeOf (const juce::File& folder, const juce::Array<juce::File>& skip = {})
{
    // std::map keeps its keys in order, so two snapshots taken before and after an operation
    // compare with == entry by entry, and a size change in any one file makes them differ.
    std::map<juce::String, juce::int64> tree;
    for (const auto& entry : j294test::treeEntries (folder, true, true))
    {
        const auto file = folder.getChildFile (entry.path);
        // A skipped entry also drops everything under it, so skipping a folder leaves out its
        // whole subtree.
        if (std::any_of (skip.begin(), skip.end(), [&file] (const juce::File& s) { return file == s || file.isAChildOf (s); }))
            continue;
        // Folders get -1 rather than a byte count, so a folder replaced by an empty file (size 0)
        // still reads as a change.
        tree[entry.path] = entry.kind == j294::EntryKind::folder ? -1 : (juce::int64) entry.bytes.size();
    }
    return tree;
}

/** The private home without the bank: nothing a browser operation does may show here. The desktop's
    cache folder is left out too: the plug-in writes nothing there, but JUCE asks the desktop's
    settings for the display's scale through a gsettings process, which waits for it only 200 ms and
    which makes its own cache there in its own time (on a loaded machine, in the middle of a test). */
std::map<juce::String, juce::int64> outsideTheBank()
{
    const juce::File home (j294test::temporaryHome());
    // Both the bank and the cache folder are passed as skip roots, so neither they nor anything
    // inside them enters the snapshot.
    return treeOf (home, { presetBankRoot(), home.getChildFile (".cache") });
}

// Only the relative paths are kept and the sizes are dropped, so a listing shows which entries
// exist, not what is in them.
juce::StringArray bankListing()
{
    juce::StringArray names;
    for (const auto& [path, size] : treeOf (presetBankRoot()))
        names.add (path);
    // Sorted case-sensitively, so "PADS" and "Pads" stay distinct and every listing comes out in
    // one fixed order for comparison.
    names.sort (false);
    return names;
}

// The name rules' message for name with its first letter made upper case; refused names in the
// tables expect exactly this string as the status.
juce::String nameRule (const juce::String& name)
{
    return capitaliseFirstLetter (validatePresetName (name));
}

/** A visible browser showing the folder "Pads" with "Warm" and "Other" in it, a sub-folder "Sub",
    a folder "Keys" beside it and a file "Blocker" where a folder name could go. */
struct RenameFixture : BrowserFixture
{
    RenameFixture()
    {
        // Warm carries a description that begins with a mode note, two tags and a drive value of
        // 4.0f; later tests check which of these a rename shows, keeps or replaces.
        warm = writePreset ("Pads/Warm", "Saved in MID mode. Lush", { "soft", "wide" }, 4.0f);
        writePreset ("Pads/Other");
        writePreset ("Pads/Sub/Deep");
        writePreset ("Keys/Rhodes");
        writePreset ("Top");
        // A plain file with a folder-like name inside Pads, so NEW FOLDER "Blocker" has something
        // in its way.
        presetBankRoot().getChildFile ("Pads/Blocker").replaceWithText ("a file");
        open();
        browser->setBrowserVisible (true);
        // Stops the browser's timer so nothing it does on a tick changes the view in the middle of
        // a test.
        browser->stopTimer();
        showFolder ("Pads");
    }

    void showFolder (const juce::String& relative)
    {
        const auto index = browser->findFolderIndex (presetBankRoot().getChildFile (relative));
        // An ASSERT in a void helper only returns from the helper, so the calling test goes on
        // with whatever folder was shown before.
        ASSERT_GE (index, 0) << relative;
        browser->showFolder (index);
        // Folder list rows sit two above folder indices; the renaming tests check the same offset
        // after a move.
        browser->folderList.selectRow (index + 2);
    }

    void select (const juce::String& name)
    {
        const auto row = rowOf (name);
        ASSERT_GE (row, 0) << name;
        browser->presetList.selectRow (row);
    }

    /** Types into the open panel and presses OK; false when no panel was open. */
    bool type (const juce::String& name, const juce::String& description = {}, const juce::String& tags = {})
    {
        auto& panel = browser->savePanel;
        // Returning false lets callers wrap this in ASSERT_TRUE, so a rename or NEW FOLDER that
        // never opened its panel stops the case instead of being typed into.
        if (! panel.isVisible())
            return false;
        // The false argument sends no text-change message, so only the OK handler sees the new
        // text.
        panel.nameEditor.setText (name, false);
        // An empty description or tag list leaves the text the panel was opened with, so a rename
        // that passes only a name keeps the stored words.
        if (description.isNotEmpty())
            panel.descriptionEditor.setText (description, false);
        if (tags.isNotEmpty())
            panel.tagsEditor.setText (tags, false);
        // The OK handler is called directly, the same path as a click, without any mouse event.
        panel.okButton.onClick();
        return true;
    }

    juce::File pads() const { return presetBankRoot().getChildFile ("Pads"); }

    // The Pads/Warm file as first written; it is the rename source in most cases and its old path
    // is checked afterwards.
    juce::File warm;
};

/** A table row: what is typed, the status, and the bank entries that appear and go. */
struct NameCase
{
    juce::String typed;
    juce::String status;
    // Relative bank paths in the form bankListing gives, including the extension for presets.
    juce::StringArray added;
    juce::StringArray removed;
};

void expectBank (const juce::StringArray& before, const NameCase& c)
{
    // The expected listing is the old one minus removed plus added, sorted the same way; for
    // "Bright" that takes out Pads/Warm and puts in Pads/Bright with the extension.
    auto expected = before;
    for (const auto& gone : c.removed)
        expected.removeString (gone);
    expected.addArray (c.added);
    expected.sort (false);
    // Joined with " | " so a failure prints both full listings rather than a bare mismatch.
    EXPECT_EQ (bankListing().joinIntoString (" | "), expected.joinIntoString (" | ")) << c.typed;
}
} // namespace

TEST (BrowserRenaming, PresetNamesStayInTheirFolderAndNeverReplace)
{
    // A name typed with the mode separator and "MID" after it; its expected status is "Renamed to
    // Pad", so the suffix is dropped before the file is named.
    const juce::String suffixed = "Pad" + modeSeparator + "MID";
    const NameCase cases[] = {
        { "Bright", "Renamed to Bright", { "Pads/Bright" + ext }, { "Pads/Warm" + ext } },
        { "WARM", "Renamed to WARM", { "Pads/WARM" + ext }, { "Pads/Warm" + ext } },
        { "  Warm  ", "Renamed to Warm", {}, {} },
        { "~", "Renamed to ~", { "Pads/~" + ext }, { "Pads/Warm" + ext } },
        { "~Drums", "Renamed to ~Drums", { "Pads/~Drums" + ext }, { "Pads/Warm" + ext } },
        { suffixed, "Renamed to Pad", { "Pads/Pad" + ext }, { "Pads/Warm" + ext } },
        { "..", nameRule (".."), {}, {} },
        { "Bad/Name", nameRule ("Bad/Name"), {}, {} },
        { "", "The name is empty.", {}, {} },
        { "Other", "\"Other\" already exists there. Nothing was renamed.", {}, {} },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh fixture and bank, so no case sees another's files.
        RenameFixture f;
        auto& b = *f.browser;
        f.select ("Warm");
        const auto before = bankListing();
        // Snapshots taken after selecting and before the rename, so only what the rename itself
        // writes is compared.
        const auto outside = outsideTheBank();
        // Kept to prove that a refused rename leaves the file byte for byte as it was.
        const auto warmBytes = f.warm.loadFileAsString();

        b.doRename();
        // Every case types a new description and tags, so a successful rename must rewrite the
        // file and not only move it.
        ASSERT_TRUE (f.type (c.typed, "New words", "new, tags")) << c.typed;

        EXPECT_EQ (b.statusText, c.status) << c.typed;
        expectBank (before, c);
        EXPECT_TRUE (outsideTheBank() == outside) << c.typed << ": something outside the bank changed";

        // Success is read from the expected status: each successful case in the table starts with
        // "Renamed".
        const auto succeeded = c.status.startsWith ("Renamed");
        // The panel closes on success and stays open on any refusal, so the user can correct what
        // they typed.
        EXPECT_EQ (b.savePanel.isVisible(), ! succeeded) << c.typed;
        if (! succeeded)
        {
            EXPECT_EQ (f.warm.loadFileAsString(), warmBytes) << c.typed;
            // A refusal marks no path as gone, so search is not left hiding a file that is still
            // there.
            EXPECT_TRUE (b.goneSet.empty()) << c.typed;
            continue;
        }

        // The final name is taken from the status, for example "Renamed to Pad" gives "Pad"; for "
        // Warm  " it is "Warm", which equals the source, so the file is rewritten in place.
        const auto newName = c.status.fromFirstOccurrenceOf ("Renamed to ", false, false);
        const auto target = childInFolder (f.pads(), newName + ext);
        ASSERT_TRUE (target.existsAsFile()) << c.typed;
        PresetData stored;
        ASSERT_TRUE (readPresetFile (target, stored)) << c.typed;
        EXPECT_EQ (stored.note, "New words") << c.typed;
        EXPECT_EQ (stored.tags, juce::StringArray ({ "new", "tags" })) << c.typed;
        // The drive value written by the fixture survives: the rename replaces note and tags but
        // keeps the parameters.
        EXPECT_FLOAT_EQ (stored.params[ParameterIds::driveId], 4.0f) << c.typed;
        // The selection follows the preset to its new row.
        EXPECT_EQ (b.rowPaths[b.presetList.getSelectedRow()], target.getFullPathName()) << c.typed;
        // Only a real move hides the old path from search until a scan confirms it.
        EXPECT_EQ (b.isGone (f.warm), target != f.warm) << c.typed;
        EXPECT_FALSE (b.isGone (target)) << c.typed;
    }
}

TEST (BrowserRenaming, TheFormShowsThePresetAsStoredWithoutModeNotes)
{
    RenameFixture f;
    auto& b = *f.browser;
    f.select ("Warm");
    b.doRename();
    ASSERT_TRUE (b.savePanel.isVisible());
    EXPECT_EQ (b.savePanel.nameLabel.getText(), "NAME");
    EXPECT_EQ (b.savePanel.nameEditor.getText(), "Warm");
    EXPECT_FALSE (b.savePanel.nameEditor.isReadOnly());
    // The fixture's description began with a mode note; the form shows only the words after it.
    EXPECT_EQ (b.savePanel.descriptionEditor.getText(), "Lush");
    EXPECT_EQ (b.savePanel.tagsEditor.getText(), "soft, wide");
    // The counter shows characters left: "Lush" is 4 characters against the limit of 200 named in
    // the refusal below, leaving 196.
    EXPECT_EQ (b.savePanel.descriptionCounter.getText(), "196");
    // Two tags, "soft" and "wide", stand in the count.
    EXPECT_EQ (b.savePanel.tagsCounter.getText(), "2 / 12");
    EXPECT_TRUE (b.savePanel.noteText.isEmpty());
    // A preset rename uses neither the metadata mode nor the new-folder mode of the shared panel.
    EXPECT_FALSE (b.metadataMode || b.newFolderMode);

    // A description or tag list the rules refuse keeps the form open and the file as it was.
    const auto bytes = f.warm.loadFileAsString();
    // 201 characters, one over the 200 limit, as the expected status states.
    f.type ("Warm", juce::String::repeatedString ("d", 201));
    EXPECT_EQ (b.statusText, "Description is 1 character over; the strip shows 200.");
    f.type ("Warm", "ok", "a, A");
    // The tag list is refused with the tag rules' own message, compared the same way nameRule
    // compares names.
    EXPECT_EQ (b.statusText, capitaliseFirstLetter (validateTagList ("a, A")));
    EXPECT_TRUE (b.savePanel.isVisible());
    // Neither refused OK wrote anything, and the form stays open for another try.
    EXPECT_EQ (f.warm.loadFileAsString(), bytes);
}

TEST (BrowserRenaming, TheStartupDefaultKeepsItsNameButAFolderDefaultDoesNot)
{
    RenameFixture f;
    auto& b = *f.browser;
    const auto startup = writePreset ("Default");
    writePreset ("Pads/Default");
    // The two new files are written after the fixture opened the browser, so the view is rebuilt
    // to list them.
    b.rebuildView();

    f.showFolder ("Pads");
    f.select ("Default");
    b.doRename();
    // A Default inside a folder is renamed like any other preset.
    ASSERT_TRUE (f.type ("Init"));
    EXPECT_EQ (b.statusText, "Renamed to Init");
    EXPECT_TRUE (f.pads().getChildFile ("Init" + ext).existsAsFile());

    // Folder index 0 is the bank root, where the startup Default lives.
    b.showFolder (0);
    f.select ("Default");
    b.doRename();
    // The startup default is refused before the panel opens, and the file stays.
    EXPECT_FALSE (b.savePanel.isVisible());
    EXPECT_EQ (b.statusText, "\"Default\" is the startup preset and cannot be renamed. Every new instance looks for it by that name.");
    EXPECT_TRUE (startup.existsAsFile());
}

TEST (BrowserRenaming, NothingSelectedTellsWhatToPick)
{
    struct Case
    {
        const char* name;
        std::function<void (RenameFixture&)> prepare;
        juce::String status;
    };
    const Case cases[] = {
        { "preset column used last", [] (RenameFixture& f) { f.browser->folderClickedLast = false; },
          "Select a preset to rename, or pick a folder on the left." },
        { "favorites", [] (RenameFixture& f) { f.browser->showFavourites(); },
          "Favorites is a view, not a folder. Click a preset to rename it, or pick a folder on the left." },
        { "search",
          [] (RenameFixture& f)
          {
              f.browser->searchBox.setText ("warm", false);
              f.browser->runSearch();
          },
          "Search is a view, not a folder. Click a preset to rename it, or pick a folder on the left." },
        { "bank root", [] (RenameFixture& f) { f.browser->showFolder (0); },
          "That is the preset bank itself, not a folder. Select a folder to rename it." },
    };

    for (const auto& c : cases)
    {
        RenameFixture f;
        auto& b = *f.browser;
        c.prepare (f);
        // Every case except the first marks the folder column as clicked last after its
        // preparation, so the message depends on the view shown; the first case keeps the preset
        // column as last used.
        if (juce::String (c.name) != "preset column used last")
            b.folderClickedLast = true;
        // No preset is selected in any case, so doRename has nothing to rename from the preset
        // column.
        b.presetList.deselectAllRows();
        b.doRename();
        EXPECT_EQ (b.statusText, c.status) << c.name;
        EXPECT_FALSE (b.savePanel.isVisible()) << c.name;
    }

    // A folder picked last: its own name is offered.
    RenameFixture f;
    auto& b = *f.browser;
    // With Pads shown, no preset selected and the folder column clicked last, doRename turns to
    // the folder itself.
    b.presetList.deselectAllRows();
    b.folderClickedLast = true;
    b.doRename();
    ASSERT_TRUE (b.savePanel.isVisible());
    EXPECT_EQ (b.savePanel.nameLabel.getText(), "RENAME FOLDER");
    EXPECT_EQ (b.savePanel.nameEditor.getText(), "Pads");
    EXPECT_EQ (b.savePanel.noteText, "Rename the folder. The presets inside keep their own names untouched.");
    // The folder path is held for the OK handler while the panel is open.
    EXPECT_EQ (b.editFolderPath, f.pads().getFullPathName());
    // A folder rename asks only for a name, so the tag field is hidden.
    EXPECT_FALSE (b.savePanel.tagsEditor.isVisible());
}

TEST (BrowserRenaming, ARenameActsOnlyOnTheFileItWasStartedOn)
{
    struct Case
    {
        const char* name;
        std::function<void (RenameFixture&)> meanwhile;
        juce::String status;
    };
    const Case cases[] = {
        { "rewritten by another instance",
          [] (RenameFixture& f) { f.warm.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (30)); },
          "\"Warm\" changed on disk since you opened RENAME (another instance, or the file manager). Nothing was renamed - "
          "close this and reopen RENAME to work from the current contents." },
        { "deleted", [] (RenameFixture& f) { f.warm.deleteFile(); },
          "\"Warm\" is gone (moved or deleted outside J294). Nothing was renamed." },
        { "a folder in its place",
          [] (RenameFixture& f)
          {
              f.warm.deleteFile();
              f.warm.createDirectory();
          },
          "A folder now has the name \"Warm\". The preset file is gone. Nothing was renamed." },
        { "its folder renamed", [] (RenameFixture& f) { f.pads().moveFileTo (presetBankRoot().getChildFile ("Moved")); },
          "The folder that held \"Warm\" was renamed, moved or deleted outside J294. J294 does not guess which folder it "
          "became. Nothing was renamed - close this, find the preset in the browser and rename it there." },
    };

    for (const auto& c : cases)
    {
        RenameFixture f;
        auto& b = *f.browser;
        f.select ("Warm");
        b.doRename();
        // The change happens after the panel opened and before OK, so the check must run at OK
        // time and not only when RENAME starts.
        c.meanwhile (f);
        // Taken after the outside change, so the comparison shows only what the rename did.
        const auto before = bankListing();
        ASSERT_TRUE (f.type ("Bright")) << c.name;
        EXPECT_EQ (b.statusText, c.status) << c.name;
        EXPECT_EQ (bankListing(), before) << c.name;
        // Each refusal keeps the panel open with what was typed.
        EXPECT_TRUE (b.savePanel.isVisible()) << c.name;
    }

    // Started from a file captured earlier (a context menu) that has gone or cannot be read since.
    RenameFixture f;
    auto& b = *f.browser;
    const auto captured = f.warm;
    // The captured file is moved away before the rename starts, so the panel never opens.
    captured.moveFileTo (f.pads().getChildFile ("Elsewhere" + ext));
    b.beginPresetRename (captured);
    EXPECT_FALSE (b.savePanel.isVisible());
    EXPECT_EQ (b.statusText, "That preset moved or vanished; nothing was renamed.");

    // A file at a preset path whose contents cannot be read as a preset.
    const auto junk = writeJunk ("Pads/Junk");
    b.beginPresetRename (junk);
    EXPECT_FALSE (b.savePanel.isVisible());
    EXPECT_EQ (b.statusText, "Could not read that file.");
}

TEST (BrowserRenaming, TheLoadedPresetsRecordAndNameFollow)
{
    RenameFixture f;
    auto& b = *f.browser;
    juce::StringArray announced;
    // Records each name the browser announces, to count how often and with what the loaded name is
    // reported.
    b.onPresetNameChanged = [&] (const juce::String& name) { announced.add (name); };
    // Loads Warm into the processor, making it the loaded preset for the checks below.
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Warm"), false));

    // Another preset: the loaded record and the bar are left alone.
    f.select ("Other");
    b.doRename();
    ASSERT_TRUE (f.type ("Other 2"));
    EXPECT_EQ (b.statusText, "Renamed to Other 2");
    EXPECT_EQ (f.processor.getCurrentPresetFile(), f.warm);
    EXPECT_EQ (b.loadedName, "Warm");
    // Renaming a preset that is not loaded announces nothing.
    EXPECT_TRUE (announced.isEmpty());

    f.select ("Warm");
    b.doRename();
    ASSERT_TRUE (f.type ("Bright"));
    const auto bright = f.pads().getChildFile ("Bright" + ext);
    EXPECT_EQ (f.processor.getCurrentPresetFile(), bright);
    EXPECT_EQ (f.processor.currentPresetName, "Bright");
    EXPECT_EQ (b.loadedName, "Bright");
    // Renaming the loaded preset updates the processor's file and name and announces the new name
    // exactly once.
    EXPECT_EQ (announced, juce::StringArray ("Bright"));

    // The rewrite is the browser's own: a SAVE right after is not refused as a change on disk.
    b.doSave (false);
    ASSERT_TRUE (b.savePanel.isVisible());
    b.savePanel.okButton.onClick();
    // The save goes through, so the time recorded after the rename's own write matches the file
    // now on disk.
    EXPECT_EQ (b.statusText, "Saved Bright");
}

TEST (BrowserRenaming, ALoadedSoundChangedOnDiskBeforeRenameStillCountsAsChanged)
{
    RenameFixture f;
    auto& b = *f.browser;
    // Times are kept in whole seconds: the load lies a minute back, so that the rename's own write
    // cannot carry the same time.
    const auto now = juce::Time::getCurrentTime();
    f.warm.setLastModificationTime (now - juce::RelativeTime::seconds (60));
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Warm"), false));
    // Another instance saves over it; RENAME then starts from the new contents.
    f.warm.setLastModificationTime (now + juce::RelativeTime::seconds (30));
    f.select ("Warm");
    b.doRename();
    ASSERT_TRUE (f.type ("Bright"));
    EXPECT_EQ (b.statusText, "Renamed to Bright");

    // The sound in the processor is still the one loaded before: SAVE must not silently replace theirs.
    b.doSave (false);
    b.savePanel.okButton.onClick();
    // The rename rewrote the file after the other instance's change, yet the SAVE is still
    // refused, because the sound held in the processor predates that change.
    EXPECT_EQ (b.statusText, "Changed on disk since you loaded it (another instance, or the file manager). Reload it, or use SAVE AS.");
}

TEST (BrowserRenaming, StarsFollowARealRenameOnly)
{
    RenameFixture f;
    auto& b = *f.browser;
    juce::String error;
    // Stars Warm as a favourite before any rename.
    ASSERT_TRUE (toggleFavourite (f.warm, error));

    f.select ("Warm");
    b.doRename();
    ASSERT_TRUE (f.type ("Warm", "Only the words change"));
    EXPECT_EQ (b.statusText, "Renamed to Warm");
    // Renaming to the same name with new words keeps the star on the unchanged path.
    EXPECT_EQ (loadFavourites(), juce::StringArray ("Pads/Warm" + ext));

    f.select ("Warm");
    b.doRename();
    ASSERT_TRUE (f.type ("Bright"));
    // A rename to a new name moves the star to the new path.
    EXPECT_EQ (loadFavourites(), juce::StringArray ("Pads/Bright" + ext));

    // A folder's rename carries the stars inside along.
    b.beginFolderRename (f.pads());
    ASSERT_TRUE (f.type ("Strings"));
    EXPECT_EQ (b.statusText, "Folder renamed to \"Strings\".");
    EXPECT_EQ (loadFavourites(), juce::StringArray ("Strings/Bright" + ext));
    // The star is found through the new path, not only listed under it.
    EXPECT_TRUE (isFavourite (presetBankRoot().getChildFile ("Strings/Bright" + ext)));
}

TEST (BrowserFolderRenaming, FolderNamesStayBesideTheFolderAndNeverReplace)
{
    // "Pads" to "Pads" is no change: the expected status is empty and the panel closes; a file
    // named like the new folder, as with "Top" plus the extension, blocks the name just as a
    // folder does.
    const NameCase cases[] = {
        { "Strings", "Folder renamed to \"Strings\".", { "Strings", "Strings/Warm" + ext }, { "Pads", "Pads/Warm" + ext } },
        { "PADS", "Folder renamed to \"PADS\".", { "PADS", "PADS/Warm" + ext }, { "Pads", "Pads/Warm" + ext } },
        { "~", "Folder renamed to \"~\".", { "~", "~/Warm" + ext }, { "Pads", "Pads/Warm" + ext } },
        { "~Drums", "Folder renamed to \"~Drums\".", { "~Drums", "~Drums/Warm" + ext }, { "Pads", "Pads/Warm" + ext } },
        { "Pads", "", {}, {} },
        { "..", nameRule (".."), {}, {} },
        { "Bad/Name", nameRule ("Bad/Name"), {}, {} },
        { "Keys", "\"Keys\" already exists.", {}, {} },
        { "Top" + ext, "\"Top" + ext + "\" already exists.", {}, {} },
    };

    for (const auto& c : cases)
    {
        RenameFixture f;
        auto& b = *f.browser;
        const auto before = bankListing();
        const auto outside = outsideTheBank();

        b.beginFolderRename (f.pads());
        ASSERT_TRUE (f.type (c.typed)) << c.typed;

        EXPECT_EQ (b.statusText, c.status) << c.typed;
        // Only the folder's own name changes; everything inside comes along.
        auto moved = c;
        for (const auto& entry : before)
        {
            // Refused and no-change cases add nothing, so their listings are expected as before.
            if (! entry.startsWith ("Pads/") || c.added.isEmpty())
                continue;
            moved.removed.add (entry);
            moved.added.add (c.added[0] + entry.fromFirstOccurrenceOf ("Pads", false, false));
        }
        // The table's own Pads/Warm entries are added again by the loop, so duplicates are dropped
        // case-sensitively, keeping "PADS" and "Pads" apart.
        moved.added.removeDuplicates (false);
        moved.removed.removeDuplicates (false);
        expectBank (before, moved);
        EXPECT_TRUE (outsideTheBank() == outside) << c.typed << ": something outside the bank changed";

        // The panel closes on a real rename and on a no-change name; any other refusal keeps it
        // open.
        const auto closed = c.status.isEmpty() || c.status.startsWith ("Folder renamed");
        EXPECT_EQ (b.savePanel.isVisible(), ! closed) << c.typed;
        // Old folder paths are marked gone only when a folder actually moved.
        EXPECT_EQ (b.goneFolders.empty(), c.added.isEmpty()) << c.typed;
        if (c.added.isEmpty())
            continue;

        const auto target = childInFolder (presetBankRoot(), c.added[0]);
        ASSERT_TRUE (target.isDirectory()) << c.typed;
        // After a move the browser shows the renamed folder in folder view with its row selected,
        // and no folder edit is left pending.
        EXPECT_EQ (b.viewMode, VNBankBrowser::ViewMode::Folder) << c.typed;
        EXPECT_EQ (b.folderPaths[b.currentFolder], target.getFullPathName()) << c.typed;
        EXPECT_EQ (b.folderList.getSelectedRow(), b.currentFolder + 2) << c.typed;
        EXPECT_TRUE (b.editFolderPath.isEmpty()) << c.typed;
    }
}

TEST (BrowserFolderRenaming, TheLoadedRecordAndTheSelectionMoveAlong)
{
    RenameFixture f;
    auto& b = *f.browser;
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Warm"), false));
    // The load time is kept to show that a folder move does not count as a change to the file.
    const auto loadedTime = f.processor.currentPresetMtime;
    f.select ("Warm");

    // From the folder menu: the folder is named while a preset of it is still selected.
    b.beginFolderRename (f.pads());
    ASSERT_TRUE (f.type ("Strings"));

    const auto moved = presetBankRoot().getChildFile ("Strings/Warm" + ext);
    EXPECT_EQ (f.processor.getCurrentPresetFile(), moved);
    EXPECT_EQ (f.processor.currentPresetName, "Warm");
    // The preset moved with its folder but was not rewritten, so its recorded load time is still
    // valid for SAVE.
    EXPECT_EQ (f.processor.currentPresetMtime, loadedTime);
    EXPECT_EQ (b.rowPaths[b.presetList.getSelectedRow()], moved.getFullPathName());
    // The old path is hidden as gone and the new one is not.
    EXPECT_TRUE (b.isGone (f.warm));
    EXPECT_FALSE (b.isGone (moved));

    // The loaded preset still saves where it went.
    b.doSave (false);
    b.savePanel.okButton.onClick();
    // SAVE writes to the moved file without calling it a change on disk.
    EXPECT_EQ (b.statusText, "Saved Warm");
    EXPECT_TRUE (moved.existsAsFile());
}

TEST (BrowserFolderRenaming, TheBankRootIsNoFolderToRename)
{
    RenameFixture f;
    auto& b = *f.browser;
    b.beginFolderRename (presetBankRoot());
    // The bank root is refused before the panel opens.
    EXPECT_FALSE (b.savePanel.isVisible());
    EXPECT_EQ (b.statusText, "That is the preset bank itself, not a folder. Select a folder to rename it.");
}

TEST (BrowserNewFolder, NewFoldersGoInsideTheCurrentFolderOnly)
{
    const NameCase cases[] = {
        { "Fresh", "Folder \"Fresh\" ready; Save will put presets in it.", { "Pads/Fresh" }, {} },
        { "~", "Folder \"~\" ready; Save will put presets in it.", { "Pads/~" }, {} },
        { "~Drums", "Folder \"~Drums\" ready; Save will put presets in it.", { "Pads/~Drums" }, {} },
        { "..", nameRule (".."), {}, {} },
        { "Bad/Name", nameRule ("Bad/Name"), {}, {} },
        { "Sub", "Folder \"Sub\" already exists.", {}, {} },
        { "Blocker", "Could not create that folder (permissions?)", {}, {} },
    };

    for (const auto& c : cases)
    {
        RenameFixture f;
        auto& b = *f.browser;
        const auto before = bankListing();
        const auto outside = outsideTheBank();

        b.doNewFolder();
        ASSERT_TRUE (f.type (c.typed)) << c.typed;

        EXPECT_EQ (b.statusText, c.status) << c.typed;
        expectBank (before, c);
        EXPECT_TRUE (outsideTheBank() == outside) << c.typed << ": something outside the bank changed";
        // The panel closes only when a folder was created.
        EXPECT_EQ (b.savePanel.isVisible(), c.added.isEmpty()) << c.typed;
        if (c.added.isEmpty())
            continue;
        EXPECT_FALSE (b.newFolderMode) << c.typed;
        // The browser moves to the new folder and selects its row, using the same two-row offset.
        EXPECT_EQ (b.folderPaths[b.currentFolder], presetBankRoot().getChildFile (c.added[0]).getFullPathName()) << c.typed;
        EXPECT_EQ (b.folderList.getSelectedRow(), b.currentFolder + 2) << c.typed;
    }
}

TEST (BrowserNewFolder, ThePanelAsksOnlyForAName)
{
    RenameFixture f;
    auto& b = *f.browser;
    b.doNewFolder();
    ASSERT_TRUE (b.savePanel.isVisible());
    EXPECT_TRUE (b.newFolderMode);
    // The parent is the folder shown when NEW FOLDER was pressed.
    EXPECT_EQ (b.newFolderParent, f.pads().getFullPathName());
    EXPECT_EQ (b.savePanel.nameLabel.getText(), "FOLDER NAME");
    EXPECT_TRUE (b.savePanel.nameEditor.isEmpty());
    EXPECT_EQ (b.savePanel.noteText, "The new folder goes inside \"Pads\". Right-click a folder to create one inside that folder instead.");
    // The description and tag fields with their labels and counters are all hidden in folder mode.
    for (auto* part : std::initializer_list<juce::Component*> { &b.savePanel.descriptionLabel, &b.savePanel.descriptionEditor,
                                                                &b.savePanel.descriptionCounter, &b.savePanel.tagsLabel,
                                                                &b.savePanel.tagsEditor, &b.savePanel.tagsCounter })
        EXPECT_FALSE (part->isVisible());

    // Cancel leaves folder mode, so the next use of the panel starts from its normal fields.
    b.savePanel.cancelButton.onClick();
    EXPECT_FALSE (b.newFolderMode);
    b.showFolder (0);
    // From the bank root, the note names the top of the bank as the place.
    b.doNewFolder();
    EXPECT_EQ (b.savePanel.noteText, "The new folder goes inside the top of the bank. Right-click a folder to create one inside that folder instead.");

    // SAVE AS after it gets its fields back.
    b.doSave (true);
    EXPECT_FALSE (b.newFolderMode);
    EXPECT_TRUE (b.savePanel.tagsEditor.isVisible());
}

TEST (BrowserNewFolder, ViewsAndPlacesOutsideTheBankAreRefused)
{
    // Shows a view, presses NEW FOLDER and expects a refusal naming that view, with no panel
    // opened.
    const auto refusedIn = [] (const char* view, const std::function<void (VNBankBrowser&)>& show)
    {
        RenameFixture f;
        auto& b = *f.browser;
        show (b);
        b.doNewFolder();
        EXPECT_FALSE (b.savePanel.isVisible()) << view;
        EXPECT_EQ (b.statusText, "Pick a folder on the left first; " + juce::String (view)
                                     + " is a view, not a place a folder can go inside.");
    };
    refusedIn ("Favorites", [] (VNBankBrowser& b) { b.showFavourites(); });
    refusedIn ("Search", [] (VNBankBrowser& b)
    {
        b.searchBox.setText ("warm", false);
        b.runSearch();
    });

    // No current folder, or a parent outside the bank: never a folder at "/name" or elsewhere.
    const juce::File home (j294test::temporaryHome());
    struct Case
    {
        const char* name;
        std::function<void (RenameFixture&)> place;
        juce::File forbidden;
    };
    // One case clears the parent and one sets it to the home outside the bank; each names the path
    // a stray folder would take.
    const Case cases[] = {
        { "no current folder", [] (RenameFixture& f) { f.browser->newFolderParent.clear(); }, juce::File ("/J294-stray-folder") },
        { "outside the bank", [home] (RenameFixture& f) { f.browser->newFolderParent = home.getFullPathName(); },
          home.getChildFile ("J294-stray-folder") },
    };
    for (const auto& c : cases)
    {
        // The stray path must not exist before the case, or the check after OK would prove
        // nothing.
        ASSERT_FALSE (c.forbidden.exists()) << c.name;
        RenameFixture f;
        auto& b = *f.browser;
        const auto before = bankListing();
        const auto outside = outsideTheBank();
        b.doNewFolder();
        // The parent is changed after the panel opened, so the check has to run when OK is
        // pressed.
        c.place (f);
        ASSERT_TRUE (f.type ("J294-stray-folder")) << c.name;
        // Both cases end with the creation-failed message rather than a new folder.
        EXPECT_EQ (b.statusText, "Could not create that folder (permissions?)") << c.name;
        EXPECT_FALSE (c.forbidden.exists()) << c.name;
        // Tests run as root: a stray folder made by a fault here must not outlive the test.
        if (c.forbidden.isDirectory())
            c.forbidden.deleteFile();
        // Nothing changed in the bank or in the home around it.
        EXPECT_EQ (bankListing(), before) << c.name;
        EXPECT_TRUE (outsideTheBank() == outside) << c.name;
    }
}
