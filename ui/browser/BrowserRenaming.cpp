// Renaming presets and folders, and new folders, through the save panel. Nothing here ever replaces
// an existing file or folder, and every name is joined to its folder so that it cannot leave it.
#include "platform/ProductConstants.h"
#include "presets/Favourites.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/PresetRules.h"
#include "presets/PresetTexts.h"
#include "presets/SavePlanning.h"
#include "ui/browser/VNBankBrowser.h"
#include "ui/widgets/KeyboardFocus.h"

namespace
{
/** The preset as it was when RENAME opened: the rename works on this file and these contents, and
    refuses when the file changed since. */
struct RenameSnapshot
{
    VNBankBrowser* browser = nullptr;
    PresetData record;
    juce::File file;
    juce::String oldName;
    FileStamp stamp;
};

void applyRename (const RenameSnapshot& snapshot)
{
    auto& browser = *snapshot.browser;
    auto& panel = browser.savePanel;
    const auto& file = snapshot.file;
    const auto old = snapshot.oldName;

    const auto typed = panel.nameEditor.getText().trim();
    if (const auto problem = validatePresetName (typed); problem.isNotEmpty())
    {
        browser.setStatus (capitaliseFirstLetter (problem));
        return;
    }
    const auto descriptionText = panel.descriptionEditor.getText();
    const auto tagsText = panel.tagsEditor.getText();
    if (! browser.checkDescription (descriptionText) || ! browser.checkTags (tagsText))
        return;

    if (! file.existsAsFile())
    {
        if (! file.getParentDirectory().isDirectory())
            browser.setStatus ("The folder that held " + quotedDisplayName (old)
                               + " was renamed, moved or deleted outside J294. J294 does not guess which folder it became. "
                                 "Nothing was renamed - close this, find the preset in the browser and rename it there.");
        else if (file.isDirectory())
            browser.setStatus ("A folder now has the name " + quotedDisplayName (old) + ". The preset file is gone. Nothing was renamed.");
        else
            browser.setStatus (quotedDisplayName (old) + " is gone (moved or deleted outside J294). Nothing was renamed.");
        return;
    }

    if (isStale (file, snapshot.stamp))
    {
        browser.setStatus (quotedDisplayName (old) + " changed on disk since you opened RENAME (another instance, or the " + "file manager"
                           + "). Nothing was renamed - close this and reopen RENAME to work from the current contents.");
        return;
    }

    auto record = snapshot.record;
    record.name = applyModeSuffix (typed, record.hasChannelMode, record.channelMode);
    record.note = applyModeNote (descriptionText, record.hasChannelMode, record.channelMode);
    record.tags = splitTags (tagsText);
    if (const auto problem = validatePresetName (record.name); problem.isNotEmpty())
    {
        browser.setStatus (capitaliseFirstLetter (problem));
        return;
    }

    const auto couldNotRename = "Could not rename that file to " + quotedDisplayName (record.name)
                                + ". Something took that name just now, or the folder refused the write. Nothing was renamed.";
    const auto target = childInFolder (file.getParentDirectory(), record.name + ProductNames::presetExtension);
    if (target == juce::File())
    {
        browser.setStatus (couldNotRename);
        return;
    }

    // Keeping the name rewrites the file in place: its path, its star and its place in the views
    // stay as they are.
    const auto moving = target.getFullPathName() != file.getFullPathName();
    if (moving && target.existsAsFile())
    {
        browser.setStatus (quotedDisplayName (record.name) + " already exists there. Nothing was renamed.");
        return;
    }
    if (moving && ! moveWithoutReplace (file, target))
    {
        browser.setStatus (couldNotRename);
        return;
    }

    juce::String favouritesError;
    if (moving)
    {
        renameFavourites (file, target, favouritesError);
        browser.markGone (file);
    }
    const auto written = writePresetFile (target, record);

    auto& processor = browser.processor;
    const auto loaded = processor.getLoadedPresetRecord();
    const auto wasCurrent = loaded.file == file;
    const auto anyLoaded = loaded.file != juce::File();
    if (wasCurrent)
    {
        // A loaded sound older than the file (changed behind the browser before RENAME opened) must
        // still count as changed on disk at the next SAVE, so its stamp is kept then.
        if (loaded.stamp.modificationTime != 0 && loaded.stamp != snapshot.stamp)
            processor.setCurrentPresetRecord (target, record.name, loaded.stamp);
        else
            processor.setCurrentPresetRecord (target, record.name);
    }
    if (wasCurrent || (! anyLoaded && browser.loadedName == sanitiseDisplayText (old)))
    {
        browser.loadedName = sanitiseDisplayText (record.name);
        if (browser.onPresetNameChanged)
            browser.onPresetNameChanged (browser.loadedName);
    }

    browser.closeSavePanel();
    browser.rebuildView();
    browser.selectRowByPath (target.getFullPathName());

    auto status = "Renamed to " + sanitiseDisplayText (record.name);
    if (! written)
        status << ", but could not update the file's contents - its description and tags are still the old ones.";
    if (favouritesError.isNotEmpty())
        status << " Its star DID NOT FOLLOW: the favorites list could not be saved.";
    browser.setStatus (status);
}

/** Shows the folder at path in the folder column and lists it; nothing when it is not listed. */
void showAndSelectFolder (VNBankBrowser& browser, const juce::File& folder)
{
    const auto index = browser.findFolderIndex (folder);
    if (index < 0)
        return;
    browser.showFolder (index);
    browser.folderList.selectRow (index + 2);
}

void applyFolderEdit (VNBankBrowser& browser)
{
    auto& panel = browser.savePanel;
    const auto name = panel.nameEditor.getText().trim();
    const auto rememberedPreset = browser.rowPaths[browser.presetList.getSelectedRow()];

    if (const auto problem = validatePresetName (name); problem.isNotEmpty())
    {
        browser.setStatus (capitaliseFirstLetter (problem));
        return;
    }

    const auto changing = browser.editFolderPath.isNotEmpty();
    const juce::File folder (changing ? browser.editFolderPath : juce::String());
    // An empty parent (no current folder) gives an empty target, never a folder at "/name".
    const auto parent = changing ? folder.getParentDirectory()
                                 : (browser.newFolderParent.isNotEmpty() ? juce::File (browser.newFolderParent) : juce::File());
    const auto target = childInFolder (parent, name);

    if (changing)
    {
        if (name == folder.getFileName())
        {
            browser.closeSavePanel();
            return;
        }

        const auto couldNotRename = "Could not rename that folder to " + quotedDisplayName (name)
                                    + ". Something took that name just now, or the bank refused the write.";
        if (target == juce::File())
        {
            browser.setStatus (couldNotRename);
            return;
        }
        if (target != folder && target.exists())
        {
            browser.setStatus (quotedDisplayName (name) + " already exists.");
            return;
        }
        if (! moveWithoutReplace (folder, target))
        {
            browser.setStatus (couldNotRename);
            return;
        }

        juce::String favouritesError;
        renameFavourites (folder, target, favouritesError);
        browser.markFolderGone (folder);

        browser.followLoadedPresetInto (folder, target);

        browser.editFolderPath.clear();
        browser.closeSavePanel();
        browser.rebuildView();
        showAndSelectFolder (browser, target);

        if (rememberedPreset.isNotEmpty() && juce::File (rememberedPreset).isAChildOf (folder))
            if (const auto moved = rebaseBelow (juce::File (rememberedPreset), folder, target);
                moved != juce::File())
                browser.selectRowByPath (moved.getFullPathName());

        auto status = "Folder renamed to " + quotedDisplayName (name) + ".";
        if (favouritesError.isNotEmpty())
            status << " The stars inside DID NOT FOLLOW: the favorites list could not be saved.";
        browser.setStatus (status);
        return;
    }

    if (target.isDirectory())
    {
        browser.setStatus ("Folder " + quotedDisplayName (name) + " already exists.");
        return;
    }
    if (target == juce::File() || createFolderInBank (target).failed())
    {
        browser.setStatus ("Could not create that folder (permissions?)");
        return;
    }

    browser.closeSavePanel();
    browser.rebuildView();
    showAndSelectFolder (browser, target);
    browser.setStatus ("Folder " + quotedDisplayName (name) + " ready; Save will put presets in it.");
}

void showPanelForName (VNBankBrowser& browser)
{
    browser.savePanel.setVisible (true);
    browser.savePanel.toFront (true);
    j294::grabFocusIfShowing (browser.savePanel.nameEditor);
}
} // namespace

void VNBankBrowser::doRename()
{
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

    savePanel.noteText.clear();
    savePanel.nameEditor.setText (file.getFileNameWithoutExtension(), false);
    savePanel.descriptionEditor.setText (applyModeNote (record.note, false, 0), false);
    savePanel.tagsEditor.setText (normaliseTagList (record.tags), false);
    savePanel.updateDescriptionCounter();
    savePanel.updateTagsCounter();

    RenameSnapshot snapshot { this, record, file, file.getFileNameWithoutExtension(), stamp };
    savePanel.okButton.onClick = [snapshot] { applyRename (snapshot); };
    showPanelForName (*this);
}

void VNBankBrowser::beginFolderRename (const juce::File& folder)
{
    if (! folder.isAChildOf (presetBankRoot()))
    {
        setStatus ("That is the preset bank itself, not a folder. Select a folder to rename it.");
        return;
    }

    doNewFolder();
    // Refused (a view is shown): there is no panel to turn into a rename.
    if (! newFolderMode)
        return;

    editFolderPath = folder.getFullPathName();
    savePanel.nameEditor.setText (folder.getFileName(), false);
    savePanel.noteText = "Rename the folder. The presets inside keep their own names untouched.";
    savePanel.nameLabel.setText ("RENAME FOLDER", juce::dontSendNotification);
    savePanel.repaint();
}

void VNBankBrowser::doNewFolder()
{
    if (viewMode != ViewMode::Folder)
    {
        setStatus ("Pick a folder on the left first; " + juce::String (viewMode == ViewMode::Favorites ? "Favorites" : "Search")
                   + " is a view, not a place a folder can go inside.");
        return;
    }

    resetSavePanel();
    newFolderMode = true;
    newFolderParent = folderPaths[currentFolder];

    const auto where = currentFolder == 0 ? juce::String ("the top of the bank") : quotedDisplayName (folderDisplayPath (currentFolder));
    savePanel.noteText = "The new folder goes inside " + where + ". Right-click a folder to create one inside that folder instead.";

    for (auto* part : std::initializer_list<juce::Component*> { &savePanel.descriptionLabel, &savePanel.descriptionEditor,
                                                                &savePanel.descriptionCounter, &savePanel.tagsLabel,
                                                                &savePanel.tagsEditor, &savePanel.tagsCounter })
        part->setVisible (false);
    savePanel.nameLabel.setText ("FOLDER NAME", juce::dontSendNotification);
    savePanel.nameEditor.clear();

    savePanel.okButton.onClick = [this] { applyFolderEdit (*this); };
    showPanelForName (*this);
}
