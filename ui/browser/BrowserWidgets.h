// The preset browser's three looks and its small widgets: a long press turned into a right click,
// the search field and the two lists, which pass keys, gestures and drops up to the browser.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

/** The browser's general look. Its colours are set by the browser; only the text-button font differs
    from the base. */
class BrowserLAF : public juce::LookAndFeel_V4
{
public:
    BrowserLAF() = default;
    ~BrowserLAF() override = default;

    /** 0.6 x the button's height in the default typeface and style, with no upper limit: the base stops
        at 16 px, which leaves the browser's taller buttons with undersized text. */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserLAF)
};

/** The outlined button of the inline panels: an outline at rest, a faint fill under the mouse, a full
    fill while pressed. The text is the base's. */
class EdgeButtonLAF : public juce::LookAndFeel_V4
{
public:
    EdgeButtonLAF() = default;
    ~EdgeButtonLAF() override = default;

    /** Draws in the button's own TextButton::buttonColourId; the colour argument is not used. */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EdgeButtonLAF)
};

/** The favourites toggle's look: a five-pointed star fitted to the button in place of its text, so the
    glyph never depends on what the font has. */
class GlyphFitLAF : public juce::LookAndFeel_V4
{
public:
    GlyphFitLAF() = default;
    ~GlyphFitLAF() override = default;

    /** Fills the star in textColourOnId while the button is toggled on, else in textColourOffId. */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlyphFitLAF)
};

/** Turns a left press held still for two seconds into a right-button event, so a row's context menu
    can be reached without a right button. Register it on a list with addMouseListener (listener, true)
    so that it hears the rows and the viewport too, and remove it before it is destroyed. */
class HoldToMenu : public juce::MouseListener,
                   public juce::Timer
{
public:
    /** How long a press must be held. */
    static constexpr int holdMilliseconds = 2000;
    /** How far the pointer may move (rounded distance from the press) before the hold is dropped. */
    static constexpr int moveTolerance = 6;

    HoldToMenu() = default;
    ~HoldToMenu() override;

    /** Arms the hold for a left press (without the right button) outside any scroll bar; every press
        first drops a pending hold. */
    void mouseDown (const juce::MouseEvent&) override;
    /** Drops the hold once the pointer is more than moveTolerance pixels from the press. */
    void mouseDrag (const juce::MouseEvent&) override;
    /** Drops the hold; firedPressTime is kept. */
    void mouseUp (const juce::MouseEvent&) override;
    /** Completes a pending hold, once: clears it, records firedPressTime and calls onHold with the press
        given the right button. A hold whose component has gone meanwhile is dropped. */
    void timerCallback() override;

    /** Called with the held press turned into a right-button, undragged event. */
    std::function<void (const juce::MouseEvent&)> onHold;
    /** The press being timed; empty when no hold is pending. */
    std::optional<juce::MouseEvent> pendingPress;
    /** The mouse-down time of the last press whose hold completed, so that the click ending it can be
        ignored; empty until the first one. */
    std::optional<juce::Time> firedPressTime;

private:
    void dropPendingPress();

    // The stored event points at its components without owning them: these tell whether they still exist.
    juce::Component::SafePointer<juce::Component> pressComponent;
    juce::Component::SafePointer<juce::Component> pressOriginator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoldToMenu)
};

/** A label whose text wraps at word boundaries onto as many lines as it needs, each drawn whole: a
    plain label squeezes or cuts what does not fit its height. It takes no clicks. */
class WrappingLabel : public juce::Label
{
public:
    WrappingLabel();
    ~WrappingLabel() override = default;

    void paint (juce::Graphics&) override;

    /** The height the text needs at the given width, in the label's font. */
    float heightNeededAt (float width) const;

private:
    juce::AttributedString attributedText() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrappingLabel)
};

/** The search field: the browser sees every key first. */
class SearchEditor : public juce::TextEditor
{
public:
    explicit SearchEditor (const juce::String& name = {});
    ~SearchEditor() override = default;

    /** Offers the key to onKeyPress; when that does not consume it, the editor handles it. */
    bool keyPressed (const juce::KeyPress&) override;

    /** Returns true to consume a key before the editor sees it. */
    std::function<bool (const juce::KeyPress&)> onKeyPress;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchEditor)
};

/** A list whose keys go to the browser first, and which reports selection moves made by keys. */
class BrowserListBox : public juce::ListBox
{
public:
    explicit BrowserListBox (const juce::String& name = {}, juce::ListBoxModel* listModel = nullptr);
    ~BrowserListBox() override = default;

    /** Offers the key to onKeyPress, then to the list's own handling. Returns false when neither used it,
        so that the parents see it; calls onSelectionMoved when the first selected row changed. */
    bool keyPressed (const juce::KeyPress&) override;

    /** Returns true to consume a key before the list sees it. */
    std::function<bool (const juce::KeyPress&)> onKeyPress;
    /** Called with the new first selected row (-1 for none) after a key moved the selection. */
    std::function<void (int)> onSelectionMoved;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserListBox)
};

/** The folder list: a BrowserListBox that also takes dropped presets and folders. */
/** What a folder row's drag description starts with; the folder's full path follows. */
inline const juce::String folderDragPrefix { "J294FOLDER:" };

class CatListBox : public BrowserListBox,
                   public juce::DragAndDropTarget
{
public:
    explicit CatListBox (const juce::String& name = {}, juce::ListBoxModel* listModel = nullptr);
    ~CatListBox() override = default;

    /** A folder drag ("J294FOLDER:" and the folder) or a preset drag (a path ending in the preset
        extension) that isAcceptedDrop also takes; a list may be dragged from another window, so
        its text is checked, not trusted. */
    bool isInterestedInDragSource (const SourceDetails&) override;
    /** Reports the row under the pointer (-1 outside the rows) through onDragHoverRow. */
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    /** Reports -1 through onDragHoverRow. */
    void itemDragExit (const SourceDetails&) override;
    /** Clears the hover (-1 through onDragHoverRow), then calls onDrop with the description and the row
        under the drop (-1 outside the rows). */
    void itemDropped (const SourceDetails&) override;

    /** The dropped description and the row under the drop. */
    std::function<void (const juce::String&, int)> onDrop;
    /** The row under a drag, -1 for none. */
    std::function<void (int)> onDragHoverRow;
    /** The owner's check of a description of the right form; none takes every such description. */
    std::function<bool (const juce::String&)> isAcceptedDrop;

private:
    void reportHoverRow (int row);
    int rowUnder (const SourceDetails&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CatListBox)
};
