// The MIDI mapping panel: rows from the controller map, search, natural sorting, removal and files.
#include "midi/MidiMapManagePanel.h"

#include "midi/MidiCcMap.h"
#include "processor/PluginProcessor.h"
#include "ui/widgets/Palette.h"
#include "ui/widgets/TextFieldInput.h"

#include <algorithm>

namespace j294p
{
namespace
{
// Header flags of the five columns: only the first two sort, and none resizes with the mouse
// because resized() sets every width.
constexpr int sortableColumnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::sortable;
constexpr int fixedColumnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::draggable
                                 | juce::TableHeaderComponent::appearsOnColumnMenu;

constexpr float cornerSize = 8.0f;
constexpr float outlineThickness = 1.5f;

// The panel asks by name and controller; three spaces keep the two apart on the message's last line.
juce::String removalQuestion (const MidiMapManagePanel::Row& row)
{
    // Gives for example "Gain   CC 7" as the last line.
    return "Remove this MIDI mapping?\n\n" + row.parameterName + "   CC " + juce::String (row.cc);
}
} // namespace

MidiMapManagePanel::MidiMapManagePanel (PluginProcessor& p) : processor (p)
{
    const auto& palette = Palette::get();

    look.setColour (juce::TextButton::buttonColourId, palette.button);
    look.setColour (juce::TextButton::textColourOffId, palette.text);
    look.setColour (juce::ComboBox::outlineColourId, palette.outline);
    look.setColour (juce::ScrollBar::thumbColourId, palette.scrollThumb);
    look.setColour (juce::ScrollBar::trackColourId, palette.scrollTrack);
    look.setColour (juce::ListBox::backgroundColourId, palette.field);
    look.setColour (juce::TextEditor::highlightColourId, palette.textSelection);
    look.setColour (juce::CaretComponent::caretColourId, palette.text);
    // Children without a look of their own draw with this one; the buttons also get it directly.
    setLookAndFeel (&look);

    title.setJustificationType (juce::Justification::centred);
    title.setColour (juce::Label::textColourId, palette.text);
    addAndMakeVisible (title);

    // One line of text in a box that may be several lines tall: keep it in the middle.
    j294::acceptWellFormedTextOnly (searchBox);
    searchBox.setJustification (juce::Justification::centredLeft);
    searchBox.setTextToShowWhenEmpty ("Search by name, tag or CC number", palette.textPlaceholder);
    searchBox.setColour (juce::TextEditor::textColourId, palette.whiteText);
    searchBox.setColour (juce::TextEditor::backgroundColourId, palette.field);
    searchBox.setColour (juce::TextEditor::outlineColourId, palette.outline);
    // Each keystroke refilters the rows already held, without reading the map again.
    searchBox.onTextChange = [this] { applyFilterAndSort(); };
    // The box holds the focus while the panel is open: Escape must still reach the editor, which
    // closes the panel, and Return has nothing to confirm in a live search.
    searchBox.setEscapeAndReturnKeysConsumed (false);
    addAndMakeVisible (searchBox);

    table.setModel (this);
    table.setColour (juce::ListBox::backgroundColourId, palette.field);
    table.setColour (juce::ListBox::outlineColourId, palette.outline);
    auto& header = table.getHeader();
    header.setColour (juce::TableHeaderComponent::backgroundColourId, palette.surface);
    header.setColour (juce::TableHeaderComponent::textColourId, palette.text);
    header.addColumn ("Parameter", parameterColumn, 260, 120, -1, sortableColumnFlags);
    header.addColumn ("MIDI CC", ccColumn, 80, 60, -1, sortableColumnFlags | juce::TableHeaderComponent::sortedForwards);
    header.addColumn ("Channel", channelColumn, 70, 60, -1, fixedColumnFlags);
    header.addColumn ("Mode", modeColumn, 90, 60, -1, fixedColumnFlags);
    header.addColumn ({}, clearColumn, 70, 60, -1, fixedColumnFlags);
    // Rows start in ascending controller order.
    header.setSortColumnId (ccColumn, true);
    addAndMakeVisible (table);

    for (auto* button : { &clearAllButton, &loadButton, &saveButton, &defaultButton, &closeButton })
    {
        addAndMakeVisible (button);
        button->setLookAndFeel (&look);
    }
    clearAllButton.setColour (juce::TextButton::textColourOffId, palette.red);

    clearAllButton.onClick = [this] { confirmClearAll(); };
    loadButton.onClick = [this] { if (onLoad) onLoad(); };
    saveButton.onClick = [this] { if (onSave) onSave(); };
    defaultButton.onClick = [this]
    {
        // Writes the present bindings straight to the Default file, the one read at start-up when
        // Current cannot be used; the result goes to onDefaultWritten so the caller can report it.
        const auto written = processor.midiMap.saveToFile (defaultMapFile());
        if (onDefaultWritten)
            onDefaultWritten (written);
    };
    closeButton.onClick = [this] { if (onClose) onClose(); };

    // Added hidden; askConfirm shows it.
    addChildComponent (overlay);

    // Rows are built before filtering because the filter reads allRows.
    rebuildRows();
    applyFilterAndSort();
}

MidiMapManagePanel::~MidiMapManagePanel()
{
    // The look is a member that dies before the buttons: nothing may still use it by then.
    for (auto* button : { &clearAllButton, &loadButton, &saveButton, &defaultButton, &closeButton })
        button->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

//==============================================================================
void MidiMapManagePanel::refreshFromMap()
{
    // Rebuilt from the map each time because the audio thread can learn new bindings while the
    // panel is open; the search text and sort order are then reapplied.
    rebuildRows();
    applyFilterAndSort();
    repaint();
}

void MidiMapManagePanel::rebuildRows()
{
    allRows.clear();
    // A parameter driven by several controllers gets one row per controller.
    for (const auto& [cc, parameterId] : processor.midiMap.listMappings())
    {
        auto* parameter = processor.apvts.getParameter (parameterId);
        // Falls back to the ID when the tree has no parameter of that ID.
        allRows.push_back ({ cc, parameterId, parameter != nullptr ? parameter->getName (64) : parameterId });
    }
}

void MidiMapManagePanel::applyFilterAndSort()
{
    // Matched as a substring of name, ID and "cc" plus the number, so "cc7" also matches CC 70 to
    // 77, and "cc 7" with a space matches nothing by number.
    const auto query = searchBox.getText().trim().toLowerCase();

    shownRows.clear();
    for (const auto& row : allRows)
    {
        const auto searchText = (row.parameterName + " " + row.parameterId + " cc" + juce::String (row.cc)).toLowerCase();
        if (query.isEmpty() || searchText.contains (query))
            shownRows.push_back (row);
    }

    // Sorting follows filtering; updateContent makes the table ask getNumRows and repaint its
    // rows.
    sortShownRows();
    table.updateContent();
}

bool MidiMapManagePanel::sortsBefore (const Row& a, const Row& b) const
{
    // Reversing by swapping the arguments keeps a strict ordering, so equal keys stay unordered.
    // stable_sort then leaves them in the order of listMappings, ascending controller, in either
    // direction. Names compare ignoring case.
    const auto keyBefore = [this] (const Row& x, const Row& y)
    {
        if (sortColumn == ccColumn)
            return x.cc < y.cc;
        // Natural order: "Band 2" before "Band 10".
        return x.parameterName.compareNatural (y.parameterName, false) < 0;
    };
    return sortForwards ? keyBefore (a, b) : keyBefore (b, a);
}

void MidiMapManagePanel::sortShownRows()
{
    std::stable_sort (shownRows.begin(), shownRows.end(),
                      [this] (const Row& a, const Row& b) { return sortsBefore (a, b); });
}

void MidiMapManagePanel::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    // Only the two sortable columns change the order; any other id is ignored.
    if (newSortColumnId != parameterColumn && newSortColumnId != ccColumn)
        return;

    sortColumn = newSortColumnId;
    sortForwards = isForwards;
    sortShownRows();
    table.updateContent();
    repaint();
}

//==============================================================================
void MidiMapManagePanel::visibilityChanged()
{
    // Refreshes at once on showing, then polls so bindings learned meanwhile appear; no polling
    // while hidden.
    if (isVisible())
    {
        refreshFromMap();
        startTimer (refreshIntervalMs);
    }
    else
    {
        stopTimer();
    }
}

void MidiMapManagePanel::timerCallback()
{
    refreshFromMap();
}

bool MidiMapManagePanel::keyPressed (const juce::KeyPress& key)
{
    // Keys are handled only while the confirmation is up; otherwise false lets them reach the
    // parent.
    return overlay.isVisible() && overlay.keyPressed (key);
}

//==============================================================================
void MidiMapManagePanel::cellClicked (int rowNumber, int columnId, const juce::MouseEvent&)
{
    // Only the Clear column acts, and the bounds check skips a row number the last rebuild no
    // longer has.
    if (columnId == clearColumn && juce::isPositiveAndBelow (rowNumber, static_cast<int> (shownRows.size())))
        confirmRemoveRow (rowNumber);
}

void MidiMapManagePanel::confirmRemoveRow (int rowNumber)
{
    // A copy, so the question and the removal keep this row's controller and ID even after the
    // timer rebuilds shownRows.
    const auto row = shownRows[static_cast<size_t> (rowNumber)];

    // Only the clicked row's controller goes, and only while it still drives the parameter the
    // question named; the parameter's other controllers stay bound.
    askConfirm (removalQuestion (row), [this, row]
    {
        processor.midiMap.removeController (row.cc, row.parameterId);
        // Writes the Current file only when something changed, so a removal that found the
        // controller rebound writes nothing on its own account.
        processor.midiMap.saveCurrentIfDirty();
    });
}

void MidiMapManagePanel::confirmClearAll()
{
    const auto count = processor.midiMap.listMappings().size();
    // An empty map asks nothing.
    if (count == 0)
        return;

    askConfirm ("Remove ALL " + juce::String (count) + " MIDI mappings?", [this]
    {
        processor.midiMap.clearAll();
        processor.midiMap.saveCurrentIfDirty();
    });
}

void MidiMapManagePanel::askConfirm (const juce::String& message, std::function<void()> action)
{
    overlay.message = message;
    // Each call replaces the callbacks of the previous question; after the action the overlay
    // hides and the rows are rebuilt.
    overlay.onConfirm = [this, action = std::move (action)]
    {
        action();
        overlay.setVisible (false);
        refreshFromMap();
    };
    overlay.onCancel = [this] { overlay.setVisible (false); };

    // resized is called explicitly because setBounds with unchanged bounds does not call it.
    // toFront(true) gives the overlay the focus for Escape.
    overlay.setBounds (getLocalBounds());
    overlay.setVisible (true);
    overlay.toFront (true);
    overlay.resized();
    overlay.repaint();
}

//==============================================================================
int MidiMapManagePanel::getNumRows()
{
    return static_cast<int> (shownRows.size());
}

void MidiMapManagePanel::paint (juce::Graphics& g)
{
    const auto& palette = Palette::get();
    const auto bounds = getLocalBounds().toFloat();

    // Gradient runs from the top edge to the bottom edge.
    g.setGradientFill (juce::ColourGradient::vertical (palette.gradientTop, 0.0f, palette.gradientBottom, bounds.getHeight()));
    g.fillRoundedRectangle (bounds, cornerSize);

    g.setColour (palette.outline);
    g.drawRoundedRectangle ({ 0.5f, 0.5f, std::max (0.0f, bounds.getWidth() - 1.0f), std::max (0.0f, bounds.getHeight() - 1.0f) },
                            cornerSize, outlineThickness);
}

void MidiMapManagePanel::paintOverChildren (juce::Graphics& g)
{
    // Only an empty map earns the hint; a search that hides every row shows a plain empty table.
    if (! allRows.empty())
        return;

    const auto width = getWidth();
    const auto height = getHeight();
    const auto inset = juce::roundToInt (0.08 * width);
    // Hint starts just below the table header, never lower than the panel's height.
    const auto top = std::min (height, table.getY() + table.getHeaderHeight() + juce::roundToInt (0.04 * height));

    g.setColour (Palette::get().textMuted);
    // Font is 3.5% of the panel height, never below 13.
    g.setFont (juce::Font (std::max (13.0f, 0.035f * static_cast<float> (height))));
    g.drawFittedText ("No MIDI mappings yet -- use Load... to bring in a mappings file.",
                      { inset, top, std::max (0, width - 2 * inset), height - top },
                      juce::Justification::centredTop, 3);
}

void MidiMapManagePanel::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    const auto& palette = Palette::get();
    // Unselected rows alternate between the field colour and a slightly brighter one.
    if (rowIsSelected)
        g.fillAll (palette.selection);
    else if (rowNumber % 2 != 0)
        g.fillAll (palette.field.brighter (0.03f));
    else
        g.fillAll (palette.field);
}

void MidiMapManagePanel::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    if (! juce::isPositiveAndBelow (rowNumber, static_cast<int> (shownRows.size())))
        return;

    const auto& palette = Palette::get();
    const auto& row = shownRows[static_cast<size_t> (rowNumber)];
    const auto rowHeight = static_cast<float> (height);
    // 6 pixels of padding each side; the max keeps a narrow column from giving negative width.
    const juce::Rectangle<int> area (6, 0, std::max (0, width - 12), height);

    // Text is 48% of the row height, Clear 44% and bold.
    g.setFont (juce::Font (0.48f * rowHeight));
    switch (columnId)
    {
        case parameterColumn:
            g.setColour (palette.text);
            g.drawFittedText (row.parameterName, area, juce::Justification::centredLeft, 1);
            break;
        case ccColumn:
            g.setColour (palette.text);
            g.drawFittedText ("CC " + juce::String (row.cc), area, juce::Justification::centred, 1);
            break;
        case channelColumn:
            // The map takes Control Change on every channel, always as an absolute value.
            g.setColour (palette.textMuted);
            g.drawFittedText ("Any", area, juce::Justification::centred, 1);
            break;
        case modeColumn:
            g.setColour (palette.textMuted);
            g.drawFittedText ("Absolute", area, juce::Justification::centred, 1);
            break;
        case clearColumn:
            g.setColour (palette.red);
            g.setFont (juce::Font (0.44f * rowHeight, juce::Font::bold));
            g.drawFittedText ("Clear", area, juce::Justification::centred, 1);
            break;
        default:
            break;
    }
}

//==============================================================================
void MidiMapManagePanel::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    // Every size follows the panel: 600 by 400 gives pad 13, title 34, search 28, button row 34,
    // table rows 24 and gap 8.
    const auto pad = juce::roundToInt (0.022 * width);
    const auto titleHeight = std::max (18, juce::roundToInt (0.085 * height));
    const auto searchHeight = std::max (16, juce::roundToInt (0.07 * height));
    const auto buttonRowHeight = std::max (20, juce::roundToInt (0.085 * height));
    const auto rowHeight = std::max (14, juce::roundToInt (0.06 * height));
    const auto gap = std::max (4, juce::roundToInt (0.02 * height));

    auto content = getLocalBounds().reduced (pad);
    const auto contentWidth = content.getWidth();

    title.setBounds (content.removeFromTop (titleHeight));
    content.removeFromTop (gap);
    searchBox.setBounds (content.removeFromTop (searchHeight));
    content.removeFromTop (gap);
    // The button row is taken from the bottom before the table, so the table gets all the height
    // left.
    auto buttonRow = content.removeFromBottom (buttonRowHeight);
    content.removeFromBottom (gap);
    table.setBounds (content);

    title.setFont (juce::Font (0.62f * static_cast<float> (titleHeight), juce::Font::bold));
    searchBox.applyFontToAllText (juce::Font (0.5f * static_cast<float> (searchHeight)));

    table.setRowHeight (rowHeight);
    table.setHeaderHeight (rowHeight);
    auto& header = table.getHeader();
    // The five fractions add to 100% of the content width; rounding can leave a pixel over or
    // short.
    header.setColumnWidth (parameterColumn, juce::roundToInt (0.42 * contentWidth));
    header.setColumnWidth (ccColumn, juce::roundToInt (0.14 * contentWidth));
    header.setColumnWidth (channelColumn, juce::roundToInt (0.14 * contentWidth));
    header.setColumnWidth (modeColumn, juce::roundToInt (0.16 * contentWidth));
    header.setColumnWidth (clearColumn, juce::roundToInt (0.14 * contentWidth));
    // The header tells the table about new widths only on its next asynchronous update; until
    // then the table would scroll sideways to fit the old ones.
    table.setMinimumContentWidth (header.getTotalWidth());

    // Five equal slots; the remainder stays empty at the right, 4 pixels for a content width of
    // 574.
    const auto slotWidth = contentWidth / 5;
    for (auto* button : { &clearAllButton, &loadButton, &saveButton, &defaultButton, &closeButton })
        button->setBounds (buttonRow.removeFromLeft (slotWidth).reduced (gap / 2, 0));

    // Keeps an open confirmation covering the whole panel after a resize.
    overlay.setBounds (getLocalBounds());
}
} // namespace j294p
