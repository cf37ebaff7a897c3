// The look of the panel's toggle switches: POWER from its two-frame picture, else a vector lamp button.
#pragma once

#include "ui/widgets/SliderLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace LAFs
{
class ButtonLAF : public juce::LookAndFeel_V4
{
public:
    /** Id 1 is POWER (picture "J294_button_POWER.png"); other ids load no picture. */
    explicit ButtonLAF (int buttonId);
    ~ButtonLAF() override = default;

    void loadButtonImages();
    void setKnobGeometry (float imageWidth, float imageHeight, float drawWidth, float drawHeight,
                          float pivotX, float pivotY);

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    const int buttonId;
    /** Frame 0 is shown while the toggle is on, frame 1 while it is off; empty without a picture. */
    juce::Array<juce::Image> frames;
    KnobGeometry geometry;

private:
    void drawLampButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonLAF)
};
} // namespace LAFs
