// Knob look: filmstrip frames by knob id, with a vector knob when the strip is missing or malformed.
#include "ui/widgets/SliderLAF.h"

#include "ui/widgets/MeterLook.h"
#include "ui/widgets/SkinFrames.h"
#include "ui/widgets/SkinImages.h"

#include <cmath>

namespace LAFs
{
namespace
{
// Knob look and feel. Each SliderLAF maps its knob id to a filmstrip file through knobStrips and
// loads that strip's frames once, when it is built. Each rotary paint picks the frame nearest the
// slider position and draws it through drawSkinPicture, scaled to the slider's width. When the id
// has no strip, or the strip yields no frames, drawRotarySlider hands off to drawVectorKnob. That
// fallback paints a shaded disc, a sweep track, a value arc and a pointer in the three colours
// that loadKnobFilmstrip sets. The text box and layout overrides give the whole component to the
// knob.
struct KnobStrip
{
    int knobId;
    // Skin file name passed to loadSkinFrames, which derives the embedded resource from it.
    const char* fileName;
};

// Searched in this order; the panel assigns the ids.
constexpr KnobStrip knobStrips[] = {
    { 7, "J294_knob_sml1.png" }, { 1, "J294_knob_sml2.png" }, { 2, "J294_knob_sml3.png" },
    { 8, "J294_knob_sml4.png" }, { 5, "J294_knob_big1.png" }, { 3, "J294_knob_big2.png" },
    { 4, "J294_knob_big3.png" }, { 6, "J294_knob_big4.png" },
};

// The two trim knobs sweep both ways from their centre.
bool isBipolarKnob (int knobId) noexcept { return knobId == 5 || knobId == 6; }

// Angles run clockwise from twelve o'clock, as JUCE's rotary angles do: angle 0 gives (cx, cy -
// radius) and pi/2 gives (cx + radius, cy).
juce::Point<float> pointOnCircle (float cx, float cy, float radius, float angle) noexcept
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}
} // namespace

// A draw size or pivot of zero or less falls back to the image size or the image centre; set (80,
// 80, 0, 0, 0, 0) gives a draw size of 80x80 and a pivot of (40, 40).
void KnobGeometry::set (float imageW, float imageH, float drawW, float drawH,
                        float pivotXIn, float pivotYIn) noexcept
{
    imageWidth = imageW;
    imageHeight = imageH;
    drawWidth = drawW > 0.0f ? drawW : imageW;
    drawHeight = drawH > 0.0f ? drawH : imageH;
    pivotX = pivotXIn > 0.0f ? pivotXIn : 0.5f * imageW;
    pivotY = pivotYIn > 0.0f ? pivotYIn : 0.5f * imageH;
}

SliderLAF::SliderLAF (int id) : knobId (id)
{
    loadKnobFilmstrip();
}

// The first match in knobStrips wins. An unknown id gives an empty name, which loadKnobFilmstrip
// treats as having no strip.
juce::String SliderLAF::filmstripFileName (int id)
{
    for (const auto& strip : knobStrips)
        if (strip.knobId == id)
            return strip.fileName;
    return {};
}

// Traced with numFrames 128: position 0.5 gives 127 * 0.5 = 63.5, which rounds to even as 64, and
// position 1 gives 127. Positions outside 0..1 are clamped, and NaN or infinity gives frame 0.
int SliderLAF::frameIndexFor (double sliderPos, int numFrames) noexcept
{
    if (numFrames <= 0)
        return 0;

    // Single-precision product rounded to nearest with ties to even (the default rounding mode).
    const auto exact = static_cast<float> (numFrames - 1) * static_cast<float> (sliderPos);
    const auto index = std::isfinite (exact) ? static_cast<int> (std::nearbyint (exact)) : 0;
    return juce::jlimit (0, numFrames - 1, index);
}

void SliderLAF::loadKnobFilmstrip()
{
    // Clearing first means a missing strip, or one that does not divide into framesPerStrip,
    // leaves the list empty, which selects the vector knob.
    frames.clear();

    if (const auto fileName = filmstripFileName (knobId); fileName.isNotEmpty())
    {
        frames = loadSkinFrames (fileName, framesPerStrip);
    }

    // Set whether or not a strip loaded; drawVectorKnob reads these colours from the slider.
    setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff2b2822));
    setColour (juce::Slider::thumbColourId, juce::Colour (0xff3a362f));
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffd8d2c0));
}

void SliderLAF::setKnobGeometry (float imageWidth, float imageHeight, float drawWidth, float drawHeight,
                                 float pivotX, float pivotY)
{
    geometry.set (imageWidth, imageHeight, drawWidth, drawHeight, pivotX, pivotY);
}

void SliderLAF::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (editor.getLocalBounds().toFloat(), 2.0f);
}

void SliderLAF::drawTextEditorOutline (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    const auto b = editor.getLocalBounds().toFloat();
    g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                            juce::jmax (0.0f, b.getHeight() - 1.0f), 2.0f, 1.0f);
}

void SliderLAF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                  float minSliderPos, float maxSliderPos,
                                  juce::Slider::SliderStyle style, juce::Slider& slider)
{
    juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                            style, slider);
}

void SliderLAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                  float startAngle, float endAngle, juce::Slider& slider)
{
    if (frames.isEmpty())
    {
        drawVectorKnob (g, x, y, width, height, sliderPos, startAngle, endAngle, slider);
        return;
    }

    // Safe to index here because the empty case returned above, so frameIndexFor gets a count of
    // at least one.
    const auto& frame = frames.getReference (frameIndexFor (sliderPos, frames.size()));
    // The frame is scaled to the full width at its own aspect ratio, capped at the area's height;
    // width 60 with an 80x100 frame gives 75. The drawn rectangle starts at y, so any spare height
    // is left below the knob.
    const auto drawnHeight = juce::jmin (static_cast<float> (height),
                                         static_cast<float> (width) * static_cast<float> (frame.getHeight())
                                             / static_cast<float> (juce::jmax (1, frame.getWidth())));

    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // drawSkinPicture honours the context opacity, so disabled knobs draw at 60%; the saved state
    // restores it afterwards.
    if (! slider.isEnabled())
        g.setOpacity (0.6f);

    drawSkinPicture (g, frame, { static_cast<float> (x), static_cast<float> (y), static_cast<float> (width), drawnHeight },
                     juce::RectanglePlacement::centred);
}

void SliderLAF::drawVectorKnob (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                float startAngle, float endAngle, juce::Slider& slider)
{
    juce::Graphics::ScopedSaveState state (g);
    if (! slider.isEnabled())
        g.setOpacity (0.6f);

    const auto cx = static_cast<float> (x) + 0.5f * static_cast<float> (width);
    const auto cy = static_cast<float> (y) + 0.5f * static_cast<float> (height);
    // The 0.36 factor keeps the shadow (1.06 r) and the rim inside the smaller side of the area.
    const auto r = 0.36f * static_cast<float> (juce::jmin (width, height));
    const auto sweep = endAngle - startAngle;
    const auto valueAngle = startAngle + sliderPos * sweep;

    const auto outline = slider.findColour (juce::Slider::rotarySliderOutlineColourId);
    const auto thumb = slider.findColour (juce::Slider::thumbColourId);
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);

    // Shadow, body with a top-lit gradient, rim.
    const auto shadowRadius = 1.06f * r;
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (cx - shadowRadius, cy - shadowRadius, 2.0f * shadowRadius, 2.0f * shadowRadius);

    g.setGradientFill (juce::ColourGradient (thumb.brighter (0.08f), cx, cy - r, thumb.darker (0.08f), cx, cy + r, false));
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    g.setColour (outline);
    g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, juce::jmax (1.0f, 0.03f * r));

    // Track over the whole sweep, then the value arc from the origin.
    const auto arcRadius = 0.8f * r;
    const auto arcWidth = 0.1f * r;
    const juce::PathStrokeType arcStroke (arcWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, startAngle, endAngle, true);
    g.strokePath (track, arcStroke);

    const auto bipolar = isBipolarKnob (knobId);
    // A bipolar knob measures its value arc from mid-sweep, so it grows either way from the
    // centre.
    const auto originAngle = bipolar ? startAngle + 0.5f * sweep : startAngle;

    // A zero-length arc, such as a bipolar knob at its centre, is skipped rather than stroked.
    if (std::abs (valueAngle - originAngle) > 0.0001f)
    {
        juce::Path valueArc;
        // The angles are ordered so the arc always runs from the lower to the higher angle,
        // whichever side of the origin the value is on.
        valueArc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, juce::jmin (originAngle, valueAngle),
                                juce::jmax (originAngle, valueAngle), true);
        g.setColour (fill);
        g.strokePath (valueArc, arcStroke);
    }

    if (bipolar)
    {
        g.setColour (fill.withAlpha (0.55f));
        // A short tick just outside the track marks the centre of bipolar knobs.
        g.drawLine (juce::Line<float> (pointOnCircle (cx, cy, arcRadius + 0.55f * arcWidth, originAngle),
                                       pointOnCircle (cx, cy, arcRadius + 1.35f * arcWidth, originAngle)),
                    juce::jmax (1.0f, 0.3f * arcWidth));
    }

    // Pointer and cap.
    g.setColour (fill);
    g.drawLine (juce::Line<float> (pointOnCircle (cx, cy, 0.24f * r, valueAngle),
                                   pointOnCircle (cx, cy, 0.74f * r, valueAngle)),
                0.13f * r);

    const auto capRadius = 0.22f * r;
    g.setColour (thumb.brighter (0.12f));
    g.fillEllipse (cx - capRadius, cy - capRadius, 2.0f * capRadius, 2.0f * capRadius);
}

juce::Label* SliderLAF::createSliderTextBox (juce::Slider& slider)
{
    auto* box = juce::LookAndFeel_V4::createSliderTextBox (slider);
    // The text box never takes keyboard focus on its own.
    box->setWantsKeyboardFocus (false);
    return box;
}

juce::Slider::SliderLayout SliderLAF::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // Only sliderBounds is set, so the whole component goes to the knob and the text box bounds
    // stay empty.
    layout.sliderBounds = slider.getLocalBounds();
    return layout;
}
} // namespace LAFs
