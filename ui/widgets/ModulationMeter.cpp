// The "MOD. %" meter: the modulation peak from 0 to 125 %, with four fading limit texts.
#include "ui/widgets/ModulationMeter.h"

#include "ui/widgets/Deadline.h"
#include "ui/widgets/PanelPalette.h"

namespace
{
// The scale runs to 125 %, the positive-peak ceiling of the modulator.
constexpr float scaleTop = 1.25f;
// Each tick covers this fraction of the remaining gap. Rising from 0 toward 1.0 gives 0.7, then
// 0.91. Falling is slower, at 0.6 of the gap.
constexpr float riseRate = 0.7f;
constexpr float fallRate = 0.6f;
// The needle curve is written in percent; displayValue is a fraction.
constexpr float percentPerFraction = 100.0f;
// A stamp lies 1000 ms ahead when set; the text fades over the 600 ms after it.
constexpr juce::uint32 stampLeadMs = 1000;
constexpr int fadeMs = 600;
// A stamp counts as done once more than 599 ms have passed. At 600 ms the fade would already be
// zero.
constexpr int lastFadeMs = fadeMs - 1;

float modulationAngle (float fraction)
{
    // 1.25 (125 %) reaches scaleAngle (1.0) and 1.0 reaches scaleAngle (0.8), so the needle scale
    // ends at 125 %.
    return MeterLook::scaleAngle (fraction / scaleTop);
}

} // namespace

// The curve scale of 100 makes a displayValue of 0.85 look up 85 on the percent curve.
ModulationMeter::ModulationMeter (std::function<float()> getModulationPeak)
    : NeedleGauge (0.0f, percentPerFraction), getModulation (std::move (getModulationPeak))
{
}

NeedleCurve ModulationMeter::modulationNeedleCurve()
{
    return makeNeedleCurve ({ { 0.0f, 0.0f }, { 50.0f, 35.5f }, { 85.0f, 52.5f }, { 100.0f, 71.5f }, { 125.0f, 90.0f } });
}

float ModulationMeter::designWidth() const noexcept
{
    return usesImageLook() ? imageDesignWidth : vectorDesignWidth;
}

bool ModulationMeter::followModulation()
{
    // With no getter the target is 0, so the needle sinks toward zero.
    const auto target = getModulation ? getModulation() : 0.0f;
    // The direction, and so the rate, is judged against what is shown now, not against the
    // previous target.
    return followToward (target, target > displayValue ? riseRate : fallRate);
}

void ModulationMeter::stampLampText (int index, juce::uint32 now)
{
    // Negative indices and anything from lampTextCount up are ignored.
    if (! juce::isPositiveAndBelow (index, (int) lampTextCount))
        return;
    lampStamps[(size_t) index] = j294::deadlineAfter (now, stampLeadMs);
    // The image look never draws the texts, so only the vector look needs a repaint.
    if (! usesImageLook())
        repaint();
}

bool ModulationMeter::tickLampTexts (juce::uint32 now)
{
    bool changed = false;
    for (auto& stamp : lampStamps)
    {
        if (stamp == 0)
            continue;
        const auto since = j294::millisecondsSince (now, stamp);
        // For example, a stamp set 1000 ms ahead shows 300 ms past it 1300 ms after the event: it
        // is still fading and is kept.
        if (since > lastFadeMs)
            stamp = 0;
        // While since is 0 or less the text is fully on and unchanged, so no repaint is needed.
        // Fading ticks repaint, and so does the tick that clears a stamp, which erases the text.
        if (since > 0)
            changed = true;
    }
    changed = changed && ! usesImageLook();
    if (changed)
        repaint();
    return changed;
}

void ModulationMeter::paintVector (juce::Graphics& g)
{
    using namespace MeterLook;
    using namespace PanelPalette;
    // Only the width sets the scale, so a 99-pixel-wide meter draws at 0.5 on both axes.
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / vectorDesignWidth));
    const auto pivot = vectorPivot;

    g.setColour (paletteInk);
    g.fillRoundedRectangle ({ 6.0f, 6.0f, 186.0f, 106.0f }, 6.0f);

    // 0..85 % green, ..100 % amber, ..125 % red.
    strokeArc (g, pivot, 72.0f, -52.0f, 18.72f, 7.0f, paletteGreen);
    strokeArc (g, pivot, 72.0f, 18.72f, 31.2f, 7.0f, paletteAmber);
    strokeArc (g, pivot, 72.0f, 31.2f, 52.0f, 7.0f, paletteRed);

    g.setColour (juce::Colours::white.withAlpha (0.75f));
    g.setFont (11.0f);
    for (const auto mark : { 0.0f, 0.5f, 0.85f, 1.0f, 1.25f })
    {
        const auto angle = modulationAngle (mark);
        // The 100 % tick is drawn twice as thick as the others.
        radialLine (g, pivot, 64.0f, 78.0f, angle, mark == 1.0f ? 2.0f : 1.0f);
        // The labels read 0, 50, 85, 100 and 125, at radius 89, just past the tick ends at 78.
        g.drawText (juce::String (juce::roundToInt (mark * 100.0f)), boxAround (polar (pivot, 89.0f, angle), 30.0f, 12.0f),
                    juce::Justification::centred, false);
    }

    const auto needleColour = displayValue >= 1.0f ? paletteRedLight : juce::Colours::white;
    g.setColour (needleColour);
    radialLine (g, pivot, 0.0f, 68.0f, modulationAngle (displayValue), 2.2f);
    g.fillEllipse (pivot.x - 4.5f, pivot.y - 4.5f, 9.0f, 9.0f); // the hub

    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.setFont (12.0f);
    g.drawText ("MOD. %", juce::Rectangle<float> (16.0f, 16.0f, 166.0f, 86.0f), juce::Justification::bottomLeft, false);

    static const char* const texts[lampTextCount] = { "NEG. WARN", "NEG. LIMIT", "125% MOD", "L-R LIMIT" };
    // When the clock member is set, it replaces the system millisecond counter.
    const auto now = clock ? clock() : juce::Time::getMillisecondCounter();
    g.setFont (10.0f);
    for (int i = 0; i < lampTextCount; ++i)
    {
        const auto stamp = lampStamps[(size_t) i];
        if (stamp == 0)
            continue;
        const auto since = j294::millisecondsSince (now, stamp);
        // A stamp that tickLampTexts has not yet cleared is skipped here once it is past its fade.
        if (since > lastFadeMs)
            continue;
        // The fade falls off as a square: at 300 ms past the stamp, (1 - 0.5)² = 0.25.
        const auto fade = since <= 0 ? 1.0f : juce::square (1.0f - (float) since / (float) fadeMs);
        const auto colour = i == negWarnText ? paletteAmber : paletteRedLight;
        g.setColour (colour.withMultipliedAlpha (fade));
        // The rows are 11 units apart from y = 64, in LampText order.
        g.drawText (texts[i], juce::Rectangle<float> (88.0f, 64.0f + 11.0f * (float) i, 94.0f, 10.0f),
                    juce::Justification::centredRight, false);
    }
}
