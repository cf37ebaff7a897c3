// The browser's context menus: their rows for every kind of row and view, and what their choices do,
// shown through the editor the browser lies in.
#include "BrowserTestSupport.h"

#include "../editor/EditorTestSupport.h"
#include "platform/DesktopLauncher.h"
#include "tools/support/MouseEvents.h"

#include <cstdlib>
#include <string>

using namespace browsertest;
using j294tools::rightClickOn;

namespace
{
/** "text" for an item, "-" for a separator, "[text]" for a header, "(text)" for a disabled item. */
juce::String describe (const InlineMenu::Page& page)
{
    // The checks run in order: separator, then header, then enabled. A disabled header therefore
    // still prints as "[text]", and a separator prints "-" whatever its other flags.
    juce::StringArray rows;
    for (const auto& item : page)
        rows.add (item.separator ? juce::String ("-")
                  : item.header  ? "[" + item.text + "]"
                  : item.enabled ? item.text
                                 : "(" + item.text + ")");
    return rows.joinIntoString (" | ");
}

/** An editor whose browser is open on a bank with a folder of three presets, one of one, one with
    only other files, and a preset at the root. */
struct MenusFixture
{
    // The bank holds Root at the top, Bass with three presets, Keys with one, and Notes with only
    // a text file. Notes is therefore a folder with no presets. openExternally is replaced so that
    // "Show in file manager" records its target in `opened` and launches nothing. The timer is
    // stopped so that only the test's own calls change the browser.
    MenusFixture()
    {
        clearBank();
        for (const auto* path : { "Root", "Bass/A", "Bass/B", "Bass/C", "Keys/Piano" })
            writePreset (path);
        presetBankRoot().getChildFile ("Notes").createDirectory();
        presetBankRoot().getChildFile ("Notes/readme.txt").replaceWithText ("x");
        editor = &f.open();
        browser = editor->bankBrowser.get();
        browser->openExternally = [this] (const juce::String& target)
        {
            opened.add (target);
            return true;
        };
        browser->setBrowserVisible (true);
        browser->stopTimer();
    }

    // The folder column shows Favorites at row 0 and Search at row 1, so folder index n sits at
    // row n + 2.
    int folderRow (const juce::String& name) const { return browser->findFolderIndex (presetBankRoot().getChildFile (name)) + 2; }

    /** Chooses the enabled row with that text in the open menu. */
    void choose (const juce::String& text)
    {
        // choose counts the selectable rows up to and including the one with the wanted text,
        // presses Down that many times, then presses Return. For the Bass folder menu, "Show in
        // file manager" comes after New, Rename and Delete, so it takes four presses.
        ASSERT_TRUE (editor->inlineMenu.isVisible());
        int downs = 0;
        for (const auto& item : editor->inlineMenu.getPages()[0])
        {
            if (! item.isSelectable())
                continue;
            ++downs;
            if (item.text == text)
                break;
        }
        for (int i = 0; i < downs; ++i)
            editor->inlineMenu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        editor->inlineMenu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }

    // f is declared first, so it is built before the constructor body opens it. editor and browser
    // are non-owning pointers into f's editor.
    editortest::EditorFixture f;
    PluginEditor* editor = nullptr;
    VNBankBrowser* browser = nullptr;
    juce::StringArray opened;
};
} // namespace

// Each kind of folder-column row gives its own menu. Favorites and Search only offer to show the
// bank. The bank root and any out-of-range row (-1, 99) give the root menu. A real folder adds
// rename and delete. Its delete row counts the presets inside when there are any: 3 for Bass, 1
// for Keys and none for Notes.
TEST (BrowserMenus, FolderMenuRowsForEveryKindOfRow)
{
    MenusFixture m;
    auto& b = *m.browser;
    const std::pair<int, const char*> cases[] = {
        { 0, "[Favorites] | Show preset bank in file manager" },
        { 1, "[Search] | Show preset bank in file manager" },
        { 2, "[Preset bank] | New folder... | - | Show in file manager" },
        { -1, "[Preset bank] | New folder... | - | Show in file manager" },
        { 99, "[Preset bank] | New folder... | - | Show in file manager" },
        { m.folderRow ("Bass"), "[Bass] | New folder... | Rename folder... | Delete folder (3 presets)... | - | Show in file manager" },
        { m.folderRow ("Keys"), "[Keys] | New folder... | Rename folder... | Delete folder (1 presets)... | - | Show in file manager" },
        { m.folderRow ("Notes"), "[Notes] | New folder... | Rename folder... | Delete folder... | - | Show in file manager" },
    };
    for (const auto& [row, expected] : cases)
        EXPECT_EQ (describe (b.buildCatMenuItems (row)), expected) << row;
}

// In the Bass folder, row 0 (A) enables every preset item. Row -1, the empty space, keeps only
// "Save here..." and the general rows, and its header names the folder. In the Favorites view,
// "Save here..." is disabled as well, and the header reads Favorites.
TEST (BrowserMenus, PresetMenuRowsFollowTheRowAndTheView)
{
    MenusFixture m;
    auto& b = *m.browser;
    b.showFolder (b.findFolderIndex (presetBankRoot().getChildFile ("Bass")));
    EXPECT_EQ (describe (b.buildFileMenuItems (0)),
               "[A] | Load preset | - | Save here... | Rename... | Edit description and tags... | Tags | Delete | - "
               "| Save these settings as the startup default | - | Show in file manager");
    EXPECT_EQ (describe (b.buildFileMenuItems (-1)),
               "[Bass] | (Load preset) | - | Save here... | (Rename...) | (Edit description and tags...) | (Tags) | (Delete) | - "
               "| Save these settings as the startup default | - | Show in file manager");

    b.showFavourites();
    EXPECT_EQ (describe (b.buildFileMenuItems (-1)),
               "[Favorites] | (Load preset) | - | (Save here...) | (Rename...) | (Edit description and tags...) | (Tags) | (Delete) | - "
               "| Save these settings as the startup default | - | Show in file manager");
}

// A right click on a folder row selects that folder (row − 2) and opens its menu headed by the
// folder name. A preset row shows its own folder, and the empty space of the Favorites view shows
// the bank root. The three targets are collected in order in `opened`.
TEST (BrowserMenus, ARightClickOpensTheMenuOfItsRowAndShowInFileManagerOpensAFolder)
{
    MenusFixture m;
    auto& b = *m.browser;
    const auto bass = m.folderRow ("Bass");

    // A right click on a folder row makes it the current folder and opens its menu.
    b.catModel.listBoxItemClicked (bass, rightClickOn (b.folderList, { 10.0f, 10.0f }));
    EXPECT_EQ (b.currentFolder, bass - 2);
    ASSERT_TRUE (m.editor->inlineMenu.isVisible());
    EXPECT_EQ (m.editor->inlineMenu.getPages()[0][0].text, "Bass");
    m.choose ("Show in file manager");
    EXPECT_EQ (m.opened, juce::StringArray (presetBankRoot().getChildFile ("Bass").getFullPathName()));

    // A preset shows as its folder; the empty space of a view shows the bank.
    b.listBoxItemClicked (0, rightClickOn (b.presetList, { 10.0f, 10.0f }));
    m.choose ("Show in file manager");
    b.showFavourites();
    b.backgroundClicked (rightClickOn (b.presetList, { 10.0f, 200.0f }));
    m.choose ("Show in file manager");
    EXPECT_EQ (m.opened, juce::StringArray (presetBankRoot().getChildFile ("Bass").getFullPathName(),
                                            presetBankRoot().getChildFile ("Bass").getFullPathName(),
                                            presetBankRoot().getFullPathName()));

    // No desktop handler could be started (no xdg-open on an empty PATH): the strip says where it is.
    const std::string path = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";
    b.openExternally = [] (const juce::String& target) { return j294::openWithDesktop (target); };
    ::setenv ("PATH", "", 1);
    b.catModel.listBoxItemClicked (bass, rightClickOn (b.folderList, { 10.0f, 10.0f }));
    m.choose ("Show in file manager");
    ::setenv ("PATH", path.c_str(), 1);
    EXPECT_EQ (b.statusText, "Could not open the folder: no file manager could be started. It is at "
                                 + presetBankRoot().getChildFile ("Bass").getFullPathName() + ".");
}

// "Load preset" from a row's menu loads that row (B) and hides the browser. In the second half,
// the menu is opened on C, then C is deleted and the view rebuilt before the choice. The choice
// reports that C vanished and keeps B as the loaded file.
TEST (BrowserMenus, LoadPresetLoadsAndClosesOrReportsAPresetThatWentMeanwhile)
{
    MenusFixture m;
    auto& b = *m.browser;
    b.showFolder (b.findFolderIndex (presetBankRoot().getChildFile ("Bass")));
    // The list is refreshed so that its rows match the shown Bass folder before showFileMenu picks
    // row 1.
    b.presetList.updateContent();

    b.showFileMenu (1, rightClickOn (b.presetList, { 10.0f, 10.0f }));
    m.choose ("Load preset");
    EXPECT_EQ (m.f.processor.getCurrentPresetFile().getFileName(), "B.J294Preset");
    EXPECT_FALSE (b.isVisible());

    b.setBrowserVisible (true);
    b.stopTimer();
    b.showFolder (b.findFolderIndex (presetBankRoot().getChildFile ("Bass")));
    b.showFileMenu (2, rightClickOn (b.presetList, { 10.0f, 10.0f }));
    presetBankRoot().getChildFile ("Bass/C.J294Preset").deleteFile();
    b.rebuildView();
    m.choose ("Load preset");
    EXPECT_EQ (b.statusText, "That preset moved or vanished; nothing was loaded.");
    EXPECT_EQ (m.f.processor.getCurrentPresetFile().getFileName(), "B.J294Preset");
}

// Escape closes the menu without running any choice, so nothing is opened and no panel appears. A
// browser with no editor around it is then asked for a menu. It has no inline menu to show, so the
// only check is that the call returns.
TEST (BrowserMenus, ADismissedMenuRunsNothingAndWithoutAnEditorNoMenuShows)
{
    MenusFixture m;
    auto& b = *m.browser;
    b.showCatMenu (m.folderRow ("Bass"), rightClickOn (b.folderList, { 5.0f, 5.0f }));
    m.editor->inlineMenu.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (m.editor->inlineMenu.isVisible());
    EXPECT_TRUE (m.opened.isEmpty());
    EXPECT_FALSE (b.savePanel.isVisible() || b.warningPanel.isVisible());

    BrowserFixture alone;
    auto& lone = alone.open();
    lone.showFileMenu (-1, rightClickOn (lone.presetList, { 5.0f, 5.0f }));
    SUCCEED();
}
