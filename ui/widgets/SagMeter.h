// The "PLATE kV" gauge: the modelled supply voltage from 11.2 to 12.0 kV, dipping with the sag.
#pragma once

#include "ui/widgets/NeedleGauge.h"

/** Draws only: the editor moves displayValue (kV) on its refresh tick (followSupply) and, with the
    skin in use, gives it the needle frames and curve. Takes no clicks and no focus. */
class SagMeter : public NeedleGauge
{
public:
    /** getDip returns the supply dip, 0 = full supply (12 kV). */
    explicit SagMeter (std::function<float()> getDip = {});

    /** Needle curve of the skin's 141-frame strip, (kV, degrees). */
    static NeedleCurve plateNeedleCurve();

    /** One refresh tick: displayValue moves 0.3 of the way toward (1 - dip) x 12 kV (12 without a
        getter); repaints only when what is drawn moved. Returns whether it repainted. */
    bool followSupply();

    std::function<float()> getSupplyDip;

private:
    void paintVector (juce::Graphics& g) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SagMeter)
};
