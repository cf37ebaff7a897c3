// A small needle gauge that shows where a control is set on a scale of green, amber and red zones.
#pragma once

#include "ui/widgets/NeedleGauge.h"

#include <vector>

/** Draws only: the editor hands it a getter, moves displayValue on its refresh tick (followValue) and,
    with the skin in use, gives it the needle frames and curve. Takes no clicks and no focus. */
class ToleranceFace : public NeedleGauge
{
public:
    struct Zone
    {
        float from;
        float to;
        juce::Colour colour;
    };

    ToleranceFace (std::function<float()> getter, std::vector<Zone> zones, std::vector<float> marks,
                   std::function<juce::String (float)> formatter, const juce::String& label,
                   float minValue, float maxValue, float sweetSpot);

    /** The Depth face: 0.5 to 0.95, best at 0.85, marks written as ".85", labelled "MOD. m". */
    static ToleranceFace makeDepthFace (std::function<float()> getDepth);
    /** The Tube Mismatch face: 0 to 100, best at 30, marks written as integers, no label. */
    static ToleranceFace makeMismatchFace (std::function<float()> getMismatch);
    /** Needle curves of the skin's 141-frame strips, (value, degrees). */
    static NeedleCurve depthNeedleCurve();
    static NeedleCurve mismatchNeedleCurve();

    /** One refresh tick: the needle moves 0.4 of the way toward the getter's value (toward the
        minimum without a getter). Repaints only when what is drawn moved: by more than 1e-4 in the
        vector look, to another frame in the image look. Returns whether it repainted. */
    bool followValue();

    std::function<float()> getValue;
    float minValue;
    float maxValue;
    std::vector<Zone> zones;
    std::vector<float> marks;
    float sweetSpot;
    std::function<juce::String (float)> formatMark;
    juce::String label;

private:
    float angleFor (float value) const;
    void paintVector (juce::Graphics& g) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToleranceFace)
};
