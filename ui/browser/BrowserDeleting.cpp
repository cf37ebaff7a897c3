// Deleting presets and folders: always into the desktop Trash, always after a question that says what
// goes, and never on an item that changed into something else while the question was open.
#include "platform/UserFileRead.h"
#include "presets/Favourites.h"
#include "presets/PresetBank.h"
#include "presets/PresetTexts.h"
#include "presets/Trash.h"
#include "ui/browser/VNBankBrowser.h"

namespace
{
juce::String counted (int count, const juce::String& noun)
{
    return juce::String (count) + " " + noun + (count == 1 ? "" : "s");
}

/** The question's second paragraph: everything that goes to the Trash with the folder. */
juce::String folderContentSentence (const juce::File& folder)
{
    const auto contents = countFolderContents (folder);
    const auto presets = contents.presets;
    const auto others = contents.otherFiles;
    const auto hidden = contents.hiddenItems;
    const auto total = presets + others + hidden;
    // A tree too large to count in passing, or with a part that could not be read, is described by
    // what was counted: it may hold more, so it is never called empty.
    const juce::String atLeast (contents.complete ? "" : "at least ");
    if (total == 0 && contents.complete)
        return contents.visibleFolders == 0 ? "\n\nIt is empty."
                                            : "\n\nIt holds no files, only empty sub-folders, which go with it. You can put them back from the Trash.";

    auto text = "\n\nIt contains " + atLeast + counted (presets, "preset");
    if (others > 0 && hidden > 0)
        text << ", " << counted (others, "other file") << " and " << counted (hidden, "hidden item");
    else if (others > 0)
        text << " and " << counted (others, "other file");
    else if (hidden > 0)
        text << " and " << counted (hidden, "hidden item");
    text << (total == 1 ? ", which goes with it." : ", which go with it.");
    if (contents.unreadable)
        text << " Part of this folder could not be read.";
    text << " You can put them back from the Trash.";
    return text;
}
} // namespace

void VNBankBrowser::doDelete()
{
    if (folderClickedLast)
    {
        if (viewMode != ViewMode::Folder)
        {
            setStatus (juce::String (viewMode == ViewMode::Favorites ? "Favorites" : "Search")
                       + " is a view, not a folder. Click a preset to delete it, or pick a folder on the left.");
            return;
        }
        if (currentFolder > 0 && currentFolder < folderPaths.size())
        {
            deleteFolder (juce::File (folderPaths[currentFolder]));
            return;
        }
        setStatus ("That is the preset bank itself, not a folder. Select a folder to delete it.");
        return;
    }

    const auto row = presetList.getSelectedRow();
    if (juce::isPositiveAndBelow (row, rowPaths.size()))
    {
        deletePreset (juce::File (rowPaths[row]));
        return;
    }
    setStatus ("Select a preset to delete, or pick a folder on the left.");
}

void VNBankBrowser::deletePreset (const juce::File& file)
{
    if (file == defaultPresetFile())
    {
        setStatus (quotedDisplayName ("Default")
                   + " is the startup preset and cannot be deleted here. Save over it to change what a new instance starts with.");
        return;
    }

    if (folderOnTheWayIsLink (file.getParentDirectory()))
    {
        setStatus (folderLinkMessage);
        return;
    }

    const auto name = quotedDisplayName (file.getFileNameWithoutExtension());
    confirm ("Delete " + name + "?", [this, file, name]
    {
        const auto reportGone = [this, &file, &name]
        {
            setStatus (name + " is already gone (deleted or moved outside J294). It was NOT moved to the Trash.");
            markGone (file);
            rebuildView();
        };

        // The question may have waited a long time: only the preset file asked about is moved, never
        // a folder that took its name, nor anything a folder swapped for a link leads to.
        if (folderOnTheWayIsLink (file.getParentDirectory()))
        {
            setStatus (folderLinkMessage);
            return;
        }
        if (! file.existsAsFile())
        {
            reportGone();
            return;
        }
        if (! moveToTrash (file))
        {
            // A failed move leaves everything in place; a file that vanished during it was not ours to move.
            if (j294::somethingAt (file))
                setStatus ("Could not move that preset to the Trash (permissions?). It was NOT deleted.");
            else
                reportGone();
            return;
        }

        processor.forgetLoadedPresetWithin (file);
        juce::String favouritesError;
        removeFavourites (file, favouritesError);
        markGone (file);
        rebuildView();

        juce::String status ("Deleted (moved to the Trash).");
        if (favouritesError.isNotEmpty())
            status << " Its star is still listed: the favorites list could not be saved.";
        setStatus (status);
    });
}

void VNBankBrowser::deleteFolder (const juce::File& folder)
{
    const auto name = quotedDisplayName (folder.getFileName());
    if (folder == presetBankRoot())
    {
        // Reached only through a stale menu, but the whole bank must never go in one click.
        setStatus ("That is the preset bank itself, not a folder. Select a folder to delete it.");
        return;
    }

    if (folderOnTheWayIsLink (folder))
    {
        setStatus (folderLinkMessage);
        return;
    }
    if (! folder.isDirectory())
    {
        setStatus ("The folder " + name + " is gone (renamed, moved or deleted outside J294). Nothing was deleted.");
        markFolderGone (folder);
        rebuildView();
        return;
    }

    const auto question = "Move the folder " + name + " to the Trash?" + folderContentSentence (folder);
    confirm (question, [this, folder, name]
    {
        const auto showParent = [this, &folder]
        {
            currentFolder = std::max (0, findFolderIndex (folder.getParentDirectory()));
            folderClickedLast = false;
            rebuildView();
        };
        const auto reportGone = [this, &folder, &name, &showParent]
        {
            setStatus ("The folder " + name
                       + " is gone (renamed, moved or deleted outside J294). It was NOT moved to the Trash, and no stars were changed.");
            markFolderGone (folder);
            showParent();
        };

        if (folderOnTheWayIsLink (folder))
        {
            setStatus (folderLinkMessage);
            return;
        }
        if (! folder.isDirectory())
        {
            reportGone();
            return;
        }
        if (! moveToTrash (folder))
        {
            if (j294::somethingAt (folder))
                setStatus ("Could not move that folder to the Trash.");
            else
                reportGone();
            return;
        }

        processor.forgetLoadedPresetWithin (folder);
        juce::String favouritesError;
        removeFavourites (folder, favouritesError);
        markFolderGone (folder);
        showParent();

        auto status = "Folder " + name + " moved to the Trash.";
        if (favouritesError.isNotEmpty())
            status << " Its stars are still listed: the favorites list could not be saved.";
        setStatus (status);
    });
}
