// Renaming presets and folders, and new folders, through the save panel: presets/PresetRenaming does
// the checks and the disk work; the browser shows the outcome and follows the moved entries.
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/PresetRenaming.h"
#include "presets/PresetRules.h"
#include "presets/PresetTexts.h"
#include "ui/browser/VNBankBrowser.h"
#include "ui/widgets/KeyboardFocus.h"

namespace
{
/** RENAME's OK: the rename itself is decided and done in presets/; the browser follows it. */
void applyRename (VNBankBrowser& browser, const PresetRenameSnapshot& snapshot)
{
    auto& panel = browser.savePanel;
    // Only the name is trimmed; description and tags go to renamePreset as typed. On refusal its
    // message is shown and the panel stays open for another try.
    const auto outcome = renamePreset (snapshot, panel.nameEditor.getText().trim(), panel.descriptionEditor.getText(),
                                       panel.tagsEditor.getText());
    if (! outcome.renamed)
    {
        browser.setStatus (outcome.message);
        return;
    }

    const auto& file = snapshot.file;
    const auto& target = outcome.target;
    const auto& name = outcome.record.name;
    // The old entry is marked gone only when the path changed; a rename that keeps the same file
    // leaves it listed.
    if (target != file)
        browser.markGone (file);

    auto& processor = browser.processor;
    const auto loaded = processor.getLoadedPresetRecord();
    const auto wasCurrent = loaded.file == file;
    // A modificationTime of 0 counts as no recorded stamp, so the two-argument call is used and
    // the record is stamped afresh.
    const auto anyLoaded = loaded.file != juce::File();
    if (wasCurrent)
    {
        // A loaded sound older than the file (changed behind the browser before RENAME opened) must
        // still count as changed on disk at the next SAVE, so its stamp is kept then.
        if (loaded.stamp.modificationTime != 0 && loaded.stamp != snapshot.stamp)
            processor.setCurrentPresetRecord (target, name, loaded.stamp);
        else
            processor.setCurrentPresetRecord (target, name);
    }
    // The shown name also follows when nothing is loaded by file but the displayed name equals the
    // old one, for example a restored state naming this preset.
    if (wasCurrent || (! anyLoaded && browser.loadedName == sanitiseDisplayText (snapshot.oldName)))
    {
        browser.loadedName = sanitiseDisplayText (name);
        if (browser.onPresetNameChanged)
            browser.onPresetNameChanged (browser.loadedName);
    }

    // The panel closes before the rebuild, and the renamed row is then found by its new path, not
    // by its old row number.
    browser.closeSavePanel();
    browser.rebuildView();
    browser.selectRowByPath (target.getFullPathName());
    browser.setStatus (outcome.message);
}

/** Shows the folder at path in the folder column and lists it; nothing when it is not listed. */
void showAndSelectFolder (VNBankBrowser& browser, const juce::File& folder)
{
    // A folder the rebuilt column does not list is silently left unselected.
    const auto index = browser.findFolderIndex (folder);
    if (index < 0)
        return;
    browser.showFolder (index);
    // rowOfFolder turns the folderPaths index back into a column row.
    browser.folderList.selectRow (VNBankBrowser::rowOfFolder (index));
}

void applyFolderEdit (VNBankBrowser& browser)
{
    auto& panel = browser.savePanel;
    const auto name = panel.nameEditor.getText().trim();
    // Taken before the edit. With no selection the row is -1, and StringArray's operator[] gives
    // an empty string for an out-of-range index, so nothing is remembered.
    const auto rememberedPreset = browser.rowPaths[browser.presetList.getSelectedRow()];

    // A non-empty editFolderPath means rename. Otherwise a new folder is made in newFolderParent,
    // or with an empty File when that path is empty.
    const auto changing = browser.editFolderPath.isNotEmpty();
    const juce::File folder (changing ? browser.editFolderPath : juce::String());
    const auto outcome = changing ? renameBankFolder (folder, name)
                                  : createBankFolder (browser.newFolderParent.isNotEmpty() ? juce::File (browser.newFolderParent)
                                                                                           : juce::File(),
                                                      name);
    // Unchanged closes the panel quietly; refused keeps it open with the message.
    if (outcome.result == FolderEditOutcome::Result::unchanged)
    {
        browser.closeSavePanel();
        return;
    }
    if (outcome.result == FolderEditOutcome::Result::refused)
    {
        browser.setStatus (outcome.message);
        return;
    }

    const auto& target = outcome.target;
    if (changing)
    {
        // The loaded preset's record follows the folder before the rebuild. Clearing
        // editFolderPath keeps the next panel from renaming this folder again.
        browser.markFolderGone (folder);
        browser.followLoadedPresetInto (folder, target);
        browser.editFolderPath.clear();
    }

    browser.closeSavePanel();
    browser.rebuildView();
    showAndSelectFolder (browser, target);

    // The selection follows the rename: a preset at A/x that was selected before renaming A to B
    // is selected again at B/x.
    if (changing && rememberedPreset.isNotEmpty() && juce::File (rememberedPreset).isAChildOf (folder))
        if (const auto moved = rebaseBelow (juce::File (rememberedPreset), folder, target); moved != juce::File())
            browser.selectRowByPath (moved.getFullPathName());

    browser.setStatus (outcome.message);
}

void showPanelForName (VNBankBrowser& browser)
{
    // Brought to the front over the columns, and then the name field takes the keyboard.
    browser.savePanel.setVisible (true);
    browser.savePanel.toFront (true);
    j294::grabFocusIfShowing (browser.savePanel.nameEditor);
}
} // namespace

void VNBankBrowser::doRename()
{
    // A selected preset always wins. A folder is renamed only when the folder column was used
    // last, Folder view is shown, and currentFolder is a real folder (index 0 is the root).
    const auto row = presetList.getSelectedRow();
    if (juce::isPositiveAndBelow (row, rowPaths.size()))
    {
        beginPresetRename (juce::File (rowPaths[row]));
        return;
    }

    if (! folderClickedLast)
        setStatus ("Select a preset to rename, or pick a folder on the left.");
    else if (viewMode != ViewMode::Folder)
        setStatus (juce::String (viewMode == ViewMode::Favorites ? "Favorites" : "Search")
                   + " is a view, not a folder. Click a preset to rename it, or pick a folder on the left.");
    else if (currentFolder > 0 && currentFolder < folderPaths.size())
        beginFolderRename (juce::File (folderPaths[currentFolder]));
    else
        setStatus ("That is the preset bank itself, not a folder. Select a folder to rename it.");
}

void VNBankBrowser::beginPresetRename (const juce::File& file)
{
    resetSavePanel();

    // The startup preset is refused before any read.
    if (file == defaultPresetFile())
    {
        setStatus ("\"Default\" is the startup preset and cannot be renamed. Every new instance looks for it by that name.");
        resetSavePanel();
        return;
    }

    // Noted before the read: a write between the two shows as a change when OK is pressed.
    const auto stamp = stampOf (file);
    PresetData record;
    if (! readPresetFile (file, record))
    {
        setStatus (file.existsAsFile() ? juce::String ("Could not read that file.")
                                       : juce::String ("That preset moved or vanished; ") + "nothing was renamed" + ".");
        return;
    }

    // The panel is filled from the file as read, with tags normalised and the description given by
    // applyModeNote.
    savePanel.noteText.clear();
    savePanel.nameEditor.setText (file.getFileNameWithoutExtension(), false);
    savePanel.descriptionEditor.setText (applyModeNote (record.note, false, 0), false);
    savePanel.tagsEditor.setText (normaliseTagList (record.tags), false);
    savePanel.updateDescriptionCounter();
    savePanel.updateTagsCounter();

    // Copied into the action, so OK renames this file with this state even if the selection
    // changes while the panel is open.
    PresetRenameSnapshot snapshot { record, file, file.getFileNameWithoutExtension(), stamp };
    setSavePanelAction ([this, snapshot] { applyRename (*this, snapshot); });
    showPanelForName (*this);
}

void VNBankBrowser::beginFolderRename (const juce::File& folder)
{
    // The bank root itself, and anything outside it, fails this test.
    if (! folder.isAChildOf (presetBankRoot()))
    {
        setStatus ("That is the preset bank itself, not a folder. Select a folder to rename it.");
        return;
    }

    // The new-folder panel is reused. doNewFolder sets newFolderMode only in Folder view, so the
    // check below catches a refusal.
    doNewFolder();
    // Refused (a view is shown): there is no panel to turn into a rename.
    if (! newFolderMode)
        return;

    // Setting editFolderPath turns applyFolderEdit into a rename. The label and note replace the
    // new-folder wording set by doNewFolder.
    editFolderPath = folder.getFullPathName();
    savePanel.nameEditor.setText (folder.getFileName(), false);
    savePanel.noteText = "Rename the folder. The presets inside keep their own names untouched.";
    savePanel.nameLabel.setText ("RENAME FOLDER", juce::dontSendNotification);
    savePanel.repaint();
}

void VNBankBrowser::doNewFolder()
{
    // In a view there is no folder to create inside, so the panel never opens.
    if (viewMode != ViewMode::Folder)
    {
        setStatus ("Pick a folder on the left first; " + juce::String (viewMode == ViewMode::Favorites ? "Favorites" : "Search")
                   + " is a view, not a place a folder can go inside.");
        return;
    }

    // newFolderMode is set after the reset; the parent is the current folder, with index 0 giving
    // the bank root.
    resetSavePanel();
    newFolderMode = true;
    newFolderParent = folderPaths[currentFolder];

    const auto where = currentFolder == 0 ? juce::String ("the top of the bank") : quotedDisplayName (folderDisplayPath (currentFolder));
    savePanel.noteText = "The new folder goes inside " + where + ". Right-click a folder to create one inside that folder instead.";

    // Only the name field stays visible; the description and tag parts are hidden for folders.
    for (auto* part : std::initializer_list<juce::Component*> { &savePanel.descriptionLabel, &savePanel.descriptionEditor,
                                                                &savePanel.descriptionCounter, &savePanel.tagsLabel,
                                                                &savePanel.tagsEditor, &savePanel.tagsCounter })
        part->setVisible (false);
    savePanel.nameLabel.setText ("FOLDER NAME", juce::dontSendNotification);
    savePanel.nameEditor.clear();

    setSavePanelAction ([this] { applyFolderEdit (*this); });
    showPanelForName (*this);
}
