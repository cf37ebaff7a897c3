// The knob scales and gauge scales the skin prints, and the gauges' needle curves.
#include "Geometry.h"
#include "Style.h"

namespace skingen
{
const std::vector<KnobSpec>& knobSpecs()
{
    using namespace colours;
    // Fields follow KnobSpec's order. Label positions are fractions of the travel: on Drive's 64
    // dB span, -20 dB is 20 dB above -40, which gives 20 / 64.
    static const std::vector<KnobSpec> specs {
        // Depth: 0.50 .. 0.95
        { "J294_knob_sml1.png", 141, 140, 77.5f, 264.5f, false, "DEPTH", "m", 9,
          { { 0.0f, ".50" }, { 1.0f / 3.0f, ".65" }, { 2.0f / 3.0f, ".80" }, { 1.0f, ".95" } }, {} },
        // Drive: -40 .. +24 dB
        { "J294_knob_sml2.png", 141, 140, 225.5f, 264.5f, false, "DRIVE", "dB", 32,
          { { 0.0f, "-40" }, { 20.0f / 64.0f, "-20" }, { 30.0f / 64.0f, "-10" }, { 40.0f / 64.0f, "0" },
            { 52.0f / 64.0f, "+12" }, { 1.0f, "+24" } }, {} },
        // Sag: 0 .. 100 %
        { "J294_knob_sml3.png", 140, 141, 617.5f, 264.5f, false, "SAG", "%", 20,
          { { 0.0f, "0" }, { 0.2f, "20" }, { 0.4f, "40" }, { 0.6f, "60" }, { 0.8f, "80" }, { 1.0f, "100" } }, {} },
        // Tube Mismatch: 0 .. 100 %
        { "J294_knob_sml4.png", 141, 140, 766.0f, 264.5f, false, "TUBE MISMATCH", "%", 20,
          { { 0.0f, "0" }, { 0.2f, "20" }, { 0.4f, "40" }, { 0.6f, "60" }, { 0.8f, "80" }, { 1.0f, "100" } }, {} },
        // Input Trim: -12 .. +12 dB
        { "J294_knob_big1.png", 202, 193, 63.0f, 370.0f, true, "INPUT TRIM", "dB", 24,
          { { 0.0f, "-12" }, { 0.25f, "-6" }, { 0.5f, "0" }, { 0.75f, "+6" }, { 1.0f, "+12" } }, {},
          nullptr, nullptr, true },
        // Bias: grid volts; class AB on the left, class C on the right
        { "J294_knob_big2.png", 202, 193, 211.0f, 370.0f, true, "BIAS", "GRID", 20,
          { { 0.0f, "+8V" }, { 0.25f, "B" }, { 0.625f, "-6V" }, { 1.0f, "-12V" } },
          { { 0.0f, 0.25f, zoneGreen }, { 0.25f, 0.625f, zoneAmber }, { 0.625f, 1.0f, zoneRed } }, "AB", "C" },
        // Mix: share of the dry line signal
        { "J294_knob_big3.png", 203, 193, 603.0f, 370.0f, true, "MIX", "% DRY", 20,
          { { 0.0f, "0" }, { 0.25f, "25" }, { 0.5f, "50" }, { 0.75f, "75" }, { 1.0f, "100" } }, {}, "AIR", "LINE" },
        // Output Trim: -12 .. +12 dB
        { "J294_knob_big4.png", 203, 193, 750.5f, 370.0f, true, "OUTPUT TRIM", "dB", 24,
          { { 0.0f, "-12" }, { 0.25f, "-6" }, { 0.5f, "0" }, { 0.75f, "+6" }, { 1.0f, "+12" } }, {},
          nullptr, nullptr, true },
    };
    return specs;
}

// Expects the points in ascending x. It interpolates between the first point at or beyond x and
// the one before it. Plate at 11.9 lies between (11.6, 45) and (12.0, 0), which gives 45 - 45 x
// 0.3 / 0.4 = 11.25 degrees. An empty curve gives 0.
float lookupCurve (const std::vector<juce::Point<float>>& curve, float x)
{
    if (curve.empty())
        return 0.0f;
    if (x <= curve.front().x)
        return curve.front().y;
    if (x >= curve.back().x)
        return curve.back().y;

    for (size_t i = 1; i < curve.size(); ++i)
    {
        if (curve[i].x >= x)
        {
            const auto& a = curve[i - 1];
            const auto& b = curve[i];
            return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        }
    }
    // Reached only when x is NaN, because then every comparison above is false.
    return curve.back().y;
}

// Turns a value into the needle's direction from upright. Modulation at 100 reads 71.5 on its
// curve and is measured from the left stop, so 71.5 - 45 = 26.5 degrees.
float GaugeSpec::directionOf (float value) const
{
    return needleDirection (lookupCurve (curve, value), measuredFromRight);
}

const std::vector<GaugeSpec>& gaugeSpecs()
{
    using namespace colours;
    // Fields follow GaugeSpec's order. The Depth and Plate curves fall in degrees as the value
    // rises, and those two gauges use strip SQ1, which is measured from the right stop. The
    // contact sheet pairs its values with this list by order.
    static const std::vector<GaugeSpec> specs {
        { "DEPTH", "MOD. m", 54.5f, 71.5f, true,
          { { 0.5f, 90.0f }, { 0.6f, 71.0f }, { 0.85f, 16.5f }, { 0.95f, 0.0f } },
          { 0.5f, 0.6f, 0.85f, 0.95f }, { 0.55f, 0.65f, 0.7f, 0.75f, 0.8f, 0.9f }, 0.85f,
          { { 0.5f, 0.6f, zoneRed }, { 0.6f, 0.85f, zoneAmber }, { 0.85f, 0.95f, zoneGreen } }, 2, false },
        { "MODULATION", "MOD. %", 212.5f, 71.5f, false,
          { { 0.0f, 0.0f }, { 50.0f, 35.5f }, { 85.0f, 52.5f }, { 100.0f, 71.5f }, { 125.0f, 90.0f } },
          { 0.0f, 50.0f, 85.0f, 100.0f, 125.0f }, { 10.0f, 20.0f, 30.0f, 40.0f, 60.0f, 70.0f, 80.0f, 90.0f, 110.0f, 120.0f },
          100.0f, { { 0.0f, 85.0f, zoneGreen }, { 85.0f, 100.0f, zoneAmber }, { 100.0f, 125.0f, zoneRed } }, 0, true },
        { "PLATE SUPPLY", "PLATE kV", 615.0f, 71.5f, true,
          { { 11.2f, 90.0f }, { 11.6f, 45.0f }, { 12.0f, 0.0f } },
          { 11.2f, 11.6f, 12.0f }, { 11.3f, 11.4f, 11.5f, 11.7f, 11.8f, 11.9f }, 12.0f,
          { { 11.2f, 11.5f, zoneRed }, { 11.5f, 11.8f, zoneAmber }, { 11.8f, 12.0f, zoneGreen } }, 1, true },
        { "TUBE MISMATCH", "MISMATCH %", 773.0f, 71.5f, false,
          { { 0.0f, 0.0f }, { 30.0f, 27.0f }, { 70.0f, 62.0f }, { 100.0f, 90.0f } },
          { 0.0f, 30.0f, 70.0f, 100.0f }, { 10.0f, 20.0f, 40.0f, 50.0f, 60.0f, 80.0f, 90.0f }, 30.0f,
          { { 0.0f, 30.0f, zoneGreen }, { 30.0f, 70.0f, zoneAmber }, { 70.0f, 100.0f, zoneRed } }, 0, true },
    };
    return specs;
}
} // namespace skingen
