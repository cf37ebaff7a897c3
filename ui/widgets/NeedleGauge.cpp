// The machinery the panel's needle gauges share: the followed needle value, the skin's needle strip,
// and the choice between drawing a strip frame and drawing the vector look.
#include "ui/widgets/NeedleGauge.h"

#include <cmath>

namespace
{
// Smaller moves than this are invisible at any window size.
constexpr float redrawThreshold = 1.0e-4f;
} // namespace

NeedleGauge::NeedleGauge (float initialValue, float curveUnitsPerValueToUse)
    : displayValue (initialValue), curveUnitsPerValue (curveUnitsPerValueToUse)
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

bool NeedleGauge::followToward (float target, float rate)
{
    const auto before = displayValue;
    const auto frameBefore = currentNeedleFrame();
    displayValue += (target - displayValue) * rate;

    const auto moved = usesImageLook() ? currentNeedleFrame() != frameBefore
                                       : std::abs (displayValue - before) > redrawThreshold;
    if (moved)
        repaint();
    return moved;
}

bool NeedleGauge::usesImageLook() const noexcept
{
    return ! needleFrames.isEmpty() && needleCurve.has_value();
}

int NeedleGauge::currentNeedleFrame() const
{
    return needleCurve ? MeterLook::needleFrame (*needleCurve, curveUnitsPerValue * displayValue, needleFrames.size())
                       : 0;
}

void NeedleGauge::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    if (usesImageLook())
    {
        MeterLook::drawFrame (g, needleFrames.getReference (currentNeedleFrame()), getLocalBounds().toFloat());
        return;
    }
    paintVector (g);
}
