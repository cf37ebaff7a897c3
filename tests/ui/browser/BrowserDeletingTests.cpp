// Deleting presets and folders through the browser on a real bank, with the Trash checked on disk.
#include "BrowserTestSupport.h"

#include "presets/Trash.h"

#include <cstdio>
#include <unistd.h>

using namespace browsertest;

namespace
{
// The preset file extension, appended to bare names so that trashed entries compare as "Warm" +
// ext.
const juce::String ext = ProductNames::presetExtension;

juce::File trashFolder()
{
    // The Trash sits under the user data home; the helpers below read its "files" and "info"
    // sub-folders directly from disk.
    return userDataHome().getChildFile ("Trash");
}

/** The names lying in the Trash, sorted; empty when there is no Trash at all. */
juce::StringArray trashedNames()
{
    // The entries under files/ with a leading dot are left out of the result. A missing Trash
    // folder gives an empty list, which is what the "nothing was trashed" checks rely on.
    juce::StringArray names;
    for (const auto& entry : j294test::treeEntries (trashFolder().getChildFile ("files"), false))
        if (! entry.path.startsWithChar ('.'))
            names.add (entry.path);
    // sort (false) sorts case-sensitively, so the comparison with an expected StringArray does not
    // depend on the order the directory is listed in.
    names.sort (false);
    return names;
}

/** The Path line of the Trash's record for a trashed name. */
juce::String recordedPath (const juce::String& trashedName)
{
    // Each trashed name has a record file at info/<name>.trashinfo.
    const auto record = trashFolder().getChildFile ("info/" + trashedName + ".trashinfo");
    // Index 1 is the record's second line, which the tests compare with "Path=" plus the
    // percent-encoded original path. If the record is missing, the out-of-range index yields an
    // empty string, and the comparison fails instead of crashing.
    return juce::StringArray::fromLines (record.loadFileAsString())[1];
}

void star (const juce::File& file)
{
    juce::String error;
    // A fatal assertion inside a void helper returns only from the helper, so the calling test
    // goes on after a failed star. The error text explains why toggleFavourite refused.
    ASSERT_TRUE (toggleFavourite (file, error)) << error;
}

juce::File bankFolder (const juce::String& relativePath)
{
    // Paths are relative to the preset bank root, e.g. "Bass/Sub".
    return presetBankRoot().getChildFile (relativePath);
}

/** The browser shown over a bank written beforehand, showing the folder given (root when empty). */
VNBankBrowser& show (BrowserFixture& f, const juce::String& folder = {})
{
    // Opens the browser over whatever bank the test wrote before calling this, so the presets must
    // exist first.
    auto& b = f.open();
    b.setBrowserVisible (true);
    // With the timer stopped, no timer callback can change the browser between the test's steps.
    b.stopTimer();
    if (folder.isNotEmpty())
        b.showFolder (b.findFolderIndex (bankFolder (folder)));
    return b;
}

void selectPreset (BrowserFixture& f, const juce::String& name)
{
    // rowOf gives a negative row when the name is not listed in the current view, and the
    // assertion then stops the helper before selectRow.
    const auto row = f.rowOf (name);
    ASSERT_GE (row, 0) << name;
    f.browser->presetList.selectRow (row);
    // Marks the preset list as the column used last, so a following doDelete means the selected
    // preset and not the folder.
    f.browser->folderClickedLast = false;
}

void pressOk (VNBankBrowser& b)
{
    // Pressing OK makes sense only while a question is shown; otherwise the helper returns before
    // onClick is called.
    ASSERT_TRUE (b.warningPanel.isVisible());
    // The button's handler is called directly rather than through a mouse click.
    b.warningPanel.okButton.onClick();
}

// Both folder-content tests build a folder named "Case", so this opening matches every folder
// question they expect.
const juce::String folderQuestion = "Move the folder \"Case\" to the Trash?";
// Added to every non-empty folder sentence; the empty-folder case ends without it.
const juce::String putBack = " You can put them back from the Trash.";
} // namespace

TEST (BrowserDeleting, APresetGoesToTheTrashOnlyAfterOkAndLeavesNoTraceBehind)
{
    BrowserFixture f;
    const auto warm = writePreset ("Pads/Warm", "soft");
    writePreset ("Pads/Cold");
    const auto keep = writePreset ("Keep");
    star (warm);
    star (keep);
    auto& b = show (f, "Pads");
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Warm"), false));
    selectPreset (f, "Warm");
    // The contents are kept so the trashed copy can be shown to hold the same bytes.
    const auto bytes = warm.loadFileAsString();
    // The generation must grow once the deletion changes the bank.
    const auto generation = b.generation;

    // doDelete only asks: until OK is pressed, the file stays and the Trash stays empty.
    b.doDelete();
    EXPECT_EQ (b.warningPanel.message, "Delete \"Warm\"?");
    EXPECT_TRUE (warm.existsAsFile());
    EXPECT_TRUE (trashedNames().isEmpty());

    pressOk (b);
    EXPECT_FALSE (b.warningPanel.isVisible());
    EXPECT_EQ (b.statusText, "Deleted (moved to the Trash).");
    EXPECT_FALSE (warm.exists());
    EXPECT_EQ (trashedNames(), juce::StringArray ("Warm" + ext));
    EXPECT_EQ (trashFolder().getChildFile ("files/Warm" + ext).loadFileAsString(), bytes);
    // The record keeps the original full path percent-encoded, which is what lets the file be put
    // back.
    EXPECT_EQ (recordedPath ("Warm" + ext), "Path=" + percentEncodeTrashPath (warm.getFullPathName()));

    // Warm's star goes with it, while Keep's star stays.
    EXPECT_EQ (loadFavourites(), juce::StringArray (bankKeyForFile (keep)));
    // The loaded preset's file is gone; the name it was loaded under stays on show.
    EXPECT_EQ (f.processor.getCurrentPresetFile(), juce::File());
    EXPECT_EQ (f.processor.currentPresetMtime, 0);
    EXPECT_EQ (f.processor.currentPresetName, "Warm");
    // Only Cold is left in the Pads rows.
    EXPECT_EQ (namesOf (b.rowPaths), juce::StringArray ("Cold"));
    EXPECT_TRUE (b.isGone (warm));
    EXPECT_GT (b.generation, generation);
}

TEST (BrowserDeleting, TheQuestionActsOnThePresetItWasAskedFor)
{
    BrowserFixture f;
    const auto warm = writePreset ("Warm");
    const auto cold = writePreset ("Cold");
    auto& b = show (f);
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Cold"), false));
    // Kept so the test can show that deleting another preset leaves the loaded one's record
    // untouched.
    const auto loadedTime = f.processor.currentPresetMtime;

    // As the preset menu does: the file captured when the menu opened, whatever is selected later.
    b.deletePreset (warm);
    // Selecting Cold after the question is asked must not change its target: OK still trashes
    // Warm.
    selectPreset (f, "Cold");
    pressOk (b);

    EXPECT_FALSE (warm.exists());
    EXPECT_TRUE (cold.existsAsFile());
    EXPECT_EQ (trashedNames(), juce::StringArray ("Warm" + ext));
    EXPECT_EQ (f.processor.getCurrentPresetFile(), cold);
    EXPECT_EQ (f.processor.currentPresetMtime, loadedTime);
}

TEST (BrowserDeleting, TheStartupDefaultIsRefusedButADefaultInAFolderIsNot)
{
    BrowserFixture f;
    const auto startup = writePreset ("Default");
    const auto inFolder = writePreset ("Sub/Default");
    auto& b = show (f);
    // The same refusal is expected from the DELETE button and from a direct deletePreset call.
    const juce::String refusal = "\"Default\" is the startup preset and cannot be deleted here. Save over it to change what a new instance starts with.";

    selectPreset (f, "Default");
    b.doDelete();
    EXPECT_EQ (b.statusText, refusal);
    EXPECT_FALSE (b.warningPanel.isVisible());

    // Cleared so the next check shows that deletePreset itself wrote the refusal.
    b.statusText.clear();
    b.deletePreset (startup);
    EXPECT_EQ (b.statusText, refusal);
    EXPECT_FALSE (b.warningPanel.isVisible());
    EXPECT_TRUE (startup.existsAsFile());

    // A Default inside Sub is an ordinary preset; only the one at the bank root is protected.
    b.showFolder (b.findFolderIndex (inFolder.getParentDirectory()));
    selectPreset (f, "Default");
    b.doDelete();
    EXPECT_EQ (b.warningPanel.message, "Delete \"Default\"?");
    pressOk (b);
    EXPECT_EQ (b.statusText, "Deleted (moved to the Trash).");
    EXPECT_FALSE (inFolder.exists());
    EXPECT_TRUE (startup.existsAsFile());
    // Only the Sub copy is trashed, and its trashed name is the same plain "Default" + ext.
    EXPECT_EQ (trashedNames(), juce::StringArray ("Default" + ext));
}

TEST (BrowserDeleting, TheFolderQuestionTellsEverythingThatGoes)
{
    BrowserFixture f;
    auto& b = show (f);
    // The link target holds one preset and one other file. The expected counts show that the link
    // counts as a single hidden item and that neither file inside it is counted.
    const auto outside = juce::File (j294test::temporaryHome()).getChildFile ("outside");
    outside.getChildFile ("a" + ext).create();
    outside.getChildFile ("b.txt").create();

    struct Case
    {
        const char* name;
        juce::StringArray entries; // a trailing "/" makes a folder, a leading "@" a link to "outside"
        juce::String sentence;
    };
    // Worked example for "a hidden folder and what it holds": .git, .git/a, .git/Deep and
    // .git/Deep/b are four hidden items, preset included. Plain sub-folders such as Deep are not
    // counted on their own. The verb is "goes" when one item is counted and "go" otherwise.
    const Case cases[] = {
        { "one preset", { "A" + ext }, "\n\nIt contains 1 preset, which goes with it." + putBack },
        { "presets and one other file", { "A" + ext, "Deep/B" + ext, "notes.txt" },
          "\n\nIt contains 2 presets and 1 other file, which go with it." + putBack },
        { "other files only", { "a.txt", "b.wav", "Deep/c" }, "\n\nIt contains 0 presets and 3 other files, which go with it." + putBack },
        { "a hidden file only", { ".DS_Store" }, "\n\nIt contains 0 presets and 1 hidden item, which goes with it." + putBack },
        { "a hidden folder and what it holds", { ".git/a", ".git/Deep/b" + ext },
          "\n\nIt contains 0 presets and 4 hidden items, which go with it." + putBack },
        { "every kind", { "A" + ext, "x.txt", ".hidden" }, "\n\nIt contains 1 preset, 1 other file and 1 hidden item, which go with it." + putBack },
        { "a hidden link is one item and is not entered", { "A" + ext, "@.elsewhere" },
          "\n\nIt contains 1 preset and 1 hidden item, which go with it." + putBack },
        { "empty sub-folders only", { "Sub/", "Sub/Deeper/" }, "\n\nIt holds no files, only empty sub-folders, which go with it." + putBack },
        { "sub-folders deeper than a count goes", { juce::String::repeatedString ("Sub/", FolderContents::maxDepth) },
          "\n\nIt contains at least 0 presets, which go with it." + putBack },
        { "empty", {}, "\n\nIt is empty." },
    };

    // One folder is reused: each case wipes it and rebuilds it from its entries.
    const auto folder = bankFolder ("Case");
    for (const auto& c : cases)
    {
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        for (const auto& entry : c.entries)
        {
            // An "@" entry becomes a symbolic link named after the rest of the entry, pointing at
            // "outside"; symlink must return 0.
            if (entry.startsWith ("@"))
                ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(),
                                      folder.getChildFile (entry.substring (1)).getFullPathName().toRawUTF8()), 0);
            else if (entry.endsWith ("/"))
                folder.getChildFile (entry.dropLastCharacters (1)).createDirectory();
            else
                ASSERT_TRUE (folder.getChildFile (entry).create()) << entry;
        }

        // Each question is cancelled, so after the loop the Trash must still be empty.
        b.deleteFolder (folder);
        EXPECT_TRUE (b.warningPanel.isVisible()) << c.name;
        EXPECT_EQ (b.warningPanel.message, folderQuestion + c.sentence) << c.name;
        b.warningPanel.cancelButton.onClick();
    }
    EXPECT_TRUE (trashedNames().isEmpty());
}

TEST (BrowserDeleting, AFolderWithAPartThatCannotBeReadIsNeverCalledEmpty)
{
    // Another owner's folder inside: the unprivileged user cannot open it, yet it goes with the folder.
    struct Case
    {
        const char* name;
        juce::StringArray presets;
        juce::String sentence;
    };
    // "at least" and the note about unreadable parts appear whenever a sub-folder cannot be
    // opened, even when no preset could be counted.
    const Case cases[] = {
        { "a preset beside the closed folder", { "Case/Open", "Case/Closed/Inside" },
          "\n\nIt contains at least 1 preset, which goes with it. Part of this folder could not be read." + putBack },
        { "the closed folder only", { "Case/Closed/Inside" },
          "\n\nIt contains at least 0 presets, which go with it. Part of this folder could not be read." + putBack },
    };

    // Held for the whole loop, so every case runs under it.
    const HomeOpenToOthers openHome;
    for (const auto& c : cases)
    {
        // A new fixture for each case, so the banks of the two cases do not mix.
        BrowserFixture f;
        for (const auto& preset : c.presets)
            writePreset (preset);
        // Mode 0700 leaves Case/Closed open to its owner only.
        ASSERT_EQ (::chmod (bankFolder ("Case/Closed").getFullPathName().toRawUTF8(), 0700), 0);
        auto& b = show (f, "Case");

        // The lambda's boolean result is what passesAsNobody is expected to report as true.
        EXPECT_TRUE (j294test::passesAsNobody ([&]
        {
            // DELETE, pressed in the folder column.
            b.handleBrowserKey (juce::KeyPress (juce::KeyPress::deleteKey), &b.folderList);
            const auto& question = b.warningPanel.message;
            // The lambda returns only a boolean, so the actual question goes to stderr to show
            // what differed.
            if (question != folderQuestion + c.sentence)
                std::fprintf (stderr, "%s: %s\n", c.name, question.toRawUTF8());
            return b.warningPanel.isVisible() && question == folderQuestion + c.sentence;
        })) << c.name;
    }
}

TEST (BrowserDeleting, AFolderGoesWholeAndTheViewMovesToItsParent)
{
    BrowserFixture f;
    const auto low = writePreset ("Bass/Sub/Low");
    const auto lower = writePreset ("Bass/Sub/Deep/Lower");
    const auto other = writePreset ("Bass/Other");
    // The hidden .notes file is the "1 hidden item" in the question. Low and Deep/Lower are the 2
    // presets, and Deep itself is not counted.
    bankFolder ("Bass/Sub/.notes").replaceWithText ("mine");
    // Two of three stars go with the folder: too many for the browser's own pruning to drop them.
    star (low);
    star (lower);
    star (other);
    auto& b = show (f, "Bass/Sub");
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Low"), false));
    // The folder column was used last, so DELETE means the folder although a preset row is selected.
    selectPreset (f, "Low");
    b.folderClickedLast = true;

    b.doDelete();
    EXPECT_EQ (b.warningPanel.message,
               "Move the folder \"Sub\" to the Trash?\n\nIt contains 2 presets and 1 hidden item, which go with it." + putBack);
    pressOk (b);

    const auto sub = bankFolder ("Bass/Sub");
    EXPECT_EQ (b.statusText, "Folder \"Sub\" moved to the Trash.");
    EXPECT_FALSE (sub.exists());
    EXPECT_EQ (trashedNames(), juce::StringArray ("Sub"));
    // The folder is trashed whole under its own name, with nested presets and hidden files at the
    // same relative paths.
    EXPECT_TRUE (trashFolder().getChildFile ("files/Sub/Deep/Lower" + ext).existsAsFile());
    EXPECT_EQ (trashFolder().getChildFile ("files/Sub/.notes").loadFileAsString(), "mine");
    EXPECT_EQ (recordedPath ("Sub"), "Path=" + percentEncodeTrashPath (sub.getFullPathName()));

    // Only the star outside the deleted folder is left.
    EXPECT_EQ (loadFavourites(), juce::StringArray (bankKeyForFile (other)));
    // The loaded preset's file went with the folder: its file and mtime are cleared, but its name
    // stays on show.
    EXPECT_EQ (f.processor.getCurrentPresetFile(), juce::File());
    EXPECT_EQ (f.processor.currentPresetMtime, 0);
    EXPECT_EQ (f.processor.currentPresetName, "Low");

    EXPECT_EQ (b.viewMode, VNBankBrowser::ViewMode::Folder);
    // The view moves to the deleted folder's parent, Bass, and the deleted folder is dropped from
    // the folder list.
    EXPECT_EQ (b.folderPaths[b.currentFolder], bankFolder ("Bass").getFullPathName());
    EXPECT_FALSE (b.folderClickedLast);
    EXPECT_FALSE (b.folderPaths.contains (sub.getFullPathName()));
    EXPECT_EQ (namesOf (b.rowPaths), juce::StringArray ("Other"));
    EXPECT_TRUE (b.isGone (lower));
}

TEST (BrowserDeleting, AnItemThatVanishedBeforeOkIsReportedAndNothingIsTrashed)
{
    // Two different refusals: the folder's also says that no stars were changed.
    const juce::String presetGone = "\"Warm\" is already gone (deleted or moved outside J294). It was NOT moved to the Trash.";
    const juce::String folderGone =
        "The folder \"Pads\" is gone (renamed, moved or deleted outside J294). It was NOT moved to the Trash, and no stars were changed.";

    struct Case
    {
        const char* name;
        bool folder;
        std::function<void (const juce::File&)> meanwhile;
        juce::String status;
    };
    // Each case changes the item between the question and OK.
    const Case cases[] = {
        { "preset deleted", false, [] (const juce::File& item) { item.deleteFile(); }, presetGone },
        { "preset renamed", false, [] (const juce::File& item) { item.moveFileTo (item.getSiblingFile ("Moved" + ext)); }, presetGone },
        { "a folder took the preset's name", false,
          [] (const juce::File& item)
          {
              item.deleteFile();
              // create makes the missing parent, so a folder now stands at the preset's path with
              // a file inside it.
              item.getChildFile ("inside.txt").create();
          },
          presetGone },
        { "folder deleted", true, [] (const juce::File& item) { item.deleteRecursively(); }, folderGone },
        { "a file took the folder's name", true,
          [] (const juce::File& item)
          {
              item.deleteRecursively();
              // A plain text file now stands where the folder was.
              item.replaceWithText ("someone's");
          },
          folderGone },
    };

    for (const auto& c : cases)
    {
        BrowserFixture f;
        const auto warm = writePreset ("Pads/Warm");
        writePreset ("Pads/Cold");
        auto& b = show (f, "Pads");
        const auto pads = bankFolder ("Pads");
        // The item the question was asked for, and the one each case changes.
        const auto item = c.folder ? pads : warm;
        if (c.folder)
            b.deleteFolder (pads);
        else
            b.deletePreset (warm);

        // This runs after the question was asked but before OK.
        c.meanwhile (item);
        pressOk (b);

        EXPECT_EQ (b.statusText, c.status) << c.name;
        EXPECT_TRUE (trashedNames().isEmpty()) << c.name;
        // In every case the preset is marked gone and leaves the rows.
        EXPECT_TRUE (b.isGone (warm)) << c.name;
        EXPECT_FALSE (b.rowPaths.contains (warm.getFullPathName())) << c.name;
        if (c.folder)
        {
            // Index 0 is the bank root, as the "bank root" case of the DELETE-target test shows.
            EXPECT_EQ (b.currentFolder, 0) << c.name;
            EXPECT_FALSE (b.folderClickedLast) << c.name;
        }
        // Whatever stands at the path now is someone else's and stays.
        if (juce::String (c.name).contains ("took"))
        {
            EXPECT_TRUE (item.exists()) << c.name;
        }
    }
}

TEST (BrowserDeleting, AFolderGoneBeforeTheQuestionIsNotAsked)
{
    BrowserFixture f;
    writePreset ("Pads/Warm");
    auto& b = show (f, "Pads");
    const auto pads = bankFolder ("Pads");
    // The folder is removed before the question would be asked.
    pads.deleteRecursively();

    b.deleteFolder (pads);
    EXPECT_FALSE (b.warningPanel.isVisible());
    EXPECT_EQ (b.statusText, "The folder \"Pads\" is gone (renamed, moved or deleted outside J294). Nothing was deleted.");
    // The folder's preset is marked gone even though nothing was deleted.
    EXPECT_TRUE (b.isGone (pads.getChildFile ("Warm" + ext)));
}

TEST (BrowserDeleting, NothingIsDeletedWithoutOk)
{
    struct Case
    {
        const char* name;
        std::function<void (VNBankBrowser&)> leave;
    };
    const Case cases[] = {
        { "CANCEL", [] (VNBankBrowser& b) { b.warningPanel.cancelButton.onClick(); } },
        { "Escape", [] (VNBankBrowser& b) { EXPECT_TRUE (b.handleBrowserKey (juce::KeyPress (juce::KeyPress::escapeKey), nullptr)); } },
        { "browser closed", [] (VNBankBrowser& b) { b.setBrowserVisible (false); } },
        { "save panel opened", [] (VNBankBrowser& b) { b.doSave (true); } },
        { "another question answered", [] (VNBankBrowser& b)
          {
              // A new question replaces the delete question; answering OK to it must not run the
              // deletion.
              b.confirm ("Something else?", {});
              b.warningPanel.okButton.onClick();
          } },
    };

    for (const auto& c : cases)
    {
        // Each way of leaving is tried once for a preset question and once for a folder question.
        for (const auto folder : { false, true })
        {
            BrowserFixture f;
            const auto warm = writePreset ("Pads/Warm");
            star (warm);
            auto& b = show (f, "Pads");
            if (folder)
                b.deleteFolder (bankFolder ("Pads"));
            else
                b.deletePreset (warm);
            ASSERT_TRUE (b.warningPanel.isVisible()) << c.name;

            c.leave (b);
            EXPECT_FALSE (b.warningPanel.isVisible()) << c.name;
            EXPECT_TRUE (warm.existsAsFile()) << c.name << (folder ? " (folder)" : " (preset)");
            EXPECT_TRUE (trashedNames().isEmpty()) << c.name;
            // The star survives, and the preset is not marked gone.
            EXPECT_TRUE (isFavourite (warm)) << c.name;
            EXPECT_FALSE (b.isGone (warm)) << c.name;
        }
    }
}

TEST (BrowserDeleting, AFailedMoveToTheTrashChangesNothing)
{
    for (const auto folder : { false, true })
    {
        BrowserFixture f;
        const auto warm = writePreset ("Pads/Warm");
        star (warm);
        auto& b = show (f, "Pads");
        ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Warm"), false));
        // A file where the Trash folder belongs: nothing can be put into it.
        trashFolder().replaceWithText ("not a folder");

        if (folder)
            b.deleteFolder (bankFolder ("Pads"));
        else
            b.deletePreset (warm);
        // OK is pressed, but the move into the Trash cannot happen.
        pressOk (b);

        // The preset refusal also says that nothing was deleted; the folder refusal does not.
        EXPECT_EQ (b.statusText, folder ? "Could not move that folder to the Trash."
                                        : "Could not move that preset to the Trash (permissions?). It was NOT deleted.");
        EXPECT_TRUE (warm.existsAsFile());
        EXPECT_TRUE (isFavourite (warm));
        // The loaded preset stays loaded, with its star and its row.
        EXPECT_EQ (f.processor.getCurrentPresetFile(), warm);
        EXPECT_FALSE (b.isGone (warm));
        EXPECT_EQ (namesOf (b.rowPaths), juce::StringArray ("Warm"));
    }
}

TEST (BrowserDeleting, DeleteDecidesWhatItMeansFromWhereTheUserClickedLast)
{
    struct Case
    {
        const char* name;
        std::function<void (BrowserFixture&)> arrange;
        // Also empty for the question cases, since doDelete then writes no status.
        juce::String status;   // the refusal, or empty when a question is asked
        juce::String question;
    };
    const Case cases[] = {
        { "favourites view, folder column last",
          [] (BrowserFixture& f)
          {
              // Warm is starred, so it has a row in the favourites view. Marking the folder column
              // as used last still turns the delete into a refusal.
              f.browser->showFavourites();
              selectPreset (f, "Warm");
              f.browser->folderClickedLast = true;
          },
          "Favorites is a view, not a folder. Click a preset to delete it, or pick a folder on the left.", {} },
        { "search view, folder column last",
          [] (BrowserFixture& f)
          {
              // The view mode is set directly and no preset is selected.
              f.browser->viewMode = VNBankBrowser::ViewMode::Search;
              f.browser->folderClickedLast = true;
          },
          "Search is a view, not a folder. Click a preset to delete it, or pick a folder on the left.", {} },
        { "bank root, folder column last",
          [] (BrowserFixture& f)
          {
              // Showing folder 0, the bank root, as the folder to delete.
              f.browser->showFolder (0);
              f.browser->folderClickedLast = true;
          },
          "That is the preset bank itself, not a folder. Select a folder to delete it.", {} },
        { "nothing selected",
          [] (BrowserFixture& f)
          {
              // With nothing selected and the preset list used last, there is nothing to delete.
              f.browser->presetList.deselectAllRows();
              f.browser->folderClickedLast = false;
          },
          "Select a preset to delete, or pick a folder on the left.", {} },
        { "a preset selected in the favourites view",
          [] (BrowserFixture& f)
          {
              // A starred preset clicked in favourites is asked about like any other preset.
              f.browser->showFavourites();
              selectPreset (f, "Warm");
          },
          {}, "Delete \"Warm\"?" },
        { "a folder, folder column last",
          [] (BrowserFixture& f)
          {
              // Still in Pads, so the folder column being used last makes DELETE ask about Pads.
              f.browser->folderClickedLast = true;
          },
          {}, "Move the folder \"Pads\" to the Trash?\n\nIt contains 1 preset, which goes with it." + putBack },
    };

    for (const auto& c : cases)
    {
        BrowserFixture f;
        // The star makes Warm visible in the favourites cases.
        star (writePreset ("Pads/Warm"));
        auto& b = show (f, "Pads");
        c.arrange (f);
        // Cleared so that an empty expected status shows doDelete wrote nothing.
        b.statusText.clear();

        b.doDelete();
        EXPECT_EQ (b.statusText, c.status) << c.name;
        // The panel must be visible exactly when a question is expected.
        EXPECT_EQ (b.warningPanel.isVisible(), c.question.isNotEmpty()) << c.name;
        if (c.question.isNotEmpty())
        {
            EXPECT_EQ (b.warningPanel.message, c.question) << c.name;
        }
    }
}

TEST (BrowserDeleting, TheBankRootItselfIsNeverOffered)
{
    BrowserFixture f;
    const auto warm = writePreset ("Warm");
    auto& b = show (f);

    // Even a direct call with the bank root is refused without asking, and nothing is touched.
    b.deleteFolder (presetBankRoot());
    EXPECT_FALSE (b.warningPanel.isVisible());
    EXPECT_EQ (b.statusText, "That is the preset bank itself, not a folder. Select a folder to delete it.");
    EXPECT_TRUE (warm.existsAsFile());
}
