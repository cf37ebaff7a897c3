// A rotary slider with mouse hooks that can take presses away from it and a knob-shaped hit area.
#pragma once

#include "ui/widgets/MouseHooks.h"

/** The mouse hooks let an owner (the editor's MIDI learn) see presses before the slider does. A press
    that a hook swallows is swallowed whole: its drag, release and double-click never reach the slider.
    A right press that no hook swallows does not reach the slider either, so a right click can neither
    move the knob nor leave a host gesture open. */
class MSlider : public juce::Slider, public MouseHooks, public HitCircle
{
public:
    explicit MSlider (const juce::String& name = {});
    ~MSlider() override = default;

    /** With hitStyle 2 the value label's rectangle hits too; fractions of the knob's width and height. */
    juce::Rectangle<float> labelArea { 0.2f, 0.85f, 0.6f, 0.15f };
    /** Interval to impose on the range when snapping, or -1 for none. */
    float fixedInterval = -1.0f;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    double snapValue (double attemptedValue, DragMode) override;

protected:
    /** Whether the press in progress (or the last one) was handed to the slider. */
    bool pressReachedSlider() const noexcept { return pressReachesSlider; }

private:
    bool pressReachesSlider = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MSlider)
};
