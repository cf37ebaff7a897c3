// The browser's key table: what each key does from the search box, either column or nowhere, with the
// confirmation panel or the save panel open, and that a hidden browser takes no key.
#include "BrowserTestSupport.h"

using namespace browsertest;

namespace
{
using Key = juce::KeyPress;
const Key escape { Key::escapeKey };
const Key enter { Key::returnKey };
const Key up { Key::upKey };
const Key down { Key::downKey };
const Key left { Key::leftKey };
const Key right { Key::rightKey };
const Key deleteKey { Key::deleteKey };
// A plain letter with no modifiers, which the browser must leave to the focused component.
const Key letter { 'a', 0, 'a' };
const Key save { 's', juce::ModifierKeys::ctrlModifier, 0 };
const Key saveAs { 'S', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0 };
// Ctrl+Alt+S must be neither a browser key nor a save.
const Key ctrlAltS { 's', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0 };

/** A shown browser on a bank of two presets at the root and "Bass" with one, showing the root. */
struct KeysFixture : BrowserFixture
{
    // Sets up each test so that no preset row is selected. With the timer stopped, nothing changes
    // the view until the test acts.
    KeysFixture()
    {
        writePreset ("Alpha", {}, {}, 2.0f);
        writePreset ("Beta", {}, {}, 4.0f);
        writePreset ("Bass/Deep", {}, {}, 6.0f);
        open();
        browser->setBrowserVisible (true);
        browser->stopTimer();
        browser->showFolder (0);
        browser->presetList.updateContent();
        browser->presetList.deselectAllRows();
    }

    // Calls the key handler directly. source is the component the key came from, with nullptr
    // meaning none; the result says whether the browser took the key.
    bool press (const Key& key, juce::Component* source) { return browser->handleBrowserKey (key, source); }
};
} // namespace

TEST (BrowserKeys, TheKeyFilterKnowsTheBrowsersKeysOnly)
{
    for (const auto& key : { up, down, left, right, Key (Key::pageUpKey), Key (Key::pageDownKey), Key (Key::homeKey),
                             Key (Key::endKey), enter, deleteKey, Key (Key::backspaceKey), save, saveAs,
                             Key (Key::downKey, juce::ModifierKeys::shiftModifier, 0) })
        EXPECT_TRUE (VNBankBrowser::isBrowserKey (key)) << key.getTextDescription();
    // Escape is not in the browser's key set, yet handleBrowserKey takes it elsewhere in these
    // tests.
    for (const auto& key : { escape, letter, ctrlAltS, Key ('s', 0, 's'), Key (Key::tabKey) })
        EXPECT_FALSE (VNBankBrowser::isBrowserKey (key)) << key.getTextDescription();
}

TEST (BrowserKeys, AHiddenBrowserTakesNoKey)
{
    KeysFixture f;
    f.browser->setBrowserVisible (false);
    for (const auto& key : { escape, enter, down, save })
        EXPECT_FALSE (f.press (key, nullptr));
}

// Each source opens the question twice: once answered with Escape, which cancels it, and once with
// Return, which runs it. Three sources therefore give exactly three confirmations.
TEST (BrowserKeys, TheConfirmationPanelTakesReturnAndEscapeAndHoldsTheColumns)
{
    KeysFixture f;
    auto& b = *f.browser;
    int confirmed = 0;
    const auto ask = [&] { b.confirm ("Sure?", [&] { ++confirmed; }); };

    for (auto* source : { static_cast<juce::Component*> (&b.presetList), static_cast<juce::Component*> (&b.searchBox),
                          static_cast<juce::Component*> (nullptr) })
    {
        ask();
        b.presetList.selectRow (0);
        // While the question shows, Down and Ctrl+S are taken but do nothing: the selection stays
        // on row 0 and the save panel stays hidden. A letter is not taken.
        EXPECT_TRUE (f.press (down, source));
        EXPECT_TRUE (f.press (save, source));
        EXPECT_FALSE (f.press (letter, source));
        EXPECT_EQ (b.presetList.getSelectedRow(), 0);
        EXPECT_FALSE (b.savePanel.isVisible());

        EXPECT_TRUE (f.press (escape, source));
        EXPECT_FALSE (b.warningPanel.isVisible());
        EXPECT_TRUE (b.isVisible());

        ask();
        EXPECT_TRUE (f.press (enter, source));
        EXPECT_FALSE (b.warningPanel.isVisible());
    }
    EXPECT_EQ (confirmed, 3);
}

TEST (BrowserKeys, TheSavePanelTakesReturnAndEscapeAndSwallowsTheSaveShortcuts)
{
    KeysFixture f;
    auto& b = *f.browser;
    b.doSave (true);
    ASSERT_TRUE (b.savePanel.isVisible());
    int okRuns = 0;
    b.savePanel.okButton.onClick = [&] { ++okRuns; };

    EXPECT_TRUE (f.press (saveAs, &b.savePanel.nameEditor));
    EXPECT_TRUE (f.press (up, nullptr));
    EXPECT_FALSE (f.press (letter, &b.savePanel.nameEditor));
    // Return runs the OK handler, here replaced by a counter. That handler does not close the
    // panel, so the panel stays shown.
    EXPECT_TRUE (f.press (enter, nullptr));
    EXPECT_EQ (okRuns, 1);
    EXPECT_TRUE (b.savePanel.isVisible());

    // Escape must close the panel and also clear both modes, leaving the browser open.
    b.metadataMode = b.newFolderMode = true;
    EXPECT_TRUE (f.press (escape, nullptr));
    EXPECT_FALSE (b.savePanel.isVisible());
    EXPECT_FALSE (b.metadataMode || b.newFolderMode);
    EXPECT_TRUE (b.isVisible());
}

TEST (BrowserKeys, SearchBoxEscapeEmptiesThenCloses_DownAndReturnGoToTheResults)
{
    KeysFixture f;
    auto& b = *f.browser;
    f.waitForScan();
    b.searchBox.setText ("a", false);
    b.runSearch();
    ASSERT_EQ (b.viewMode, VNBankBrowser::ViewMode::Search);
    ASSERT_GT (b.getNumRows(), 0);
    const auto loadedBefore = f.loadedFileName();

    // From the search box, Down and Return each select the first result without loading it and
    // leave the preset column as the last one clicked.
    for (const auto& key : { down, enter })
    {
        b.presetList.deselectAllRows();
        EXPECT_TRUE (f.press (key, &b.searchBox));
        EXPECT_EQ (b.presetList.getSelectedRow(), 0);
        EXPECT_FALSE (b.folderClickedLast);
        EXPECT_EQ (f.loadedFileName(), loadedBefore); // chosen, not loaded
    }
    EXPECT_FALSE (f.press (letter, &b.searchBox));

    // In the results, Up on the first row goes back to the search box.
    b.presetList.selectRow (0);
    EXPECT_TRUE (f.press (up, &b.presetList));

    // The first Escape only empties the search box; the second closes the browser.
    EXPECT_TRUE (f.press (escape, &b.searchBox));
    EXPECT_TRUE (b.searchBox.getText().isEmpty());
    EXPECT_TRUE (b.isVisible());
    EXPECT_TRUE (f.press (escape, &b.searchBox));
    EXPECT_FALSE (b.isVisible());
}

TEST (BrowserKeys, FolderColumnRightOrReturnLoadsThePresetColumnsChoice)
{
    // A new fixture for each key, because the key loads a preset.
    for (const auto& key : { right, enter })
    {
        KeysFixture f;
        auto& b = *f.browser;
        EXPECT_TRUE (f.press (key, &b.folderList));
        EXPECT_EQ (b.presetList.getSelectedRow(), 0);
        // The expected name is that of the first row's file, or empty when the root lists no
        // presets.
        EXPECT_EQ (f.loadedFileName(), b.rowPaths.isEmpty() ? juce::String() : juce::File (b.rowPaths[0]).getFileNameWithoutExtension());
        EXPECT_TRUE (b.isVisible());
        // Other keys are the list's own.
        EXPECT_FALSE (f.press (down, &b.folderList));
        EXPECT_FALSE (f.press (letter, &b.folderList));
    }
}

TEST (BrowserKeys, PresetColumnReturnLoadsAndClosesAndLeftGoesBackToTheFolders)
{
    KeysFixture f;
    auto& b = *f.browser;
    const auto beta = f.rowOf ("Beta");
    b.presetList.selectRow (beta);
    EXPECT_FALSE (f.press (down, &b.presetList));

    // Left clears the preset selection and moves the choice to the folder row of the current view.
    EXPECT_TRUE (f.press (left, &b.presetList));
    EXPECT_EQ (b.presetList.getNumSelectedRows(), 0);
    EXPECT_TRUE (b.folderClickedLast);
    EXPECT_EQ (b.folderList.getSelectedRow(), b.folderRowForView());

    b.presetList.selectRow (beta);
    EXPECT_TRUE (f.press (enter, &b.presetList));
    EXPECT_EQ (f.loadedFileName(), "Beta");
    EXPECT_FALSE (b.isVisible());
}

TEST (BrowserKeys, EscapeAnywhereElseClosesAndTheSaveShortcutsSave)
{
    {
        KeysFixture f;
        EXPECT_TRUE (f.press (escape, &f.browser->presetList));
        EXPECT_FALSE (f.browser->isVisible());
    }
    {
        KeysFixture f;
        auto& b = *f.browser;
        EXPECT_FALSE (f.press (ctrlAltS, &b.presetList));
        EXPECT_FALSE (b.savePanel.isVisible());
        EXPECT_TRUE (f.press (saveAs, &b.presetList));
        EXPECT_TRUE (b.savePanel.isVisible());
        EXPECT_FALSE (b.savePanel.nameEditor.isReadOnly()); // SAVE AS: the name is typed
    }
    {
        KeysFixture f;
        auto& b = *f.browser;
        // Loading "Alpha" first gives Ctrl+S a loaded preset to save over, which makes the name
        // read-only.
        ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Alpha"), false));
        EXPECT_TRUE (f.press (save, nullptr));
        EXPECT_TRUE (b.savePanel.isVisible());
        EXPECT_TRUE (b.savePanel.nameEditor.isReadOnly()); // SAVE: over the loaded preset
    }
}

TEST (BrowserKeys, DeleteActsOnTheFolderOrThePresetByWhereTheKeyCameFrom)
{
    KeysFixture f;
    auto& b = *f.browser;
    b.showFolder (b.findFolderIndex (presetBankRoot().getChildFile ("Bass")));
    b.presetList.updateContent();

    // From the folder column: the folder.
    EXPECT_TRUE (f.press (deleteKey, &b.folderList));
    EXPECT_TRUE (b.folderClickedLast);
    ASSERT_TRUE (b.warningPanel.isVisible());
    EXPECT_TRUE (b.warningPanel.message.startsWith ("Move the folder \"Bass\" to the Trash?")) << b.warningPanel.message;
    // Escape cancels the question, so nothing is deleted before the next step.
    f.press (escape, nullptr);

    // From a preset row: that preset.
    b.presetList.selectRow (0);
    EXPECT_TRUE (f.press (Key (Key::backspaceKey), &b.presetList));
    EXPECT_FALSE (b.folderClickedLast);
    ASSERT_TRUE (b.warningPanel.isVisible());
    EXPECT_EQ (b.warningPanel.message, "Delete \"Deep\"?");
    f.press (escape, nullptr);
    // The file still exists, which shows that Escape cancelled the delete.
    EXPECT_TRUE (presetBankRoot().getChildFile ("Bass/Deep.J294Preset").existsAsFile());
}
