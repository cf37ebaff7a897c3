// The "MENU" header button: the skin's two-frame menu icon, or three bars on a plate without it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HamburgerButton : public juce::Button
{
public:
    HamburgerButton();

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The editor's frames of "J294_icon_menu_2f.png" (normal, highlighted); not owned, null when absent. */
    const juce::Array<juce::Image>* menuIconFrames = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HamburgerButton)
};
