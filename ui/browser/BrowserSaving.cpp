// SAVE over the loaded preset, SAVE AS a new one, and the startup Default: the browser's side of
// saving. What may be written where is decided by the preset store's planning and rules.
#include "platform/UserFileRead.h"
#include "presets/Favourites.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/PresetRules.h"
#include "presets/PresetTexts.h"
#include "presets/SavePlanning.h"
#include "ui/browser/VNBankBrowser.h"
#include "ui/widgets/KeyboardFocus.h"
#include "ui/widgets/Palette.h"

namespace
{
const juce::String startupDefaultNote { "Loaded on every new instance of J294." };

/** What a preset's form shows of its stored description: a Default that holds no sound yet carries
    a note saying so, which must not outlive the first sound saved into it. */
juce::String descriptionToKeep (const juce::File& file, const PresetData& record)
{
    // Only the Default file in the bank root with an empty parameter list gets the fixed startup
    // note. Any other file, or a Default that already holds a sound, shows its stored note after
    // passing through applyModeNote.
    if (file == defaultPresetFile() && record.params.empty())
        return startupDefaultNote;
    return applyModeNote (record.note, false, 0);
}
} // namespace

// A non-empty report from describeDescriptionOverflow blocks the save: its first letter is
// capitalised, it goes to the status line and false is returned. An empty report lets the text
// through. The SAVE, SAVE AS and description-and-tags forms all call this before anything is
// written.
bool VNBankBrowser::checkDescription (const juce::String& text)
{
    if (const auto problem = describeDescriptionOverflow (text); problem.isNotEmpty())
    {
        setStatus (capitaliseFirstLetter (problem));
        return false;
    }
    return true;
}

// This works like checkDescription, but uses validateTagList. toggleTag also calls it on a list
// joined with ", ", so a single added tag can be refused because of the whole list it would make.
bool VNBankBrowser::checkTags (const juce::String& text)
{
    if (const auto problem = validateTagList (text); problem.isNotEmpty())
    {
        setStatus (capitaliseFirstLetter (problem));
        return false;
    }
    return true;
}

// Only opens and fills the shared save panel and installs the action its confirm runs; nothing is
// written here. SAVE AS writes into the folder currently shown, so it is refused outside the
// folder view. SAVE needs a recorded loaded file that still exists.
void VNBankBrowser::doSave (bool saveAs)
{
    if (saveAs)
    {
        // Favorites and Search list presets from many folders, so neither gives SAVE AS a single
        // destination folder.
        if (viewMode != ViewMode::Folder)
        {
            setStatus ("Pick a folder on the left to save into; " + juce::String (viewMode == ViewMode::Favorites ? "Favorites" : "Search")
                       + " is a view, not a folder. SAVE (overwrite the loaded preset) still works from here.");
            return;
        }
        resetSavePanel();
    }
    else
    {
        resetSavePanel();
        const auto loaded = processor.getCurrentPresetFile();
        // A default-constructed File means no preset is recorded as loaded.
        if (loaded == juce::File())
        {
            setStatus ("Nothing loaded to overwrite. Use SAVE AS (or load a preset first).");
            return;
        }
        if (! loaded.existsAsFile())
        {
            setStatus (describeMissingLoadedPreset (loaded));
            return;
        }
    }

    auto& panel = savePanel;
    panel.descriptionLabel.setVisible (true);
    panel.descriptionEditor.setVisible (true);
    panel.noteText.clear();

    if (saveAs)
    {
        panel.nameEditor.setReadOnly (false);
        panel.nameLabel.setText ("NAME", juce::dontSendNotification);
        panel.nameEditor.clear();
        panel.descriptionEditor.clear();
        panel.tagsEditor.clear();
    }
    else
    {
        const auto loaded = processor.getCurrentPresetFile();
        panel.nameEditor.setReadOnly (true);
        panel.nameEditor.setColour (juce::TextEditor::textColourId, Palette::get().textDim);
        panel.nameEditor.applyColourToAllText (Palette::get().textDim);
        panel.nameLabel.setText ("NAME (fixed - a different name is SAVE AS or RENAME)", juce::dontSendNotification);
        // The name here is only for display and is read-only; the action re-reads the name from
        // the processor when confirmed.
        panel.nameEditor.setText (applyModeSuffix (loaded.getFileNameWithoutExtension(), false, 0), false);

        PresetData stored;
        // An unreadable stored file still opens the form, with an empty description and empty
        // tags, so SAVE can go on to replace it.
        const auto readable = readPresetFile (loaded, stored);
        panel.descriptionEditor.setText (readable ? descriptionToKeep (loaded, stored) : juce::String(), false);
        panel.tagsEditor.setText (readable ? normaliseTagList (stored.tags) : juce::String(), false);
    }

    panel.updateDescriptionCounter();
    panel.updateTagsCounter();
    // The action reads the editors only when confirmed. A validation failure returns with the
    // panel still open, so the text can be corrected and confirmed again.
    setSavePanelAction ([this, saveAs]
    {
        juce::String name;
        if (saveAs)
        {
            name = savePanel.nameEditor.getText().trim();
            if (const auto problem = validatePresetName (name); problem.isNotEmpty())
            {
                setStatus (capitaliseFirstLetter (problem));
                return;
            }
        }
        else
        {
            // The name is taken again at confirm time because the loaded record can change while
            // the panel is open. An empty name means the record was cleared, and the panel is
            // closed.
            name = processor.getCurrentPresetFile().getFileNameWithoutExtension();
            if (name.isEmpty())
            {
                setStatus ("There is nothing loaded to overwrite any more (the host restored this session's state). Use SAVE AS.");
                closeSavePanel();
                return;
            }
        }

        const auto description = savePanel.descriptionEditor.getText();
        const auto tags = savePanel.tagsEditor.getText();
        if (! checkDescription (description) || ! checkTags (tags))
            return;
        applySave (name, description, tags, saveAs);
    });

    panel.setVisible (true);
    panel.toFront (true);
    // Focus goes to the first field that can be edited: the name for SAVE AS, the description for
    // SAVE, whose name is fixed.
    j294::grabFocusIfShowing (saveAs ? panel.nameEditor : panel.descriptionEditor);
}

void VNBankBrowser::applySave (const juce::String& name, const juce::String& description, const juce::String& tagsText,
                               bool saveAs)
{
    // Captures the current settings under the given name and description, with the tags split from
    // the form's text. There are three write paths: a new file for SAVE AS, an overwrite in place,
    // or a write into the old file followed by a move to the new name. Each success records the
    // target as loaded and rebuilds the list.
    auto record = processor.capturePresetRecord (name, description);
    record.tags = splitTags (tagsText);

    // The folder currently shown; SAVE AS writes here, while SAVE checks the loaded file's parent
    // folder instead.
    const juce::File folder (folderPaths[currentFolder]);
    const auto loaded = processor.getLoadedPresetRecord();
    // A folder swapped for a link since it was listed: whatever stands behind it is not the bank's.
    // The plan writes only in this folder (SAVE, also under a new name, in the loaded preset's).
    if (folderOnTheWayIsLink (saveAs ? folder : loaded.file.getParentDirectory()))
    {
        setStatus (folderLinkMessage);
        return;
    }
    // The plan is made from the loaded file and its recorded stamp. Any error it reports stops the
    // save before a single byte is written.
    const auto plan = planSave (loaded.file, loaded.stamp, folder, saveAs, record.name);
    if (plan.error.isNotEmpty())
    {
        setStatus (plan.error);
        return;
    }

    const auto& target = plan.target;
    // An empty fileToRemove, or one equal to the target, means a plain write to the target; only a
    // different file means renaming.
    const auto renaming = plan.fileToRemove != juce::File() && plan.fileToRemove != target;
    // When renaming, the settings go into the old file first, so that file is the one
    // checkSaveTarget has to approve.
    const auto& written = renaming ? plan.fileToRemove : target;
    if (const auto problem = checkSaveTarget (written); problem.isNotEmpty())
    {
        setStatus (problem);
        return;
    }

    juce::String favouritesError;
    // Empty while the write was confirmed; else the sentence for why it was not.
    juce::String unconfirmedNote;
    if (saveAs)
    {
        // Never over a file that appeared after the plan was made.
        switch (writeNewPresetFile (target, record))
        {
            // The two written-but-unconfirmed results carry their sentence into the final status
            // and carry on. Every other result reports its own message and leaves with nothing
            // recorded.
            case NewPresetWrite::written: break;
            case NewPresetWrite::writtenUnconfirmed: unconfirmedNote = unconfirmedWriteNote; break;
            case NewPresetWrite::writtenUnsynced: unconfirmedNote = unsyncedFolderNote; break;
            case NewPresetWrite::taken:
                setStatus (quotedDisplayName (record.name) + " is taken here. Pick another name, or rename the other one first.");
                return;
            case NewPresetWrite::folderIsLink:
                setStatus (folderLinkMessage);
                return;
            case NewPresetWrite::failed:
                setStatus ("Could not write that file.");
                return;
        }
    }
    else if (! renaming)
    {
        // A failed result gives its own reason when it has one; otherwise a generic sentence is
        // shown.
        const auto write = writePresetFile (target, record);
        if (! write)
        {
            setStatus (write.reason.isNotEmpty() ? write.reason : "Could not write that file.");
            return;
        }
        unconfirmedNote = unconfirmedNoteFor (write);
    }
    else
    {
        // The write comes before the move, so if it fails both files stay as they were, which is
        // what the fallback message says.
        const auto write = writePresetFile (plan.fileToRemove, record);
        if (! write)
        {
            setStatus (write.reason.isNotEmpty() ? write.reason : "Could not write that file. Nothing was changed.");
            return;
        }
        // If the move fails, the settings are already saved under the old name. The loaded record
        // then points at the old file, so the next SAVE works on it.
        const auto moved = moveWithoutReplace (plan.fileToRemove, target);
        unconfirmedNote = unconfirmedNoteFor (write, moved);
        if (! moved)
        {
            // The settings are saved, under the old name.
            loadedName = plan.fileToRemove.getFileNameWithoutExtension();
            processor.setCurrentPresetRecord (plan.fileToRemove, loadedName);
            closeSavePanel();
            rebuildView();
            if (onPresetLoaded)
                onPresetLoaded (loadedName);
            auto status = "Saved, but could not rename the file to " + quotedDisplayName (record.name)
                          + " (something took that name, or permissions). The name will follow on the next save.";
            if (! write.confirmed())
                status << " " << unconfirmedNoteFor (write);
            setStatus (status);
            return;
        }
        // After a successful move the star follows the new path. The old path is hidden through
        // goneSet, and generation is raised so that a scan already running, which may still list
        // the old path, does not clear goneSet when it finishes.
        renameFavourites (plan.fileToRemove, target, favouritesError);
        goneSet.insert (plan.fileToRemove.getFullPathName());
        ++generation;
    }

    processor.setCurrentPresetRecord (target, record.name);
    loadedName = record.name;
    closeSavePanel();
    rebuildView();
    selectRowByPath (target.getFullPathName());
    if (onPresetLoaded)
        onPresetLoaded (loadedName);

    auto status = "Saved " + sanitiseDisplayText (record.name);
    const auto root = presetBankRoot();
    // Added only for an in-place SAVE of a bank-root file whose name starts with "Default" but is
    // not the startup Default itself, for example "Default 2".
    if (! saveAs && ! renaming && target.getParentDirectory() == root && target != defaultPresetFile()
        && target.getFileNameWithoutExtension().startsWith ("Default"))
        status << " - your startup Default is kept unchanged";
    if (unconfirmedNote.isNotEmpty())
        status << ". " << unconfirmedNote;
    // favouritesError can only be filled by renameFavourites, so this sentence appears only after
    // a rename whose file move succeeded.
    if (favouritesError.isNotEmpty())
        status << " Its star DID NOT FOLLOW the new name: the favorites list could not be saved.";
    setStatus (status);
}

void VNBankBrowser::saveStartupDefault()
{
    // Writes the current settings to the startup Default under the name "Default". A readable
    // existing file keeps its tags every time, and keeps its note only when that note has text and
    // the file held parameters; otherwise the startup note is written.
    const auto file = defaultPresetFile();
    auto record = processor.capturePresetRecord ("Default", startupDefaultNote);

    PresetData existing;
    if (readPresetFile (file, existing))
    {
        // The note is carried over only from a Default that held a sound; a window-size-only
        // Default gets the startup note again.
        record.tags = existing.tags;
        // A Default that held only a window size says so in its note; a sound saved into it ends that.
        if (existing.note.trim().isNotEmpty() && ! existing.params.empty())
            record.note = existing.note;
    }
    else if (j294::somethingAt (file))
    {
        // Writing over it would lose its description, tags and stored window size without a word.
        setStatus ("Could not read the startup default that is there now, so it was left as it is. "
                   "Move it out of the preset folder's root, then save the startup default again.");
        return;
    }

    // Written with writePresetFile, with none of the planning or link checks that applySave runs.
    const auto written = writePresetFile (file, record);
    if (! written)
    {
        setStatus ("Could not write the startup default.");
        return;
    }

    // Renews the stamp for this file without the loaded-and-unchanged test that recordFollowsWrite
    // applies to tag edits.
    processor.renewLoadedPresetStamp (file);

    rebuildView();
    // The list is rebuilt before showing folder 0, and the row holding the written file is then
    // found by its full path.
    showFolder (0);
    folderList.selectRow (rowOfFolder (0));
    for (int row = 0; row < rowPaths.size(); ++row)
        if (rowPaths[row] == file.getFullPathName())
            presetList.selectRow (row);

    juce::String status ("Saved as the startup default (in the bank root); every new insert of J294 starts here. Save over it again to change it.");
    if (! written.confirmed())
        status << " " << unconfirmedNoteFor (written);
    setStatus (status);
}
