// Mouse events made by hand, for the render tool and the tests that open menus without a screen.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace j294tools
{
/** A right-button press at a position of a component, as its mouse handlers receive it. */
inline juce::MouseEvent rightClickOn (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position,
             juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component, &component,
             now, position, now, 1, false };
}
} // namespace j294tools
