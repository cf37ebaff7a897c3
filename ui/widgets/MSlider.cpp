// Mouse hooks, hit area and interval snapping of the panel's rotary controls.
#include "ui/widgets/MSlider.h"

MSlider::MSlider (const juce::String& name) : juce::Slider (name) {}

void MSlider::mouseDown (const juce::MouseEvent& e)
{
    pressReachesSlider = false;

    // Swallowed or not, a right press never reaches the slider: the toolkit would start a drag and
    // a host gesture whose release (dropped below) would never come.
    if (! offerPress (e))
        return;

    pressReachesSlider = true;
    juce::Slider::mouseDown (e);
}

void MSlider::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    // The hook is offered every left release. Whatever it answers, a press the slider took gets its
    // release, so the drag and the host gesture it opened always end; a press the slider never saw
    // has no release to give it.
    if (leftClickHook)
        leftClickHook (e);

    if (pressReachesSlider)
        juce::Slider::mouseUp (e);
}

void MSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (pressReachesSlider)
        juce::Slider::mouseDrag (e);
}

void MSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (pressReachesSlider)
        juce::Slider::mouseDoubleClick (e);
}

bool MSlider::hitTest (int x, int y)
{
    if (hitStyle != 2)
        return true;

    const auto w = getWidth(), h = getHeight();
    // The knob's half-extent is taken in whole pixels.
    if (withinHitCircle (x, y, w, h, static_cast<double> (juce::jmin (w / 2, h / 2))))
        return true;

    const auto label = juce::Rectangle<float> (labelArea.getX() * static_cast<float> (w),
                                               labelArea.getY() * static_cast<float> (h),
                                               labelArea.getWidth() * static_cast<float> (w),
                                               labelArea.getHeight() * static_cast<float> (h));
    return label.contains (static_cast<float> (x), static_cast<float> (y));
}

void MSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);
}

double MSlider::snapValue (double attemptedValue, DragMode)
{
    // The attachment's range would otherwise bring back the parameter's own step.
    if (fixedInterval != -1.0f && static_cast<double> (fixedInterval) != getInterval())
        setRange (getMinimum(), getMaximum(), static_cast<double> (fixedInterval));

    return attemptedValue;
}
