// The "PLATE kV" gauge: the modelled supply voltage from 11.2 to 12.0 kV, dipping with the sag.
#include "ui/widgets/SagMeter.h"

#include "ui/widgets/PanelPalette.h"

namespace
{
// The vector drawing uses a 146-unit-wide design space: paintVector scales by getWidth() / 146, so
// a 292-pixel-wide gauge draws at twice this size.
constexpr float designWidth = 146.0f;
const juce::Point<float> pivot { 73.0f, 100.0f };
// The modelled plate supply: 12 kV at rest, the scale ends 0.8 kV below it.
constexpr float fullSupplyKv = 12.0f;
constexpr float scaleBottomKv = 11.2f;
constexpr float scaleSpanKv = 0.8f;
constexpr float followRate = 0.3f;

// Supply = (1 - dip) × 12 kV. A dip of 0.05 gives 11.4 kV, and without a getter the supply stays
// at 12 kV.
float supplyKv (const std::function<float()>& getDip)
{
    return getDip ? (1.0f - getDip()) * fullSupplyKv : fullSupplyKv;
}

// Gives the fraction of the scale that MeterLook::scaleAngle turns into an angle. For 11.6 kV:
// (11.6 - 11.2) / 0.8 = 0.5.
float kvAngle (float kv)
{
    return MeterLook::scaleAngle ((kv - scaleBottomKv) / scaleSpanKv);
}
} // namespace

// The base is built before getSupplyDip, so getDip is still unmoved when the starting value is
// read from it.
SagMeter::SagMeter (std::function<float()> getDip)
    : NeedleGauge (supplyKv (getDip)), getSupplyDip (std::move (getDip))
{
}

NeedleCurve SagMeter::plateNeedleCurve()
{
    return makeNeedleCurve ({ { 11.2f, 90.0f }, { 11.6f, 45.0f }, { 12.0f, 0.0f } });
}

bool SagMeter::followSupply()
{
    return followToward (supplyKv (getSupplyDip), followRate);
}

void SagMeter::paintVector (juce::Graphics& g)
{
    using namespace MeterLook;
    using namespace PanelPalette;
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / designWidth));

    g.setColour (paletteInk);
    g.fillRoundedRectangle ({ 6.0f, 6.0f, 134.0f, 106.0f }, 6.0f);

    // 11.2..11.5 kV red, ..11.8 amber, ..12.0 green.
    strokeArc (g, pivot, 64.0f, -52.0f, -13.0f, 6.0f, paletteRed);
    strokeArc (g, pivot, 64.0f, -13.0f, 26.0f, 6.0f, paletteAmber);
    strokeArc (g, pivot, 64.0f, 26.0f, 52.0f, 6.0f, paletteGreen);

    g.setColour (juce::Colours::white.withAlpha (0.75f));
    g.setFont (10.0f);
    for (const auto kv : { 11.2f, 11.6f, 12.0f })
    {
        const auto angle = kvAngle (kv);
        radialLine (g, pivot, 57.0f, 69.0f, angle, 1.0f);
        // Labels below 11.9 keep one decimal, so the ticks read "11.2", "11.6" and "12".
        g.drawText (juce::String (kv, kv < 11.9f ? 1 : 0), boxAround (polar (pivot, 78.0f, angle), 28.0f, 11.0f),
                    juce::Justification::centred, false);
    }

    g.setColour (juce::Colours::white);
    // The needle runs from the pivot out to radius 60, at the angle of the smoothed displayValue
    // rather than the live supply.
    radialLine (g, pivot, 0.0f, 60.0f, kvAngle (displayValue), 2.0f);
    g.fillEllipse (69.5f, 96.5f, 7.0f, 7.0f);

    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.setFont (11.0f);
    g.drawText ("PLATE kV", juce::Rectangle<float> (14.0f, 14.0f, 118.0f, 90.0f), juce::Justification::bottomLeft,
                false);
}
