// Mouse hooks and hit area of the panel's toggle switches.
#include "ui/widgets/MToggleButton.h"

MToggleButton::MToggleButton (const juce::String& buttonText) : juce::ToggleButton (buttonText) {}

void MToggleButton::mouseDown (const juce::MouseEvent& e)
{
    pressReachesButton = false;

    // The right release is dropped, so letting a right press through would leave the switch held down.
    if (! offerPress (e))
        return;

    pressReachesButton = true;
    juce::ToggleButton::mouseDown (e);
}

void MToggleButton::mouseUp (const juce::MouseEvent& e)
{
    const auto reachesButton = ! e.mods.isRightButtonDown()
                               && ! (leftClickHook && leftClickHook (e))
                               && pressReachesButton;
    if (reachesButton)
    {
        juce::ToggleButton::mouseUp (e);
        return;
    }

    // Taking focus on the press may have drawn the switch as held; the release it will not see
    // must not leave it that way.
    setState (isMouseOver() ? buttonOver : buttonNormal);
}

void MToggleButton::mouseDrag (const juce::MouseEvent& e)
{
    // A drag after a swallowed press would otherwise arm the button for the release.
    if (pressReachesButton)
        juce::ToggleButton::mouseDrag (e);
}

bool MToggleButton::hitTest (int x, int y)
{
    const auto w = getWidth(), h = getHeight();

    // The switch has no label: style 2 is the circle alone, its half-extent not rounded.
    if (hitStyle == 2)
        return withinHitCircle (x, y, w, h, juce::jmin (w * 0.5, h * 0.5));

    return x >= 0 && y >= 0 && x < w && y < h;
}

void MToggleButton::paint (juce::Graphics& g)
{
    juce::ToggleButton::paint (g);
}
