// The "MOD. %" meter: the modulation peak from 0 to 125 %, with four fading limit texts.
#pragma once

#include "ui/widgets/NeedleGauge.h"

#include <array>

/** Draws only: the editor moves displayValue on its refresh tick (followModulation), stamps the limit
    texts when the limit lamps see an event (stampLampText) and lets them expire (tickLampTexts).
    Takes no clicks and no focus. */
class ModulationMeter : public NeedleGauge
{
public:
    /** Order of lampStamps and of the limit texts. */
    enum LampText
    {
        negWarnText = 0,
        negLimitText,
        over125Text,
        lrLimitText,
        lampTextCount
    };

    /** The looks' design widths: the skin's strip frames are 166 pixels across (83 panel units at two
        pixels each), the vector look is drawn on 198 units. */
    static constexpr float imageDesignWidth = 166.0f;
    static constexpr float vectorDesignWidth = 198.0f;
    /** The vector look's needle pivot, in its design units. */
    static constexpr juce::Point<float> vectorPivot { 99.0f, 102.0f };

    /** getModulationPeak returns the modulation peak as a fraction, 1.0 = 100 %. */
    explicit ModulationMeter (std::function<float()> getModulationPeak = {});

    /** Needle curve of the skin's 141-frame strip, (percent, degrees). The help line uses it too. */
    static NeedleCurve modulationNeedleCurve();

    /** The current look's design width; positions in its units are local pixels divided by
        getWidth() / designWidth(). */
    float designWidth() const noexcept;

    /** One refresh tick: displayValue moves toward the getter's value (0 without one) by 0.7 when
        rising and 0.6 when falling; repaints only when what is drawn moved. */
    bool followModulation();

    /** A limit event arrived: the text shows fully for 1 s from now, then fades out over 0.6 s. */
    void stampLampText (int index, juce::uint32 now);

    /** One refresh tick of the texts: a stamp more than 599 ms past is cleared; repaints when a
        stamp was cleared or a text is fading (the image look draws no texts). */
    bool tickLampTexts (juce::uint32 now);

    std::function<float()> getModulation;
    /** Millisecond stamps of NEG. WARN, NEG. LIMIT, 125% MOD, L-R LIMIT; 0 = off. */
    std::array<juce::uint32, lampTextCount> lampStamps {};
    /** What the painting takes as the current time for the fades. */
    MeterClock clock = MeterLook::systemClock();

private:
    void paintVector (juce::Graphics& g) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationMeter)
};
