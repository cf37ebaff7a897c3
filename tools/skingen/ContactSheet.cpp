// The contact sheet: an assembled panel in a typical state, then each strip with sampled frames.
#include "ContactSheet.h"
#include "Geometry.h"
#include "SkinTable.h"
#include "Style.h"

namespace skingen
{
namespace
{
// Takes one frame from a strip of equal frames stacked top to bottom. The frame height is the
// strip height divided by frames, rounded down, so frame 14 of a 1300-pixel strip of 20 frames
// starts at y 910. If the height is not a multiple of frames, the leftover bottom rows are never
// shown.
juce::Image frameOf (const juce::Image& strip, int frames, int index)
{
    const auto h = strip.getHeight() / frames;
    return strip.getClippedImage ({ 0, index * h, strip.getWidth(), h });
}

// Looks a strip up by file name. A missing name gives a reference to a shared, default-constructed
// Image instead of failing, so a skin with a gap still produces a sheet.
const juce::Image& get (const std::map<juce::String, juce::Image>& images, const char* name)
{
    static const juce::Image none;
    const auto it = images.find (name);
    return it != images.end() ? it->second : none;
}

// Fills the area exactly, whatever the frame's proportions. Callers pass areas the size of the
// frame wherever it must appear 1:1.
void place (juce::Graphics& g, const juce::Image& frame, juce::Rectangle<float> area)
{
    g.drawImage (frame, area, juce::RectanglePlacement::stretchToFit);
}

/** The panel as the editor would show it with a signal running, placed exactly as the widgets do. */
juce::Image assemble (const std::map<juce::String, juce::Image>& images)
{
    // The drawing goes onto a copy, so the background held in images stays unmarked for the
    // caller.
    auto panel = get (images, "_J294_background.png").createCopy();
    juce::Graphics g (panel);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // Knobs at typical settings (positions 0..1 of their travel).
    const float knobPositions[] = { 1.0f, 0.55f, 0.25f, 0.1f, 0.5f, 0.2f, 0.0f, 0.56f };
    // k pairs knobPositions with knobSpecs by list order. There are eight of each, so a new knob
    // needs a new position here.
    int k = 0;
    for (const auto& knob : knobSpecs())
    {
        const auto& strip = get (images, knob.fileName);
        // A position maps onto frames 0..140: 0.55 x 140 = 77 gives frame 77, and 1.0 gives the
        // last frame, 140.
        const int index = juce::roundToInt (knobPositions[k++] * (float) (knobFrames - 1));
        const auto frame = frameOf (strip, knobFrames, index);
        // The box is in design units and is scaled to pixels. The size is the frame's own size, so
        // the frame is drawn 1:1 at the box's top, where KnobSpec::centre expects it.
        place (g, frame, { knob.boxX * pixelsPerUnit, knob.boxY * pixelsPerUnit, (float) knob.frameWidth,
                           (float) knob.frameHeight });
    }

    // Gauges: Depth 0.9, modulation 92 %, plate 11.9 kV, mismatch 12 %.
    const float gaugeValues[] = { 0.9f, 92.0f, 11.9f, 12.0f };
    // gi pairs gaugeValues with gaugeSpecs by order: Depth, Modulation, Plate, Mismatch.
    int gi = 0;
    for (const auto& gauge : gaugeSpecs())
    {
        // Depth 0.9 lies between curve points (0.85, 16.5) and (0.95, 0), which gives 8.25
        // degrees. On the next line that becomes round(8.25 / 90 x 140) = frame 13.
        const auto angle = lookupCurve (gauge.curve, gaugeValues[gi++]);
        const auto index = juce::jlimit (0, needleFrames - 1, juce::roundToInt (angle / 90.0f * (needleFrames - 1)));
        // Gauges measured from the right use strip SQ1, the others SQ2, following the rule in
        // needleDirection.
        const auto& strip = get (images, gauge.measuredFromRight ? "J294_needle_SQ1.png" : "J294_needle_SQ2.png");
        place (g, frameOf (strip, needleFrames, index),
               { gauge.origin().x, gauge.origin().y, (float) gaugeWidth, (float) gaugeHeight });
    }

    // VU: input at -3 VU, output at 0 VU; peaks and holds; CAL -18 lit.
    auto vu = [&] (juce::Rectangle<float> r) { return r.translated (vuOrigin.x, vuOrigin.y); };
    for (auto [name, db] : { std::pair { "J294_needle_VU_IN.png", -3.0f }, std::pair { "J294_needle_VU_OUT.png", 0.0f } })
    {
        // 0 VU gives vuZeroPosition, about 0.708, which is frame 99. -3 VU gives about 0.501,
        // which is frame 70. The clamp holds anything louder than +3 dB at the right stop.
        const auto index = juce::roundToInt (juce::jlimit (0.0f, 1.0f, vuPositionOfDb (db)) * (needleFrames - 1));
        place (g, frameOf (get (images, name), needleFrames, index), vu (vuNeedleArea));
    }
    // Fixed frames of the 20-frame peak strips. Each hold strip is drawn over the same rectangle
    // after its bar.
    place (g, frameOf (get (images, "J294_meter_PK_IN.png"), 20, 14), vu (vuPeakIn));
    place (g, frameOf (get (images, "J294_meter_PK_IN_hold.png"), 20, 17), vu (vuPeakIn));
    place (g, frameOf (get (images, "J294_meter_PK_OUT.png"), 20, 16), vu (vuPeakOut));
    place (g, frameOf (get (images, "J294_meter_PK_OUT_hold.png"), 20, 19), vu (vuPeakOut));
    // Frame 1 of the two-frame LED strip is the lit one. Only the first LED, the -18 one in
    // vuCalTexts, gets it.
    for (int i = 0; i < 4; ++i)
        place (g, frameOf (get (images, "J294_led_GRN.png"), 2, i == 0 ? 1 : 0), vu ({ vuCalLedX[i], vuCalLedY, 65, 65 }));

    // Limit lamps: NEG LIMIT lit; threshold 92.
    for (int i = 0; i < 4; ++i)
        place (g, frameOf (get (images, "J294_led_RED.png"), 2, i == 1 ? 1 : 0),
               { lampsOrigin.x + lampX[i], lampsOrigin.y + lampY, 66, 65 });
    // The wheel's frames stand for thresholds 80..95, so frame 12 shows 92.
    place (g, frameOf (get (images, "J294_wheel.png"), wheelFrames, 12), wheelArea.translated (lampsOrigin.x, lampsOrigin.y));

    // Correlation +0.78.
    place (g, frameOf (get (images, "J294_meter_corellation.png"), 20, 7),
           correlationArea.translated (scopeOrigin.x, scopeOrigin.y));

    // POWER on (frame 1 while not bypassed), MATCH dark.
    place (g, frameOf (get (images, "J294_button_POWER.png"), 2, 1), designToPixels (147.5f, 335.5f, 42.5f, 42.0f));
    // These two boxes repeat the values of powerBox and matchBox, so a change to either must be
    // made in both places.
    place (g, frameOf (get (images, "J294_button_MATCH.png"), 2, 0), designToPixels (725.0f, 335.5f, 42.5f, 42.0f));

    // Header: help on, slot A heard, the rest idle.
    for (const auto& icon : headerIcons)
    {
        const auto& strip = get (images, icon.fileName);
        // The frame count is read from the file name: "_4f" means four frames, anything else two.
        // Only the tips icon is shown on frame 1.
        const int frames = juce::String (icon.fileName).contains ("_4f") ? 4 : 2;
        const int index = juce::String (icon.fileName).contains ("tips") ? 1 : 0;
        place (g, frameOf (strip, frames, index),
               designToPixels (icon.box.getX(), icon.box.getY(), icon.box.getWidth(), icon.box.getHeight()));
    }

    // Stand-ins for what other widgets draw over the panel: the preset bar, MIDI LEARN, help line.
    auto box = designToPixels (presetBarBox.getX(), presetBarBox.getY(), presetBarBox.getWidth(), presetBarBox.getHeight());
    // Flat shapes and text stand in for widgets that draw no strip of their own.
    g.setColour (juce::Colour (0xff151a1b));
    g.fillRoundedRectangle (box, 6.0f);
    drawTextAt (g, "INIT", box.getCentre(), fonts().make (18.0f), juce::Colour (0xffe6e1d3));
    box = designToPixels (midiLearnBox.getX(), midiLearnBox.getY(), midiLearnBox.getWidth(), midiLearnBox.getHeight());
    g.setColour (juce::Colour (0xff3b3b3b));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (juce::Colour (0xff7e8c8e));
    g.fillRoundedRectangle (box.reduced (2.0f), 4.0f);
    g.setColour (juce::Colour (28, 28, 24).withAlpha (0.8f));
    // In pixels, this is helpBar times pixelsPerUnit, written out as numbers.
    g.fillRoundedRectangle ({ 79.0f, 962.0f, 1664.0f, 39.0f }, 3.0f);
    // The font size works out to 30. Its y of 981.5 is the vertical middle of the bar above (962 +
    // 39 / 2).
    drawTextAt (g, "J294 TENVORA. Hover over any knob or meter to see what it does.", { 500.0f, 981.5f },
                fonts().make (30.0f * 0.5f * 2.0f * 0.5f * 2.0f), juce::Colours::white.withAlpha (0.65f));
    return panel;
}
} // namespace

juce::Image makeContactSheet (const std::map<juce::String, juce::Image>& images)
{
    constexpr int margin = 20;
    // 1820 is the background's width in pixels (910 design units x 2), and the margins add to it.
    constexpr int width = 1820 + 2 * margin;
    constexpr int labelHeight = 26;
    constexpr int rowGap = 18;

    // Rows: each strip with sampled frames, scaled down when a row would not fit.
    struct Row
    {
        juce::String title;
        juce::Image strip;
        int frames;
        std::vector<int> samples;
        float scale;
    };
    std::vector<Row> rows;
    for (const auto& spec : skinImages)
    {
        // The background is skipped here because it already appears, assembled, at the top.
        if (juce::String (spec.fileName) == "_J294_background.png")
            continue;
        Row row { juce::String (spec.fileName) + "   " + juce::String (spec.width) + " x " + juce::String (spec.height)
                      + "   " + juce::String (spec.frames) + (spec.frames == 1 ? " frame" : " frames"),
                  get (images, spec.fileName), spec.frames, {}, 1.0f };
        // A strip of up to 20 frames shows every frame. A longer one shows nine samples spread
        // over its frames; for 141 frames, even i gives frames 0, 35, 70, 105 and 140.
        if (spec.frames <= 20)
            for (int i = 0; i < spec.frames; ++i)
                row.samples.push_back (i);
        else
            for (int i = 0; i <= 8; ++i)
                row.samples.push_back (juce::roundToInt ((float) i * (float) (spec.frames - 1) / 8.0f));
        // Each sample takes the spec width plus an 8-pixel gap. Nine 203-pixel knob frames need
        // 1899 pixels, so the row's scale becomes 1820 / 1899, about 0.958.
        const auto needed = (float) row.samples.size() * (float) (spec.width + 8);
        row.scale = std::min (1.0f, (float) (width - 2 * margin) / needed);
        rows.push_back (row);
    }

    // 1010 is the panel's height in pixels. The drawing loop starts from the same sum, so the two
    // must match.
    int height = margin + 1010 + rowGap;
    for (const auto& row : rows)
        height += labelHeight + (int) std::ceil ((float) (row.strip.getHeight() / row.frames) * row.scale) + rowGap;
    height += margin;

    juce::Image sheet (juce::Image::RGB, width, height, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff4d5054));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // The assembled panel is drawn unscaled at the top left, inside the margin.
    g.drawImageAt (assemble (images), margin, margin);
    int y = margin + 1010 + rowGap;

    for (const auto& row : rows)
    {
        g.setColour (juce::Colours::white);
        g.setFont (fonts().make (17.0f, true));
        g.drawText (row.title, margin, y, width - 2 * margin, labelHeight, juce::Justification::centredLeft);
        y += labelHeight;

        const auto frameW = (float) row.strip.getWidth() * row.scale;
        const auto frameH = (float) (row.strip.getHeight() / row.frames) * row.scale;
        float x = (float) margin;
        for (auto index : row.samples)
        {
            g.setColour (juce::Colour (0xff3a3c3f));
            g.fillRect (x, (float) y, frameW, frameH);
            g.drawImage (frameOf (row.strip, row.frames, index), { x, (float) y, frameW, frameH },
                         juce::RectanglePlacement::stretchToFit);
            // The gap shrinks with the row's scale, so a scaled row still fits the width.
            x += frameW + 8.0f * row.scale;
        }
        y += (int) std::ceil (frameH) + rowGap;
    }
    return sheet;
}
} // namespace skingen
