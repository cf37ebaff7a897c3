// What the panel's knobs and switches share about the mouse: hooks that see presses before the
// control does, and a circular hit area.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Lets an owner (the editor's MIDI learn) see a control's presses before the control does. */
struct MouseHooks
{
    using MouseHook = std::function<bool (const juce::MouseEvent&)>;

    /** Offered every left-button press and release; true swallows the event. */
    MouseHook leftClickHook;
    /** Runs after leftClickHook swallowed a press, once per press. */
    std::function<void (const juce::MouseEvent&)> afterLeftClickHook;
    /** Offered every right-button press; true swallows it. */
    MouseHook rightClickHook;

    /** Hands a press to the hooks: a right press to rightClickHook; a left press to leftClickHook, then
        to afterLeftClickHook when it was swallowed. Returns whether the control may take the press:
        only a left press that no hook swallowed, since a right one's release never reaches it. */
    bool offerPress (const juce::MouseEvent& e) const;
};

/** A hit circle placed by factors of the control's size. */
struct HitCircle
{
    /** Hit circle centre as factors of half the width and half the height (style 2). */
    juce::Point<float> hitCentre { 1.0f, 1.0f };
    /** Hit circle radius as a factor of the control's smaller half-extent (style 2). */
    float hitRadius = 1.0f;
    /** 0: the whole bounds hit; 2: the circle (a knob adds its value label's rectangle). */
    int hitStyle = 0;

    /** Whether (x, y) of a w x h control lies within the circle of radius hitRadius x halfExtent;
        each control says how it takes its smaller half-extent. */
    bool withinHitCircle (int x, int y, int w, int h, double halfExtent) const noexcept;
};
