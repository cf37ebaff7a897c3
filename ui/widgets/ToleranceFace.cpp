// A small needle gauge that shows where a control is set on a scale of green, amber and red zones.
#include "ui/widgets/ToleranceFace.h"

#include "ui/widgets/PanelPalette.h"

#include <cmath>

namespace
{
// The vector look's design space: 96 units across, needle pivot near the bottom centre.
constexpr float designWidth = 96.0f;
// Design-space geometry: zone arcs sit at radius 34 and the needle reaches 31, so its tip stays
// inside the coloured arcs. Ticks run from 28 to 38 and mark labels sit at 45.
const juce::Point<float> pivot { 48.0f, 56.0f };
constexpr float zoneRadius = 34.0f;
constexpr float needleRadius = 31.0f;
// How far the needle follows its value per 33 ms tick.
constexpr float followRate = 0.4f;
} // namespace

// The base gauge starts at the getter's current value, or at the minimum when there is no getter,
// so the first paint does not sweep in from elsewhere.
ToleranceFace::ToleranceFace (std::function<float()> getter, std::vector<Zone> zonesToUse,
                              std::vector<float> marksToUse,
                              std::function<juce::String (float)> formatter,
                              const juce::String& labelText, float minToUse, float maxToUse,
                              float sweetSpotToUse)
    : NeedleGauge (getter ? getter() : minToUse),
      getValue (std::move (getter)),
      minValue (minToUse),
      maxValue (maxToUse),
      zones (std::move (zonesToUse)),
      marks (std::move (marksToUse)),
      sweetSpot (sweetSpotToUse),
      formatMark (std::move (formatter)),
      label (labelText)
{
}

ToleranceFace ToleranceFace::makeDepthFace (std::function<float()> getDepth)
{
    using namespace PanelPalette;
    // Depth zones run red, amber, then green as the value rises. The marks fall on the zone edges,
    // and the sweet spot 0.85 gets the heavier tick.
    return { std::move (getDepth),
             { { 0.5f, 0.6f, paletteRed }, { 0.6f, 0.85f, paletteAmber }, { 0.85f, 0.95f, paletteGreen } },
             { 0.5f, 0.6f, 0.85f, 0.95f },
             [] (float v)
             {
                 // ".85": two decimals without the leading zero.
                 auto text = juce::String (v, 2);
                 // 0.85 gives "0.85", then ".85". Values of 1 or more keep their text unchanged.
                 return text.startsWith ("0.") ? text.substring (1) : text;
             },
             "MOD. m", 0.5f, 0.95f, 0.85f };
}

ToleranceFace ToleranceFace::makeMismatchFace (std::function<float()> getMismatch)
{
    using namespace PanelPalette;
    // Mismatch runs the other way: green at low values, red at high. The empty label makes
    // paintVector skip the legend.
    return { std::move (getMismatch),
             { { 0.0f, 30.0f, paletteGreen }, { 30.0f, 70.0f, paletteAmber }, { 70.0f, 100.0f, paletteRed } },
             { 0.0f, 30.0f, 70.0f, 100.0f },
             [] (float v) { return juce::String (juce::roundToInt (v)); },
             {}, 0.0f, 100.0f, 30.0f };
}

NeedleCurve ToleranceFace::depthNeedleCurve()
{
    // The depth strip's angle falls as the value rises: 90 degrees at 0.5, down to 0 at 0.95.
    return makeNeedleCurve ({ { 0.5f, 90.0f }, { 0.6f, 71.0f }, { 0.85f, 16.5f }, { 0.95f, 0.0f } });
}

NeedleCurve ToleranceFace::mismatchNeedleCurve()
{
    return makeNeedleCurve ({ { 0.0f, 0.0f }, { 30.0f, 27.0f }, { 70.0f, 62.0f }, { 100.0f, 90.0f } });
}

bool ToleranceFace::followValue()
{
    // Without a getter the needle settles on minValue.
    return followToward (getValue ? getValue() : minValue, followRate);
}

float ToleranceFace::angleFor (float value) const
{
    // When min equals max, every value maps to proportion 0 rather than dividing by zero. Depth
    // example: 0.85 gives (0.85 - 0.5) / 0.45 = 0.778.
    const auto span = maxValue - minValue;
    return MeterLook::scaleAngle (span != 0.0f ? (value - minValue) / span : 0.0f);
}

void ToleranceFace::paintVector (juce::Graphics& g)
{
    using namespace MeterLook;
    // One factor scales both axes, so the component's height must keep the design's proportion for
    // the 60-unit-high plate to fit.
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / designWidth));

    g.setColour (PanelPalette::paletteInk);
    g.fillRoundedRectangle ({ 4.0f, 4.0f, 88.0f, 60.0f }, 6.0f);

    for (const auto& zone : zones)
        strokeArc (g, pivot, zoneRadius, angleFor (zone.from), angleFor (zone.to), 5.0f, zone.colour);

    g.setColour (juce::Colours::white.withAlpha (0.75f));
    g.setFont (9.0f);
    for (const auto mark : marks)
    {
        const auto angle = angleFor (mark);
        // The mark matching the sweet spot within 0.001 is drawn 2 wide instead of 1, which allows
        // for float error in the compare.
        radialLine (g, pivot, 28.0f, 38.0f, angle, std::abs (mark - sweetSpot) <= 0.001f ? 2.0f : 1.0f);
        // Without a formatter, only the ticks are drawn.
        if (formatMark)
            g.drawText (formatMark (mark), boxAround (polar (pivot, 45.0f, angle), 24.0f, 10.0f),
                        juce::Justification::centred, false);
    }

    g.setColour (juce::Colours::white);
    // The needle uses displayValue, the followed value, not the getter's value, so it lags a
    // change by a few ticks.
    radialLine (g, pivot, 0.0f, needleRadius, angleFor (displayValue), 1.8f);
    g.fillEllipse (45.0f, 53.0f, 6.0f, 6.0f);

    // An empty label draws nothing, which is the mismatch face's case.
    if (label.isNotEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.setFont (9.0f);
        g.drawText (label, juce::Rectangle<float> (9.0f, 9.0f, 78.0f, 50.0f), juce::Justification::bottomLeft,
                    false);
    }
}
