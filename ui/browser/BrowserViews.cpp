// What the browser's two columns list and what clicks on them do: the folder walk, the Folder,
// Favorites and Search views, stars, the info strip's text for the selected preset.
#include "platform/DirectoryReader.h"
#include "platform/ProductConstants.h"
#include "presets/Favourites.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/PresetTexts.h"
#include "presets/SearchFolding.h"
#include "ui/browser/VNBankBrowser.h"
#include "ui/widgets/KeyboardFocus.h"
#include "ui/widgets/Palette.h"

#include <cerrno>
#include <unistd.h>


namespace
{
const juce::String middleDotSeparator { juce::CharPointer_UTF8 ("  \xc2\xb7  ") };
const juce::String folderJoiner { juce::CharPointer_UTF8 (" \xc2\xb7 ") };
const juce::String blackStar { juce::CharPointer_UTF8 ("\xe2\x98\x85") };
const juce::String whiteStar { juce::CharPointer_UTF8 ("\xe2\x98\x86") };

/** A folder's path below the bank root as the browser shows it ("Bass · Sub"), made safe to show. */
juce::String pathBelowRoot (const juce::File& folder, const juce::File& root)
{
    return sanitiseDisplayText (folder.getRelativePathFrom (root).replace ("/", folderJoiner));
}

bool isPrimaryClick (const juce::MouseEvent& e)
{
    return ! e.mods.isPopupMenu();
}

/** A click that ends a press whose hold already opened the menu. */
bool endsFiredHold (const HoldToMenu& hold, const juce::MouseEvent& e)
{
    return hold.firedPressTime.has_value() && *hold.firedPressTime == e.mouseDownTime;
}
} // namespace

//==============================================================================
// Folder column.

void collectFolders (const juce::File& folder, juce::StringArray& out)
{
    // The directory entries' own types: a walk that asked the file system about every preset beside
    // the folders would cost tens of milliseconds on a large bank. Links are never entered, so the
    // walk cannot loop, and a folder whose name is not UTF-8 is left out: no path can name it.
    const auto path = folder.getFullPathName();
    juce::StringArray here;
    {
        j294::DirectoryReader reader (folder);
        j294::DirectoryReader::Entry entry;
        while (reader.next (entry))
            if (entry.kind == j294::EntryKind::folder && ! entry.isHidden())
                if (const auto name = entry.name())
                    here.add (path + "/" + *name);
    }

    for (const auto& sub : here)
    {
        out.add (sub);
        collectFolders (juce::File (sub), out);
    }
}

int VNBankBrowser::CatModel::getNumRows()
{
    return owner != nullptr ? rowOfFolder (owner->folderPaths.size()) : 0;
}

void VNBankBrowser::CatModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (owner == nullptr)
        return;

    const auto& palette = Palette::get();
    const auto h = (float) height;
    const auto left = juce::roundToInt (0.4f * h);
    const auto right = juce::roundToInt (0.2f * h);
    const auto indent = juce::roundToInt (0.55f * h);

    if (rowIsSelected)
        g.fillAll (palette.selection);
    if (owner->dropHighlightRow == row)
    {
        g.fillAll (palette.selectionStrong);
        g.setColour (palette.accent);
        g.drawRect (0, 0, width, height, std::max (1, juce::roundToInt (0.1f * h)));
    }

    g.setFont (juce::Font (0.6f * h, rowIsSelected ? juce::Font::bold : juce::Font::plain));
    const auto drawAt = [&] (int x, const juce::String& text)
    { g.drawText (text, x, 0, width - x - right, height, juce::Justification::centredLeft, true); };

    if (row == favouritesViewRow)
    {
        g.setColour (palette.accent);
        drawAt (left, blackStar + "  Favorites (" + juce::String (owner->favourites.size()) + ")");
        return;
    }
    if (row == searchViewRow)
    {
        const auto searching = owner->viewMode == ViewMode::Search;
        g.setColour (searching ? palette.accent : palette.textMuted);
        // The search sign is drawn: the embedded typeface has no glyph for it.
        const auto side = 0.6f * h;
        const auto box = juce::Rectangle<float> ((float) left, 0.5f * (h - side), side, side);
        const auto lens = box.withSizeKeepingCentre (0.62f * side, 0.62f * side).translated (-0.1f * side, -0.1f * side);
        g.drawEllipse (lens, 0.11f * side);
        g.drawLine ({ lens.getCentre() + juce::Point<float> (0.22f * side, 0.22f * side), box.getBottomRight() }, 0.13f * side);
        drawAt (left + juce::roundToInt (side), searching ? "  Search (" + juce::String (owner->matchCount) + ")" : juce::String ("  Search (type above)"));
        return;
    }

    const auto index = folderIndexOfRow (row);
    if (index >= owner->folderPaths.size())
        return;
    g.setColour (rowIsSelected ? palette.text : palette.textMuted);
    const auto name = index == 0 ? juce::String ("All / root") : sanitiseDisplayText (juce::File (owner->folderPaths[index]).getFileName());
    drawAt (left + owner->folderDepth (index) * indent, name);
}

void VNBankBrowser::CatModel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (owner == nullptr)
        return;
    auto& browser = *owner;

    if (endsFiredHold (browser.folderHold, e) && isPrimaryClick (e))
        return;

    browser.folderClickedLast = true;
    const auto folder = folderIndexOfRow (row);
    if (row == favouritesViewRow)
    {
        browser.showFavourites();
    }
    else if (row == searchViewRow)
    {
        // The view changes only once something is typed.
        j294::grabFocusIfShowing (browser.searchBox);
    }
    else if (folder >= 0 && ! (browser.viewMode == ViewMode::Folder && browser.currentFolder == folder))
    {
        browser.showFolder (folder);
        browser.leaveSearch();
    }
    browser.folderList.selectRow (row);
    if (! isPrimaryClick (e))
        browser.showCatMenu (row, e);
}

void VNBankBrowser::CatModel::backgroundClicked (const juce::MouseEvent& e)
{
    if (owner != nullptr && ! isPrimaryClick (e))
        owner->showCatMenu (-1, e);
}

juce::var VNBankBrowser::CatModel::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    if (owner == nullptr || rows.size() != 1)
        return {};
    const auto index = folderIndexOfRow (rows[0]);
    if (index < 1 || index >= owner->folderPaths.size())
        return {};
    return folderDragPrefix + owner->folderPaths[index];
}

juce::String VNBankBrowser::folderDisplayPath (int folderIndex) const
{
    if (folderIndex < 1 || folderIndex >= folderPaths.size())
        return "All / root";
    return pathBelowRoot (juce::File (folderPaths[folderIndex]), juce::File (folderPaths[0]));
}

int VNBankBrowser::folderDepth (int folderIndex) const
{
    if (folderIndex < 1 || folderIndex >= folderPaths.size())
        return 0;
    const auto relative = juce::File (folderPaths[folderIndex]).getRelativePathFrom (juce::File (folderPaths[0]));
    return relative.retainCharacters ("/").length() + 1;
}

int VNBankBrowser::findFolderIndex (const juce::File& folder) const
{
    const auto path = folder.getFullPathName();
    return path.isEmpty() ? -1 : folderPaths.indexOf (path);
}

void VNBankBrowser::folderSelectionMoved (int row)
{
    folderClickedLast = true;
    if (row == favouritesViewRow)
    {
        showFavourites();
    }
    else if (const auto folder = folderIndexOfRow (row); folder >= 0)
    {
        // Unlike a click, a key move re-lists the folder even when it is already shown.
        showFolder (folder);
        leaveSearch();
    }
}

//==============================================================================
// Preset column and views.

void VNBankBrowser::rebuildView()
{
    rebuildListing();
    takeFingerprint();
}

void VNBankBrowser::takeFingerprint()
{
    // What the browser sees now, its own writes included, is what later scans are compared with. A
    // scan that started before saw less: the new generation keeps it from calling the difference a
    // change made outside.
    ++generation;
    const auto root = presetBankRoot();
    lastFingerprint = 0;
    if (root.isDirectory())
    {
        int noReads = 0;
        lastFingerprint = scanBankFolder (root, root, nullptr, nullptr, nullptr, noReads);
    }
}

void VNBankBrowser::rebuildListing()
{
    const auto rememberedFolder = folderPaths[currentFolder];
    const auto rememberedPreset = rowPaths[presetList.getSelectedRow()];

    folderPaths.clear();
    rowPaths.clear();
    hoverCache.clear();

    const auto root = presetBankRoot();
    if (! root.exists())
        createFolderInBank (root);

    juce::StringArray subFolders;
    collectFolders (root, subFolders);
    sortByNaturalPath (subFolders);
    folderPaths.add (root.getFullPathName());
    folderPaths.addArray (subFolders);

    currentFolder = 0;
    if (rememberedFolder.isNotEmpty())
        currentFolder = std::max (0, folderPaths.indexOf (rememberedFolder));

    // Favourites are never pruned against an empty or missing bank (an unmounted disk, say).
    // The first visible entry answers it; counting them all would look at every folder.
    bankHasEntries = hasVisibleEntries (root);
    pruneFavourites (bankHasEntries);
    reloadFavourites();

    switch (viewMode)
    {
        case ViewMode::Favorites: showFavourites(); break;
        case ViewMode::Search: runSearch(); break;
        case ViewMode::Folder: showFolder (currentFolder); break;
    }

    folderList.updateContent();
    folderList.selectRow (folderRowForView());

    if (rememberedPreset.isNotEmpty())
        for (int row = 0; row < rowPaths.size(); ++row)
            if (rowPaths[row] == rememberedPreset)
                presetList.selectRow (row);
}

void VNBankBrowser::rebuildViewLater()
{
    // Rebuilding the rows inside one of the list's own callbacks would pull them from under it.
    juce::MessageManager::callAsync ([browser = juce::Component::SafePointer<VNBankBrowser> (this)]
    {
        if (browser == nullptr || browser->viewMode == ViewMode::Folder)
            return;
        if (browser->viewMode == ViewMode::Favorites)
            browser->showFavourites();
        else
            browser->runSearch();
        browser->presetList.updateContent();
        browser->folderList.repaint();
    });
}

void VNBankBrowser::updateListsAfterViewChange()
{
    presetList.updateContent();
    presetList.deselectAllRows();
    presetList.repaint();
    infoText.clear();
    repaint();
}

void VNBankBrowser::showFolder (int folderIndex)
{
    if (! juce::isPositiveAndBelow (folderIndex, folderPaths.size()))
        return;

    currentFolder = folderIndex;
    viewMode = ViewMode::Folder;
    rowPaths.clear();

    const juce::File folder (folderPaths[folderIndex]);
    for (const auto& file : presetFilesIn (folder))
        rowPaths.add (file.getFullPathName());
    sortByNaturalPath (rowPaths);
    // Entered but not listed (a drop folder, or another user's that lets others through): its empty
    // column must not pass for an empty folder.
    folderUnlistable = rowPaths.isEmpty() && ::access (folder.getFullPathName().toRawUTF8(), R_OK) != 0 && errno == EACCES;

    for (int row = 1; row < rowPaths.size(); ++row)
    {
        if (juce::File (rowPaths[row]).getFileNameWithoutExtension().equalsIgnoreCase ("Default"))
        {
            rowPaths.move (row, 0);
            break;
        }
    }

    updateListsAfterViewChange();
}

void VNBankBrowser::showFavourites()
{
    viewMode = ViewMode::Favorites;
    rowPaths.clear();
    for (const auto& file : existingFavouriteFiles())
        rowPaths.add (file.getFullPathName());
    updateListsAfterViewChange();
}

int VNBankBrowser::getNumRows()
{
    return rowPaths.size();
}

juce::Rectangle<int> VNBankBrowser::starSquare (int rowHeight)
{
    const auto margin = std::max (2, rowHeight / 8);
    const auto side = std::max (12, rowHeight - 2 * margin);
    return { margin, margin, side, side };
}

void VNBankBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (! juce::isPositiveAndBelow (row, rowPaths.size()))
        return;

    const auto& palette = Palette::get();
    const auto h = (float) height;
    const auto file = juce::File (rowPaths[row]);

    if (rowIsSelected)
        g.fillAll (palette.selection);

    const auto star = starSquare (height);
    const auto starred = isRowFavourite (row);
    g.setColour (starred ? palette.accent : palette.textMuted);
    g.setFont (juce::Font (0.95f * (float) star.getWidth()));
    g.drawFittedText (starred ? blackStar : whiteStar, star, juce::Justification::centred, 1);

    const auto x = star.getWidth() + star.getX() + juce::roundToInt (0.3f * h);
    const auto right = juce::roundToInt (0.2f * h);
    auto available = std::max (0, width - x - right);

    if (viewMode != ViewMode::Folder)
    {
        const auto parent = file.getParentDirectory();
        const auto root = juce::File (folderPaths[0]);
        const auto folderText = parent == root ? juce::String ("root")
                                               : pathBelowRoot (parent, root);
        const juce::Font font (0.5f * h);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, folderText, 0.0f, 0.0f);
        const auto textWidth = (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
        const auto folderWidth = std::min (available / 2, textWidth + juce::roundToInt (0.4f * h));
        g.setColour (palette.textMuted);
        g.setFont (font);
        g.drawText (folderText, width - right - folderWidth, 0, folderWidth, height, juce::Justification::centredRight, true);
        available -= folderWidth;
    }

    g.setColour (palette.text);
    g.setFont (juce::Font (0.6f * h));
    g.drawText (sanitiseDisplayText (file.getFileNameWithoutExtension()), x, 0, available, height, juce::Justification::centredLeft, true);
}

void VNBankBrowser::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (endsFiredHold (presetHold, e) && isPrimaryClick (e))
        return;
    // The second click of a double-click: the double-click itself decides what happens.
    if (isPrimaryClick (e) && e.getNumberOfClicks() > 1)
        return;

    folderClickedLast = false;

    if (! isPrimaryClick (e))
    {
        presetList.selectRow (row);
        updateInfoStrip (row);
        showFileMenu (row, e);
        return;
    }

    if (juce::isPositiveAndBelow (row, rowPaths.size()) && starSquare (presetList.getRowHeight()).contains (e.getPosition()))
    {
        toggleFavourite (row);
        return;
    }

    updateInfoStrip (row);
    rowLoadedByClick = loadPresetRow (row, false) ? row : -1;
}

void VNBankBrowser::backgroundClicked (const juce::MouseEvent& e)
{
    if (! isPrimaryClick (e))
        showFileMenu (-1, e);
}

void VNBankBrowser::listBoxItemDoubleClicked (int row, const juce::MouseEvent& e)
{
    if (! juce::isPositiveAndBelow (row, rowPaths.size()))
        return;
    if (starSquare (presetList.getRowHeight()).contains (e.getPosition()))
        return;

    // The first click has loaded the row already, unless it failed: then the load is tried again and
    // its failure stays on show with the browser, even when the row is the preset loaded before.
    if (rowLoadedByClick == row && processor.getCurrentPresetFile().getFullPathName() == rowPaths[row])
        setBrowserVisible (false);
    else
        loadPresetRow (row, true);
}

juce::var VNBankBrowser::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    if (rows.size() != 1 || ! juce::isPositiveAndBelow (rows[0], rowPaths.size()))
        return {};
    return rowPaths[rows[0]];
}

void VNBankBrowser::toggleFavourite (int row)
{
    if (! juce::isPositiveAndBelow (row, rowPaths.size()))
        return;

    // The click does what the row's star shows it will, even when another instance changed the list
    // since this view last read it: an empty star stars, a filled one un-stars.
    const auto file = juce::File (rowPaths[row]);
    juce::String error;
    const auto nowStarred = setFavourite (file, ! isRowFavourite (row), error);
    if (error.isNotEmpty())
    {
        setStatus (error);
        return;
    }

    reloadFavourites();
    if (viewMode == ViewMode::Folder)
        presetList.repaintRow (row);
    else
        rebuildViewLater();
    folderList.repaint();
    setStatus (quotedDisplayName (file.getFileNameWithoutExtension()) + (nowStarred ? " starred." : " un-starred."));
}

void VNBankBrowser::updateInfoStrip (int row)
{
    if (! juce::isPositiveAndBelow (row, rowPaths.size()))
    {
        infoText.clear();
        repaint();
        return;
    }

    PresetData record;
    if (! readPresetFile (juce::File (rowPaths[row]), record))
    {
        infoText = "(unreadable preset)";
    }
    else
    {
        infoText = sanitiseDisplayText (record.note);
        if (! record.tags.isEmpty())
            infoText = sanitiseDisplayText (record.tags.joinIntoString (", ")) + middleDotSeparator + infoText;
    }
    repaint();
}

void VNBankBrowser::focusPresetList (bool selectFirst)
{
    if (selectFirst && presetList.getSelectedRow() < 0 && getNumRows() > 0)
        presetList.selectRow (0);
    j294::grabFocusIfShowing (presetList);
    folderClickedLast = false;
    updateInfoStrip (presetList.getSelectedRow());
}

void VNBankBrowser::selectLoadedPreset()
{
    const auto file = processor.getCurrentPresetFile();
    if (file == juce::File() || ! file.existsAsFile())
        return;

    if (viewMode == ViewMode::Folder)
    {
        const auto folder = folderPaths.indexOf (file.getParentDirectory().getFullPathName());
        if (folder >= 0)
        {
            if (folder != currentFolder)
                showFolder (folder);
            folderList.selectRow (rowOfFolder (folder));
        }
    }

    const auto row = rowPaths.indexOf (file.getFullPathName());
    if (row < 0)
        return;
    presetList.selectRow (row);
    folderClickedLast = false;
    rememberStepNeighbours (row);
}

juce::String VNBankBrowser::viewKey() const
{
    switch (viewMode)
    {
        case ViewMode::Favorites: return "*";
        case ViewMode::Search: return "?" + searchBox.getText();
        case ViewMode::Folder: break;
    }
    return "/" + folderPaths[currentFolder];
}

void VNBankBrowser::rememberStepNeighbours (int row)
{
    const auto rows = rowPaths.size();
    if (! juce::isPositiveAndBelow (row, rows))
    {
        stepPrevious.clear();
        stepNext.clear();
        stepViewKey.clear();
        return;
    }
    stepPrevious = rowPaths[(row + rows - 1) % rows];
    stepNext = rowPaths[(row + 1) % rows];
    stepViewKey = viewKey();
}

juce::String VNBankBrowser::hoverDetailText (const juce::StringArray& tags, const juce::String& description)
{
    juce::String text;
    if (! tags.isEmpty())
        text << middleDotSeparator << sanitiseDisplayText (tags.joinIntoString (", "));
    const auto note = sanitiseDisplayText (description);
    text << (note.isNotEmpty() ? middleDotSeparator + note : juce::String ("  (no description)"));
    return text;
}

//==============================================================================
// Search.

void VNBankBrowser::runSearch()
{
    const auto words = splitSearchTokens (searchBox.getText());
    if (words.isEmpty())
    {
        leaveSearch();
        return;
    }

    viewMode = ViewMode::Search;
    rowPaths.clear();
    matchCount = 0;

    if (bankIndex != nullptr)
    {
        for (const auto& entry : bankIndex->entries)
        {
            if (isGone (entry.file))
                continue;
            const auto matchesAll = std::all_of (words.begin(), words.end(), [&entry] (const juce::String& word)
                                                 { return matchesSearchToken (word, entry.searchText, entry.foldedTags); });
            if (! matchesAll)
                continue;
            // The scan made each entry's key: building them here would hold the message thread for
            // tens of milliseconds per keystroke on a large bank. Asked only of matches, since folding a
            // key for the lookup costs about as much as matching the words.
            if (favouritesOnly && (entry.bankKey.isEmpty() || ! favouriteKeys.contains (entry.bankKey)))
                continue;
            ++matchCount;
            if (rowPaths.size() < maxSearchRows)
                rowPaths.add (entry.file.getFullPathName());
        }
    }

    counterLabel.setText (juce::String (rowPaths.size()) + " / " + juce::String (matchCount), juce::dontSendNotification);
    updateListsAfterViewChange();
    folderList.repaint();
}

void VNBankBrowser::leaveSearch()
{
    searchBox.setText ({}, false);
    matchCount = 0;
    counterLabel.setText ({}, juce::dontSendNotification);
    if (viewMode == ViewMode::Search)
    {
        showFolder (currentFolder);
        folderList.selectRow (rowOfFolder (currentFolder));
    }
    folderList.repaint();
    repaint();
}

bool VNBankBrowser::isGone (const juce::File& file) const
{
    const auto path = file.getFullPathName();
    if (goneSet.count (path) != 0)
        return true;
    return std::any_of (goneFolders.begin(), goneFolders.end(), [&path] (const juce::String& folder)
                        { return path.startsWith (folder); });
}

void VNBankBrowser::markGone (const juce::File& file)
{
    goneSet.insert (file.getFullPathName());
    ++generation;
}

void VNBankBrowser::markFolderGone (const juce::File& folder)
{
    goneFolders.push_back (folder.getFullPathName() + "/");
    ++generation;
}
