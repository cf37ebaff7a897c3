// A header icon: shows one frame of an icon strip chosen by its owner, and reports releases inside it.
#include "ui/widgets/HeadIcon.h"

#include "ui/widgets/SkinFrames.h"

int HeadIcon::frameToDraw (bool hovered) const
{
    const auto index = getState ? getState (hovered) : (hovered ? 1 : 0);
    return juce::jlimit (0, juce::jmax (0, iconFrames.size() - 1), index);
}

void HeadIcon::paint (juce::Graphics& g)
{
    if (iconFrames.isEmpty())
        return;

    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    LAFs::drawSkinPicture (g, iconFrames.getReference (frameToDraw (isMouseOver (false))), getLocalBounds().toFloat(),
                           juce::RectanglePlacement::centred);
}

void HeadIcon::mouseUp (const juce::MouseEvent& e)
{
    // A press released outside the icon is a change of mind, not a click.
    const auto p = e.position;
    const auto inside = p.x >= 0.0f && p.y >= 0.0f && p.x < (float) getWidth() && p.y < (float) getHeight();
    if (onClick && inside)
        onClick (e);
    repaint();
}

void HeadIcon::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void HeadIcon::mouseExit (const juce::MouseEvent&)
{
    repaint();
}
