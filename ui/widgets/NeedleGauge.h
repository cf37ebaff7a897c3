// The machinery the panel's needle gauges share: the followed needle value, the skin's needle strip,
// and the choice between drawing a strip frame and drawing the vector look.
#pragma once

#include "ui/widgets/MeterLook.h"

#include <optional>

/** Draws only: takes no clicks and no focus. A gauge moves displayValue with followToward on the
    editor's refresh tick and draws its own vector look; once the editor gives it both needleFrames and
    needleCurve, it draws the strip frame for displayValue instead. */
class NeedleGauge : public juce::Component
{
public:
    bool usesImageLook() const noexcept;
    /** The strip frame that the image look draws for displayValue. */
    int currentNeedleFrame() const;

    void paint (juce::Graphics& g) override;

    float displayValue;
    juce::Array<juce::Image> needleFrames;
    std::optional<NeedleCurve> needleCurve;

protected:
    /** curveUnitsPerValue turns displayValue into the needle curve's units (the curve of a gauge that
        shows a fraction may be written in percent). */
    explicit NeedleGauge (float initialValue, float curveUnitsPerValue = 1.0f);

    /** One refresh step: displayValue moves the fraction rate of the way toward target. Repaints only
        when what is drawn moved: by more than 1e-4 in the vector look, to another frame in the image
        look. Returns whether it repainted. */
    bool followToward (float target, float rate);

    virtual void paintVector (juce::Graphics& g) = 0;

private:
    float curveUnitsPerValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NeedleGauge)
};
