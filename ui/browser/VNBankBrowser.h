// The preset browser: an overlay over the editor with a search row, the folder column, the preset
// column, an info strip and an action row. It lists folders and presets straight from the disk and
// searches a background-scanned index of the whole bank.
#pragma once

#include "presets/BankIndex.h"
#include "presets/BankScanThread.h"
#include "presets/Favourites.h"
#include "processor/PluginProcessor.h"
#include "ui/browser/BrowserWidgets.h"
#include "ui/widgets/InlineMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

/** Everything runs on the message thread except the bank scan, which reads nothing of the browser
    but the index and generation handed to it before it starts. Members are public for the tests,
    like the widgets' own. */
class VNBankBrowser : public juce::Component,
                      public juce::DragAndDropContainer,
                      public juce::Timer,
                      public juce::ListBoxModel,
                      public BankIndexReceiver
{
public:
    using BrowserLAF = ::BrowserLAF;
    using EdgeButtonLAF = ::EdgeButtonLAF;
    using GlyphFitLAF = ::GlyphFitLAF;
    using FingerprintThread = BankFingerprintThread;

    /** What the preset column lists. */
    enum class ViewMode
    {
        Folder = 0,
        Favorites = 1,
        Search = 2
    };

    /** The folder column's model: Favorites, Search, then the bank root and its folders. */
    class CatModel : public juce::ListBoxModel
    {
    public:
        explicit CatModel (VNBankBrowser* ownerToUse) : owner (ownerToUse) {}
        ~CatModel() override = default;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        /** A right click below the rows: the bank's own menu. */
        void backgroundClicked (const juce::MouseEvent&) override;
        juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

        VNBankBrowser* owner = nullptr;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CatModel)
    };

    /** Covers the editor while the browser is open: a click outside the browser closes it and does
        not reach the control under it; the second click of a double-click is swallowed too. */
    class OutsideCatcher : public juce::Component, public juce::Timer
    {
    public:
        explicit OutsideCatcher (VNBankBrowser& ownerToUse);
        ~OutsideCatcher() override = default;

        void mouseDown (const juce::MouseEvent&) override;
        void visibilityChanged() override;
        bool hitTest (int x, int y) override;
        void timerCallback() override;

        VNBankBrowser& owner;
        /** Millisecond-counter time until which clicks are still taken after a close; 0 = none. */
        juce::uint32 swallowUntil = 0;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutsideCatcher)
    };

    /** The inline form for a name, a description and tags that saving (and later renaming and the
        description editor) opens in the middle of the browser. */
    class SavePanel : public juce::Component,
                      private juce::TextEditor::Listener
    {
    public:
        SavePanel();
        ~SavePanel() override;

        void resized() override;
        void paint (juce::Graphics&) override;

        /** Shows why OK was refused, above the buttons: the info strip, where every status goes, lies
            under the panel. It stays until a field's text changes, OK is pressed again or the panel
            closes. */
        void showRefusal (const juce::String& text);
        void clearRefusal();

        /** Characters left of the 200 the info strip shows, trimmed. */
        void updateDescriptionCounter();
        /** Tags typed, of the 12 allowed. */
        void updateTagsCounter();
        /** Where the hover hint and a refusal are drawn: between the last field shown and the note
            line; empty when the panel is too short for it. */
        juce::Rectangle<int> hintArea() const;

        EdgeButtonLAF buttonLook;
        juce::Label nameLabel { {}, "NAME" };
        juce::Label descriptionLabel { {}, "DESCRIPTION" };
        juce::Label tagsLabel { {}, "TAGS (comma separated)" };
        juce::TextEditor nameEditor;
        juce::TextEditor descriptionEditor;
        juce::TextEditor tagsEditor;
        juce::TextButton okButton { "OK" };
        juce::TextButton cancelButton { "CANCEL" };
        /** One line above the buttons; only folder operations fill it. */
        juce::String noteText;
        /** Where the padlock of a fixed name is drawn. */
        juce::Rectangle<int> lockArea;
        juce::Label descriptionCounter;
        juce::Label tagsCounter;
        juce::String hintText;
        /** The refusal of the last OK, hidden while there is none; the hover hint gives way to it. */
        WrappingLabel refusal;

    private:
        float scale() const { return (float) getWidth() / 480.0f; }
        void textEditorTextChanged (juce::TextEditor&) override;
        /** Places the refusal in the hint area, in the largest font (down to a floor) it fits in. */
        void placeRefusal();
        juce::StringArray fieldTexts() const;

        /** The fields as they stood when the refusal was shown: only a change clears it (the panel's
            own setText calls post change messages too). */
        juce::StringArray fieldsAtRefusal;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavePanel)
    };

    /** The browser's one yes/no question, in a box over the middle of the browser. */
    class WarningInlinePanel : public juce::Component
    {
    public:
        WarningInlinePanel();
        ~WarningInlinePanel() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        EdgeButtonLAF buttonLook;
        juce::TextButton okButton { "OK" };
        juce::TextButton cancelButton { "CANCEL" };
        std::function<void()> onConfirm;
        std::function<void()> onCancel;
        juce::String message;

    private:
        float scale() const { return (float) getWidth() / 576.0f; }

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarningInlinePanel)
    };

    /** A description line read from a file the index does not cover at its current time. */
    struct HoverCacheEntry
    {
        juce::int64 modificationTime = 0;
        juce::String text;
    };

    static constexpr int maxSearchRows = 500;
    static constexpr int tickIntervalMs = 250;
    static constexpr juce::uint32 statusHoldMs = 4000;
    static constexpr float designWidth = 720.0f;

    explicit VNBankBrowser (PluginProcessor&);
    ~VNBankBrowser() override;

    //==============================================================================
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;

    // The preset column's model.
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    /** A right click below the rows: the menu of the folder shown. */
    void backgroundClicked (const juce::MouseEvent&) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    void timerCallback() override;

    //==============================================================================
    // What the editor calls.

    /** The only way the browser is shown or hidden. */
    void setBrowserVisible (bool show);
    /** One of the inline panels (saving, confirming) is open. */
    bool isPanelOpen() const;
    /** Abandons an unfinished save or edit (another preset was loaded). */
    void closeSavePanel();
    /** Re-reads the folders and the current view from the disk. */
    void refresh();
    /** Loads the preset before (direction <= 0) or after the loaded one in the current view. */
    void stepPreset (int direction);

    //==============================================================================
    // Overlay frame.

    /** Shown in the info strip for 4 s while visible; handed to onMessage while hidden. */
    void setStatus (const juce::String& text);
    /** Selects the row of path as the user's own choice of a preset (the preset column counts as
        used last); false when no row has that path. */
    bool selectRowByPath (const juce::String& path);
    /** Selects the row of path again after the rows were re-read, leaving which column the user used
        last as it was. */
    bool reselectRowByPath (const juce::String& path);
    /** The folder column's rows: the Favorites view, the Search view, then folderPaths in order (the
        bank root first). */
    static constexpr int favouritesViewRow = 0;
    static constexpr int searchViewRow = 1;
    static constexpr int firstFolderRow = 2;
    /** The folder column's row of folderPaths[folderIndex]. */
    static constexpr int rowOfFolder (int folderIndex) noexcept { return folderIndex + firstFolderRow; }
    /** The index into folderPaths of a folder-column row; negative for the two views' rows. */
    static constexpr int folderIndexOfRow (int row) noexcept { return row - firstFolderRow; }
    /** The folder column's row of the view on show. */
    int folderRowForView() const;
    void focusFolderColumn();
    bool isRowFavourite (int row) const;
    void reloadFavourites();
    /** Reloads the favourites and, when another instance changed them, shows the change in every
        view: the stars, the Favorites count, and the rows of the Favorites view and of a search
        limited to favourites. */
    void followFavouritesOnDisk();
    /** The six buttons of the action row, from the left. */
    std::array<juce::TextButton*, 6> actionButtons();
    /** The info strip and the area its text is fitted into, for the current bounds. */
    juce::Rectangle<int> infoStripArea() const;
    juce::Rectangle<int> infoTextArea() const;
    void placeOutsideCatcher();

    //==============================================================================
    // Folder column.

    juce::String folderDisplayPath (int folderIndex) const;
    int folderDepth (int folderIndex) const;
    int findFolderIndex (const juce::File& folder) const;
    /** The folder column's keyboard selection moved to row. */
    void folderSelectionMoved (int row);

    //==============================================================================
    // Preset column and views.

    void rebuildView();
    /** rebuildView without the fingerprint of the tree, which only a visible browser compares. */
    void rebuildListing();
    /** Takes the bank's fingerprint as it is now, after the browser's own changes, and starts a new
        scan generation: only a scan started afterwards may report the bank as changed on disk. */
    void takeFingerprint();
    void rebuildViewLater();
    void showFolder (int folderIndex);
    void showFavourites();
    /** The click on a row's star: sets the state the star shows it will set (an empty one stars). */
    void toggleFavourite (int row);
    void updateInfoStrip (int row);
    void focusPresetList (bool selectFirst);
    void selectLoadedPreset();
    juce::String viewKey() const;
    void rememberStepNeighbours (int row);
    static juce::String hoverDetailText (const juce::StringArray& tags, const juce::String& description);
    /** The square of a row where the star is drawn and clicked. */
    static juce::Rectangle<int> starSquare (int rowHeight);

    //==============================================================================
    // Search.

    void runSearch();
    void leaveSearch();
    bool isGone (const juce::File& file) const;
    void markFolderGone (const juce::File& folder);

    //==============================================================================
    // Loading and stepping.

    /** Loads the row's preset; false (with a status) when its file could not be read. */
    bool loadPresetRow (int row, bool closeAfter);
    /** A folder that held the loaded preset was renamed or moved: the record follows the file to its
        new place, keeping its name and the time it was loaded at (a move changes neither). */
    void followLoadedPresetInto (const juce::File& oldFolder, const juce::File& newFolder);

    //==============================================================================
    // The save panel and saving.

    /** The common first step of every operation that opens the save panel. */
    void resetSavePanel();
    /** The hover hint of the save panel's fields; every tick while the panel is open. */
    void updateSavePanelHint();
    /** Makes action what the save panel's OK (and Return) does; a status it leaves while the panel
        stays open is a refusal, shown inside the panel as well. */
    void setSavePanelAction (std::function<void()> action);
    /** Opens the save panel for SAVE (over the loaded preset) or SAVE AS, or says why not. */
    void doSave (bool saveAs);
    /** Captures the settings and writes them as planned; reports through the status line. */
    void applySave (const juce::String& name, const juce::String& description, const juce::String& tagsText, bool saveAs);
    /** Makes the current settings the Default every new instance starts from. */
    void saveStartupDefault();
    /** True when the text passes the description rule; otherwise the rule's message is shown. */
    bool checkDescription (const juce::String& text);
    /** True when the text passes the tag-list rules; otherwise the rule's message is shown. */
    bool checkTags (const juce::String& text);

    //==============================================================================
    // The confirmation panel.

    /** Asks in the warning panel; OK (or Return) hides it and runs the action, CANCEL (or Escape)
        only hides it. A second question replaces the first, whose action never runs. */
    void confirm (const juce::String& message, std::function<void()> action);

    //==============================================================================
    // Deleting: always to the Trash, always after a question.

    /** DELETE: the current folder when the folder column was used last, else the selected preset. */
    void doDelete();
    /** Asks, then moves the preset to the Trash (never the startup Default at the bank root). */
    void deletePreset (const juce::File& file);
    /** Asks, telling what goes with the folder, then moves it to the Trash. */
    void deleteFolder (const juce::File& folder);
    /** Hides a preset's old path from the views until a scan of this generation confirms it. */
    void markGone (const juce::File& file);

    //==============================================================================
    // Renaming and new folders, through the save panel.

    /** RENAME: the selected preset, or the current folder when the folder column was used last. */
    void doRename();
    /** Opens the save panel to rename that preset file, with its description and tags. */
    void beginPresetRename (const juce::File& file);
    void beginFolderRename (const juce::File& folder);
    /** NEW FOLDER: the save panel names a new folder inside the current one. */
    void doNewFolder();

    //==============================================================================
    // Moving by drag and drop onto the folder column.

    /** True for a description the folder column takes: a preset's absolute path in the bank, or
        the folder prefix and an existing folder of the bank below its root, not a link. */
    bool isAcceptableDrop (const juce::String& description) const;
    void handleDrop (const juce::String& description, int row);
    void movePresetTo (const juce::String& path, int folderIndex);
    void moveFolderTo (const juce::String& path, int folderIndex);

    //==============================================================================
    // Descriptions and tags.

    /** The description-and-tags form for the selected preset. */
    void doEditMetadata();
    /** The description-and-tags form for that preset file. */
    void editMetadataOf (const juce::File& file);
    /** Adds the tag to the preset, or removes it when the preset has it (ignoring case). */
    void toggleTag (const juce::File& file, const juce::String& tag);
    /** The tag menu of a preset: its own tags ticked, then the bank's most used; tagList gets the
        tag of each tag row (row id 100 + i stands for entry i). */
    void buildTagMenu (const juce::File& file, InlineMenu::Page& items, juce::StringArray& tagList);
    void showTagMenu (const juce::File& file, const juce::MouseEvent& event);
    void handleTagMenuResult (const juce::File& file, const juce::StringArray& tagList, int result);
    /** TAGS: the tag menu of the selected preset under the button. */
    void tagsButtonClicked();

    //==============================================================================
    // Context menus.

    /** Shows a menu at the event's position through the editor this browser lies in (none without). */
    void showBrowserMenu (const juce::MouseEvent& event, InlineMenu::Page items, std::function<void (int)> onResult);
    InlineMenu::Page buildCatMenuItems (int row) const;
    InlineMenu::Page buildFileMenuItems (int row) const;
    void showCatMenu (int row, const juce::MouseEvent& event);
    void showFileMenu (int row, const juce::MouseEvent& event);
    /** A folder opened in the file manager; a preset's folder for a preset file. */
    void showInFileManager (const juce::File& fileOrFolder);

    //==============================================================================
    // Keyboard.

    /** Every key of the browser's lists and search box comes here first, then those nobody took. */
    bool handleBrowserKey (const juce::KeyPress& key, juce::Component* source);
    /** The keys the browser acts on: the arrows, page keys, Home, End, Return, Delete, Backspace,
        Ctrl+S and Ctrl+Shift+S. */
    static bool isBrowserKey (const juce::KeyPress& key);
    bool keyPressed (const juce::KeyPress&) override;

    //==============================================================================
    // Rescans.

    /** Starts a scan unless one is running. */
    void startScan();
    void applyNewIndex (juce::int64 fingerprint, std::shared_ptr<BankIndex> index, int generation) override;

    //==============================================================================
    // Info strip.

    void updateHoverHelp();
    juce::String defaultInfoText() const;

    //==============================================================================
    /** What the browser asks of the outside world; tests replace them. */
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };
    std::function<juce::Point<int>()> mousePosition = [this] { return getMouseXYRelative(); };
    /** Hands a file, a folder or a web page to the desktop, never through a shell. */
    std::function<bool (const juce::String&)> openExternally;

    //==============================================================================
    std::function<void (const juce::String&)> onPresetLoaded;
    std::function<void (const juce::String&)> onPresetNameChanged;
    std::function<void (const juce::String&)> onMessage;
    BrowserLAF browserLook;
    PluginProcessor& processor;
    CatListBox folderList { "cats" };
    BrowserListBox presetList { "files" };
    CatModel catModel { this };
    HoldToMenu presetHold;
    HoldToMenu folderHold;
    juce::TextButton newFolderButton { "NEW FOLDER" }, saveButton { "SAVE" }, saveAsButton { "SAVE AS" },
        renameButton { "RENAME" }, deleteButton { "DELETE" }, closeButton { "CLOSE" };
    juce::StringArray folderPaths;
    juce::StringArray rowPaths;
    int currentFolder = 0;
    ViewMode viewMode = ViewMode::Folder;
    juce::StringArray favourites;
    /** The same keys, for the per-row and per-entry star lookups; reloadFavourites keeps both. */
    BankKeySet favouriteKeys;
    bool bankHasEntries = false;
    /** The folder on show may be entered but its entries may not be listed: its presets are unknown. */
    bool folderUnlistable = false;
    juce::String stepPrevious, stepNext, stepViewKey;
    juce::String loadedName { "INIT" };
    juce::String infoText;
    juce::String statusText;
    juce::uint32 statusExpiry = 0;
    /** How many statuses were set; tells an action's refusal from its silence. */
    juce::uint32 statusCount = 0;
    juce::String hoverText;
    std::map<juce::String, HoverCacheEntry> hoverCache;
    int tickCount = 0;
    std::shared_ptr<const BankIndex> bankIndex;
    std::unordered_set<juce::String> goneSet;
    std::vector<juce::String> goneFolders;
    int generation = 0;
    SearchEditor searchBox;
    juce::TextButton tagsButton { "TAGS" };
    GlyphFitLAF starLook;
    juce::TextButton starButton { juce::String (juce::CharPointer_UTF8 ("\xe2\x98\x85")) };
    juce::Label counterLabel;
    bool favouritesOnly = false;
    int matchCount = 0;
    SavePanel savePanel;
    WarningInlinePanel warningPanel;
    OutsideCatcher outsideCatcher { *this };
    bool metadataMode = false, newFolderMode = false;
    juce::String editFolderPath, newFolderParent;
    bool folderClickedLast = false;
    /** The row the last single click on the preset column loaded; -1 when that load failed. */
    int rowLoadedByClick = -1;
    int dropHighlightRow = -1;
    juce::int64 lastFingerprint = 0;
    /** How many names that are not UTF-8 the user was last told of since the browser was shown. */
    int reportedUnshowableNames = 0;
    /** How many folders the scan could not read the user was last told of since the browser was shown. */
    int reportedUnreadableFolders = 0;
    /** When the browser was last shown: a double-click on the bar's name must not close it again. */
    juce::uint32 shownAt = 0;
    FingerprintThread fingerprintThread { this };

private:
    bool isSavePanelVisible() const { return savePanel.isVisible(); }
    /** The row's preset load, with its failure message returned instead of shown. */
    bool loadPresetRow (int row, bool closeAfter, juce::String& failure);
    void updateListsAfterViewChange();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VNBankBrowser)
};

/** Appends every folder below folder, at any depth, each before its own sub-folders. Hidden folders,
    folders whose names are not UTF-8, and links are left out, so the walk cannot loop. */
void collectFolders (const juce::File& folder, juce::StringArray& out);
