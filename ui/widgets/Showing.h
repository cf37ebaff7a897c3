// Whether a component is on screen, asked without the X server.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace j294
{
/** Whether the component and every parent is visible and the outermost sits in a window. This is
    juce::Component::isShowing without its minimised check: on Linux that check reads the window
    manager's WM_STATE, and on an X server without a window manager the atom does not exist, so every
    question sends an X error to whatever handler the host installed. Code that runs often (ticks,
    host automation) asks this instead; a minimised window is told apart where it matters by its map
    state. */
inline bool isVisibleInWindow (const juce::Component& component)
{
    const juce::Component* c = &component;
    for (; c->getParentComponent() != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return c->isVisible() && c->getPeer() != nullptr;
}
} // namespace j294
