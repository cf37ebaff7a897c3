// The browser's keyboard control: one place decides what every key does, before the focused list or
// the search box handles it, with the panels taking Return and Escape while they are open.
#include "ui/browser/VNBankBrowser.h"
#include "ui/widgets/KeyboardFocus.h"

namespace
{
// Matches only an exact modifier set: Ctrl+S when withShift is false, Ctrl+Shift+S when true; any
// extra held modifier breaks the raw-flag equality, so Ctrl+Alt+S matches neither. Both letter
// cases are accepted for the key code.
bool isSaveShortcut (const juce::KeyPress& key, bool withShift)
{
    const auto modifiers = juce::ModifierKeys::ctrlModifier | (withShift ? juce::ModifierKeys::shiftModifier : 0);
    return (key.getKeyCode() == 's' || key.getKeyCode() == 'S') && key.getModifiers().getRawFlags() == modifiers;
}
} // namespace

// These are the keys the browser claims. While a panel is open, handleBrowserKey returns this
// result, so these keys are swallowed with no action while letters return false and reach the
// focused field.
bool VNBankBrowser::isBrowserKey (const juce::KeyPress& key)
{
    for (const auto code : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::leftKey, juce::KeyPress::rightKey,
                             juce::KeyPress::pageUpKey, juce::KeyPress::pageDownKey, juce::KeyPress::homeKey,
                             juce::KeyPress::endKey, juce::KeyPress::returnKey, juce::KeyPress::deleteKey,
                             juce::KeyPress::backspaceKey })
        if (key.getKeyCode() == code)
            return true;
    return isSaveShortcut (key, false) || isSaveShortcut (key, true);
}

bool VNBankBrowser::keyPressed (const juce::KeyPress& key)
{
    // With no source, only the panel, Escape, save and delete branches can act; every branch that
    // needs a particular list fails its pointer comparison and ends at false.
    return handleBrowserKey (key, nullptr);
}

bool VNBankBrowser::handleBrowserKey (const juce::KeyPress& key, juce::Component* source)
{
    // A hidden browser claims no key, so they all reach other components.
    if (! isVisible())
        return false;

    const auto code = key.getKeyCode();
    const auto escape = code == juce::KeyPress::escapeKey;
    const auto enter = code == juce::KeyPress::returnKey;

    // While a panel is open it takes Return and Escape, and the columns do not move under it; other
    // keys (letters) go on to the focused field.
    if (warningPanel.isVisible())
    {
        if (escape)
        {
            // Without a cancel handler the panel is only hidden.
            if (auto cancel = warningPanel.onCancel)
                cancel();
            else
                warningPanel.setVisible (false);
            return true;
        }
        if (enter)
        {
            if (auto ok = warningPanel.onConfirm)
                ok();
            return true;
        }
        return isBrowserKey (key);
    }
    if (savePanel.isVisible())
    {
        if (escape)
        {
            closeSavePanel();
            return true;
        }
        if (enter)
        {
            if (auto ok = savePanel.okButton.onClick)
                ok();
            return true;
        }
        return isBrowserKey (key);
    }

    // In the search box, Escape first clears a typed search and only closes the browser when the
    // box is already empty, so a typed search takes two presses to close. Return or Down moves
    // into the preset list; any other key returns false so the box can type it.
    if (source == &searchBox)
    {
        if (escape)
        {
            if (searchBox.getText().isNotEmpty())
                leaveSearch();
            else
                setBrowserVisible (false);
            return true;
        }
        if (enter || code == juce::KeyPress::downKey)
        {
            focusPresetList (true);
            return true;
        }
        return false;
    }

    if (escape)
    {
        setBrowserVisible (false);
        return true;
    }
    if (isSaveShortcut (key, false) || isSaveShortcut (key, true))
    {
        doSave (isSaveShortcut (key, true));
        return true;
    }
    // Sets folderClickedLast before doDelete reads it. It is true from the folder list, true from
    // the preset list only when that list has no rows, and unchanged from any other source.
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        if (source == &folderList)
            folderClickedLast = true;
        else if (source == &presetList)
            folderClickedLast = getNumRows() == 0;
        doDelete();
        return true;
    }

    if (source == &folderList)
    {
        // Right or Return moves into the presets and loads the selected row, keeping the browser
        // open (closeAfter false). With no row selected, only the focus moves.
        if (code == juce::KeyPress::rightKey || enter)
        {
            focusPresetList (true);
            if (const auto row = presetList.getSelectedRow(); row >= 0)
                loadPresetRow (row, false);
            return true;
        }
        return false;
    }
    if (source != &presetList)
        return false;

    // In Search view, Up on the first row, or in an empty list, returns to the search box instead
    // of being left to the list.
    if (viewMode == ViewMode::Search && code == juce::KeyPress::upKey
        && (presetList.getSelectedRow() == 0 || getNumRows() == 0))
    {
        j294::grabFocusIfShowing (searchBox);
        return true;
    }
    if (enter)
    {
        // Return loads the selected row and closes the browser.
        if (const auto row = presetList.getSelectedRow(); row >= 0)
            loadPresetRow (row, true);
        return true;
    }
    if (code == juce::KeyPress::leftKey)
    {
        // Left returns to the folder column and clears the preset selection, so nothing stays
        // highlighted behind the focus.
        focusFolderColumn();
        presetList.deselectAllRows();
        return true;
    }
    return false;
}
