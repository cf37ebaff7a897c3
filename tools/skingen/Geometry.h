// Where everything sits: the editor's layout at two pixels per design unit, and the shapes that the
// background and the frame strips must agree on (pivots, radii, sweeps).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace skingen
{
/** Background pixels per design unit (1820 x 1010 for the 910 x 505 canvas). */
inline constexpr float pixelsPerUnit = 2.0f;

inline juce::Rectangle<float> designToPixels (float x, float y, float w, float h)
{
    return { x * pixelsPerUnit, y * pixelsPerUnit, w * pixelsPerUnit, h * pixelsPerUnit };
}

// ---- knobs ----------------------------------------------------------------------------------------
/** JUCE's default rotary travel, which the knobs keep: 0.6 pi either side of straight down, that is
    -144 to +144 degrees from straight up. Frame i of 141 shows the pointer at i / 140 of it. */
inline constexpr float knobStartDegrees = -144.0f;
inline constexpr float knobEndDegrees = 144.0f;
inline constexpr int knobFrames = 141;

inline float knobDegrees (float position) { return knobStartDegrees + position * (knobEndDegrees - knobStartDegrees); }

struct ScaleLabel
{
    float position; // 0..1 of the travel
    const char* text;
};

struct ScaleZone
{
    float from, to;
    juce::Colour colour;
};

struct KnobSpec
{
    const char* fileName;
    int frameWidth, frameHeight;
    float boxX, boxY; // design units: the knob's image-layout box; the frame sits at its top
    bool big;
    const char* caption;
    const char* unit;
    int minorDivisions; // minor ticks over the travel
    std::vector<ScaleLabel> labels;
    std::vector<ScaleZone> zones;
    const char* leftLegend = nullptr;
    const char* rightLegend = nullptr;
    bool bipolar = false;

    /** The knob's centre on the background, in pixels: the frame is drawn 1:1 at the box's top. */
    juce::Point<float> centre() const
    {
        return { boxX * pixelsPerUnit + (float) frameWidth * 0.5f, boxY * pixelsPerUnit + (float) frameHeight * 0.5f };
    }

    float bodyRadius() const { return big ? 60.0f : 42.0f; }
};

const std::vector<KnobSpec>& knobSpecs();

/** Legend hotspots below the Mix knob (design units), where the panel takes clicks on "AIR" / "LINE". */
inline const juce::Rectangle<float> mixLeftLegend { 599.0f, 449.0f, 22.0f, 24.0f };
inline const juce::Rectangle<float> mixRightLegend { 683.0f, 449.0f, 23.0f, 24.0f };

// ---- square needle gauges (frames 166 x 172, drawn 1:1 over the design box) -------------------------
inline constexpr int gaugeWidth = 166;
inline constexpr int gaugeHeight = 172;
inline const juce::Point<float> gaugePivot { 83.0f, 146.0f }; // in the gauge's own pixels
inline constexpr float gaugeArcRadius = 100.0f;
inline constexpr float gaugeNeedleRadius = 108.0f;
inline constexpr int needleFrames = 141;

/** Frame i of a needle strip shows the angle i / 140 x 90 degrees. Strip SQ2 measures it from the
    left stop (the needle at -45 degrees from upright), strip SQ1 from the right stop, so that both
    gauges of each strip read low values on the left with their curves. */
inline float needleDirection (float curveDegrees, bool measuredFromRight)
{
    return measuredFromRight ? 45.0f - curveDegrees : curveDegrees - 45.0f;
}

struct GaugeSpec
{
    const char* title;         // printed above the gauge
    const char* faceLabel;     // printed on the face
    float boxX, boxY;          // design units
    bool measuredFromRight;    // strip SQ1
    std::vector<juce::Point<float>> curve; // (value, degrees 0..90)
    std::vector<float> marks;  // labelled values
    std::vector<float> minorMarks;
    float sweetSpot;           // drawn with a heavier tick
    std::vector<ScaleZone> zones; // in value units
    int decimals;              // of the mark texts
    bool leadingZero;          // ".50" when false

    juce::Point<float> origin() const { return { boxX * pixelsPerUnit, boxY * pixelsPerUnit }; }
    float directionOf (float value) const;
};

const std::vector<GaugeSpec>& gaugeSpecs();

/** The gauges' curve rule: linear between points, held flat beyond the ends. */
float lookupCurve (const std::vector<juce::Point<float>>& curve, float x);

// ---- VU meter (440 x 290 pixels at design (350, 70)) --------------------------------------------------
inline const juce::Point<float> vuOrigin { 700.0f, 140.0f };
inline const juce::Rectangle<float> vuNeedleArea { 29.0f, 6.0f, 364.0f, 188.0f };
inline const juce::Point<float> vuPivot { 211.0f, 250.0f }; // VU pixels; below the face, under its cover
inline constexpr float vuScaleRadius = 196.0f;
inline constexpr float vuCoverRadius = 74.0f;
inline constexpr float vuInputNeedleRadius = 232.0f;
inline constexpr float vuOutputNeedleRadius = 216.0f;
inline const juce::Rectangle<float> vuFace { 29.0f, 4.0f, 364.0f, 194.0f };
inline const juce::Rectangle<float> vuPeakIn { 6.0f, 28.0f, 19.0f, 131.0f };
inline const juce::Rectangle<float> vuPeakOut { 396.0f, 28.0f, 19.0f, 131.0f };
inline constexpr float vuCalLedY = 220.0f;
inline constexpr float vuCalLedX[4] = { 222.0f, 272.0f, 321.0f, 371.0f };
inline constexpr const char* vuCalTexts[4] = { "-18", "-14", "-10", "-6" };

/** 0 VU sits at 1 / 1.4125375 of the travel (+3 dB is the right stop); the needle turns 90 degrees. */
inline constexpr float vuZeroPosition = 1.0f / 1.4125375f;
inline float vuDegrees (float position) { return 90.0f * position - 45.0f; }
inline float vuPositionOfDb (float db) { return std::pow (10.0f, db / 20.0f) * vuZeroPosition; }

// ---- limit lamps (256 x 75 pixels at design (190, 177.5)) ------------------------------------------
inline const juce::Point<float> lampsOrigin { 380.0f, 355.0f };
inline constexpr float lampX[4] = { 35.0f, 85.0f, 135.0f, 185.0f };
inline constexpr float lampY = 5.0f;
inline const juce::Rectangle<float> wheelArea { 6.0f, 27.0f, 72.0f, 47.0f };
inline constexpr int wheelFrames = 16; // thresholds 80..95

// ---- goniometer (425 x 465 pixels at design (350, 245)) -------------------------------------------
inline const juce::Point<float> scopeOrigin { 700.0f, 490.0f };
inline const juce::Point<float> scopeCentre { 212.0f, 207.0f };
inline constexpr float scopeTraceRadius = 162.0f;
inline constexpr float scopeScreenRadius = 174.0f;
inline constexpr float scopeBezelRadius = 186.0f;
inline const juce::Rectangle<float> correlationArea { 50.0f, 395.0f, 323.0f, 67.0f };

// ---- lamp buttons ---------------------------------------------------------------------------------
inline const juce::Rectangle<float> powerBox { 147.5f, 335.5f, 42.5f, 42.0f };
inline const juce::Rectangle<float> matchBox { 725.0f, 335.5f, 42.5f, 42.0f };

// ---- header (design units) --------------------------------------------------------------------------
inline constexpr float headerHeight = 25.0f;
inline const juce::Rectangle<float> helpBar { 39.5f, 481.0f, 832.0f, 19.5f };

struct IconPlace
{
    const char* fileName;
    juce::Rectangle<float> box; // design units
};

inline const IconPlace headerIcons[] = {
    { "J294_icon_bypass_2f.png", { 4.5f, 3.0f, 30.0f, 19.0f } },
    { "J294_icon_arrow_previous_2f.png", { 37.5f, 3.0f, 19.5f, 19.0f } },
    { "J294_icon_arrow_next_2f.png", { 228.5f, 3.0f, 19.5f, 19.0f } },
    { "J294_icon_tips_2f.png", { 763.5f, 3.0f, 20.0f, 19.0f } },
    { "J294_icon_state_switch_2f.png", { 787.5f, 3.0f, 48.0f, 19.0f } },
    { "J294_icon_state_copy_4f.png", { 839.5f, 3.0f, 32.0f, 19.0f } },
    { "J294_icon_menu_2f.png", { 875.5f, 3.0f, 31.0f, 19.0f } },
};
inline const juce::Rectangle<float> presetBarBox { 59.5f, 3.0f, 166.5f, 19.0f };
inline const juce::Rectangle<float> midiLearnBox { 739.5f, 3.0f, 20.0f, 19.0f };
} // namespace skingen
