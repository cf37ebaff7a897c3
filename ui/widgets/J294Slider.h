// The panel's knob: a rotary slider with a fading value read-out, typed entry, overlays and fine drag.
#pragma once

#include "ui/widgets/MSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

class J294Slider : public MSlider
{
public:
    /** A text printed around the knob at a position (0..1) of the rotary sweep. */
    struct TickLabel
    {
        float position = 0.0f;
        juce::String text;
    };

    /** A coloured zone drawn around the knob from one position (0..1) of the sweep to another. */
    struct Arc
    {
        float from = 0.0f;
        float to = 0.0f;
        juce::Colour colour;
    };

    /** Fade timing of the value read-out, in milliseconds. */
    static constexpr juce::uint32 engagedAfterChangeMs = 49; // a value change keeps it engaged this long
    static constexpr float fadeInMs = 125.0f;
    static constexpr juce::uint32 fadeOutHoldMs = 50;
    static constexpr float fadeOutMs = 500.0f;

    /** Drag distance for the full range when no drag scale is set, and the floor with one. */
    static constexpr int defaultDragDistance = 250;
    static constexpr int minimumDragDistance = 60;
    /** Alt (without Ctrl) makes the drag this many times finer. */
    static constexpr int fineDragFactor = 8;

    /** The panel names each knob after its parameter ID. */
    explicit J294Slider (const juce::String& name);
    ~J294Slider() override = default;

    juce::String minLegend, maxLegend;
    std::vector<TickLabel> tickLabels;
    std::vector<Arc> arcs;
    std::function<void()> onShiftDoubleClick;
    /** Typed values reach this parameter as one change gesture; may be null. */
    juce::RangedAudioParameter* gestureParameter = nullptr;
    /** Full-range drag distance as a multiple of the knob's width; 0 or less means 250 pixels. */
    float dragScale = 0.0f;
    /** Size the read-out from the panel's height rather than the knob's. */
    bool compactLabel = false;

    juce::Label valueLabel;
    juce::uint32 lastValueChangeMs = 0;
    juce::uint32 fadeStartMs = 0;
    float fadeFromAlpha = 0.0f;
    bool fadingIn = false;
    bool neutralised = false;

    /** Millisecond counter used for the fade; replaceable so that tests control time. */
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

    /** One step of the read-out's fade at the clock's time, or at nowMs. */
    void updateValueLabel();
    void updateValueLabel (juce::uint32 nowMs);

    /** Pixels of drag for the full range under these modifiers. */
    int dragDistanceFor (const juce::ModifierKeys& mods) const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void valueChanged() override;
    double snapValue (double attemptedValue, DragMode) override;

private:
    bool isEngaged (juce::uint32 nowMs) const;
    void applyTypedValue();
    juce::Font labelFont (float height) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (J294Slider)
};
