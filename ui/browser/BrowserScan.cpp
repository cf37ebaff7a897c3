// Background rescans of the bank while the browser is open, and the info strip's hover help and
// default text, which read the scanned index.
#include "presets/PresetFile.h"
#include "presets/PresetRules.h"
#include "presets/PresetTexts.h"
#include "processor/GlobalSettings.h"
#include "ui/browser/VNBankBrowser.h"

//==============================================================================
// Rescans.

void VNBankBrowser::startScan()
{
    // A scan that is already running is not restarted. Changes made meanwhile are caught by a
    // later scan, because applyNewIndex compares generations.
    if (fingerprintThread.isThreadRunning())
        return;
    // Written only while no scan runs; the scan copies both when it starts.
    fingerprintThread.previous = bankIndex;
    // The generation is handed back through applyNewIndex as scanGeneration, which tells whether
    // the browser changed the bank after this scan began.
    fingerprintThread.generation = generation;
    fingerprintThread.startThread();
}

namespace
{
juce::String unshowableNamesMessage (int count)
{
    // Chooses singular or plural wording: 1 gives "1 file or folder in the bank has a name … so it
    // is left out", and 3 gives "3 files or folders in the bank have names … so they are left
    // out".
    const auto one = count == 1;
    return juce::String (count) + (one ? " file or folder in the bank has a name" : " files or folders in the bank have names")
           + " that cannot be shown (not UTF-8 text), so " + (one ? "it is" : "they are")
           + " left out. Rename " + (one ? "it" : "them") + " in a file manager to see " + (one ? "it" : "them") + " here.";
}

const juce::String unlistableFolderText { "this folder's presets cannot be listed: its permissions do not let J294 read it." };

const juce::String unreadableFoldersMessage {
    "Part of the bank could not be read (a folder there does not let J294 open it, or one is nested too deep), "
    "so the presets there are left out."
};
} // namespace

void VNBankBrowser::applyNewIndex (juce::int64 fingerprint, std::shared_ptr<BankIndex> index, int scanGeneration)
{
    // All messages are gathered into one status and set once at the end. A null index skips the
    // index work but still runs the fingerprint comparison.
    juce::String status;
    // Said once each time the browser is shown, and again when the number changes; not on every
    // rescan, which would hold the status line for good.
    if (index != nullptr && isVisible() && index->unshowableNames != reportedUnshowableNames)
    {
        // Counts are recorded only while the browser is visible, so a change seen while it is
        // hidden is still reported later. A count that drops to zero is recorded without any
        // message.
        reportedUnshowableNames = index->unshowableNames;
        if (reportedUnshowableNames > 0)
            status = unshowableNamesMessage (reportedUnshowableNames);
    }
    if (index != nullptr && isVisible() && index->unreadableFolders != reportedUnreadableFolders)
    {
        reportedUnreadableFolders = index->unreadableFolders;
        if (reportedUnreadableFolders > 0)
            status << (status.isEmpty() ? "" : " ") << unreadableFoldersMessage;
    }

    if (index != nullptr)
    {
        // The index is kept even when the browser is hidden, so hover help and search use it when
        // the browser is shown again.
        bankIndex = std::move (index);
        // A scan started after the browser's own moves and deletions already reflects them.
        if (scanGeneration == generation)
        {
            // Cleared only when no browser change came after this scan started. For example, if a
            // rename raised generation from 4 to 5 while a scan begun at 4 ran, that scan's index
            // may still list the old path, so goneSet goes on hiding it.
            goneSet.clear();
            goneFolders.clear();
        }
        if (! isVisible())
            return;

        // Search results are re-run on the new index, but not while the save panel is open. The
        // selected path is remembered and selected again by path, because rows can shift.
        if (viewMode == ViewMode::Search && ! isSavePanelVisible())
        {
            const auto selected = rowPaths[presetList.getSelectedRow()];
            runSearch();
            presetList.updateContent();
            if (selected.isNotEmpty())
                reselectRowByPath (selected);
        }
        repaint();
    }

    // A scan that started before the browser's own last change cannot tell that change from one made
    // outside; the next one can.
    if (isVisible() && scanGeneration == generation && fingerprint != lastFingerprint && ! isSavePanelVisible())
    {
        // lastFingerprint moves only here, so a change skipped while the browser was hidden or the
        // panel was open is acted on by a later scan. The changed-on-disk sentence goes in front
        // of any earlier messages.
        lastFingerprint = fingerprint;
        rebuildView();
        status = "The bank changed on disk; the list has been re-read." + (status.isEmpty() ? juce::String() : " " + status);
    }
    if (status.isNotEmpty())
        setStatus (status);
}

//==============================================================================
// Info strip.

namespace
{
const juce::String unreadableLine { "  (unreadable preset)" };

struct HelpSentence
{
    const juce::Component* control;
    juce::String text;
};
} // namespace

void VNBankBrowser::updateHoverHelp()
{
    // Over a preset row, shows its name followed by its tags and description. Elsewhere, with
    // tooltips on, shows the help sentence of the control under the mouse. Repaints only when the
    // text changes.
    const auto position = mousePosition();
    juce::String text;

    const auto listPosition = position - presetList.getPosition();
    // A position outside the list gives -1, which the range check below rejects as no row.
    const auto row = presetList.getBounds().contains (position)
                         ? presetList.getRowContainingPosition (listPosition.x, listPosition.y)
                         : -1;

    if (juce::isPositiveAndBelow (row, rowPaths.size()))
    {
        const auto& path = rowPaths[row];
        const juce::File file (path);
        const auto modificationTime = file.getLastModificationTime().toMilliseconds();
        juce::String line;

        const BankIndex::Entry* indexed = nullptr;
        if (bankIndex != nullptr)
            if (const auto found = bankIndex->byPath.find (path); found != bankIndex->byPath.end())
                indexed = &bankIndex->entries[(size_t) found->second];

        // Details are taken from three sources in order: the scanned index entry if its
        // modification time still matches, then the hover cache if it matches, and otherwise a
        // fresh read of the file. A mismatched time means the file changed after the scan or the
        // cached read.
        if (indexed != nullptr && indexed->wasRead && indexed->modificationTime == modificationTime)
        {
            line = indexed->readOk ? hoverDetailText (indexed->tags, indexed->description) : unreadableLine;
        }
        else if (const auto cached = hoverCache.find (path);
                 cached != hoverCache.end() && cached->second.modificationTime == modificationTime)
        {
            line = cached->second.text;
        }
        else
        {
            PresetData record;
            line = readPresetFile (file, record) ? hoverDetailText (record.tags, record.note) : unreadableLine;
            // The entry is cached by path together with its modification time, so a later edit to
            // the file forces a fresh read.
            hoverCache[path] = { modificationTime, line };
        }
        text = sanitiseDisplayText (file.getFileNameWithoutExtension()) + line;
    }
    else if (isTooltipOn())
    {
        const auto presetListHelp =
            viewMode == ViewMode::Favorites ? juce::String ("Starred presets from across the bank. Click a preset's star to unstar it.")
            : viewMode == ViewMode::Search  ? juce::String ("Presets matching every word you typed. Click to load; double-click to load and close.")
            : folderUnlistable              ? capitaliseFirstLetter (unlistableFolderText)
                                            : juce::String ("Click to load; double-click to load and close. Click the star to add a favorite. Right-click for more.");
        // The first visible control whose bounds contain the mouse wins, so order in this list
        // only matters where bounds overlap.
        const HelpSentence sentences[] = {
            { &folderList, "Click a folder to show its presets. Drag a preset onto a folder to move it. Right-click to add, rename, or delete." },
            { &presetList, presetListHelp },
            { &newFolderButton, "Creates a folder inside the selected folder." },
            { &saveButton, "Overwrites the preset you loaded, in its own folder, keeping its name and description. Nothing loaded? Use SAVE AS." },
            { &saveAsButton, "Names a new preset." },
            { &renameButton, folderClickedLast ? juce::String ("Renames the FOLDER highlighted on the left, because that is what you clicked last. "
                                                               "The presets inside keep their own names untouched.")
                                               : juce::String ("Renames the selected preset and re-edits its description. ")
                                                     + "Click a folder on the left first if you mean to rename the folder." },
            { &deleteButton, folderClickedLast ? "Moves the selected folder and everything in it to the Trash." : "Moves the selected preset to the Trash." },
            { &closeButton, "Closes the browser. Nothing is saved or discarded by closing." },
            { &searchBox, "Search names, folders, descriptions, and tags. Start a word with # to search tags only." },
            { &tagsButton, "Add or remove tags for this preset. Choose New tag... to create one." },
            { &starButton, "While lit, search results are restricted to favorites. It stacks with the search box; nothing else does." },
        };
        for (const auto& sentence : sentences)
        {
            if (sentence.control->isVisible() && sentence.control->getBounds().contains (position))
            {
                text = sentence.text;
                break;
            }
        }
    }

    if (text != hoverText)
    {
        hoverText = text;
        repaint();
    }
}

juce::String VNBankBrowser::defaultInfoText() const
{
    // Checked in order: an unlistable folder, then any non-search view, then a search with no
    // index yet, then more matches than can be listed, then some matches, then none.
    if (viewMode == ViewMode::Folder && folderUnlistable)
        return unlistableFolderText;
    if (viewMode != ViewMode::Search)
        return "hover a preset to read what it does. Click loads; double-click loads and closes.";

    const auto query = searchBox.getText().trim();
    if (bankIndex == nullptr)
        return "still reading the bank - \"" + query + "\" will be answered as soon as the first pass finishes.";

    const auto unread = bankIndex->unreadCount;
    // When there are more matches than maxSearchRows, only that many are listed, and the count
    // asks for a narrower query before anything else is said.
    if (matchCount > maxSearchRows)
        return "showing the first " + juce::String (maxSearchRows) + " of " + juce::String (matchCount) + " matches - type another word.";

    if (matchCount > 0)
    {
        auto text = juce::String (matchCount) + " match" + (matchCount == 1 ? "" : "es") + " for \"" + query
                    + "\" - the folder each one lives in is on the right.";
        if (unread > 0)
            text << " Still reading " << unread << " presets.";
        return text;
    }

    // While presets are still unread, "no match" is only provisional, so the total number of
    // entries is given for scale.
    if (unread > 0)
        return "no match yet for \"" + query + "\" - still reading " + juce::String (unread) + " of "
               + juce::String ((int) bankIndex->entries.size()) + " presets.";

    auto text = "nothing matches \"" + query + "\". Descriptions and tags are searched too; type #tag to search tags only.";
    // Only the "nothing matches" message names the lit star as a reason.
    if (favouritesOnly)
        text << " The star is lit, so only favorites were considered.";
    return text;
}
