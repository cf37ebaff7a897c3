// The "MIDI LEARN" header button.
#include "ui/widgets/MidiLearnButton.h"

#include <cmath>

namespace
{
// Drawn under the whole button; the face is inset from it, so this colour shows only as a rim.
const juce::Colour plateColour { 0xff3b3b3b };
const juce::Colour armedFace { 0xffebe6d7 };
const juce::Colour idleFace { 0xff7e8c8e };
} // namespace

MidiLearnButton::MidiLearnButton() : juce::Button ("MIDI LEARN")
{
    // Each click arms or disarms learning; the toggle state is the armed state.
    setClickingTogglesState (true);
}

juce::Path MidiLearnButton::connectorGlyph (juce::Point<float> centre, float r)
{
    juce::Path glyph;
    // Even-odd filling turns every overlap into a hole: the notch cuts into the disc's top edge
    // and each pin punches through the disc.
    glyph.setUsingNonZeroWinding (false);
    glyph.addEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
    // The notch runs from centre.y - 1.0552r to centre.y - 0.5952r, so its top 0.0552r sits
    // outside the disc and stays filled as a small tab.
    glyph.addRectangle (centre.x - 0.21f * r, centre.y - r - 0.0552f * r, 0.42f * r, 0.46f * r);

    // Five pins on the lower half, opposite the key notch: 0..180 degrees from the right, turning down.
    const auto pinRadius = 0.145f * r;
    for (int i = 0; i < 5; ++i)
    {
        const auto angle = juce::degreesToRadians (45.0f * (float) i);
        const auto x = centre.x + 0.55f * r * std::cos (angle);
        const auto y = centre.y + 0.55f * r * std::sin (angle);
        // Each pin reaches 0.55r + 0.145r = 0.695r from the centre, inside the disc, so each one
        // fills as a hole.
        glyph.addEllipse (x - pinRadius, y - pinRadius, 2.0f * pinRadius, 2.0f * pinRadius);
    }
    return glyph;
}

void MidiLearnButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto h = bounds.getHeight();

    g.setColour (plateColour);
    g.fillRoundedRectangle (bounds, 0.13f * h);

    const auto inset = 0.053f * h;
    // Inset is 0.053h, so a 30-pixel-high button loses about 1.6 pixels on each side; jmax stops a
    // very small button from giving a negative face size.
    const auto face = juce::Rectangle<float> (bounds.getX() + inset, bounds.getY() + inset,
                                              juce::jmax (0.0f, bounds.getWidth() - 2.0f * inset),
                                              juce::jmax (0.0f, h - 2.0f * inset));
    g.setColour (getToggleState() ? armedFace : idleFace);
    g.fillRoundedRectangle (face, 0.09f * h);

    g.setColour (juce::Colour (0xff000000));
    // A disc radius of 0.3h makes a 0.6h glyph, which fits inside the face's 0.894h height.
    g.fillPath (connectorGlyph (face.getCentre(), 0.3f * h));
}
