// The browser's frame: construction, showing and hiding, layout, painting, the status line, the
// 250 ms tick and the outside-click catcher.
#include "ui/browser/VNBankBrowser.h"

#include "platform/DesktopLauncher.h"
#include "presets/Favourites.h"
#include "ui/widgets/Deadline.h"
#include "ui/widgets/InlineMenu.h"
#include "ui/widgets/KeyboardFocus.h"
#include "ui/widgets/Palette.h"

// The default openExternally passes the target to the desktop launcher; setting the member
// afterwards replaces it.
VNBankBrowser::VNBankBrowser (PluginProcessor& processorToUse)
    : openExternally ([] (const juce::String& target) { return j294::openWithDesktop (target); }),
      processor (processorToUse)
{
    const auto& palette = Palette::get();

    // browserLook is set as the browser's own look below, so every child without a look of its own
    // draws with these colours: the lists, editors, scroll bars, toggles and buttons alike.
    const std::pair<int, juce::Colour> lookColours[] = {
        { juce::TextButton::buttonColourId, palette.buttonFace },
        { juce::TextButton::buttonOnColourId, palette.buttonFaceOn },
        { juce::TextButton::textColourOffId, palette.buttonText },
        { juce::TextButton::textColourOnId, palette.buttonText },
        { juce::ComboBox::outlineColourId, palette.outline },
        { juce::ToggleButton::textColourId, palette.text },
        { juce::ToggleButton::tickColourId, palette.accentBright },
        { juce::ToggleButton::tickDisabledColourId, palette.outline },
        { juce::TextEditor::backgroundColourId, palette.field },
        { juce::TextEditor::textColourId, palette.text },
        { juce::TextEditor::outlineColourId, palette.outline },
        { juce::TextEditor::focusedOutlineColourId, palette.accent },
        { juce::TextEditor::highlightColourId, palette.accent.withAlpha (0.4f) },
        { juce::TextEditor::highlightedTextColourId, palette.text },
        { juce::CaretComponent::caretColourId, palette.accentBright },
        { juce::ScrollBar::thumbColourId, palette.outline.brighter (0.15f) },
        { juce::ScrollBar::trackColourId, palette.field.darker (0.25f) },
        { juce::ListBox::backgroundColourId, palette.field },
        { juce::ListBox::outlineColourId, palette.outline },
    };
    for (const auto& [id, colour] : lookColours)
        browserLook.setColour (id, colour);

    setLookAndFeel (&browserLook);
    // The folder column is driven by catModel, while the browser itself is the preset column's
    // model.
    folderList.setModel (&catModel);
    presetList.setModel (this);
    // A row is chosen when the button comes up: a drag or a hold that starts on a row loads nothing.
    presetList.setRowSelectedOnMouseDown (false);

    // A completed hold is the right click of the row under it, or of the empty space below the rows.
    const auto clickRowUnder = [] (juce::ListBox& list)
    {
        // The lambda holds a reference to the list, which is a member and lives as long as the
        // browser. The hold listener is attached with children included, so the event is first
        // converted into the list's own coordinates.
        return [&list] (const juce::MouseEvent& e)
        {
            const auto local = e.getEventRelativeTo (&list);
            const auto row = list.getRowContainingPosition (local.x, local.y);
            auto* model = list.getModel();
            // The destructor clears both models, so a late hold finds no model and does nothing.
            if (model == nullptr)
                return;
            // A position below the last row gives no valid row and counts as a click on the
            // background.
            if (juce::isPositiveAndBelow (row, model->getNumRows()))
                model->listBoxItemClicked (row, local);
            else
                model->backgroundClicked (local);
        };
    };
    presetHold.onHold = clickRowUnder (presetList);
    presetList.addMouseListener (&presetHold, true);
    folderHold.onHold = clickRowUnder (folderList);
    folderList.addMouseListener (&folderHold, true);

    // Repaints only when the hovered row changes, not on every drag movement over the same row.
    folderList.onDragHoverRow = [this] (int row)
    {
        if (row != dropHighlightRow)
        {
            dropHighlightRow = row;
            folderList.repaint();
        }
    };

    // The search box takes its colours from the browser's look, but for its selection.
    searchBox.setColour (juce::TextEditor::highlightColourId, palette.selection);

    folderList.onDrop = [this] (const juce::String& description, int row) { handleDrop (description, row); };
    folderList.isAcceptedDrop = [this] (const juce::String& description) { return isAcceptableDrop (description); };

    // Every key of the lists and the search box is the browser's first.
    folderList.onKeyPress = [this] (const juce::KeyPress& key) { return handleBrowserKey (key, &folderList); };
    // Each list and the search box passes itself as the source, so one handler can act on where
    // the key came from.
    presetList.onKeyPress = [this] (const juce::KeyPress& key) { return handleBrowserKey (key, &presetList); };
    searchBox.onKeyPress = [this] (const juce::KeyPress& key) { return handleBrowserKey (key, &searchBox); };

    folderList.onSelectionMoved = [this] (int row) { folderSelectionMoved (row); };
    // Arrowing through the presets loads each one reached, and keeps the browser open.
    presetList.onSelectionMoved = [this] (int row)
    {
        // The info strip is updated first so it describes the row being loaded. Passing false for
        // closeAfter keeps the browser open while arrowing.
        updateInfoStrip (row);
        loadPresetRow (row, false);
    };

    // The browser can take keyboard focus, but a click does not take it. Focus is moved
    // explicitly, for example to the preset list when the browser is shown.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);

    // The lists' colours are the browser look's.
    for (auto* list : { static_cast<juce::ListBox*> (&folderList), static_cast<juce::ListBox*> (&presetList) })
    {
        // The outline uses the look's outline colour.
        list->setOutlineThickness (1);
        addAndMakeVisible (list);
    }

    // The six action buttons override the look's button face with palette.button. The tags and
    // star buttons are not in actionButtons and get their own colours further down.
    for (auto* button : actionButtons())
    {
        button->setColour (juce::TextButton::buttonColourId, palette.button);
        button->setColour (juce::TextButton::textColourOffId, palette.text);
        addAndMakeVisible (button);
    }
    newFolderButton.onClick = [this] { doNewFolder(); };
    renameButton.onClick = [this] { doRename(); };
    deleteButton.onClick = [this] { doDelete(); };
    tagsButton.onClick = [this] { tagsButtonClicked(); };
    saveButton.onClick = [this] { doSave (false); };
    saveAsButton.onClick = [this] { doSave (true); };
    closeButton.onClick = [this] { setBrowserVisible (false); };

    addAndMakeVisible (searchBox);
    searchBox.setTextToShowWhenEmpty ("search names, folders, descriptions and #tags", palette.textPlaceholder);
    searchBox.onTextChange = [this] { runSearch(); };

    // textColourOnId is the accent, so a toggled-on star reads as active.
    for (auto* button : { &tagsButton, &starButton })
    {
        button->setColour (juce::TextButton::buttonColourId, palette.button);
        button->setColour (juce::TextButton::textColourOffId, palette.text);
        button->setColour (juce::TextButton::textColourOnId, palette.accent);
        addAndMakeVisible (button);
    }
    starButton.setLookAndFeel (&starLook);
    starButton.setClickingTogglesState (true);
    // Only the Search view's rows depend on the star filter. Other views just repaint, so the
    // button's state shows without the rows being re-read.
    starButton.onClick = [this]
    {
        favouritesOnly = starButton.getToggleState();
        if (viewMode == ViewMode::Search)
        {
            runSearch();
            presetList.updateContent();
        }
        repaint();
    };

    // The counter label lets clicks pass through to what lies underneath.
    counterLabel.setJustificationType (juce::Justification::centredRight);
    counterLabel.setFont (juce::Font (10.0f));
    counterLabel.setColour (juce::Label::textColourId, palette.textMuted);
    counterLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (counterLabel);

    // Both panels are added hidden and are only made visible by the operations that open them.
    addChildComponent (savePanel);
    savePanel.cancelButton.onClick = [this] { closeSavePanel(); };
    addChildComponent (warningPanel);

    // The catcher takes clicks itself but not through any children. It never takes focus, so keys
    // keep going to the browser.
    outsideCatcher.setInterceptsMouseClicks (true, false);
    outsideCatcher.setWantsKeyboardFocus (false);
    outsideCatcher.setMouseClickGrabsKeyboardFocus (false);

    // The columns are filled before the first show. The tree's fingerprint is left to showing,
    // which takes it afresh anyway: the editor opens without walking the whole bank.
    rebuildListing();
}

// The scan thread was given this browser as its receiver, so it is stopped before anything else is
// torn down. The models and look-and-feels are then cleared while the lists, browserLook and
// starLook still exist.
VNBankBrowser::~VNBankBrowser()
{
    fingerprintThread.stopScan();
    folderList.setModel (nullptr);
    presetList.setModel (nullptr);
    presetList.removeMouseListener (&presetHold);
    folderList.removeMouseListener (&folderHold);
    starButton.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

//==============================================================================
void VNBankBrowser::visibilityChanged() { placeOutsideCatcher(); }
// Showing, hiding, reparenting and parent resizes all re-place the catcher so it keeps covering
// the whole parent.
void VNBankBrowser::parentHierarchyChanged() { placeOutsideCatcher(); }
void VNBankBrowser::parentSizeChanged() { placeOutsideCatcher(); }

// Returns the buttons in their left-to-right order; resized lays them out in this order.
std::array<juce::TextButton*, 6> VNBankBrowser::actionButtons()
{
    return { &newFolderButton, &saveButton, &saveAsButton, &renameButton, &deleteButton, &closeButton };
}

// setVisible runs first. Its visibilityChanged places the catcher in front of the parent, and
// toFront below then lifts the browser above the catcher.
void VNBankBrowser::setBrowserVisible (bool show)
{
    setVisible (show);

    if (show)
    {
        // shownAt is read by the catcher to ignore the second press of the double-click that
        // opened the browser.
        shownAt = clock();
        reportedUnshowableNames = 0;
        reportedUnreadableFolders = 0;
        rebuildView();
        toFront (true);
        selectLoadedPreset();
        j294::grabFocusIfShowing (presetList);
        // Clearing folderClickedLast makes DELETE and RENAME act on the selected preset until the
        // folder column is used.
        folderClickedLast = false;
        updateInfoStrip (presetList.getSelectedRow());
        startTimer (tickIntervalMs);
        startScan();
        return;
    }

    // The hide path stops the tick and drops any search, question, save form and focus the browser
    // held.
    stopTimer();
    leaveSearch();
    warningPanel.setVisible (false);
    closeSavePanel();
    giveAwayKeyboardFocus();
}

bool VNBankBrowser::isPanelOpen() const
{
    return isSavePanelVisible() || warningPanel.isVisible();
}

void VNBankBrowser::refresh()
{
    rebuildView();
}

//==============================================================================
// Layout and painting. Lengths are design units of a browser 720 wide.

namespace
{
// A Scaler turns design lengths into pixels. For example, a browser 1080 wide has s = 1.5, so
// d(10) = 15 and d(24) = 36.
struct Scaler
{
    float s;
    int operator() (float designLength) const { return juce::roundToInt (designLength * s); }
};

/** The info strip, as the layout leaves it between the lists and the action row. */
juce::Rectangle<int> stripIn (juce::Rectangle<int> bounds, Scaler d)
{
    // These steps mirror the bottom of resized: a margin of 10, the action row of 24, a gap of 6,
    // then the strip of 38. A change to one must be made in the other as well.
    auto r = bounds.reduced (d (10));
    r.removeFromBottom (d (24));
    r.removeFromBottom (d (6));
    return r.removeFromBottom (d (38));
}
} // namespace

juce::Rectangle<int> VNBankBrowser::infoStripArea() const
{
    return stripIn (getLocalBounds(), { (float) getWidth() / designWidth });
}

juce::Rectangle<int> VNBankBrowser::infoTextArea() const
{
    const Scaler d { (float) getWidth() / designWidth };
    return infoStripArea().reduced (d (10), d (4));
}

void VNBankBrowser::resized()
{
    // The top row is filled from the right: the counter (90), a gap of 8, a square star button as
    // tall as the row, a gap of 8, tags (90), a gap of 8, and the search box takes what remains.
    const auto s = (float) getWidth() / designWidth;
    const Scaler d { s };

    auto r = getLocalBounds().reduced (d (10));
    auto top = r.removeFromTop (d (22));
    r.removeFromTop (d (6));
    counterLabel.setBounds (top.removeFromRight (d (90)));
    top.removeFromRight (d (8));
    starButton.setBounds (top.removeFromRight (top.getHeight()));
    top.removeFromRight (d (8));
    tagsButton.setBounds (top.removeFromRight (d (90)));
    top.removeFromRight (d (8));
    searchBox.setBounds (top);
    searchBox.setFont (juce::Font (15.0f * s));
    counterLabel.setFont (juce::Font (10.0f * s));

    // The 38-unit strip removed here is left empty for paint to draw the info strip into. The two
    // lists share whatever height remains.
    auto actionRow = r.removeFromBottom (d (24));
    r.removeFromBottom (d (6));
    r.removeFromBottom (d (38));
    r.removeFromBottom (d (6));

    folderList.setBounds (r.removeFromLeft (d (190)));
    r.removeFromLeft (d (8));
    presetList.setBounds (r);
    folderList.setRowHeight (d (24));
    presetList.setRowHeight (d (24));

    // Equal widths from the left; what the division leaves over stays empty at the right end.
    const auto gap = d (6);
    // At the design width, the action row is 700 wide, giving buttonWidth = (700 − 30) / 6 = 111.
    // That leaves 700 − 666 − 30 = 4 pixels empty at the right.
    const auto buttonWidth = (actionRow.getWidth() - 5 * gap) / 6;
    for (auto* button : actionButtons())
    {
        button->setBounds (actionRow.removeFromLeft (std::min (buttonWidth, actionRow.getWidth())));
        actionRow.removeFromLeft (std::min (gap, actionRow.getWidth()));
    }

    // At 720 × 480, the save panel becomes 480 × 360, matching its own design width of 480. The
    // warning panel becomes 576 wide, its design width, centred horizontally and starting 30%
    // down.
    savePanel.setBounds (getLocalBounds().reduced (getWidth() / 6, getHeight() / 8));
    warningPanel.setBounds (juce::roundToInt (0.1 * getWidth()), juce::roundToInt (0.3 * getHeight()),
                            juce::roundToInt (0.8 * getWidth()), juce::roundToInt (0.4 * getHeight()));
}

void VNBankBrowser::paint (juce::Graphics& g)
{
    const auto& palette = Palette::get();
    const auto s = (float) getWidth() / designWidth;
    const auto b = getLocalBounds().toFloat();

    g.setColour (palette.surfaceDark);
    g.fillRoundedRectangle (b, 8.0f * s);
    g.setColour (palette.outline);
    g.drawRoundedRectangle (b, 8.0f * s, 1.4f * s);

    g.setColour (palette.inset);
    g.fillRoundedRectangle (infoStripArea().toFloat(), 4.0f * s);

    juce::String text;
    // The strip shows text in order of priority: a live status first, then the hover help, then
    // the selected row's info, then the default text. A non-zero statusExpiry marks a live status.
    if (statusExpiry != 0 && statusText.isNotEmpty())
        text = statusText;
    else if (hoverText.isNotEmpty())
        text = hoverText;
    else if (infoText.isNotEmpty())
        text = infoText;
    else
        text = defaultInfoText();

    g.setColour (palette.gold);
    g.setFont (juce::Font (15.0f * s));
    // Text is fitted into at most two lines, shrinking or truncating as drawFittedText decides.
    g.drawFittedText (text, infoTextArea(), juce::Justification::centredLeft, 2);
}

//==============================================================================
void VNBankBrowser::setStatus (const juce::String& text)
{
    // While hidden, the text goes only to onMessage. statusCount and statusExpiry stay untouched,
    // so a status set while hidden does not count as a refusal.
    if (! isVisible())
    {
        if (onMessage)
            onMessage (text);
        return;
    }

    statusText = text;
    ++statusCount;
    // The status expires statusHoldMs (4000 ms) from now; timerCallback clears it after that.
    statusExpiry = j294::deadlineAfter (clock(), statusHoldMs);
    repaint();
}

bool VNBankBrowser::selectRowByPath (const juce::String& path)
{
    if (! reselectRowByPath (path))
        return false;
    folderClickedLast = false;
    return true;
}

bool VNBankBrowser::reselectRowByPath (const juce::String& path)
{
    // indexOf compares paths exactly and takes the first match.
    const auto row = rowPaths.indexOf (path);
    if (row < 0)
        return false;
    presetList.selectRow (row);
    return true;
}

// The Folder view maps its folder index to a row. For example, currentFolder 0, the bank root,
// gives row 2.
int VNBankBrowser::folderRowForView() const
{
    switch (viewMode)
    {
        case ViewMode::Favorites: return favouritesViewRow;
        case ViewMode::Search: return searchViewRow;
        case ViewMode::Folder: break;
    }
    return rowOfFolder (currentFolder);
}

void VNBankBrowser::focusFolderColumn()
{
    // An existing selection is kept, so returning to the column does not jump away from the row
    // the user left.
    if (folderList.getSelectedRow() < 0)
        folderList.selectRow (folderRowForView());
    j294::grabFocusIfShowing (folderList);
    folderClickedLast = true;
}

bool VNBankBrowser::isRowFavourite (int row) const
{
    if (! juce::isPositiveAndBelow (row, rowPaths.size()))
        return false;
    // A file with no bank key is never shown as a favourite.
    const auto key = bankKeyForFile (juce::File (rowPaths[row]));
    return key.isNotEmpty() && favouriteKeys.contains (key);
}

void VNBankBrowser::reloadFavourites()
{
    favourites = loadFavourites();
    favouriteKeys = BankKeySet (favourites);
}

//==============================================================================
void VNBankBrowser::timerCallback()
{
    // While the save panel is open, its field hints replace the hover help. Once it closes, any
    // leftover hint is cleared so it does not reappear when the panel next opens.
    if (isSavePanelVisible())
    {
        updateSavePanelHint();
    }
    else
    {
        updateHoverHelp();
        if (savePanel.hintText.isNotEmpty())
            savePanel.hintText.clear();
    }

    // A status is dropped on the first tick after its deadline has passed.
    if (statusExpiry != 0 && j294::millisecondsSince (clock(), statusExpiry) > 0)
    {
        statusExpiry = 0;
        statusText.clear();
        repaint();
    }

    // The rest runs on every sixth tick, about every 1.5 s.
    if (++tickCount % 6 != 0)
        return;

    // Nothing is rescanned and no favourites are reloaded while a save form is open.
    if (isSavePanelVisible())
        return;
    followFavouritesOnDisk();
    startScan();
}

void VNBankBrowser::followFavouritesOnDisk()
{
    // Another instance on the same bank may have starred or un-starred presets: every view shows the
    // list as the settings file holds it, so what a star shows is what a click on it will change.
    const auto before = favourites;
    reloadFavourites();
    if (favourites == before)
        return;

    // Only the Favorites view and a favourites-only search have rows that depend on the list;
    // other views only repaint their stars.
    const auto rebuildsRows = viewMode == ViewMode::Favorites || (viewMode == ViewMode::Search && favouritesOnly);
    if (rebuildsRows)
    {
        // StringArray returns an empty string for an out-of-range index, so no selection (row −1)
        // leads to no reselect.
        const auto selected = rowPaths[presetList.getSelectedRow()];
        if (viewMode == ViewMode::Favorites)
            showFavourites();
        else
            runSearch();
        // The rows are refreshed before reselecting, because the selected path may now sit at
        // another row or be gone.
        presetList.updateContent();
        if (selected.isNotEmpty())
            reselectRowByPath (selected);
    }
    // Both columns are repainted in every view, since stars and the Favorites count can change
    // even when no rows are rebuilt.
    presetList.repaint();
    folderList.repaint();
}

//==============================================================================
// The outside-click catcher.

void VNBankBrowser::placeOutsideCatcher()
{
    // There are three cases. A visible browser covers its parent with the catcher. A hidden
    // browser inside a live swallow window keeps the catcher up until the window ends. Otherwise
    // the catcher is hidden.
    auto* parent = getParentComponent();
    const auto now = clock();

    if (parent != nullptr && isVisible())
    {
        outsideCatcher.stopTimer();
        outsideCatcher.swallowUntil = 0;
        // The catcher is re-added only when the parent changed; the bounds are still refreshed on
        // every call.
        if (outsideCatcher.getParentComponent() != parent)
            parent->addChildComponent (outsideCatcher);
        outsideCatcher.setBounds (parent->getLocalBounds());
        outsideCatcher.setVisible (true);
        outsideCatcher.toFront (false);
        return;
    }

    if (parent != nullptr && outsideCatcher.swallowUntil != 0 && j294::millisecondsSince (now, outsideCatcher.swallowUntil) <= 0)
    {
        // The one-shot timer fires just after swallowUntil has passed; its callback then clears
        // the window and calls back here, which hides the catcher.
        outsideCatcher.startTimer (1 - j294::millisecondsSince (now, outsideCatcher.swallowUntil));
        return;
    }

    outsideCatcher.stopTimer();
    outsideCatcher.swallowUntil = 0;
    outsideCatcher.setVisible (false);
}

VNBankBrowser::OutsideCatcher::OutsideCatcher (VNBankBrowser& ownerToUse) : owner (ownerToUse) {}

// Returning false lets the click fall through to whatever lies under the catcher.
bool VNBankBrowser::OutsideCatcher::hitTest (int x, int y)
{
    // An open in-window menu gets every click.
    if (auto* parent = getParentComponent())
        for (auto* child : parent->getChildren())
            if (dynamic_cast<InlineMenu*> (child) != nullptr && child->isVisible())
                return false;

    // The catcher and the browser share the same parent, so x and y can be compared with the
    // browser's bounds directly.
    if (owner.isVisible())
        return ! owner.getBounds().contains (x, y);

    return swallowUntil != 0 && j294::millisecondsSince (owner.clock(), swallowUntil) <= 0;
}

void VNBankBrowser::OutsideCatcher::mouseDown (const juce::MouseEvent& e)
{
    // While a panel is open, hitTest still takes outside clicks, so they are swallowed but do not
    // close the browser.
    if (! owner.isVisible() || owner.isPanelOpen())
        return;

    const auto now = owner.clock();
    const auto doubleClickMs = static_cast<juce::uint32> (juce::MouseEvent::getDoubleClickTimeout());

    // The second press of the double-click that opened the browser (on the preset bar's name) must
    // not close it again.
    if (e.getNumberOfClicks() > 1 && now - owner.shownAt <= doubleClickMs)
        return;

    // swallowUntil is set before hiding, so the placeOutsideCatcher run by the browser's
    // visibilityChanged keeps the catcher up to take the second press.
    swallowUntil = j294::deadlineAfter (now, doubleClickMs);
    owner.setBrowserVisible (false);
}

void VNBankBrowser::OutsideCatcher::visibilityChanged()
{
    // A catcher shown while the browser is hidden and no window is pending gets hidden again
    // through placeOutsideCatcher.
    if (isVisible() && ! owner.isVisible()
        && (swallowUntil == 0 || j294::millisecondsSince (owner.clock(), swallowUntil) > 0))
        owner.placeOutsideCatcher();
}

void VNBankBrowser::OutsideCatcher::timerCallback()
{
    // Stopping the timer first makes it one-shot.
    stopTimer();
    swallowUntil = 0;
    owner.placeOutsideCatcher();
}
