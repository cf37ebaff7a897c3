// The twin-needle VU meter.
#include "ui/widgets/VuBridge.h"

#include "ui/widgets/SkinFrames.h"

#include <cmath>

namespace
{
// The needle: a spring of natural frequency 13.2 rad/s with a damping ratio of 0.62, stepped at 30 Hz.
constexpr float stepSeconds = 0.033333335f;
// Used in the spring step in stepNeedle.
constexpr float springStiffness = 174.24f; // 13.2 squared
constexpr float springDamping = 16.368f;   // 2 x 0.62 x 13.2
// An RMS level as the peak of the equal sine.
constexpr float sinePeakPerRms = 1.4142135f;
// The right stop lies +3 dB above the CAL reference.
constexpr float headroomAboveCal = 1.4125375f;

// 20 * log10(1e-6) is exactly -120, so the floor meets the log curve at silentPeak with no jump.
constexpr float silentDb = -120.0f;
constexpr float silentPeak = 1.0e-6f;
// Peak bars and released holds fall 2/3 dB per step, about 20 dB per second.
constexpr float peakFallPerStep = 0.6666667f;
// Peak holds stay put for 1.5 s. The peak numbers are kept for 3 s.
constexpr juce::uint32 holdMs = 1500;
constexpr juce::uint32 numberHoldMs = 3000;
// The over blink changes phase every 200 ms.
constexpr juce::uint32 blinkPhaseMs = 200;
constexpr float redrawThreshold = 1.0e-4f;
// A peak strip shows -20..0 dBFS.
constexpr float stripRangeDb = 20.0f;
// Used when no getCalibration is set.
constexpr float defaultCalibration = -18.0f;

const juce::Colour ink { 0xff1a1712 };
const juce::Colour red { 0xffb03328 };
const juce::Colour faceColour { 0xffe6dbbf };
// The pivot lies below the 98-unit face, so the needles are clipped to the face when drawn.
const juce::Point<float> vectorPivot { 98.0f, 126.0f };

void stepNeedle (VuBridge::Needle& needle, float rms, float cal)
{
    // The tiny offset keeps log10 finite for a silent input. Target example with CAL -18: an RMS
    // of 0.0889 peaks at 0.1259, which is -18 dBFS. That is 0 dB above CAL, giving 1 / 1.4125 =
    // 0.708, the 0 VU position. Levels more than +3 dB above CAL clamp at 1.
    const auto x = rms * sinePeakPerRms + 1.0e-9f;
    const auto target = juce::jmin (1.0f, std::pow (10.0f, (20.0f * std::log10 (x) - cal) / 20.0f) / headroomAboveCal);

    // Velocity is updated first and the new velocity then moves the position (semi-implicit
    // Euler).
    needle.velocity += ((target - needle.position) * springStiffness - springDamping * needle.velocity) * stepSeconds;
    const auto next = needle.position + needle.velocity * stepSeconds;
    // At a stop, the position is pinned and only velocity pointing away from the stop is kept. The
    // needle can then leave the stop at once instead of pushing into it.
    if (next < 0.0f)
    {
        needle.position = 0.0f;
        needle.velocity = juce::jmax (0.0f, needle.velocity);
    }
    else if (next > 1.0f)
    {
        needle.position = 1.0f;
        needle.velocity = juce::jmin (0.0f, needle.velocity);
    }
    else
    {
        needle.position = next;
    }
}

// The bar falls 2/3 dB per step but never below the current level. The hold latches any level at
// or above it, then falls after 1.5 s, never below the bar. The unsigned time differences stay
// right across a counter wrap.
void stepPeaks (float peak, juce::uint32 now, float& bar, float& hold, juce::uint32& holdTime, float& number,
                juce::uint32& numberTime)
{
    const auto level = peak > silentPeak ? 20.0f * std::log10 (peak) : silentDb;

    bar = juce::jmax (bar - peakFallPerStep, level);

    if (level >= hold)
    {
        hold = level;
        holdTime = now;
    }
    else if (now - holdTime > holdMs)
    {
        hold = juce::jmax (hold - peakFallPerStep, bar);
    }

    // The number keeps the highest level. After 3 s it jumps straight to the current level, even a
    // lower one, instead of falling.
    if (level >= number || now - numberTime > numberHoldMs)
    {
        number = level;
        numberTime = now;
    }
}

bool sameCal (float a, float b)
{
    // The CAL values are 4 dB apart, so at most one matches within 0.5 dB.
    return std::abs (a - b) < 0.5f;
}

/** The vector scale's angle in degrees for a needle position. */
float vectorAngle (float position)
{
    // Position 0 gives -45 degrees, 1 gives +45, and 0 VU (0.708) gives 18.7.
    return 90.0f * position - 45.0f;
}

juce::Point<float> vectorPoint (float radius, float degrees)
{
    return MeterLook::polar (vectorPivot, radius, degrees);
}
} // namespace

juce::String formatSignedOneDecimal (double value)
{
    auto rounded = std::round (value * 10.0) / 10.0;
    if (rounded == 0.0)
        rounded = 0.0; // a rounded -0.0 counts as zero
    const juce::String text (rounded, 1);
    return rounded >= 0.0 ? "+" + text : text;
}

VuBridge::VuBridge()
{
    // A value no real state reaches, so the first ballistics step always counts as moved and
    // repaints.
    drawnState.fill (1.0e9f);
    // The component takes clicks, but its children do not.
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (false);
}

void VuBridge::loadImages()
{
    // The skin's frames, decoded when drawn (resource names find the embedded strips too).
    loadFrames ([] (const char* name, int frames) { return LAFs::loadSkinFrames (name, frames); });
}

void VuBridge::loadImages (const ImageSource& imageNamed)
{
    // An empty source empties every strip, which switches the bridge to the vector look.
    if (! imageNamed)
        return loadFrames ({});
    // The lambda runs only inside this loadFrames call, so capturing imageNamed by reference
    // holds.
    loadFrames ([&imageNamed] (const char* name, int frames) { return MeterLook::cutStrip (imageNamed (name), frames); });
}

void VuBridge::loadFrames (const FrameSource& framesNamed)
{
    const auto cut = [&framesNamed] (const char* name, int frames)
    { return framesNamed ? framesNamed (name, frames) : juce::Array<juce::Image>(); };

    // Needle strips have 141 frames, peak and hold strips 20, and the CAL LED 2 (frame 1 is lit).
    needleInFrames = cut ("J294_needle_VU_IN_png", 141);
    needleOutFrames = cut ("J294_needle_VU_OUT_png", 141);
    peakInFrames = cut ("J294_meter_PK_IN_png", 20);
    peakOutFrames = cut ("J294_meter_PK_OUT_png", 20);
    holdInFrames = cut ("J294_meter_PK_IN_hold_png", 20);
    holdOutFrames = cut ("J294_meter_PK_OUT_hold_png", 20);
    calLedFrames = cut ("J294_led_GRN_png", 2);
    repaint();
}

juce::uint32 VuBridge::now() const
{
    // An empty clock falls back to JUCE's millisecond counter.
    return clock ? clock() : juce::Time::getMillisecondCounter();
}

float VuBridge::calibration() const
{
    return getCalibration ? getCalibration() : defaultCalibration;
}

bool VuBridge::usesImageLook() const noexcept
{
    // Only the two needle strips decide the look. Each other strip is checked before it is drawn.
    return ! needleInFrames.isEmpty() && ! needleOutFrames.isEmpty();
}

float VuBridge::designWidth() const noexcept
{
    return usesImageLook() ? imageDesignWidth : vectorDesignWidth;
}

bool VuBridge::stepVuBallistics()
{
    const auto cal = calibration();
    // A missing getter reads as silence.
    stepNeedle (needleIn, getInputLevel ? getInputLevel() : 0.0f, cal);
    stepNeedle (needleOut, getOutputLevel ? getOutputLevel() : 0.0f, cal);

    const auto t = now();
    stepPeaks (takeInputPeak ? takeInputPeak() : 0.0f, t, peakBarIn, peakHoldIn, holdInTime, peakNumberIn,
               numberInTime);
    stepPeaks (takeOutputPeak ? takeOutputPeak() : 0.0f, t, peakBarOut, peakHoldOut, holdOutTime, peakNumberOut,
               numberOutTime);

    // A full-scale output peak within the last 3 s blinks the output number.
    const auto overBlink = peakNumberOut >= 0.0f ? (float) ((t / blinkPhaseMs) % 2) : -1.0f;
    const auto rail = getRailLevel ? getRailLevel() : 0.0f;

    const std::array<float, drawnValueCount> state { needleIn.position, needleOut.position, peakBarIn, peakBarOut,
                                                     peakHoldIn, peakHoldOut, peakNumberIn, peakNumberOut, cal,
                                                     rail, overBlink };
    bool moved = false;
    for (size_t i = 0; i < state.size(); ++i)
        moved = moved || std::abs (state[i] - drawnState[i]) > redrawThreshold;
    // The stored state is replaced on every step, moved or not.
    drawnState = state;
    if (moved)
        repaint();
    return moved;
}

int VuBridge::needleFrameFor (float position, int frameCount)
{
    if (frameCount <= 0)
        return 0;
    // Example: 141 frames at position 0.5 gives lround(140 * 0.5) = frame 70. Out-of-range
    // positions clamp to the end frames.
    return (int) std::lround ((float) (frameCount - 1) * juce::jlimit (0.0f, 1.0f, position));
}

int VuBridge::peakFrameFor (float levelDb, int frameCount)
{
    // Example: -10 dBFS gives (10 / 20) * 19 = 9.5, which rounds to frame 10. Levels above 0 dBFS
    // clamp to 19, and strips with fewer frames clamp to their last one.
    if (frameCount <= 0 || levelDb < -stripRangeDb)
        return 0;
    const auto frame = juce::jlimit (0L, 19L, std::lround ((levelDb + stripRangeDb) / stripRangeDb * 19.0f));
    return juce::jmin ((int) frame, frameCount - 1);
}

void VuBridge::paint (juce::Graphics& g)
{
    // A zero size would make the scale transform zero.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    if (usesImageLook())
        paintImage (g);
    else
        paintVector (g);
}

void VuBridge::paintImage (juce::Graphics& g)
{
    using MeterLook::drawFrame;
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / imageDesignWidth));

    const juce::Rectangle<float> needleArea { 29.0f, 6.0f, 364.0f, 188.0f };
    // Both needles share one area, and the output needle is drawn over the input.
    drawFrame (g, needleInFrames.getReference (needleFrameFor (needleIn.position, needleInFrames.size())), needleArea);
    drawFrame (g, needleOutFrames.getReference (needleFrameFor (needleOut.position, needleOutFrames.size())), needleArea);

    const juce::Rectangle<float> inStrip { 6.0f, 28.0f, 19.0f, 131.0f };
    const juce::Rectangle<float> outStrip { 396.0f, 28.0f, 19.0f, 131.0f };
    if (! peakInFrames.isEmpty())
        drawFrame (g, peakInFrames.getReference (peakFrameFor (peakBarIn, peakInFrames.size())), inStrip);
    if (! peakOutFrames.isEmpty())
        drawFrame (g, peakOutFrames.getReference (peakFrameFor (peakBarOut, peakOutFrames.size())), outStrip);

    // A hold at or below -20 dBFS, such as the -120 left by a reset, draws no hold frame.
    if (! holdInFrames.isEmpty() && peakHoldIn > -stripRangeDb)
        drawFrame (g, holdInFrames.getReference (peakFrameFor (peakHoldIn, holdInFrames.size())), inStrip);
    if (! holdOutFrames.isEmpty() && peakHoldOut > -stripRangeDb)
        drawFrame (g, holdOutFrames.getReference (peakFrameFor (peakHoldOut, holdOutFrames.size())), outStrip);

    if (! calLedFrames.isEmpty())
    {
        const auto cal = calibration();
        constexpr float ledX[] = { 222.0f, 272.0f, 321.0f, 371.0f };
        for (size_t i = 0; i < calValues.size(); ++i)
        {
            // jmin keeps a one-frame LED strip in range.
            const auto frame = juce::jmin (sameCal (calValues[i], cal) ? 1 : 0, calLedFrames.size() - 1);
            drawFrame (g, calLedFrames.getReference (frame), { ledX[i], 220.0f, 65.0f, 65.0f });
        }
    }
}

void VuBridge::paintVector (juce::Graphics& g)
{
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / vectorDesignWidth));

    // Face.
    g.setColour (faceColour);
    g.fillRoundedRectangle ({ 0.0f, 0.0f, 196.0f, 98.0f }, 5.0f);
    g.setColour (ink.withAlpha (0.35f));
    g.drawRoundedRectangle ({ 1.0f, 1.0f, 194.0f, 96.0f }, 4.0f, 1.0f);

    // Red zone from 0 VU to the right stop.
    {
        juce::Path arc;
        // The arc angles are vectorAngle(0.708) and vectorAngle(1) in radians, 18.7 and 45
        // degrees. The red zone therefore spans 0 VU to the right stop.
        arc.addCentredArc (vectorPivot.x, vectorPivot.y, 110.0f, 110.0f, 0.0f, 0.32664058f, 0.7853982f, true);
        g.setColour (red);
        g.strokePath (arc, juce::PathStrokeType (2.4f));
    }

    // Ticks and numbers.
    g.setFont (7.5f);
    for (const auto db : { -20.0f, -10.0f, -7.0f, -5.0f, -3.0f, -2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 3.0f })
    {
        // The same mapping as stepNeedle's target. For example, -20 dB gives 0.1 / 1.4125 = 0.071,
        // which is -38.6 degrees.
        const auto angle = vectorAngle (std::pow (10.0f, db / 20.0f) / headroomAboveCal);
        const auto isZero = db == 0.0f;
        g.setColour (db > 0.0f ? red : ink);
        g.drawLine ({ vectorPoint (111.0f, angle), vectorPoint (isZero ? 101.0f : 106.0f, angle) }, isZero ? 1.8f : 1.0f);
        // -2 and -1 get a tick but no number.
        if (db != -2.0f && db != -1.0f)
            g.drawText (juce::String (std::abs (db), 0), MeterLook::boxAround (vectorPoint (95.0f, angle), 16.0f, 8.0f),
                        juce::Justification::centred, false);
    }

    // Legends.
    g.setColour (ink.withAlpha (0.8f));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText ("VU", juce::Rectangle<float> (0.0f, 53.9f, 196.0f, 18.755f), juce::Justification::centred, false);
    g.setColour (ink.withAlpha (0.55f));
    g.setFont (7.5f);
    g.drawText ("+4 dBu", juce::Rectangle<float> (0.0f, 72.655f, 196.0f, 15.345f), juce::Justification::centred, false);

    // Needles, kept on the face.
    {
        // The save state restores the clip after the needles are drawn.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (juce::Rectangle<int> (0, 0, 196, 98));
        const auto inAngle = vectorAngle (juce::jlimit (0.0f, 1.0f, needleIn.position));
        const auto outAngle = vectorAngle (juce::jlimit (0.0f, 1.0f, needleOut.position));
        g.setColour (ink);
        g.drawLine ({ vectorPivot, vectorPoint (111.0f, inAngle) }, 1.6f);
        g.setColour (red);
        g.drawLine ({ vectorPivot, vectorPoint (100.0f, outAngle) }, 1.6f);
    }

    // Peak strips with their hold marks.
    const auto drawStrip = [&g] (float x, juce::Colour colour, float bar, float hold)
    {
        // The bar's fraction of -20..0 dBFS, over 18 segments. A segment is lit once the fraction
        // reaches its midpoint. Example: -10 dBFS gives 0.5, which lights segments 1 to 9 (9 sits
        // at 0.472, 10 at 0.528).
        const auto f = juce::jlimit (0.0f, 1.0f, (bar + stripRangeDb) / stripRangeDb);
        for (int k = 1; k <= 18; ++k)
        {
            const auto lit = f >= ((float) k - 0.5f) / 18.0f;
            g.setColour (lit ? colour.withAlpha (0.7f) : ink.withAlpha (0.09f));
            g.fillRect (juce::Rectangle<float> (x, 82.0f - 3.3333333f * (float) k, 9.0f, 2.3333333f));
        }
        if (hold > -stripRangeDb)
        {
            g.setColour (colour.withAlpha (0.95f));
            // Same 60-unit scale as the segments, capped at 0 dBFS.
            g.fillRect (juce::Rectangle<float> (x, 82.0f - 60.0f * juce::jmin ((hold + stripRangeDb) / stripRangeDb, 1.0f) - 1.0f,
                                                9.0f, 2.0f));
        }
    };
    drawStrip (3.0f, ink, peakBarIn, peakHoldIn);
    drawStrip (184.0f, red, peakBarOut, peakHoldOut);

    // Rail mark (full modulation on the input strip) and the output's 0 dBFS mark.
    {
        const auto hasRail = getRailLevel != nullptr;
        const auto rail = hasRail ? getRailLevel() : 0.0f;
        // The rail mark is bright and placed on the input strip only when a getter gives a rail
        // below 0 dBFS. Otherwise it is a dim mark at the 0 dBFS line. Example: a rail of -6 sits
        // at 82 - 60 * 0.7 - 0.5 = 39.5.
        const auto alpha = hasRail && rail < 0.0f ? 0.85f : 0.45f;
        const auto railY = hasRail && rail < 0.0f ? 82.0f - 60.0f * juce::jmax ((20.0f + rail) / 20.0f, 0.0f) - 0.5f : 21.5f;
        g.setColour (ink.withAlpha (alpha));
        g.fillRect (juce::Rectangle<float> (0.0f, railY, 15.0f, 1.0f));
        g.setColour (red.withAlpha (alpha));
        g.fillRect (juce::Rectangle<float> (181.0f, 21.5f, 15.0f, 1.0f));
    }

    // Peak numbers; the output's blinks on a red plate after a full-scale peak.
    g.setFont (8.5f);
    // Numbers below -60 dBFS are hidden, including the -120 left by a reset.
    if (peakNumberIn >= -60.0f)
    {
        g.setColour (ink.withAlpha (0.85f));
        g.drawText (formatSignedOneDecimal (peakNumberIn), juce::Rectangle<float> (2.0f, 3.0f, 52.0f, 12.0f),
                    juce::Justification::centredLeft, false);
    }
    if (peakNumberOut >= -60.0f)
    {
        const auto text = formatSignedOneDecimal (peakNumberOut);
        // The plate shows on even blink phases, and the plain number on odd ones.
        if (peakNumberOut >= 0.0f && (now() / blinkPhaseMs) % 2 == 0)
        {
            const juce::Rectangle<float> plate { 162.0f, 3.0f, 32.0f, 12.0f };
            g.setColour (red);
            g.fillRoundedRectangle (plate, 2.0f);
            g.setColour (faceColour);
            g.drawText (text, plate, juce::Justification::centred, false);
        }
        else
        {
            g.setColour (red.withAlpha (0.85f));
            g.drawText (text, juce::Rectangle<float> (142.0f, 3.0f, 52.0f, 12.0f), juce::Justification::centredRight,
                        false);
        }
    }

    // Channel legends.
    g.setFont (8.0f);
    const juce::Rectangle<float> legendArea { 6.0f, 3.0f, 184.0f, 92.0f };
    g.setColour (ink.withAlpha (0.7f));
    g.drawText ("PROGRAM", legendArea, juce::Justification::bottomLeft, false);
    g.setColour (red.withAlpha (0.85f));
    g.drawText ("AIR", legendArea, juce::Justification::bottomRight, false);

    // CAL reference, below the face.
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.setFont (9.0f);
    // The CAL value is truncated to a whole number for the text.
    g.drawText ("CAL " + juce::String ((int) calibration()), juce::Rectangle<float> (2.0f, 100.0f, 70.0f, 13.0f),
                juce::Justification::centredLeft, false);
}

void VuBridge::resetInputPeaks()
{
    // The bar is left to fall on its own. Because any level is at or above -120, the next step
    // latches the current level into both the hold and the number.
    peakHoldIn = silentDb;
    peakNumberIn = silentDb;
    numberInTime = now();
    repaint();
}

void VuBridge::resetOutputPeaks()
{
    peakHoldOut = silentDb;
    peakNumberOut = silentDb;
    numberOutTime = now();
    repaint();
}

void VuBridge::mouseUp (const juce::MouseEvent& e)
{
    if (getWidth() <= 0)
        return;
    const auto image = usesImageLook();
    // Converts local pixels to the current look's design units.
    const auto p = e.position / ((float) getWidth() / designWidth());
    if (image)
        clickImage (p);
    else
        clickVector (p, e.mods.isRightButtonDown());
}

void VuBridge::clickImage (juce::Point<float> p)
{
    // The LED hit boxes are the middle 33 units of each 65-unit LED frame, offset 16 from where it
    // is drawn, at 236..269 vertically.
    if (p.x < 2.0f || p.y < 24.0f)
        return;
    if (p.x < 29.0f && p.y < 163.0f)
    {
        resetInputPeaks();
        return;
    }
    if (p.x >= 392.0f && p.x < 419.0f && p.y < 163.0f)
    {
        resetOutputPeaks();
        return;
    }
    if (p.y >= 236.0f && p.y < 269.0f && setCalibration)
    {
        constexpr float ledLeft[] = { 238.0f, 288.0f, 337.0f, 387.0f };
        for (size_t i = 0; i < calValues.size(); ++i)
        {
            if (p.x >= ledLeft[i] && p.x < ledLeft[i] + 33.0f)
            {
                setCalibration (calValues[i]);
                repaint();
                return;
            }
        }
    }
}

void VuBridge::clickVector (juce::Point<float> p, bool rightButton)
{
    const auto within = [p] (float x0, float x1, float y0, float y1)
    { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; };

    // Either the peak number box or the strip area resets that channel.
    if (within (2.0f, 54.0f, 3.0f, 15.0f) || within (-1.0f, 16.0f, 18.0f, 86.0f))
    {
        resetInputPeaks();
        return;
    }
    if (within (142.0f, 194.0f, 3.0f, 15.0f) || within (180.0f, 197.0f, 18.0f, 86.0f))
    {
        resetOutputPeaks();
        return;
    }
    // The CAL text box below the face. Changing it needs both the getter and the setter.
    if (within (-2.0f, 76.0f, 96.0f, 117.0f) && getCalibration && setCalibration)
    {
        const auto current = getCalibration();
        // An unmatched CAL starts from index 0. A left click steps forward and a right click steps
        // back with wrap: -18 right-clicked gives (0 + 3) % 4, which is -6.
        int index = 0;
        for (size_t i = 0; i < calValues.size(); ++i)
            if (sameCal (calValues[i], current))
            {
                index = (int) i;
                break;
            }
        const auto count = (int) calValues.size();
        index = (index + (rightButton ? count - 1 : 1)) % count;
        setCalibration (calValues[(size_t) index]);
        repaint();
    }
}
