// Knob behaviour: read-out fade and entry, drag distance, double-click action and overlay drawing.
#include "ui/widgets/J294Slider.h"

#include "platform/ParameterGesture.h"
#include "ui/widgets/Palette.h"
#include "ui/widgets/Showing.h"

#include <cmath>

J294Slider::J294Slider (const juce::String& name) : MSlider (name)
{
    // Alt selects the fine drag; the toolkit would otherwise let Alt swap into velocity dragging,
    // which ignores the drag distance altogether.
    setVelocityModeParameters (1.0, 1, 0.0, false);

    // The read-out label sits over the knob, hidden until the knob is engaged; its alpha is driven
    // by updateValueLabel.
    const auto& palette = Palette::get();
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setFont (labelFont (12.0f));
    valueLabel.setColour (juce::Label::backgroundColourId, palette.surface.withAlpha (0.65f));
    valueLabel.setColour (juce::Label::textColourId, palette.text);
    valueLabel.setColour (juce::Label::outlineColourId, palette.outlineSoft);
    valueLabel.setColour (juce::Label::textWhenEditingColourId, palette.text);
    // Single click edits; losing focus commits what was typed, like Return.
    valueLabel.setEditable (true, false, false);
    valueLabel.setWantsKeyboardFocus (false);
    // A committed edit goes through applyTypedValue, which parses the text and sets the value.
    valueLabel.onTextChange = [this] { applyTypedValue(); };
    addChildComponent (valueLabel);
}

juce::Font J294Slider::labelFont (float height) const
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain);
}

bool J294Slider::isEngaged (juce::uint32 nowMs) const
{
    // Engaged while the read-out is being edited, the knob is pressed or hovered, the label or its
    // editor is hovered, or within engagedAfterChangeMs of the last value change; the unsigned
    // subtraction stays correct across clock wrap.
    if (valueLabel.isBeingEdited() || isMouseButtonDown (false) || isMouseOver (false))
        return true;

    return valueLabel.isMouseOver (true) || nowMs - lastValueChangeMs <= engagedAfterChangeMs;
}

void J294Slider::updateValueLabel()
{
    updateValueLabel (clock());
}

void J294Slider::updateValueLabel (juce::uint32 nowMs)
{
    // Each call advances the fade one step, so it moves only as often as this is called: up from
    // fadeFromAlpha to 1 over fadeInMs while engaged, and after disengaging held for
    // fadeOutHoldMs, then down over fadeOutMs.
    float alpha = 0.0f;

    if (isEngaged (nowMs))
    {
        if (fadingIn)
        {
            // Linear rise from where the fade began, e.g. from 0.4 after half of fadeInMs gives
            // 0.9.
            alpha = juce::jmin (1.0f, static_cast<float> (nowMs - fadeStartMs) / fadeInMs + fadeFromAlpha);
        }
        else
        {
            fadingIn = true;
            fadeStartMs = nowMs;
            // Engaging while hidden starts from zero and draws nothing yet; the next call begins
            // the rise.
            if (! valueLabel.isVisible())
            {
                // Shown from the next step on.
                fadeFromAlpha = 0.0f;
                return;
            }
            // A fade-out reversed midway resumes from the current alpha, so the label does not
            // jump.
            fadeFromAlpha = valueLabel.getAlpha();
            alpha = fadeFromAlpha;
        }
    }
    else
    {
        if (fadingIn)
        {
            fadingIn = false;
            fadeStartMs = nowMs;
            // Disengaging while hidden starts the fade-out from zero, so the label stays hidden.
            if (! valueLabel.isVisible())
            {
                fadeFromAlpha = 0.0f;
                return;
            }
            fadeFromAlpha = valueLabel.getAlpha();
        }

        const auto elapsed = nowMs - fadeStartMs;
        // E.g. from 1.0, an elapsed time of the hold plus half of fadeOutMs gives 0.5.
        alpha = elapsed <= fadeOutHoldMs
                    ? fadeFromAlpha
                    : juce::jmax (0.0f, fadeFromAlpha - static_cast<float> (elapsed - fadeOutHoldMs) / fadeOutMs);
    }

    if (alpha > 0.0f)
    {
        if (! valueLabel.isVisible())
        {
            // The text is set on becoming visible, so it shows the current value.
            valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
            valueLabel.setVisible (true);
        }
        if (alpha != valueLabel.getAlpha())
            valueLabel.setAlpha (alpha);
    }
    else if (valueLabel.isVisible())
    {
        // At zero the label is hidden, so it is not painted and takes no clicks.
        valueLabel.setVisible (false);
        valueLabel.setAlpha (0.0f);
    }
}

int J294Slider::dragDistanceFor (const juce::ModifierKeys& mods) const
{
    // Pixels for a full-range drag: defaultDragDistance when dragScale is zero or less, else width
    // times dragScale but at least minimumDragDistance, e.g. 80 px wide at 2.5 gives 200 px.
    auto distance = dragScale <= 0.0f
                        ? defaultDragDistance
                        : juce::jmax (minimumDragDistance, juce::roundToInt (static_cast<float> (getWidth()) * dragScale));

    // Alt alone lengthens the drag by fineDragFactor; Alt with Ctrl keeps the normal distance.
    if (mods.isAltDown() && ! mods.isCtrlDown())
        distance *= fineDragFactor;

    return distance;
}

void J294Slider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    updateValueLabel();
}

void J294Slider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    updateValueLabel();
}

void J294Slider::mouseDown (const juce::MouseEvent& e)
{
    // Recomputed on every press from that press's modifiers and the current width.
    setMouseDragSensitivity (dragDistanceFor (e.mods));
    MSlider::mouseDown (e);
}

void J294Slider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! pressReachedSlider())
        return;

    juce::Slider::mouseDoubleClick (e);

    // Shift adds onShiftDoubleClick after the toolkit's own double-click handling has run.
    if (onShiftDoubleClick && e.mods.isShiftDown())
        onShiftDoubleClick();
}

void J294Slider::valueChanged()
{
    // The text follows the value except while the user is typing, so an edit in progress is not
    // overwritten.
    if (! valueLabel.isBeingEdited())
        valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);

    // A change off screen or during an edit updates only the text and does not start the
    // read-out's fade.
    if (! j294::isVisibleInWindow (*this) || valueLabel.isBeingEdited())
        return;

    const auto now = clock();
    lastValueChangeMs = now;
    updateValueLabel (now);
}

void J294Slider::applyTypedValue()
{
    const auto typed = getValueFromText (valueLabel.getText());

    // Text that does not parse to a finite number restores the current value's text and sets
    // nothing.
    if (! std::isfinite (typed))
    {
        valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
        return;
    }

    // Set as a single gesture on gestureParameter, with a synchronous notification; the time stamp
    // after it keeps the read-out engaged.
    j294::asOneGesture (gestureParameter, [&] { setValue (typed, juce::sendNotificationSync); });

    lastValueChangeMs = clock();
}

double J294Slider::snapValue (double attemptedValue, DragMode dragMode)
{
    // A non-finite attempted value keeps the current value.
    if (! std::isfinite (attemptedValue))
        return getValue();

    return MSlider::snapValue (attemptedValue, dragMode);
}

void J294Slider::resized()
{
    juce::Slider::resized();

    const auto w = getWidth(), h = getHeight();

    // Compact read-out: height d is 4% of the parent's height, at least 12 px, width 3.4 d capped
    // at the knob's width, at the bottom; a 600 px parent gives d = 24 and width 82.
    if (compactLabel)
    {
        const auto parentHeight = getParentComponent() != nullptr ? getParentComponent()->getHeight() : 0;
        const auto d = juce::jmax (12, juce::roundToInt (0.04f * static_cast<float> (parentHeight)));
        const auto g = juce::jmin (juce::roundToInt (3.4f * static_cast<float> (d)), w);
        valueLabel.setBounds ((w - g) / 2, h - d, g, d);
        valueLabel.setFont (labelFont (0.62f * static_cast<float> (d)));

        // The hit test follows the read-out.
        const auto fw = static_cast<float> (juce::jmax (1, w));
        const auto fh = static_cast<float> (juce::jmax (1, h));
        // The read-out's area as fractions of the knob; the jmax (1, ...) above avoids dividing by
        // zero on an empty knob.
        labelArea = { static_cast<float> (valueLabel.getX()) / fw, static_cast<float> (valueLabel.getY()) / fh,
                      static_cast<float> (g) / fw, static_cast<float> (d) / fh };
    }
    else
    {
        // Normal read-out: 86% of the width, 16% of the height but at least 10 px, 2 px above the
        // bottom, with a font 75% of its height and at least 7.
        const auto f = juce::jmin (juce::roundToInt (0.86f * static_cast<float> (w)), w);
        const auto g = juce::jmax (10, juce::roundToInt (0.16f * static_cast<float> (h)));
        valueLabel.setBounds ((w - f) / 2, h - g - 2, f, g);
        valueLabel.setFont (labelFont (juce::jmax (7.0f, 0.75f * static_cast<float> (g))));
    }
}

void J294Slider::paintOverChildren (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    if (neutralised)
    {
        // A neutralised knob is covered by a translucent grey plate before any legends, arcs or
        // ticks.
        g.setColour (juce::Colour (0xff9a9a94).withAlpha (0.62f));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.09f * h);
    }

    // Nothing more to draw without legends, ticks or arcs.
    if (minLegend.isEmpty() && maxLegend.isEmpty() && tickLabels.empty() && arcs.empty())
        return;

    const auto fh = juce::jmax (7.0f, 0.1f * h);
    const auto ink = juce::Colours::white.withAlpha (0.55f);
    g.setFont (juce::Font (fh));
    g.setColour (ink);
    // Legends sit in the bottom corners, each in a box 26% of the width.
    g.drawText (minLegend, juce::Rectangle<float> (1.0f, h - fh - 2.0f, 0.26f * w, fh),
                juce::Justification::centredLeft, true);
    g.drawText (maxLegend, juce::Rectangle<float> (w - 0.26f * w - 1.0f, h - fh - 2.0f, 0.26f * w, fh),
                juce::Justification::centredRight, true);

    const auto rotary = getRotaryParameters();
    const auto start = rotary.startAngleRadians;
    const auto sweep = rotary.endAngleRadians - rotary.startAngleRadians;
    const auto cx = 0.5f * w, cy = 0.5f * h;

    const auto arcRadius = 0.39f * juce::jmin (w, h);
    const juce::PathStrokeType arcStroke (juce::jmax (1.5f, 0.035f * h));
    for (const auto& arc : arcs)
    {
        juce::Path path;
        // Arc ends are fractions of the rotary sweep, e.g. 0 to 0.5 covers the first half of the
        // knob's travel.
        path.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, start + sweep * arc.from, start + sweep * arc.to, true);
        g.setColour (arc.colour.withAlpha (0.75f));
        g.strokePath (path, arcStroke);
    }

    g.setColour (ink);
    const auto tickRadius = juce::jmin (0.5f * w, 0.5f * h) - 4.0f;
    const auto boxWidth = 0.28f * w;
    for (const auto& tick : tickLabels)
    {
        const auto a = start + sweep * tick.position;
        // Angles run clockwise from twelve o'clock, hence sin for x and minus cos for y, on a
        // radius 4 px inside the smaller half-side.
        const auto centre = juce::Point<float> (cx + tickRadius * std::sin (a), cy - tickRadius * std::cos (a));
        g.drawText (tick.text, juce::Rectangle<float> (boxWidth, fh).withCentre (centre),
                    juce::Justification::centred, false);
    }
}
