// A toggle switch with the same mouse hooks as the knobs and an optional circular hit area.
#pragma once

#include "ui/widgets/MouseHooks.h"

/** A press that a hook swallows is swallowed whole (its drag and release never reach the button, so it
    cannot toggle), and a right click never toggles the switch nor leaves it drawn as pressed. */
class MToggleButton : public juce::ToggleButton, public MouseHooks, public HitCircle
{
public:
    explicit MToggleButton (const juce::String& buttonText = {});
    ~MToggleButton() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

private:
    bool pressReachesButton = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MToggleButton)
};
