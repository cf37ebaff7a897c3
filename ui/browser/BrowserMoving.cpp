// Moving presets and folders by dropping them on the folder column, and starring by a drop on Favorites.
#include "platform/ProductConstants.h"
#include "presets/BankLinkMoves.h"
#include "presets/Favourites.h"
#include "presets/PresetBank.h"
#include "presets/PresetTexts.h"
#include "presets/SavePlanning.h"
#include "ui/browser/VNBankBrowser.h"

namespace
{
const juce::String notOfThisBank { "That is not a preset or folder of this bank. Nothing was moved." };
const juce::String noSuchFolder { "That folder is no longer in the bank. Nothing was moved." };
const juce::String topOfBank { "the top of the bank" };

/** What a drop description names, once it has been checked. */
struct DroppedItem
{
    bool valid = false;
    bool isFolder = false;
    /** Refused because the item, or a folder between it and the bank root, is a link (now): the move
        would take something the views never list, from outside the bank or from another place in it. */
    bool throughLink = false;
    juce::File file;
};

/** Reads a drop description. A list can be dragged from another window, so the text may be anything:
    only an absolute path below the bank root, reached without links, is taken. A preset file that
    no longer exists is still taken, so that the drop can say it is gone. */
DroppedItem readDropDescription (const juce::String& description)
{
    DroppedItem item;
    item.isFolder = description.startsWith (folderDragPrefix);
    const auto path = item.isFolder ? description.substring (folderDragPrefix.length()) : description;

    if (! item.isFolder && ! path.endsWith (ProductNames::presetExtension))
        return item;
    // A path that does not start at "/" would be read against the working folder or the home folder.
    if (! path.startsWithChar ('/'))
        return item;

    item.file = juce::File (path);
    if (bankKeyForFile (item.file).isEmpty())
        return item;

    item.throughLink = folderOnTheWayIsLink (item.isFolder ? item.file : item.file.getParentDirectory());
    if (item.throughLink)
        return item;

    item.valid = true;
    return item;
}

/** Why a dropped or moved item is refused: a folder on the way that is a link now is told as such. */
juce::String refusalOf (const DroppedItem& item)
{
    return item.throughLink ? folderLinkMessage : notOfThisBank;
}

} // namespace

bool VNBankBrowser::isAcceptableDrop (const juce::String& description) const
{
    const auto item = readDropDescription (description);
    if (! item.valid)
        return false;
    return ! item.isFolder || item.file.isDirectory();
}

void VNBankBrowser::handleDrop (const juce::String& description, int row)
{
    // Below the last row there is nothing to drop on.
    if (row < 0)
        return;

    // Checked again: the drop may come long after the drag started, and from another window.
    const auto item = readDropDescription (description);
    if (! item.valid)
    {
        setStatus (refusalOf (item));
        return;
    }

    if (row == favouritesViewRow)
    {
        if (item.isFolder)
        {
            setStatus ("Folders cannot be favorites. Star the presets inside it instead.");
            return;
        }

        const auto& file = item.file;
        const auto name = quotedDisplayName (file.getFileNameWithoutExtension());
        if (! file.existsAsFile())
        {
            setStatus (name + " is gone (deleted or moved outside J294). It was not starred.");
            markGone (file);
            rebuildView();
            return;
        }
        if (isFavourite (file))
        {
            setStatus (name + " is already a favorite. Click its star to remove it.");
            return;
        }

        // Set, not toggled: starred by another instance in the meantime, the preset stays starred.
        juce::String error;
        setFavourite (file, true, error);
        if (error.isNotEmpty())
        {
            setStatus (error);
            return;
        }

        reloadFavourites();
        if (viewMode != ViewMode::Folder)
            rebuildViewLater();
        repaint();
        presetList.repaint();
        folderList.repaint();
        setStatus (name + " is now a favorite; the file did not move.");
        return;
    }

    if (row == searchViewRow)
    {
        setStatus ("Search is a view, not a place. Drop it on a folder, or on Favorites to star it.");
        return;
    }

    const auto index = folderIndexOfRow (row);
    if (item.isFolder)
        moveFolderTo (item.file.getFullPathName(), index);
    else
        movePresetTo (item.file.getFullPathName(), index);
}

void VNBankBrowser::movePresetTo (const juce::String& path, int folderIndex)
{
    if (const auto item = readDropDescription (path); ! item.valid)
    {
        setStatus (refusalOf (item));
        return;
    }

    const juce::File file (path);
    const auto name = quotedDisplayName (file.getFileNameWithoutExtension());
    if (! file.existsAsFile())
    {
        setStatus (name + " is gone (deleted or moved outside J294). Nothing was moved.");
        markGone (file);
        rebuildView();
        return;
    }
    if (file == defaultPresetFile())
    {
        setStatus ("\"Default\" is the startup preset and stays in the bank root. Nothing was moved.");
        return;
    }
    if (! juce::isPositiveAndBelow (folderIndex, folderPaths.size()))
    {
        setStatus (noSuchFolder);
        rebuildView();
        return;
    }

    const juce::File dest (folderPaths[folderIndex]);
    const auto where = folderIndex == 0 ? topOfBank : quotedDisplayName (dest.getFileName());
    if (file.getParentDirectory() == dest)
    {
        setStatus (name + " is already in " + where + ".");
        return;
    }

    if (folderOnTheWayIsLink (file.getParentDirectory()) || folderOnTheWayIsLink (dest))
    {
        setStatus (folderLinkMessage);
        return;
    }
    const auto couldNotMove = "Could not move " + name + " to " + where
                              + ". Something took that name just now, or the folder refused the write. Nothing was moved.";
    const auto target = childInFolder (dest, file.getFileName());
    if (target == juce::File())
    {
        setStatus (couldNotMove);
        return;
    }
    if (target.existsAsFile())
    {
        setStatus (where + " already has a " + name + ". Rename one of them first; nothing was moved.");
        return;
    }
    // Judged before the move, which changes the file's status-change time: an unchanged loaded preset
    // is stamped afresh where it now lies, a changed one keeps the stamp it was loaded with.
    const auto loaded = processor.getLoadedPresetRecord();
    const auto movesLoaded = loaded.file == file;
    const auto loadedUnchanged = movesLoaded && ! isStale (file, loaded.stamp);
    const auto move = movePresetKeepingLink (file, target);
    if (move.throughFolderLink)
    {
        setStatus (folderLinkMessage);
        return;
    }
    if (move.outcome == LinkKeepingMove::Outcome::linksNotKept)
    {
        setStatus ("Could not move " + name + " to " + where
                   + ": it is a link, and it could not be made to lead to the same preset from there. Nothing was moved.");
        return;
    }
    if (move.outcome != LinkKeepingMove::Outcome::moved)
    {
        setStatus (couldNotMove);
        return;
    }

    if (movesLoaded)
        processor.setCurrentPresetRecord (target, target.getFileNameWithoutExtension(),
                                          loadedUnchanged ? stampOf (target) : loaded.stamp);

    juce::String error;
    const auto followed = renameFavourites (file, target, error);

    markGone (file);
    currentFolder = folderIndex;
    rebuildView();
    selectRowByPath (target.getFullPathName());

    auto status = "Moved " + name + " to " + where + ".";
    if (followed < 0)
        status << " ITS STAR DID NOT FOLLOW: that folder's name holds a character the favorites list cannot store. "
                  "Rename the folder and star it again.";
    if (error.isNotEmpty())
        status << " ITS STAR DID NOT FOLLOW: the favorites list could not be saved.";
    setStatus (status);
}

void VNBankBrowser::moveFolderTo (const juce::String& path, int folderIndex)
{
    const auto item = readDropDescription (folderDragPrefix + path);
    if (! item.valid)
    {
        setStatus (refusalOf (item));
        return;
    }

    const auto& src = item.file;
    const auto name = quotedDisplayName (src.getFileName());
    if (! src.isDirectory())
    {
        setStatus ("The folder " + name + " is gone (renamed, moved or deleted outside J294). Nothing was moved.");
        markFolderGone (src);
        rebuildView();
        return;
    }
    if (! juce::isPositiveAndBelow (folderIndex, folderPaths.size()))
    {
        setStatus (noSuchFolder);
        rebuildView();
        return;
    }

    const juce::File dest (folderPaths[folderIndex]);
    const auto where = folderIndex == 0 ? topOfBank : quotedDisplayName (folderDisplayPath (folderIndex));
    if (dest == src || dest.isAChildOf (src))
    {
        setStatus ("Cannot move " + name + " inside itself.");
        return;
    }
    if (src.getParentDirectory() == dest)
    {
        setStatus (name + " is already in " + where + ".");
        return;
    }

    if (folderOnTheWayIsLink (src) || folderOnTheWayIsLink (dest))
    {
        setStatus (folderLinkMessage);
        return;
    }
    const auto couldNotMove = "Could not move folder " + name + " to " + where
                              + ". Something took that name just now, or the folder refused the write. Nothing was moved.";
    const auto target = childInFolder (dest, src.getFileName());
    if (target == juce::File())
    {
        setStatus (couldNotMove);
        return;
    }
    if (target.exists() || target.isSymbolicLink())
    {
        setStatus (where + " already has a folder called " + name + ". Rename one of them first; nothing was moved.");
        return;
    }
    const auto move = moveFolderKeepingLinks (src, target);
    if (move.outcome != LinkKeepingMove::Outcome::moved && move.throughFolderLink)
    {
        setStatus (folderLinkMessage);
        return;
    }
    if (move.outcome == LinkKeepingMove::Outcome::linksNotKept)
    {
        setStatus ("Could not move folder " + name + " to " + where + ": " + juce::String (move.links)
                   + " link(s) inside could not be made to lead to the same place from there. Nothing was moved.");
        return;
    }
    if (move.outcome == LinkKeepingMove::Outcome::tooLargeToCheck)
    {
        setStatus ("Could not move folder " + name + " to " + where
                   + ": the links inside could not all be checked first. Nothing was moved.");
        return;
    }
    if (move.outcome != LinkKeepingMove::Outcome::moved)
    {
        setStatus (couldNotMove);
        return;
    }

    followLoadedPresetInto (src, target);

    juce::String error;
    const auto followed = renameFavourites (src, target, error);

    markFolderGone (src);
    currentFolder = folderIndex;
    rebuildView();

    auto status = "Moved folder " + name + " to " + where + ", with everything in it.";
    if (move.links > 0)
        status << " " << juce::String (move.links) << " link(s) inside NO LONGER LEAD where they did: "
               << (move.throughFolderLink ? "a folder on the way is now a link, and the bank does not follow links to folders."
                                          : "they could not be written anew for the new place.");
    if (followed < 0)
        status << " " << juce::String (-followed)
               << " star(s) inside DID NOT FOLLOW: the destination folder's name holds a character the favorites list "
                  "cannot store. Rename it and star them again.";
    if (error.isNotEmpty())
        status << " The stars inside DID NOT FOLLOW: the favorites list could not be saved.";
    setStatus (status);
}
