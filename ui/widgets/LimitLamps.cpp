// The four limit lamps and the NEG. WARN threshold box.
#include "ui/widgets/LimitLamps.h"

#include "ui/widgets/Deadline.h"
#include "ui/widgets/PanelPalette.h"

namespace
{
const juce::Rectangle<float> imageThresholdBox { 6.0f, 27.0f, 72.0f, 47.0f };
const juce::Rectangle<float> vectorThresholdBox { 5.0f, 19.0f, 26.0f, 12.0f };
// Vertical drag distance per threshold step, in component pixels whatever the scale.
constexpr int pixelsPerStep = 4;
constexpr float vectorLampTops[] = { 6.0f, 38.0f, 66.0f, 94.0f };
const juce::Colour unlitLamp { 0xff4a3230 };
const juce::Colour boxFill { 0xff17140f };
const juce::Colour boxOutline { 0xff5a564c };

int clampThreshold (int t)
{
    return juce::jlimit (LimitLamps::minimumThreshold, LimitLamps::maximumThreshold, t);
}
} // namespace

// warnThreshold is initialised from getThreshold, so getThreshold must be declared before
// warnThreshold in the class. With no getter the threshold starts at 95; a getter's value is
// rounded and clamped, so 97.6 becomes 98 and then 95.
LimitLamps::LimitLamps (Sources sources)
    : negWarnEvent (std::move (sources.negWarnEvent)),
      negLimitEvent (std::move (sources.negLimitEvent)),
      over125Event (std::move (sources.over125Event)),
      lrLimitEvent (std::move (sources.lrLimitEvent)),
      getThreshold (std::move (sources.getThreshold)),
      setThreshold (std::move (sources.setThreshold)),
      warnThreshold (getThreshold ? clampThreshold (juce::roundToInt (getThreshold())) : defaultThreshold)
{
    // The component itself takes clicks for the threshold box, and none go to children.
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (false);
}

bool LimitLamps::pollLimitEvents (juce::uint32 now)
{
    // The sources are listed in Lamp order, so index i matches litUntil[i] and the lamp passed to
    // onLampEvent.
    const std::function<bool()>* events[lampCount] = { &negWarnEvent, &negLimitEvent, &over125Event,
                                                        &lrLimitEvent };
    bool changed = false;
    for (int i = 0; i < lampCount; ++i)
    {
        // While mono the L-R LIMIT source is not called, so an event there is not read or cleared.
        if (i == lrLimitLamp && monoMode)
            continue;
        auto& until = litUntil[(size_t) i];
        // A missing source counts as no event. An event while the lamp is already lit pushes its
        // deadline forward, so a steady stream of events keeps it lit.
        if (*events[i] && (*events[i])())
        {
            until = j294::deadlineAfter (now, litMs);
            changed = true;
            if (onLampEvent)
                onLampEvent (i);
        }
        else if (until != 0 && j294::hasPassed (now, until))
        {
            // Zeroing the deadline once it has passed stops the same lamp reporting a change on
            // every later tick.
            until = 0;
            changed = true;
        }
    }
    if (changed)
        repaint();
    return changed;
}

void LimitLamps::setMonoMode (bool isMono)
{
    if (isMono == monoMode)
        return;
    monoMode = isMono;
    // isLit already hides this lamp while mono; zeroing its deadline keeps it from coming back on
    // when mono ends before the deadline.
    if (isMono)
        litUntil[lrLimitLamp] = 0;
    repaint();
}

bool LimitLamps::isLit (int lamp, juce::uint32 now) const noexcept
{
    // An index outside 0..3 reads as unlit instead of indexing past litUntil.
    if (! juce::isPositiveAndBelow (lamp, (int) lampCount) || (lamp == lrLimitLamp && monoMode))
        return false;
    const auto until = litUntil[(size_t) lamp];
    return until != 0 && ! j294::hasPassed (now, until);
}

bool LimitLamps::usesImageLook() const noexcept
{
    // Either strip being empty falls back to the vector look.
    return ! lampFrames.isEmpty() && ! wheelFrames.isEmpty();
}

float LimitLamps::designWidth() const noexcept
{
    return usesImageLook() ? imageDesignWidth : vectorDesignWidth;
}

bool LimitLamps::insideThresholdBox (juce::Point<float> position) const
{
    // A zero width would make the scale factor zero and the division below undefined.
    if (getWidth() <= 0)
        return false;
    const auto image = usesImageLook();
    // Converts local pixels to design units, for example width 128 in the image look gives a scale
    // of 0.5, so the point (20, 30) becomes (40, 60), which is inside the image box.
    const auto p = position / ((float) getWidth() / designWidth());
    const auto& box = image ? imageThresholdBox : vectorThresholdBox;
    return p.x >= box.getX() && p.y >= box.getY() && p.x < box.getRight() && p.y < box.getBottom();
}

void LimitLamps::mouseDown (const juce::MouseEvent& e)
{
    // A press outside the box leaves dragStartThreshold unchanged, and mouseDrag ignores that drag
    // anyway.
    if (insideThresholdBox (e.position))
        dragStartThreshold = warnThreshold;
}

void LimitLamps::mouseDrag (const juce::MouseEvent& e)
{
    // Tests the press position, so a drag started in the box keeps working after the pointer
    // leaves it.
    if (! insideThresholdBox (e.mouseDownPosition))
        return;

    // Dragging up raises the threshold; integer division truncates toward zero.
    const auto t = clampThreshold (dragStartThreshold - e.getDistanceFromDragStartY() / pixelsPerStep);
    // Movement smaller than a step changes nothing, so no setter call or repaint happens.
    if (t == warnThreshold)
        return;
    warnThreshold = t;
    if (setThreshold)
        setThreshold ((float) t);
    repaint();
}

void LimitLamps::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Does nothing outside the box or when the threshold is already 95.
    if (! insideThresholdBox (e.position) || warnThreshold == defaultThreshold)
        return;
    warnThreshold = defaultThreshold;
    if (setThreshold)
        setThreshold ((float) defaultThreshold);
    repaint();
}

void LimitLamps::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    // Falls back to the system counter if the injected clock was emptied.
    const auto now = clock ? clock() : juce::Time::getMillisecondCounter();
    if (usesImageLook())
        paintImage (g, now);
    else
        paintVector (g, now);
}

void LimitLamps::paintImage (juce::Graphics& g, juce::uint32 now)
{
    // A single factor from the width scales both axes.
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / imageDesignWidth));

    // isLit already keeps the L-R LIMIT lamp unlit while mono.
    for (int i = 0; i < lampCount; ++i)
    {
        // Frame 1 shows a lit lamp and frame 0 an unlit one. The cap at the last frame makes a
        // one-frame strip show that frame for both states.
        const auto frame = juce::jmin (isLit (i, now) ? 1 : 0, lampFrames.size() - 1);
        MeterLook::drawFrame (g, lampFrames.getReference (frame), { 35.0f + 50.0f * (float) i, 5.0f, 66.0f, 65.0f });
    }

    // The wheel frame is the threshold minus 80, so 87 uses frame 7. The index is clamped in case
    // the strip has fewer frames.
    const auto wheel = juce::jlimit (0, wheelFrames.size() - 1, warnThreshold - minimumThreshold);
    MeterLook::drawFrame (g, wheelFrames.getReference (wheel), imageThresholdBox);
}

void LimitLamps::paintVector (juce::Graphics& g, juce::uint32 now)
{
    using namespace PanelPalette;
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / vectorDesignWidth));

    static const char* const captions[lampCount] = { "", "-100", "125", "L-R" };
    const auto outline = juce::Colours::white.withAlpha (0.55f);
    g.setFont (8.0f);
    for (int i = 0; i < lampCount; ++i)
    {
        // L-R LIMIT is the last lamp, so break skips only its lamp and its caption while mono.
        if (i == lrLimitLamp && monoMode)
            break;
        const auto y = vectorLampTops[i];
        const juce::Rectangle<float> lamp { 12.0f, y, 11.0f, 11.0f };
        // A lit NEG. WARN lamp is amber; the other lit lamps are bright red.
        g.setColour (! isLit (i, now) ? unlitLamp : (i == negWarnLamp ? paletteAmber : paletteRedBright));
        g.fillEllipse (lamp);
        g.setColour (outline);
        g.drawEllipse (lamp, 1.0f);
        // Each caption sits 13 units below its lamp's top, centred across the 35-unit column.
        g.drawText (captions[i], juce::Rectangle<int> (0, (int) y + 13, 35, 9), juce::Justification::centred, false);
    }

    g.setColour (boxFill);
    g.fillRoundedRectangle (vectorThresholdBox, 2.0f);
    g.setColour (boxOutline);
    g.drawRoundedRectangle (vectorThresholdBox, 2.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 10.0f, juce::Font::plain));
    g.drawText (juce::String (warnThreshold), vectorThresholdBox, juce::Justification::centred, false);
}
