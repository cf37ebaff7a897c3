// Descriptions and tags: the description-and-tags form, one-click tag toggling and the tag menu
// with the bank's most used tags.
#include "ui/browser/VNBankBrowser.h"

#include "presets/PresetFile.h"
#include "presets/PresetRules.h"
#include "presets/PresetTexts.h"
#include "presets/SavePlanning.h"
#include "presets/SearchFolding.h"
#include "ui/editor/PluginEditor.h"
#include "ui/widgets/KeyboardFocus.h"
#include "ui/widgets/Palette.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
enum TagMenuId
{
    // Both "New tag..." and "More tags..." use this id. Tag rows take ids counting up from
    // firstTagId, and id minus firstTagId indexes the tag list built with the menu.
    editFormId = 1,
    firstTagId = 100
};

/** One tag of the bank: its folded form (what makes two spellings one tag), the spelling met first
    in index order and how many times presets carry it. */
struct BankTag
{
    juce::String folded;
    juce::String display;
    int uses = 0;
};

/** Most used first; equal counts alphabetically by folded text, ignoring case. */
void sortTagsByUse (std::vector<BankTag>& tags)
{
    // Uses a stable sort so that equal counts with names differing only in case keep their index
    // order. For example, lead 5, bass 3 and pad 3 sort as lead, bass, pad.
    std::stable_sort (tags.begin(), tags.end(), [] (const BankTag& a, const BankTag& b)
    {
        if (a.uses != b.uses)
            return a.uses > b.uses;
        return a.folded.compareIgnoreCase (b.folded) < 0;
    });
}

/** The tags of the last finished scan, counted by folded form and sorted by use; empty without one. */
struct BankTagStatistics
{
    explicit BankTagStatistics (const BankIndex* index)
    {
        if (index == nullptr)
            return;

        // Maps each folded tag to its slot in byUse. The first spelling met becomes the displayed
        // one, and later spellings that fold the same way only add to its count.
        std::unordered_map<juce::String, size_t> position;
        for (const auto& entry : index->entries)
        {
            // The scan folds every tag it reads; folding again is only for an entry that lacks them.
            const auto prefolded = entry.foldedTags.size() == entry.tags.size();
            for (int i = 0; i < entry.tags.size(); ++i)
            {
                const auto folded = prefolded ? entry.foldedTags[i] : foldForSearch (entry.tags[i]);
                // A tag that folds to nothing is left uncounted.
                if (folded.isEmpty())
                    continue;
                const auto [found, isNew] = position.try_emplace (folded, byUse.size());
                if (isNew)
                    byUse.push_back ({ folded, entry.tags[i], 0 });
                ++byUse[found->second].uses;
            }
        }

        // The counts go into the lookup map before sorting, because the slots in position refer to
        // byUse's unsorted order; after sorting, lookups go by folded text.
        for (const auto& tag : byUse)
            uses[tag.folded] = tag.uses;
        sortTagsByUse (byUse);
    }

    int usesOf (const juce::String& folded) const
    {
        const auto found = uses.find (folded);
        return found != uses.end() ? found->second : 0;
    }

    std::vector<BankTag> byUse;
    std::unordered_map<juce::String, int> uses;
};

juce::String shownName (const juce::File& file)
{
    return sanitiseDisplayText (file.getFileNameWithoutExtension());
}

/** Whether a write to the file should renew the loaded preset's recorded time: only when the file is
    the loaded preset and was not changed by anyone else since it was loaded. Renewing it over such a
    change would let the next SAVE overwrite that change without the changed-on-disk refusal. */
bool recordFollowsWrite (PluginProcessor& processor, const juce::File& file)
{
    // A loaded preset that is already stale stays stale after the write, so SAVE still refuses to
    // overwrite.
    const auto loaded = processor.getLoadedPresetRecord();
    return loaded.file == file && ! isStale (file, loaded.stamp);
}
} // namespace

//==============================================================================
void VNBankBrowser::doEditMetadata()
{
    // Needs a selected row and opens the form for that row's file.
    const auto row = presetList.getSelectedRow();
    if (! juce::isPositiveAndBelow (row, rowPaths.size()))
    {
        setStatus ("Select a preset first, then EDIT DESCRIPTION AND TAGS.");
        return;
    }
    editMetadataOf (juce::File (rowPaths[row]));
}

void VNBankBrowser::editMetadataOf (const juce::File& file)
{
    // The form opens only for a file that can be read. An unreadable file gives one of two
    // messages, depending on whether it still exists.
    PresetData record;
    if (! readPresetFile (file, record))
    {
        setStatus (file.existsAsFile() ? juce::String ("Could not read that file.")
                                       : juce::String ("That preset moved or vanished; ") + "nothing was changed" + ".");
        return;
    }

    resetSavePanel();
    metadataMode = true;

    auto& panel = savePanel;
    panel.nameEditor.setReadOnly (true);
    panel.nameEditor.setColour (juce::TextEditor::textColourId, Palette::get().textDim);
    panel.nameEditor.applyColourToAllText (Palette::get().textDim);
    panel.nameEditor.setText (file.getFileNameWithoutExtension(), false);
    panel.nameLabel.setText ("NAME (fixed - this edits the description and tags only)", juce::dontSendNotification);
    panel.descriptionEditor.setText (applyModeNote (record.note, false, 0), false);
    panel.tagsEditor.setText (normaliseTagList (record.tags), false);
    panel.noteText.clear();
    panel.updateDescriptionCounter();
    panel.updateTagsCounter();

    setSavePanelAction ([this, file]
    {
        const auto description = savePanel.descriptionEditor.getText();
        const auto tagsText = savePanel.tagsEditor.getText();
        if (! checkDescription (description) || ! checkTags (tagsText))
            return;

        // Checked again at confirm time, because the file can be moved or deleted while the form
        // is open.
        if (! file.existsAsFile())
        {
            setStatus (quotedDisplayName (file.getFileNameWithoutExtension()) + " is gone (moved or deleted outside J294). Nothing was written.");
            return;
        }

        // Decided before the write, because afterwards the file carries this write's own change
        // and would no longer match the recorded stamp.
        const auto renewRecord = recordFollowsWrite (processor, file);
        const auto written = updatePresetMetadata (file, description, splitTags (tagsText));
        if (! written)
        {
            setStatus (written.reason.isNotEmpty() ? written.reason : "Could not update that preset's description and tags.");
            return;
        }
        if (renewRecord)
            processor.renewLoadedPresetStamp (file);
        takeFingerprint();

        closeSavePanel();
        updateInfoStrip (presetList.getSelectedRow());
        // Folder rows do not depend on descriptions or tags. The other views may filter on them,
        // so they are rebuilt later.
        if (viewMode != ViewMode::Folder)
            rebuildViewLater();
        auto status = "Description and tags updated for " + quotedDisplayName (file.getFileNameWithoutExtension()) + ".";
        if (! written.confirmed())
            status << " " << unconfirmedNoteFor (written);
        setStatus (status);
    });

    panel.setVisible (true);
    panel.toFront (true);
    j294::grabFocusIfShowing (panel.descriptionEditor);
}

//==============================================================================
void VNBankBrowser::toggleTag (const juce::File& file, const juce::String& tag)
{
    PresetData record;
    if (! readPresetFile (file, record))
    {
        setStatus ("Could not read that preset.");
        return;
    }

    auto tags = record.tags;
    // Matching ignores case, and only the first matching tag is removed.
    const auto existing = std::find_if (tags.begin(), tags.end(), [&tag] (const juce::String& t) { return t.equalsIgnoreCase (tag); });
    const auto removal = existing != tags.end();
    if (removal)
    {
        tags.remove (static_cast<int> (existing - tags.begin()));
    }
    else
    {
        // Only an added tag is validated, first on its own and then as part of the full list
        // joined with ", ".
        if (const auto problem = validateTag (tag); problem.isNotEmpty())
        {
            setStatus (capitaliseFirstLetter (problem));
            return;
        }
        tags.add (tag);
        if (! checkTags (tags.joinIntoString (", ")))
            return;
    }

    const auto renewRecord = recordFollowsWrite (processor, file);
    // The stored note is written back unchanged, so that toggling a tag never alters the
    // description.
    const auto written = updatePresetMetadata (file, record.note, tags);
    if (! written)
    {
        setStatus (written.reason.isNotEmpty() ? written.reason : "Could not update that preset's tags.");
        return;
    }
    if (renewRecord)
        processor.renewLoadedPresetStamp (file);
    takeFingerprint();

    if (viewMode != ViewMode::Folder)
        rebuildViewLater();
    updateInfoStrip (presetList.getSelectedRow());
    auto status = quotedDisplayName (tag) + (removal ? " removed from " : " added to ") + quotedDisplayName (file.getFileNameWithoutExtension()) + ".";
    if (! written.confirmed())
        status << " " << unconfirmedNoteFor (written);
    setStatus (status);
}

//==============================================================================
void VNBankBrowser::buildTagMenu (const juce::File& file, InlineMenu::Page& items, juce::StringArray& tagList)
{
    // Lists the preset's own tags first, ticked, then the bank's tags by use that the preset
    // lacks, capped at maxTags rows in total. Each row shows the tag's bank count, for example
    // "pad  (12)". An unreadable preset gets only a header and a disabled line.
    items.clear();
    tagList.clear();

    PresetData record;
    const auto readable = readPresetFile (file, record);
    items.push_back (InlineMenu::makeHeader (shownName (file) + " - tags"));
    if (! readable)
    {
        items.push_back (InlineMenu::makeItem (0, "(could not read that preset)", false));
        return;
    }

    const BankTagStatistics bank (bankIndex.get());
    std::unordered_set<juce::String> listed;
    const auto addTagRow = [&] (const juce::String& tag, const juce::String& folded, bool ticked)
    {
        const auto id = firstTagId + tagList.size();
        tagList.add (tag);
        listed.insert (folded);
        items.push_back (InlineMenu::makeItem (id, sanitiseDisplayText (tag) + "  (" + juce::String (bank.usesOf (folded)) + ")", true, ticked));
    };

    for (const auto& tag : record.tags)
    {
        if (tagList.size() >= PresetLimits::maxTags)
            break;
        // The preset's own spelling is listed, but its folded form goes into listed, so a bank
        // spelling that folds the same way is not listed twice.
        addTagRow (tag, foldForSearch (tag), true);
    }

    for (const auto& tag : bank.byUse)
    {
        if (tagList.size() >= PresetLimits::maxTags)
            break;
        if (listed.count (tag.folded) == 0)
            addTagRow (tag.display, tag.folded, false);
    }

    items.push_back (InlineMenu::makeSeparator());
    items.push_back (InlineMenu::makeItem (editFormId, "New tag..."));
    const auto bankTags = static_cast<int> (bank.byUse.size());
    // The total can exceed the rows listed because of the maxTags cap; in that case a second entry
    // points to the form.
    if (bankTags > tagList.size())
        items.push_back (InlineMenu::makeItem (editFormId, "More tags... (" + juce::String (bankTags) + " in the bank)"));
}

void VNBankBrowser::showTagMenu (const juce::File& file, const juce::MouseEvent& event)
{
    InlineMenu::Page items;
    juce::StringArray tagList;
    buildTagMenu (file, items, tagList);

    // The SafePointer makes a result arriving after the browser is gone do nothing. The file and
    // tag list are captured by value, so a result maps onto the menu as it was built.
    juce::Component::SafePointer<VNBankBrowser> browser (this);
    showBrowserMenu (event, std::move (items), [browser, file, tagList] (int result)
    {
        if (browser != nullptr)
            browser->handleTagMenuResult (file, tagList, result);
    });
}

void VNBankBrowser::handleTagMenuResult (const juce::File& file, const juce::StringArray& tagList, int result)
{
    // Both editFormId items lead here: the row matching the file is selected and the form opens
    // for that file.
    if (result == editFormId)
    {
        // New or further tags are typed in the form, for the preset the menu was opened on even when
        // the selection moved meanwhile.
        for (int row = 0; row < rowPaths.size(); ++row)
        {
            if (rowPaths[row] == file.getFullPathName())
            {
                presetList.selectRow (row);
                folderClickedLast = false;
            }
        }
        editMetadataOf (file);
        return;
    }

    // Any result below firstTagId or past the list, such as a dismissed menu, is ignored.
    const auto index = result - firstTagId;
    if (juce::isPositiveAndBelow (index, tagList.size()))
        toggleTag (file, tagList[index]);
}

void VNBankBrowser::tagsButtonClicked()
{
    const auto row = presetList.getSelectedRow();
    if (! juce::isPositiveAndBelow (row, rowPaths.size()))
    {
        setStatus ("Select a preset first; TAGS edits the tags of one preset.");
        return;
    }

    // Without a parent PluginEditor no menu can be shown, and the call returns silently.
    auto* editor = findParentComponentOfClass<PluginEditor>();
    if (editor == nullptr)
        return;

    const juce::File file (rowPaths[row]);
    InlineMenu::Page items;
    juce::StringArray tagList;
    buildTagMenu (file, items, tagList);

    juce::Component::SafePointer<VNBankBrowser> browser (this);
    editor->showInlineMenu (&tagsButton, { 0, tagsButton.getHeight() }, std::move (items), [browser, file, tagList] (int result)
    {
        if (browser != nullptr)
            browser->handleTagMenuResult (file, tagList, result);
    });
}
