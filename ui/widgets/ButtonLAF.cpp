// Toggle look: the POWER picture's two halves, or a rounded box with a lamp and the button text.
#include "ui/widgets/ButtonLAF.h"

#include "ui/widgets/MeterLook.h"
#include "ui/widgets/SkinFrames.h"
#include "ui/widgets/SkinImages.h"

namespace LAFs
{
// The picture is loaded here, so `frames` is already set when the button first paints; only the
// POWER id gets one.
ButtonLAF::ButtonLAF (int id) : buttonId (id)
{
    loadButtonImages();
}

void ButtonLAF::loadButtonImages()
{
    // Clearing first means a reload leaves `frames` empty for ids without a picture, so those
    // buttons keep the lamp look.
    frames.clear();

    // The picture holds the on state above the off state.
    if (buttonId == 1)
        frames = loadSkinFrames ("J294_button_POWER.png", 2);

    // These colours are set on every load, and `drawLampButton` reads them back through
    // `findColour`. The tick-disabled colour is used as the lamp's off colour.
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff23201c));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffc79a3b));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff6d6758));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xff17150f));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffd8d2c0));
    setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xff35322c));
}

void ButtonLAF::setKnobGeometry (float imageWidth, float imageHeight, float drawWidth, float drawHeight,
                                 float pivotX, float pivotY)
{
    geometry.set (imageWidth, imageHeight, drawWidth, drawHeight, pivotX, pivotY);
}

void ButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // With fewer than two frames (no picture, or a picture that split into fewer), the vector lamp
    // button is drawn instead.
    if (frames.size() < 2)
    {
        drawLampButton (g, button, highlighted, down);
        return;
    }

    // The picture alone shows the state: highlight, press and disabling leave it unchanged.
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // Frame 0 shows the on state and frame 1 the off state, each centred in the button's whole
    // area.
    drawSkinPicture (g, frames.getReference (button.getToggleState() ? 0 : 1), button.getLocalBounds().toFloat(),
                     juce::RectanglePlacement::centred);
}

void ButtonLAF::drawLampButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    // A zero-sized button draws nothing, which keeps every size derived from `h` below positive.
    if (w <= 0.0f || h <= 0.0f)
        return;

    juce::Graphics::ScopedSaveState state (g);
    // Dimming a disabled button through opacity covers box, lamp and text alike; the saved state
    // restores it afterwards.
    if (! button.isEnabled())
        g.setOpacity (0.6f);

    const auto on = button.getToggleState();

    auto box = button.findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    // Pressed wins over hovered, so a held button is darkened rather than brightened.
    if (down)
        box = box.darker (0.15f);
    else if (highlighted)
        box = box.brighter (0.1f);

    const auto corner = 0.3f * h;
    g.setColour (box);
    g.fillRoundedRectangle (bounds, corner);

    g.setColour (button.findColour (juce::ComboBox::outlineColourId));
    // The outline is inset half a pixel so its stroke stays inside the bounds. Its width is 6% of
    // the height, at least 1: h = 20 gives 1.2.
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), corner,
                            juce::jmax (1.0f, 0.06f * h));

    // The lamp sits centred in the h-by-h square at the left end. With h = 20 its diameter is 8,
    // spanning x+6 to x+14.
    const auto lampDiameter = 0.4f * h;
    g.setColour (on ? button.findColour (juce::TextButton::textColourOnId)
                    : button.findColour (juce::ToggleButton::tickDisabledColourId));
    g.fillEllipse (x + 0.5f * h - 0.5f * lampDiameter, y + 0.5f * h - 0.5f * lampDiameter, lampDiameter, lampDiameter);

    g.setColour (on ? button.findColour (juce::TextButton::textColourOnId).withAlpha (1.0f)
                    : button.findColour (juce::TextButton::textColourOffId).withAlpha (0.85f));
    g.setFont (juce::Font (0.55f * h));
    // The text starts after the lamp square plus a 0.12h gap, and keeps the same margin on the
    // right. With w = 100 and h = 20 it starts at x+22 and is 75 wide (100 − 20 − 4.8, rounded).
    const juce::Rectangle<int> textArea (juce::roundToInt (x + h + 0.12f * h), juce::roundToInt (y),
                                         juce::roundToInt (juce::jmax (0.0f, juce::jmax (0.0f, w - h) - 0.24f * h)),
                                         juce::roundToInt (juce::jmax (0.0f, h)));
    // The text stays on one line and may be squeezed to 60% of its width before it is cut short.
    g.drawFittedText (button.getButtonText(), textArea, juce::Justification::centredLeft, 1, 0.6f);
}
} // namespace LAFs
