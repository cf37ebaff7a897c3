// The "MENU" header button.
#include "ui/widgets/HamburgerButton.h"

#include "ui/widgets/SkinFrames.h"

namespace
{
// Plate colours, used only when the skin gives no menu icon frames.
const juce::Colour bodyColour { 0xff23201c };
const juce::Colour outlineColour { 0xff6d6758 };
const juce::Colour barColour { 0xffd8d2c0 };
} // namespace

HamburgerButton::HamburgerButton() : juce::Button ("MENU")
{
}

void HamburgerButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The skin path draws frame 1 while hovered or pressed and frame 0 otherwise; the jmin keeps a
    // one-frame strip on frame 0.
    if (menuIconFrames != nullptr && ! menuIconFrames->isEmpty())
    {
        const auto frame = juce::jmin (highlighted || down ? 1 : 0, menuIconFrames->size() - 1);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        LAFs::drawSkinPicture (g, menuIconFrames->getReference (frame), getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
        return;
    }

    const auto bounds = getLocalBounds().toFloat();
    // Inset one pixel on every side, with jmax keeping the size non-negative; a button 2 px or
    // smaller in either direction then draws nothing.
    const juce::Rectangle<float> inner { bounds.getX() + 1.0f, bounds.getY() + 1.0f,
                                         juce::jmax (0.0f, bounds.getWidth() - 2.0f),
                                         juce::jmax (0.0f, bounds.getHeight() - 2.0f) };
    if (inner.getWidth() <= 0.0f || inner.getHeight() <= 0.0f)
        return;

    const auto h = inner.getHeight();
    // Corners scale with the plate, e.g. a 20 px high plate gets 6 px corners and an outline 1.2
    // px thick.
    const auto corner = 0.3f * h;
    g.setColour (down ? bodyColour.darker (0.15f) : (highlighted ? bodyColour.brighter (0.1f) : bodyColour));
    g.fillRoundedRectangle (inner, corner);

    g.setColour (outlineColour);
    const juce::Rectangle<float> outline { inner.getX() + 0.5f, inner.getY() + 0.5f,
                                           juce::jmax (0.0f, inner.getWidth() - 1.0f), juce::jmax (0.0f, h - 1.0f) };
    g.drawRoundedRectangle (outline, corner, juce::jmax (1.0f, 0.06f * h));

    const auto thickness = juce::jmax (1.0f, 0.09f * h);
    const auto barWidth = inner.getWidth() / 2.0f;
    g.setColour (barColour.withAlpha (0.85f));
    // Three bars, each half the plate's width, centred across it at 32%, 50% and 68% of its
    // height.
    for (const auto at : { 0.32f, 0.5f, 0.68f })
        g.fillRoundedRectangle (juce::Rectangle<float> (barWidth, thickness)
                                    .withCentre ({ inner.getCentreX(), inner.getY() + at * h }),
                                0.4f * thickness);
}
