// The plug-in's window: assembles the knob panel, meters, header icons and help line, lays them out
// at any size, and follows the processor on one 33 ms timer.
#pragma once

#include "midi/MidiMapManagePanel.h"
#include "processor/PluginProcessor.h"
#include "ui/browser/VNBankBar.h"
#include "ui/browser/VNBankBrowser.h"
#include "ui/editor/VersionWindowGui.h"
#include "ui/editor/X11Window.h"
#include "ui/widgets/Goniometer.h"
#include "ui/widgets/HamburgerButton.h"
#include "ui/widgets/HeadIcon.h"
#include "ui/widgets/InlineMenu.h"
#include "ui/widgets/LimitLamps.h"
#include "ui/widgets/MidiLearnButton.h"
#include "ui/widgets/ModulationMeter.h"
#include "ui/widgets/PluginGUI.h"
#include "ui/widgets/SkinImages.h"
#include "ui/widgets/SagMeter.h"
#include "ui/widgets/ToleranceFace.h"
#include "ui/widgets/VuBridge.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

/** One editor per open window; the host may destroy and re-create it while the processor lives on, so
    everything that must survive a close lives in the processor. Message thread only.

    Widgets hold no processor: they read and write it through the getters and callbacks the
    constructor hands them. Members are public for the tests, like the widgets' own. */
class PluginEditor : public juce::AudioProcessorEditor, public juce::MultiTimer
{
public:
    /** The knob panel's design canvas, which the whole window is laid out on. */
    static constexpr int designWidth = static_cast<int> (PluginGUI::designWidth);
    static constexpr int designHeight = static_cast<int> (PluginGUI::designHeight);
    static constexpr double aspectRatio = static_cast<double> (designWidth) / designHeight;
    static constexpr int minimumWidth = 455;
    static constexpr int maximumWidth = 2275;
    static constexpr int refreshTimerId = 0;
    static constexpr int refreshIntervalMs = 33;
    /** How many refresh ticks apart the display under the window is looked at: about half a second. */
    static constexpr int displayCheckTicks = 15;

    /** How long a message holds the help line. */
    static constexpr juce::uint32 messageHoldMs = 1500;
    static constexpr juce::uint32 notificationHoldMs = 4000;
    static constexpr juce::uint32 startupErrorHoldMs = 8000;
    /** How long the copy icon stays lit after a click. */
    static constexpr juce::uint32 copyLitMs = 130;

    static inline const juce::String welcomeText { "J294 TENVORA. Hover over any knob or meter to see what it does." };
    static inline const juce::String tooltipsOnText { "J294 TENVORA. Hover any control to see how it works." };

    explicit PluginEditor (PluginProcessor&);
    ~PluginEditor() override;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    int getControlParameterIndex (juce::Component&) override;
    void setScaleFactor (float newScale) override;
    void parentHierarchyChanged() override;
    void timerCallback (int timerId) override;

    //==============================================================================
    // Layout and the host window.

    /** The largest box of the design proportion centred in the bounds; a window within one pixel of
        the proportion is used whole. */
    static juce::Rectangle<int> fitContentBox (juce::Rectangle<int> bounds);
    juce::Rectangle<int> fitContentBox() const { return fitContentBox (getLocalBounds()); }

    /** A rectangle of the 910 x 505 design canvas in pixels of the content box. */
    static juce::Rectangle<int> designToPixels (juce::Rectangle<float> design, juce::Rectangle<int> box);

    /** The widest window the display allows at this scale: 0.9 of its user area, at most 2275. With no
        display area at all (no X display), 2275. */
    static int widthLimitFor (juce::Rectangle<int> userArea, float scale);
    int maxWidthForDisplay (const juce::Displays::Display* display) const;
    const juce::Displays::Display* displayUnderEditor() const;

    struct SizeLimits
    {
        int minWidth, minHeight, maxWidth, maxHeight;
    };
    /** The resize limits for a display's width limit in a host (by its file name, in any case) at a
        scale: one host scales the window itself, so its minimum is in unscaled pixels. */
    static SizeLimits sizeLimitsFor (int maxWidth, const juce::String& hostFileName, float scale);

    /** The opening width: the saved width, then the Default preset's, then 910, within the limits. */
    int fitInitialWidth();
    void setupHostWindow();
    /** Records the content box's width in the processor and its state tree, so the host saves it. */
    void storeEditorWidth();
    void updateResizeLimits();
    /** New limits when the window is on another display than the limits were set for. */
    void followDisplay();
    void clampToDisplay (bool nudge);
    /** Posts the nudge a scale change left pending, once the editor is in a window. */
    void nudgeOnceInWindow();

    static bool isArdourOrMixbusHost();
    static bool isArdourOrMixbusHost (const juce::String& hostFileName);
    /** False while the editor is not showing; otherwise whether X reports the host's window mapped
        (true when X cannot be asked). */
    bool isHostWindowViewable() const;

    //==============================================================================
    // The refresh timer.

    void refreshMeters();
    /** The raw value of every parameter but Dump Info, the reference of the modified mark. */
    void takeModifiedBaseline();

    //==============================================================================
    // The help line.

    void updateHelpStrip();
    /** Shows the text for 1500 ms, whether the hover help is on or off. */
    void showMessage (const juce::String& text);
    /** Shows the text until holdMs from now. */
    void showMessageFor (const juce::String& text, juce::uint32 holdMs);
    juce::String headIconHelp (const juce::Component* component) const;
    static juce::String helpTextForKey (const juce::String& key, const std::function<float (const juce::String&)>& liveValue);
    float liveHelpValue (const juce::String& key) const;
    void toggleTooltips();
    /** Where a click toggles the hover help, in editor coordinates. */
    juce::Rectangle<float> helpLineArea() const;
    /** A left click on the editor's surface: inside the help line it toggles the hover help. */
    void clickHelpLine (juce::Point<float> position);

    /** An overlay takes the mouse and the help line: the About window, the mapping panel, the
        question before a mapping file is replaced, the preset browser or the in-window menu is open. */
    bool isOverlayOpen() const;

    //==============================================================================
    // The menu and its actions.

    /** The MENU button's three pages: main, manuals and MIDI. Guides are looked up on every call. */
    std::vector<InlineMenu::Page> buildMenuPages() const;
    void showMenu();
    void handleMenuResult (int id);
    /** Shows pages on the one in-window menu, laid out in design units and drawn at the window's
        scale. `at` is in the anchor's coordinates, or the editor's when the anchor is null. */
    void showInlineMenuPages (juce::Component* anchor, juce::Point<int> at, std::vector<InlineMenu::Page> pages,
                              std::function<void (int)> onResult);
    void showInlineMenu (juce::Component* anchor, juce::Point<int> at, InlineMenu::Page items,
                         std::function<void (int)> onResult);
    /** The guide of a suffix ("EN", "EN_D", ...) in the first data folder that has it; otherwise where
        the user's own data folder would hold it. */
    static juce::File findUserGuide (const juce::String& suffix);
    static void addGuideItems (InlineMenu::Page& page, const juce::String& code, int darkId, int printId);
    void openUserGuide (const juce::File& file);
    /** Makes the current width the one new instances open at; false when the Default preset could
        not be written. */
    bool setDefaultSize();

    static inline const juce::String quickGuideAddress { "https://www.velloran.com/j294-tenvora/quick-guides" };

    //==============================================================================
    // A/B comparison.

    void copyABSlot();
    void switchABSlot (int targetSlot);

    //==============================================================================
    // MIDI learn and the mapping files.

    struct LearnEntry
    {
        juce::Component* control = nullptr;
        juce::String parameterId;
    };
    void buildMidiLearnRegistry();
    bool showMidiForgetMenu (juce::Component& control, const juce::String& parameterId);
    void loadMidiMappingsDialog();
    void saveMidiMappingsDialog();
    /** What the dialogs do with the file the user chose. */
    void loadMidiMappingsFrom (const juce::File& chosen);
    void saveMidiMappingsTo (const juce::File& chosen);
    void showMidiManagePanel();
    void closeMidiManagePanel();
    /** The mapping panel's bounds in an editor of that size whose help line starts at helpLineTop: a
        share of the window within the panel's comfortable range, never larger than the window, and
        above the help line, where the panel's own failures are shown. */
    static juce::Rectangle<int> midiPanelBoundsFor (int editorWidth, int editorHeight, int helpLineTop);
    /** midiPanelBoundsFor this editor as it is laid out now. */
    juce::Rectangle<int> midiPanelBounds() const;
    /** Asks inside the window before a mapping file is written over. */
    void askToReplaceMappingFile (const juce::File& file);
    /** Writes a mapping file and shows on the help line why it failed, if it did. */
    void writeMidiMappingsTo (const juce::File& file);
    /** The menu's "Set Current MIDI Mappings As Default" and "Clear Default MIDI Mappings"; a
        failure shows on the help line. */
    void setMidiMappingsAsDefault();
    void clearDefaultMidiMappings();
    /** Shows on the help line that a mapping file action failed and why: "MIDI - could not " +
        action + ": " + the reason. */
    void showMidiMappingFailure (const juce::String& action, const juce::Result& result);

    //==============================================================================
    // Header icons, view switches and overlays.

    /** A click in the goniometer's circle: the next scope view (the previous one with `back`). */
    void switchScopeView (bool back);
    /** Whether a point in editor coordinates lies inside the goniometer's circle. */
    bool isInScopeCircle (juce::Point<float> position) const;
    void hideChildrenForOverlay();
    void restoreHiddenChildren();
    void showAbout();
    /** A picture of the content box, blurred: what the About window and the mapping panel sit on. */
    juce::Image blurredSnapshot();
    /** A 7-tap Gaussian blur of radius 3 over a whole ARGB image, pixels beyond its edges counting as
        transparent black. The square kernel is the product of two line kernels, so two passes of 7
        taps give its result at a seventh of the work (JUCE's own convolution also steps its pointers
        outside the image at the edges). */
    static void gaussianBlur (juce::Image& image);

    //==============================================================================
    // Bindings with logic of their own.

    /** Shift + drag of one trim moves the other the opposite way. */
    void trimChanged (juce::Slider* changed);
    /** Shift + double-click on either trim: both return to their defaults. */
    void resetTrims();
    void toggleBypass();
    /** The MIDI LEARN button's new state becomes the map's learn mode. */
    void midiLearnClicked();
    /** The browser loaded or saved a preset: the bar shows it and the modified mark starts afresh. */
    void presetLoaded (const juce::String& name);
    /** The modified mark: whether a parameter moved away from the baseline. */
    void updateModifiedMark();

    //==============================================================================
    /** What the editor asks of the outside world; tests, benchmarks and the render tool replace them. */
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };
    std::function<juce::ModifierKeys()> realtimeModifiers = [] { return juce::ModifierKeys::getCurrentModifiersRealtime(); };
    std::function<bool()> windowViewable = [this] { return isHostWindowViewable(); };
    /** Opens a file, a folder or a web page with the desktop's default application. */
    std::function<bool (const juce::String&)> openExternally;

    //==============================================================================
    /** The private X connection stays open while an editor of the module lives. */
    j294x11::ConnectionUser x11Connection;
    const juce::Displays::Display* lastDisplay = nullptr;
    int ticksSinceDisplayCheck = 0;
    int minWidth = 0;
    int minHeight = 0;
    juce::ComponentBoundsConstrainer sizeConstrainer;
    bool shrinkingToDisplay = false;
    /** A scale change waits to nudge the host's window until the editor is in it. */
    bool displayNudgePending = false;
    juce::Label helpLabel;
    float layoutScale = 1.0f;
    InlineMenu inlineMenu;
    std::unique_ptr<VNBankBrowser> bankBrowser;
    std::unique_ptr<VNBankBar> bankBar;
    std::map<juce::String, float> modifiedBaseline;
    int lastStateLoadCount = 0;
    juce::uint32 lastHelpClick = 0;
    /** Lent to menuButton, so declared before it. */
    juce::Array<juce::Image> menuIconFrames;
    HamburgerButton menuButton;
    VersionWindowGui aboutWindow;
    int aboutShown = 0;
    juce::Image aboutBackdrop;
    juce::Array<juce::Component*> hiddenForOverlay;
    bool backgroundOk = false;
    std::unique_ptr<HeadIcon> bypassIcon, prevIcon, nextIcon, abSwitchIcon, abCopyIcon, tipsIcon;
    bool shownBypass = false;
    int shownTips = -1;
    juce::uint32 copyLitUntil = 0;
    std::unique_ptr<MidiLearnButton> midiLearnButton;
    int learnRepaintTicks = 0;
    juce::Array<LearnEntry> learnRegistry;
    std::unique_ptr<j294p::MidiMapManagePanel> midiPanel;
    std::unique_ptr<juce::FileChooser> fileChooser;
    /** The question before a mapping file is replaced; null until first asked. */
    std::unique_ptr<j294p::MidiMapManagePanel::ConfirmOverlay> replaceQuestion;
    juce::String messageText;
    juce::uint32 messageDeadline = 0;
    juce::WeakReference<juce::Component> latchedComponent;
    juce::Point<int> latchedPosition;
    bool hoverLatched = false;
    bool monoInput = false;
    int neutraliseBits = 0;
    double lastInputTrim = 0.0, lastOutputTrim = 0.0;
    bool trimLinkBusy = false;
    PluginProcessor& pluginProcessor;
    /** The skin's pictures, frames and resampled copies stay shared between windows while one is open. */
    LAFs::SkinCacheUser skinCacheUser;
    /** Pictures of the skin that cannot be decoded a frame at a time (none in this skin), decoded on
        every core before the widgets ask for them; held only while they are built. */
    std::vector<juce::Image> skinBeingBuilt;
    PluginGUI knobPanel;
    ToleranceFace depthFace;
    ToleranceFace mismatchFace;
    SagMeter sagMeter;
    ModulationMeter modMeter;
    LimitLamps limitLamps;
    VuBridge vuMeter;
    Goniometer goniometer;

private:
    LimitLamps::Sources limitSources();
    void bindVuMeter();
    void loadSkin();
    void buildHeaderIcons();
    void buildPresetBar();
    /** No button below parent, at any depth, takes the keyboard focus. */
    static void dropButtonFocus (juce::Component& parent);
    std::unique_ptr<HeadIcon> makeHeadIcon (const juce::String& fileName, int frames);
    void layoutChildren (juce::Rectangle<int> box);
    /** The help target under the mouse (or latched), and the position it is judged at. */
    juce::Component* findHelpTarget (juce::Point<int>& position);
    juce::String helpTextFor (juce::Component* target, juce::Point<int> position);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
