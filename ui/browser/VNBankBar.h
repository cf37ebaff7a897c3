// The preset bar in the editor's header: previous and next arrows around the loaded preset's name,
// a dot for unsaved changes and a mark when the preset's file has gone from disk.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PluginProcessor;

/** Shows what its owner tells it and reports clicks; it loads nothing itself. Its own timer watches the
    loaded preset's file once a second. Every length scales with s = height / 21. Message thread only. */
class VNBankBar : public juce::Component,
                  public juce::Timer
{
public:
    /** How often the loaded preset's file is looked for. */
    static constexpr int fileCheckIntervalMs = 1000;

    explicit VNBankBar (PluginProcessor&);
    ~VNBankBar() override = default;

    /** Stores and repaints the name; the same text (compared case-sensitively) changes nothing. */
    void setPresetName (const juce::String& name);
    /** Stores the unsaved-changes flag, repainting only when it changes. */
    void setModified (bool isModified);

    /** Places the arrow boxes (none when compact) and the name box between them. */
    void resized() override;
    /** Draws the arrow boxes, the name box, the name and the modified dot; no background of its own. */
    void paint (juce::Graphics&) override;
    /** Any button: an arrow steps, the name box opens the browser (a right press on it does nothing),
        the margins do nothing. */
    void mouseDown (const juce::MouseEvent&) override;
    /** Sets fileGone when the loaded preset's path no longer names an existing file. */
    void timerCallback() override;

    /** Called with -1 (previous) or +1 (next). */
    std::function<void (int)> onStep;
    /** Called by a click on the name box. */
    std::function<void()> onOpenBrowser;
    /** Read by the file watch only. */
    PluginProcessor& processor;
    /** The displayed name; the owner reads it directly. */
    juce::String presetName { "INIT" };
    /** Draws the modified dot. */
    bool modified = false;
    /** The loaded preset's file no longer exists as a file. */
    bool fileGone = false;
    juce::Rectangle<int> prevArea;
    juce::Rectangle<int> nameArea;
    juce::Rectangle<int> nextArea;
    /** Set by the owner when its header carries arrows of its own: the bar then lays out no arrow boxes. */
    bool compact = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VNBankBar)
};
