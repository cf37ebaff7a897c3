// Stand-in image strips at the skin's frame sizes (two pixels per design unit), drawn procedurally, so
// that the meters' image looks can be rendered and measured before the generated skin is embedded.
// Each strip is what the editor would cut: the same frame counts, sizes and order.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace metershots
{
namespace detail
{
template <typename DrawFrame>
juce::Image strip (int frames, int width, int height, DrawFrame&& draw)
{
    juce::Image image (juce::Image::ARGB, width, frames * height, true);
    juce::Graphics g (image);
    for (int i = 0; i < frames; ++i)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (0, i * height);
        g.reduceClipRegion (0, 0, width, height);
        draw (g, i, juce::Rectangle<float> ((float) width, (float) height));
    }
    return image;
}

inline juce::Point<float> polar (juce::Point<float> c, float r, float degrees)
{
    const auto a = juce::degreesToRadians (degrees);
    return { c.x + r * std::sin (a), c.y - r * std::cos (a) };
}
} // namespace detail

/** A small gauge (83 x 86 units): dark face, scale arc and a needle; frame i = i / 140 of 90 degrees. */
inline juce::Image needleSquareStrip (juce::Colour needle)
{
    return detail::strip (141, 166, 172, [needle] (juce::Graphics& g, int i, juce::Rectangle<float> r)
    {
        g.setColour (juce::Colour (0xff2a2620));
        g.fillRoundedRectangle (r.reduced (6.0f), 14.0f);
        const juce::Point<float> pivot { r.getCentreX(), r.getHeight() * 0.72f };
        juce::Path arc;
        arc.addCentredArc (pivot.x, pivot.y, 62.0f, 62.0f, 0.0f, juce::degreesToRadians (-45.0f), juce::degreesToRadians (45.0f), true);
        g.setColour (juce::Colour (0xffd9cfb4));
        g.strokePath (arc, juce::PathStrokeType (3.0f));
        const auto angle = -45.0f + 90.0f * (float) i / 140.0f;
        g.setColour (needle);
        g.drawLine ({ pivot, detail::polar (pivot, 70.0f, angle) }, 3.0f);
        g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (pivot));
    });
}

/** A VU needle (364 x 188 units, transparent) sweeping -45..45 degrees about a pivot below the frame. */
inline juce::Image vuNeedleStrip (juce::Colour needle)
{
    return detail::strip (141, 364, 188, [needle] (juce::Graphics& g, int i, juce::Rectangle<float> r)
    {
        const juce::Point<float> pivot { r.getCentreX(), r.getHeight() + 70.0f };
        const auto angle = -45.0f + 90.0f * (float) i / 140.0f;
        g.setColour (needle);
        g.drawLine ({ detail::polar (pivot, 80.0f, angle), detail::polar (pivot, 240.0f, angle) }, 3.0f);
    });
}

/** A peak strip (19 x 131): frame i lights i of 19 segments from the bottom. */
inline juce::Image peakStrip (juce::Colour lit)
{
    return detail::strip (20, 19, 131, [lit] (juce::Graphics& g, int i, juce::Rectangle<float> r)
    {
        for (int k = 0; k < 19; ++k)
        {
            g.setColour (k < i ? lit : juce::Colour (0xff302b24));
            g.fillRect (juce::Rectangle<float> (2.0f, r.getBottom() - 6.8f * (float) (k + 1), 15.0f, 4.8f));
        }
    });
}

/** A hold mark strip (19 x 131, transparent): one bright bar at segment i. */
inline juce::Image holdStrip (juce::Colour mark)
{
    return detail::strip (20, 19, 131, [mark] (juce::Graphics& g, int i, juce::Rectangle<float> r)
    {
        g.setColour (mark);
        g.fillRect (juce::Rectangle<float> (1.0f, r.getBottom() - 6.8f * (float) juce::jmax (1, i) - 1.0f, 17.0f, 3.0f));
    });
}

/** A round lamp (two frames: unlit, lit). */
inline juce::Image lampStrip (int width, int height, juce::Colour lit)
{
    return detail::strip (2, width, height, [lit] (juce::Graphics& g, int i, juce::Rectangle<float> r)
    {
        const auto lamp = r.reduced (r.getWidth() * 0.3f);
        g.setColour (i == 1 ? lit : lit.darker (2.2f));
        g.fillEllipse (lamp);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawEllipse (lamp, 2.0f);
    });
}

/** The NEG. WARN wheel (72 x 47): frame i shows 80 + i. */
inline juce::Image wheelStrip()
{
    return detail::strip (16, 72, 47, [] (juce::Graphics& g, int i, juce::Rectangle<float> r)
    {
        g.setColour (juce::Colour (0xff17140f));
        g.fillRoundedRectangle (r.reduced (3.0f), 5.0f);
        g.setColour (juce::Colours::white.withAlpha (0.85f));
        g.setFont (24.0f);
        g.drawText (juce::String (80 + i), r, juce::Justification::centred, false);
    });
}

/** The correlation strip (323 x 67): frames 0..9 fill right from the centre, 10..19 left. */
inline juce::Image correlationStrip()
{
    return detail::strip (20, 323, 67, [] (juce::Graphics& g, int i, juce::Rectangle<float> r)
    {
        const auto bar = r.reduced (10.0f, 20.0f);
        g.setColour (juce::Colour (0xff141812));
        g.fillRoundedRectangle (bar, 6.0f);
        const auto half = bar.getWidth() / 2.0f;
        const auto amount = (float) (i % 10) / 9.0f * half;
        g.setColour (juce::Colour (0xff6fe89a).withAlpha (0.85f));
        if (i < 10)
            g.fillRect (bar.withX (bar.getCentreX()).withWidth (amount).reduced (0.0f, 4.0f));
        else
            g.fillRect (bar.withX (bar.getCentreX() - amount).withWidth (amount).reduced (0.0f, 4.0f));
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawVerticalLine ((int) bar.getCentreX(), bar.getY(), bar.getBottom());
    });
}

/** Every strip the VU meter loads, by resource name. */
inline juce::Image vuStandIn (const char* name)
{
    const juce::String n (name);
    const juce::Colour ink (0xff1a1712), red (0xffb03328);
    if (n == "J294_needle_VU_IN_png")
        return vuNeedleStrip (ink);
    if (n == "J294_needle_VU_OUT_png")
        return vuNeedleStrip (red);
    if (n == "J294_meter_PK_IN_png")
        return peakStrip (juce::Colour (0xffd9cfb4));
    if (n == "J294_meter_PK_OUT_png")
        return peakStrip (red.brighter (0.3f));
    if (n == "J294_meter_PK_IN_hold_png")
        return holdStrip (juce::Colours::white);
    if (n == "J294_meter_PK_OUT_hold_png")
        return holdStrip (juce::Colours::orange);
    if (n == "J294_led_GRN_png")
        return lampStrip (65, 65, juce::Colour (0xff4fd36a));
    return {};
}
} // namespace metershots
