// The browser's context menus on the folder and preset columns. Each row only starts an operation
// of its own; a menu keeps the file or folder it was opened on, and acts on that.
#include "ui/browser/VNBankBrowser.h"

#include "presets/PresetBank.h"
#include "presets/PresetTexts.h"
#include "ui/editor/PluginEditor.h"

namespace
{
// Result ids of the folder-column menu. Any other result reaches the switch's default branch and
// does nothing.
enum CatMenuId
{
    newFolderId = 1,
    renameFolderId = 2,
    deleteFolderId = 3,
    showFolderId = 4
};

// Result ids of the preset-column menu. The handler drops the preset-bound ids when the menu was
// opened without a preset row.
enum FileMenuId
{
    loadPresetId = 1,
    saveHereId = 2,
    renamePresetId = 3,
    deletePresetId = 4,
    showPresetId = 5,
    startupDefaultId = 6,
    editMetadataId = 7,
    tagsId = 8
};

/** The folder a folder-column row stands for: none for the two views, the bank root, the empty space
    and rows past the list. */
juce::File folderOfRow (const juce::StringArray& folderPaths, int row)
{
    // Worked example: with folderPaths holding the root and two folders, indices 1 and 2 give
    // those folders, while 0 or 3 give juce::File().
    const auto index = VNBankBrowser::folderIndexOfRow (row);
    // Index 0 is the bank root.
    return index >= 1 && index < folderPaths.size() ? juce::File (folderPaths[index]) : juce::File();
}
} // namespace

void VNBankBrowser::showBrowserMenu (const juce::MouseEvent& event, InlineMenu::Page items, std::function<void (int)> onResult)
{
    // Without a PluginEditor ancestor no menu is shown and onResult is never called.
    auto* editor = findParentComponentOfClass<PluginEditor>();
    if (editor == nullptr)
        return;
    // Anchored on the browser, which outlives the row component the click came from.
    const auto at = getLocalPoint (event.eventComponent, event.getPosition());
    editor->showInlineMenu (this, at, std::move (items), std::move (onResult));
}

void VNBankBrowser::showInFileManager (const juce::File& fileOrFolder)
{
    // A file manager is opened on a folder; a preset shows as its folder.
    const auto folder = fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory();
    // When openExternally is empty nothing happens and no status is set. The path is shown only
    // when the call reports failure.
    if (openExternally && ! openExternally (folder.getFullPathName()))
        setStatus ("Could not open the folder: no file manager could be started. It is at "
                   + sanitiseDisplayText (folder.getFullPathName()) + ".");
}

//==============================================================================
InlineMenu::Page VNBankBrowser::buildCatMenuItems (int row) const
{
    // The two view rows offer only a header and the show item. In the handler their folder is
    // empty, so showing falls back to presetBankRoot().
    if (row == favouritesViewRow || row == searchViewRow)
        return { InlineMenu::makeHeader (row == favouritesViewRow ? "Favorites" : "Search"),
                 InlineMenu::makeItem (showFolderId, "Show preset bank in file manager") };

    const auto folder = folderOfRow (folderPaths, row);
    const auto isFolder = folder != juce::File();
    // The root and the empty space are headed "Preset bank". New folder is offered on every
    // non-view row.
    InlineMenu::Page items { InlineMenu::makeHeader (isFolder ? folder.getFileName() : juce::String ("Preset bank")),
                             InlineMenu::makeItem (newFolderId, "New folder...") };
    if (isFolder)
    {
        // A "+" marks a count that did not finish: 12 presets counted with complete false reads
        // "Delete folder (12+ presets)...".
        const auto contents = countFolderContents (folder);
        const auto presets = juce::String (contents.presets) + (contents.complete ? "" : "+");
        items.push_back (InlineMenu::makeItem (renameFolderId, "Rename folder..."));
        items.push_back (InlineMenu::makeItem (deleteFolderId, contents.presets > 0 ? "Delete folder (" + presets + " presets)..."
                                                                                    : juce::String ("Delete folder...")));
    }
    items.push_back (InlineMenu::makeSeparator());
    items.push_back (InlineMenu::makeItem (showFolderId, "Show in file manager"));
    return items;
}

void VNBankBrowser::showCatMenu (int row, const juce::MouseEvent& event)
{
    // The folder is captured when the menu opens, so the choice acts on the row that was clicked
    // even if the lists are rebuilt before it is made.
    const auto folder = folderOfRow (folderPaths, row);
    // The menu can outlive the browser. The SafePointer becomes null then, and the callback
    // returns without acting.
    juce::Component::SafePointer<VNBankBrowser> browser (this);
    showBrowserMenu (event, buildCatMenuItems (row), [browser, folder] (int result)
    {
        if (browser == nullptr)
            return;
        const auto isFolder = folder != juce::File();
        switch (result)
        {
            case newFolderId: browser->doNewFolder(); break;
            // Rename and delete are skipped when the captured folder is empty, so the root and
            // view rows cannot be renamed or deleted through this menu.
            case renameFolderId: if (isFolder) browser->beginFolderRename (folder); break;
            case deleteFolderId: if (isFolder) browser->deleteFolder (folder); break;
            case showFolderId: browser->showInFileManager (isFolder ? folder : presetBankRoot()); break;
            default: break;
        }
    });
}

//==============================================================================
InlineMenu::Page VNBankBrowser::buildFileMenuItems (int row) const
{
    // True only for a row inside rowPaths; empty space or rows past the end give false. The preset
    // items are then built disabled through makeItem's third argument.
    const auto hasPreset = juce::isPositiveAndBelow (row, rowPaths.size());
    juce::String header;
    if (hasPreset)
        header = juce::File (rowPaths[row]).getFileNameWithoutExtension();
    else if (viewMode == ViewMode::Folder)
        header = juce::File (folderPaths[currentFolder]).getFileName();
    else
        header = viewMode == ViewMode::Favorites ? "Favorites" : "Search";

    return {
        InlineMenu::makeHeader (header),
        InlineMenu::makeItem (loadPresetId, "Load preset", hasPreset),
        InlineMenu::makeSeparator(),
        InlineMenu::makeItem (saveHereId, "Save here...", viewMode == ViewMode::Folder),
        InlineMenu::makeItem (renamePresetId, "Rename...", hasPreset),
        InlineMenu::makeItem (editMetadataId, "Edit description and tags...", hasPreset),
        InlineMenu::makeItem (tagsId, "Tags", hasPreset),
        InlineMenu::makeItem (deletePresetId, "Delete", hasPreset),
        InlineMenu::makeSeparator(),
        InlineMenu::makeItem (startupDefaultId, "Save these settings as the startup default"),
        InlineMenu::makeSeparator(),
        InlineMenu::makeItem (showPresetId, "Show in file manager"),
    };
}

void VNBankBrowser::showFileMenu (int row, const juce::MouseEvent& event)
{
    const auto hasPreset = juce::isPositiveAndBelow (row, rowPaths.size());
    const auto file = hasPreset ? juce::File (rowPaths[row]) : juce::File();
    // The show target when no preset was clicked: the bank root in the views, the current folder
    // in Folder view, or an empty File if currentFolder is out of range.
    const auto target = viewMode != ViewMode::Folder                           ? presetBankRoot()
                        : juce::isPositiveAndBelow (currentFolder, folderPaths.size()) ? juce::File (folderPaths[currentFolder])
                                                                                        : juce::File();
    // The tag menu opens where this one did, after this one has closed.
    const auto click = event.getEventRelativeTo (this);

    juce::Component::SafePointer<VNBankBrowser> browser (this);
    showBrowserMenu (event, buildFileMenuItems (row), [browser, file, target, hasPreset, click] (int result)
    {
        if (browser == nullptr)
            return;
        // Checked again in case a preset-bound id arrives for a menu opened without a preset.
        if (! hasPreset && (result == loadPresetId || result == renamePresetId || result == deletePresetId
                            || result == editMetadataId || result == tagsId))
            return;

        switch (result)
        {
            case loadPresetId:
            {
                // The path is looked up again because the rows may have changed since the menu
                // opened. When it is not listed, the message depends on whether the file still
                // exists.
                const auto found = browser->rowPaths.indexOf (file.getFullPathName());
                if (found >= 0)
                    browser->loadPresetRow (found, true);
                else
                    browser->setStatus (file.existsAsFile() ? juce::String ("Could not read that file.")
                                                            : juce::String ("That preset moved or vanished; ") + "nothing was loaded" + ".");
                break;
            }
            // Passes true, as Ctrl+Shift+S does in the key handler.
            case saveHereId: browser->doSave (true); break;
            case renamePresetId: browser->beginPresetRename (file); break;
            case editMetadataId: browser->editMetadataOf (file); break;
            case tagsId: browser->showTagMenu (file, click); break;
            case deletePresetId: browser->deletePreset (file); break;
            case startupDefaultId: browser->saveStartupDefault(); break;
            // A preset is shown through its own folder (see showInFileManager); without one, the
            // target chosen above is shown.
            case showPresetId: browser->showInFileManager (hasPreset ? file : target); break;
            default: break;
        }
    });
}
