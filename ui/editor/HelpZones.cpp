// Zone tests and texts of the modulation meter, the limit lamps, the VU bridge and the goniometer.
#include "ui/editor/HelpZones.h"

#include "ui/widgets/PanelPalette.h"

#include <cmath>

namespace helpzones
{
namespace
{
/** The float nearest to 180 / pi. */
constexpr float degreesPerRadian = 57.2957763671875f;

/** x in [x0, x1) and y in [y0, y1). */
bool within (juce::Point<float> p, float x0, float x1, float y0, float y1)
{
    // Half-open on both axes, so zones that share an edge never both match: x = 105 belongs to the
    // zone starting at 105, not the one ending there.
    return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
}

const char* const modulationGeneral = "How hard the signal works the transmitter, as a peak reading in %. Hover each colored zone to see what it means.";
const char* const modulationClean = "The clean range, 0-85%. The tubes are working and nothing reaches a limit.";
const char* const modulationLoud = "Loud, 85-100%. The tubes start to lean on peaks and the lamps begin to blink.";
const char* const modulationOver = "Only positive peaks reach 100-125%, and the tubes round them off softly. Negative peaks clip at 100.";

const char* const negWarnText = "Warns that negative peaks are getting close to the -100 limit. Drag the number to set how early it warns.";
const char* const negLimitText = "Negative peaks are being clipped. An occasional blink adds grit and glue; constantly lit, bring the level down.";
const char* const over125Text = "Positive peaks are reaching the tubes' limit. The tubes round them off softly, never with digital clipping.";
const char* const lrLimitText = "The stereo side signal is overloading and may smear. Lower the level or narrow the stereo width. Mono never lights it.";

const char* const transferText = "TRANSFER: how much the station is coloring your sound; the more the line bends, the more color.";
} // namespace

// Subtracts the meter's top-left corner, then divides by the scale, which is pixel width over
// design width. Example: a meter 300 px wide with design width 150 has scale 2, so a pointer 40 px
// into it gives 20.
juce::Point<float> toDesignUnits (juce::Point<int> mouseInEditor, juce::Rectangle<int> meterBounds, float designWidth)
{
    const auto local = (mouseInEditor - meterBounds.getPosition()).toFloat();
    // A meter with no width would divide by zero, so its local pixels are returned as they are.
    if (meterBounds.getWidth() <= 0)
        return local;
    return local / ((float) meterBounds.getWidth() / designWidth);
}

// Picks one of four texts by where the point lies on the meter's scale arc; anywhere else gives
// the general text. The two looks place the arc differently, so each has its own centre, ring
// radii and angle convention.
juce::String modulationMeterText (juce::Point<float> p, bool imageLook, float angleAt85, float angleAt100)
{
    if (imageLook)
    {
        // Image look: the ring around (158, 158) between radii 125 and 168. Because dx and dy are
        // the centre minus the point, atan2 gives 0° for a point straight left of the centre and
        // 90° for one straight above. The arc runs from left to top, and the needle angles from
        // the curve split it into zones.
        const auto dx = 158.0f - p.x, dy = 158.0f - p.y;
        const auto r = std::hypot (dx, dy);
        if (r > 125.0f && r < 168.0f)
        {
            const auto angle = std::atan2 (dy, dx) * degreesPerRadian;
            if (angle > -3.0f && angle < 93.0f)
                return angle < angleAt85 ? modulationClean : (angle < angleAt100 ? modulationLoud : modulationOver);
        }
        return modulationGeneral;
    }

    const auto pivot = ModulationMeter::vectorPivot;
    const auto dx = p.x - pivot.x, dy = p.y - pivot.y;
    const auto r = std::hypot (dx, dy);
    if (r > 58.0f && r < 88.0f)
    {
        // Drawn look: atan2 (dx, -dy) gives 0° straight above the pivot and positive angles to the
        // right.
        const auto angle = std::atan2 (dx, -dy) * degreesPerRadian;
        if (angle > -56.0f && angle < 56.0f)
        {
            // Maps -52°..52° linearly to 0..1.25 and caps the result there. Example: 0° gives
            // 0.625 (clean), 20° about 0.865 (loud) and 32° about 1.01 (over); the clean zone ends
            // near 18.7°.
            const auto value = juce::jmin (1.25f, (angle + 52.0f) / 104.0f * 1.25f);
            return value < 0.85f ? modulationClean : (value < 1.0f ? modulationLoud : modulationOver);
        }
    }
    return modulationGeneral;
}

// Zones are tested in order and the first that contains the point wins; in each look the negative
// warning zone is two rectangles. Outside every lamp, and over the L-R lamp in mono, the text is
// empty.
juce::String limitLampsText (juce::Point<float> p, bool imageLook, bool mono)
{
    if (imageLook)
    {
        if (within (p, 31, 105, 1, 74) || within (p, 3, 81, 24, 77))
            return negWarnText;
        if (within (p, 105, 155, 1, 74))
            return negLimitText;
        if (within (p, 155, 205, 1, 74))
            return over125Text;
        if (! mono && within (p, 205, 255, 1, 74))
            return lrLimitText;
        return {};
    }

    if (within (p, 8, 27, 2, 16) || within (p, 2, 34, 16, 34))
        return negWarnText;
    if (within (p, 8, 27, 34, 53))
        return negLimitText;
    if (within (p, 8, 27, 62, 81))
        return over125Text;
    if (! mono && within (p, 8, 27, 90, 109))
        return lrLimitText;
    return {};
}

// Outside the peak and CAL zones the general bridge text answers, so this never returns empty.
juce::String vuMeterText (juce::Point<float> p, bool imageLook)
{
    if (imageLook)
    {
        if (within (p, 2, 29, 24, 163))
            return "The highest peaks of your input, -20 to 0 dBFS. Click to reset.";
        if (within (p, 392, 419, 24, 163))
            return "The highest peaks of the output, -20 to 0 dBFS. Click to reset.";
        if (within (p, 222, 436, 220, 285))
            return "Which input level reads 0 VU. Loud modern mixes pin the needles at -18, so pick a higher one.";
        return "PROGRAM, the black needle, is your input. AIR, the red needle, is the output. Red on black means the levels match.";
    }

    if (within (p, 2, 54, 3, 15) || within (p, -1, 16, 18, 86))
        return "IN PEAK: the highest peak of your input, in dBFS. The rail is where the tubes start to clip the dips. Click to reset.";
    if (within (p, 142, 194, 3, 15) || within (p, 180, 197, 18, 86))
        return "OUT PEAK: the highest peak of the output, in dBFS. The number flashes on an over. Click to reset.";
    if (within (p, -2, 76, 96, 117))
        return "CAL: which input level reads 0 VU. Loud modern mixes pin the needles at -18, so click to step up until they swing around mid-scale. Right-click steps back.";
    return "VU BRIDGE: PROGRAM, the black needle, is your input. AIR, the red needle, is the output. When red sits on black the levels match.";
}

juce::String goniometerText (juce::Point<float> p, bool imageLook, bool mono, bool transfer, bool line)
{
    // Mono is tested first, so a mono goniometer shows the transfer text without the click hint
    // even in the transfer view. The click hints follow the view cycle the texts name: dots, line,
    // transfer, then dots again.
    if (mono)
        return transferText;
    if (transfer)
        return juce::String (transferText) + " Click: X-Y DOTS.";

    // Drawn look: everything below y 180 is the correlation meter. Image look: the meter's area
    // grown by 4 units on every side, with jmax keeping the size from going negative.
    const auto inCorrelation = [&]
    {
        if (! imageLook)
            return p.y > 180.0f;
        const auto area = correlationMeterArea;
        const auto grown = juce::Rectangle<float> (area.getX() - 4.0f, area.getY() - 4.0f,
                                                   juce::jmax (0.0f, area.getWidth() + 8.0f),
                                                   juce::jmax (0.0f, area.getHeight() + 8.0f));
        return grown.contains (p);
    }();
    if (inCorrelation)
        return "Mono compatibility of the output. +1 is mono-safe, around 0 is wide, below 0 cancels in mono.";

    if (line)
        return "X-Y LINE, analog look: how solid the mid is (a tall line) and how spread the side is (a wide cloud). Click: TRANSFER.";
    return "X-Y DOTS, precise: how solid the mid is (a tall line) and how spread the side is (a wide cloud). Click: X-Y LINE.";
}
} // namespace helpzones
