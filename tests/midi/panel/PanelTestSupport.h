// Shared fixture for the mapping-panel tests: a processor with its controller map, and a panel on it.
#pragma once

#include "midi/MidiMapManagePanel.h"
#include "midi/MidiTestSupport.h"

#include <functional>
#include <memory>
#include <vector>

namespace j294p
{
/** Reaches the panel's private parts, so tests can read the rows and press the real buttons. */
struct MidiMapManagePanelInspector
{
    using Row = MidiMapManagePanel::Row;

    static const std::vector<Row>& shownRows (const MidiMapManagePanel& p) { return p.shownRows; }
    static const std::vector<Row>& allRows (const MidiMapManagePanel& p) { return p.allRows; }
    static int sortColumn (const MidiMapManagePanel& p) { return p.sortColumn; }
    static bool sortForwards (const MidiMapManagePanel& p) { return p.sortForwards; }

    /** Replaces every row, as if the map had listed them, then filters and sorts them. */
    static void setRows (MidiMapManagePanel& p, std::vector<Row> rows)
    {
        p.allRows = std::move (rows);
        p.applyFilterAndSort();
    }

    static juce::Label& title (MidiMapManagePanel& p) { return p.title; }
    static juce::TextEditor& searchBox (MidiMapManagePanel& p) { return p.searchBox; }
    static juce::TableListBox& table (MidiMapManagePanel& p) { return p.table; }
    static MidiMapManagePanel::ConfirmOverlay& overlay (MidiMapManagePanel& p) { return p.overlay; }

    /** The five buttons in their order: Clear All, Load..., Save..., Set As Default, Close. */
    static std::vector<juce::TextButton*> buttons (MidiMapManagePanel& p)
    {
        return { &p.clearAllButton, &p.loadButton, &p.saveButton, &p.defaultButton, &p.closeButton };
    }

    static juce::TextButton& deleteButton (MidiMapManagePanel& p) { return p.overlay.deleteButton; }
    static juce::TextButton& cancelButton (MidiMapManagePanel& p) { return p.overlay.cancelButton; }
};
} // namespace j294p

namespace j294test
{
using Inspect = j294p::MidiMapManagePanelInspector;
using Row = j294p::MidiMapManagePanel::Row;

/** A processor whose map starts empty in an empty mapping folder, and a panel on it. */
class PanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        startWithEmptyMappingFolders();
        // A processor that already initialised its map must not have it built twice.
        if (map().indexOfParameter (ParameterIds::driveId) < 0)
            map().initialise();
        panel = std::make_unique<j294p::MidiMapManagePanel> (processor);
    }

    MidiCcMap& map() { return processor.midiMap; }

    /** Replaces the map's bindings with the given (controller, ID) pairs, marked as saved, and
        refreshes the panel as the editor does before showing it. */
    void bind (const Mappings& mappings)
    {
        ASSERT_TRUE (map().loadFromXml (mappingXml (mappings)));
        map().dirty = false;
        panel->refreshFromMap();
    }

    /** Types into the search box; the box reports its change asynchronously, so deliver it now. */
    void search (const juce::String& text)
    {
        auto& box = Inspect::searchBox (*panel);
        box.setText (text, false);
        ASSERT_TRUE (box.onTextChange != nullptr);
        box.onTextChange();
    }

    std::vector<int> shownControllers() const
    {
        std::vector<int> ccs;
        for (const auto& row : Inspect::shownRows (*panel))
            ccs.push_back (row.cc);
        return ccs;
    }

    int shownIndexOf (int cc) const
    {
        const auto& rows = Inspect::shownRows (*panel);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].cc == cc)
                return static_cast<int> (i);
        return -1;
    }

    void clickCell (int row, int column)
    {
        const auto now = juce::Time::getCurrentTime();
        auto& table = Inspect::table (*panel);
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                      juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &table, &table, now, {}, now, 1, false);
        panel->cellClicked (row, column, event);
    }

    /** The bindings a new map starts with (the Current file's, else the Default file's). */
    Mappings startupMappings()
    {
        MidiCcMap reader (&processor.apvts);
        reader.initialise();
        return reader.listMappings();
    }

    bool overlayShown() { return Inspect::overlay (*panel).isVisible(); }

    PluginProcessor processor;
    std::unique_ptr<j294p::MidiMapManagePanel> panel;
};
} // namespace j294test
