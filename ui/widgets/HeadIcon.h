// A header icon: shows one frame of an icon strip chosen by its owner, and reports releases inside it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor decides the frame (getState, given whether the mouse is over the icon) and the action
    (onClick, given the release event); the icon only draws and reports. */
class HeadIcon : public juce::Component
{
public:
    HeadIcon() = default;

    /** The frame a paint draws: getState's index (hover: 1, else 0, without it), kept inside the strip. */
    int frameToDraw (bool hovered) const;

    void paint (juce::Graphics& g) override;
    /** Runs onClick only for a release inside the icon; repaints in every case. */
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    std::function<int (bool isMouseOver)> getState;
    std::function<void (const juce::MouseEvent&)> onClick;
    /** The icon strip cut from top to bottom into equal frames (the editor does the cutting). */
    juce::Array<juce::Image> iconFrames;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeadIcon)
};
