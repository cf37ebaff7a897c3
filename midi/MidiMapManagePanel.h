// The editor's in-window table of MIDI controller bindings: search, sort, remove, files, Default.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class PluginProcessor;

namespace j294p
{
/** Shows every binding of the processor's MidiCcMap as a table row and changes the map only
    through the map's own operations. Everything runs on the message thread; bindings learned on
    the audio thread meanwhile appear at the next refresh, twice a second while the panel shows. */
class MidiMapManagePanel : public juce::Component,
                           public juce::TableListBoxModel,
                           public juce::Timer
{
public:
    /** One binding: a controller and the parameter it drives. */
    struct Row
    {
        int cc = 0;
        juce::String parameterId;
        /** The tree's name of the parameter, or the ID when the tree does not know it. */
        juce::String parameterName;
    };

    /** The panel's look: the stock look with button texts sized to the button. */
    class PanelLAF : public juce::LookAndFeel_V4
    {
    public:
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    };

    /** Dims the panel and asks a question with "Delete" and "Cancel". It is a child that covers the
        panel and takes every click until one of its buttons is pressed, not a window. It takes the
        keyboard focus when shown, so that typing cannot reach a field under it. */
    class ConfirmOverlay : public juce::Component
    {
    public:
        ConfirmOverlay();

        /** The message box inside an overlay of the given size, centred. */
        static juce::Rectangle<int> boxFor (int width, int height) noexcept;

        void paint (juce::Graphics&) override;
        void resized() override;
        /** Escape answers "Cancel"; Return is taken but answers nothing, since every question here
            removes or replaces something. Other keys pass on. */
        bool keyPressed (const juce::KeyPress&) override;

        /** The confirming button's text ("Delete" until set). */
        void setConfirmText (const juce::String& text) { deleteButton.setButtonText (text); }
        juce::String message;
        std::function<void()> onConfirm;
        std::function<void()> onCancel;

    private:
        friend struct MidiMapManagePanelInspector;

        juce::TextButton deleteButton { "Delete" };
        juce::TextButton cancelButton { "Cancel" };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmOverlay)
    };

    explicit MidiMapManagePanel (PluginProcessor&);
    ~MidiMapManagePanel() override;

    /** Reads the bindings again, keeping the search text and the sort order. The editor calls it
        before showing the panel and after loading a mapping file. */
    void refreshFromMap();

    /** Shows the confirmation layer; "Delete" runs the action, hides the layer and refreshes the
        rows. A second call while the layer is open replaces the question and the action. */
    void askConfirm (const juce::String& message, std::function<void()> action);

    std::function<void()> onLoad;
    std::function<void()> onSave;
    std::function<void()> onClose;
    /** Told how writing the Default file for "Set As Default" went; the editor shows a failure. */
    std::function<void (const juce::Result&)> onDefaultWritten;

    static constexpr int refreshIntervalMs = 500;

    //==============================================================================
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    /** An open question answers the keys wherever the focus is in the panel. */
    bool keyPressed (const juce::KeyPress&) override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    /** The periodic refresh; also the trigger that tests call in place of waiting. */
    void timerCallback() override;

private:
    friend struct MidiMapManagePanelInspector;

    enum ColumnIds
    {
        parameterColumn = 1,
        ccColumn,
        channelColumn,
        modeColumn,
        clearColumn
    };

    void rebuildRows();
    void applyFilterAndSort();
    void sortShownRows();
    bool sortsBefore (const Row& a, const Row& b) const;
    void confirmRemoveRow (int rowNumber);
    void confirmClearAll();

    PluginProcessor& processor;
    std::vector<Row> allRows;
    std::vector<Row> shownRows;
    int sortColumn = ccColumn;
    bool sortForwards = true;

    juce::Label title { {}, "MIDI Mappings" };
    juce::TextEditor searchBox;
    juce::TableListBox table;
    juce::TextButton clearAllButton { "Clear All" };
    juce::TextButton loadButton { "Load..." };
    juce::TextButton saveButton { "Save..." };
    juce::TextButton defaultButton { "Set As Default" };
    juce::TextButton closeButton { "Close" };
    PanelLAF look;
    ConfirmOverlay overlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMapManagePanel)
};
} // namespace j294p
