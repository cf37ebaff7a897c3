// Helpers for the meter tests: strips whose frames tell by colour which frame was drawn, rendering a
// component into an image, and synthetic mouse events.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace metertest
{
/** Frame i is filled with red = i, green = 255 - i, blue = 77 (opaque), or fully transparent. */
inline juce::Colour frameColour (int i)
{
    return juce::Colour ((juce::uint8) i, (juce::uint8) (255 - i), (juce::uint8) 77);
}

inline juce::Image colourStrip (int frames, int frameWidth, int frameHeight, bool transparent = false)
{
    juce::Image strip (juce::Image::ARGB, frameWidth, frames * frameHeight, true);
    if (! transparent)
    {
        juce::Graphics g (strip);
        for (int i = 0; i < frames; ++i)
        {
            g.setColour (frameColour (i));
            g.fillRect (0, i * frameHeight, frameWidth, frameHeight);
        }
    }
    return strip;
}

/** The frame whose colour the pixel shows, or -1 when it shows none. */
inline int frameAt (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    if (c.getAlpha() != 255 || c.getBlue() != 77 || c.getRed() + c.getGreen() != 255)
        return -1;
    return c.getRed();
}

/** Paints the component alone into an image of its size. */
inline juce::Image render (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paint (g);
    return image;
}

/** A mouse event on the component at a position, pressed at another. */
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::Point<float> pressedAt,
                                    juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                    int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, pressedAt, now, clicks, position != pressedAt);
}

inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position)
{
    return mouseEvent (c, position, position);
}

/** A clock that tests move by hand. */
struct FakeClock
{
    juce::uint32 now = 100000;
    std::function<juce::uint32()> function()
    {
        return [this] { return now; };
    }
};
} // namespace metertest
