// Keyboard focus for controls that may not be on screen yet.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace j294
{
/** Gives the keyboard focus to a component that is on screen. One that is not (its window not shown
    yet, or an editor drawn off screen) cannot take it: JUCE ignores the request and flags it as misuse. */
inline void grabFocusIfShowing (juce::Component& component)
{
    if (component.isShowing())
        component.grabKeyboardFocus();
}
} // namespace j294
