// A toggle switch with the same mouse hooks as the knobs and an optional circular hit area.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A press that a hook swallows is swallowed whole (its drag and release never reach the button, so it
    cannot toggle), and a right click never toggles the switch nor leaves it drawn as pressed. */
class MToggleButton : public juce::ToggleButton
{
public:
    using MouseHook = std::function<bool (const juce::MouseEvent&)>;

    explicit MToggleButton (const juce::String& buttonText = {});
    ~MToggleButton() override = default;

    /** Offered every left-button press and release; true swallows the event. */
    MouseHook leftClickHook;
    /** Runs after leftClickHook swallowed a press, once per press. */
    std::function<void (const juce::MouseEvent&)> afterLeftClickHook;
    /** Offered every right-button press; true swallows it. */
    MouseHook rightClickHook;

    /** Hit circle centre as factors of half the width and half the height (style 2). */
    juce::Point<float> hitCentre { 1.0f, 1.0f };
    /** Hit circle radius as a factor of the smaller half-extent (style 2). */
    float hitRadius = 1.0f;
    /** 0: the whole bounds hit; 2: the circle only. */
    int hitStyle = 0;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

private:
    bool pressReachesButton = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MToggleButton)
};
