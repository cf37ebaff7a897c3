// The knob panel: construction and bindings, both layouts at both sizes, hit areas, hover bits and
// neutralise marks, the MATCH lamp (hysteresis, clamped trim inside one gesture, blink), the Mix
// legend hotspots, caption fonts and the trim wiring.
#include "platform/ProductConstants.h"
#include "processor/PluginProcessor.h"
#include "ui/widgets/PluginGUI.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using widgettest::DesktopDriver;
using widgettest::ManualClock;
using widgettest::ScopedSkin;

namespace
{
using Rect = juce::Rectangle<int>;

// Parameter listener that counts only gesture notifications. The trim and Mix checks use it to
// prove that a single click opens and closes exactly one gesture.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    // The conditional picks which counter to increment: a starting gesture bumps begun, an ending
    // one bumps ended.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }
    // Both counts are cumulative over the listener's life, so checks that repeat subtract a
    // snapshot taken before each click.
    int begun = 0, ended = 0;
};

/** A processor and a panel built with the given skin pictures. */
struct PanelFixture
{
    // Builds a processor and a panel at 910 × 505 unless another size is given. The picture map
    // goes to the ScopedSkin, so those pictures are in place when the panel is built.
    explicit PanelFixture (std::map<juce::String, juce::Image> images, int width = 910, int height = 505)
        : skin (std::move (images))
    {
        // Created in the body, after the skin, clock and processor members are constructed,
        // because the panel is built from the processor.
        panel = std::make_unique<PluginGUI> (processor);
        // Routes the panel's time through the manual clock, so tests move time by assigning
        // clock.now instead of waiting.
        panel->setClock (clock.function());
        panel->setSize (width, height);
        panel->setVisible (true); // as the editor adds it
    }

    PluginGUI& gui() { return *panel; }
    // Dereferences the lookup unchecked, so the id must name a parameter of the processor's state.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.apvts.getParameter (id); }

    // Declared first, so the skin is in place before the processor and panel are built and is torn
    // down after them. Members are destroyed in reverse order, so the panel, declared last, goes
    // before the processor it refers to.
    ScopedSkin skin;
    ManualClock clock;
    PluginProcessor processor;
    std::unique_ptr<PluginGUI> panel;
};

// Expected rectangles for one knob: its bounds in the image and vector layouts at 910 × 505 and at
// 1820 × 1010, plus its caption, which only the vector layout shows.
struct KnobLayout
{
    PluginGUI::Knob knob;
    // The 1820 rectangles are not always exact doubles of the 910 ones, because both are truncated
    // from fractional design units. Depth's image x is 77 at 910 but 155, not 154, at 1820, so its
    // design x lies between 77.5 and 78.
    Rect image910, image1820, vector910, vector1820, caption910, caption1820;
};

// Design-unit rectangles truncated to pixels at 910 x 505 and doubled at 1820 x 1010.
const KnobLayout knobLayouts[] = {
    { PluginGUI::depthKnob, { 77, 264, 70, 92 }, { 155, 529, 141, 184 }, { 30, 130, 64, 62 }, { 60, 260, 128, 124 }, { 14, 114, 96, 14 }, { 28, 228, 192, 28 } },
    { PluginGUI::mismatchKnob, { 766, 264, 70, 92 }, { 1532, 529, 141, 184 }, { 753, 130, 64, 62 }, { 1506, 260, 128, 124 }, { 712, 114, 146, 14 }, { 1424, 228, 292, 28 } },
    { PluginGUI::driveKnob, { 225, 264, 70, 92 }, { 451, 529, 141, 184 }, { 183, 180, 64, 62 }, { 366, 360, 128, 124 }, { 167, 167, 96, 12 }, { 334, 334, 192, 24 } },
    { PluginGUI::sagKnob, { 617, 264, 70, 92 }, { 1235, 529, 140, 185 }, { 601, 180, 64, 62 }, { 1202, 360, 128, 124 }, { 560, 166, 146, 12 }, { 1120, 332, 292, 24 } },
    { PluginGUI::biasKnob, { 211, 370, 101, 118 }, { 422, 740, 202, 237 }, { 163, 266, 124, 100 }, { 326, 532, 248, 200 }, { 155, 250, 140, 14 }, { 310, 500, 280, 28 } },
    { PluginGUI::mixKnob, { 603, 370, 101, 118 }, { 1206, 740, 203, 237 }, { 585, 266, 124, 100 }, { 1170, 532, 248, 200 }, { 577, 250, 140, 14 }, { 1154, 500, 280, 28 } },
    { PluginGUI::inputTrimKnob, { 63, 370, 101, 118 }, { 126, 740, 202, 237 }, { 22, 266, 125, 100 }, { 44, 532, 250, 200 }, { 14, 250, 141, 14 }, { 28, 500, 282, 28 } },
    { PluginGUI::outputTrimKnob, { 750, 370, 101, 118 }, { 1501, 740, 203, 237 }, { 725, 266, 125, 100 }, { 1450, 532, 250, 200 }, { 717, 250, 93, 14 }, { 1434, 500, 186, 28 } },
};

// Indexed by the Knob enum's value: the loops cast an int to Knob and use the same int here, so
// the order must follow the enum. The input trim binds to inputId and the output trim to trimId.
const juce::String knobIds[] = { ParameterIds::depthId, ParameterIds::mismatchId, ParameterIds::driveId, ParameterIds::sagId,
                                 ParameterIds::biasId,  ParameterIds::mixId,      ParameterIds::inputId, ParameterIds::trimId };
} // namespace

//==============================================================================
TEST (PluginGUI, NamesAndBindings)
{
    PanelFixture f (widgettest::emptySkin());
    auto& gui = f.gui();

    EXPECT_EQ (gui.getName(), "Product surface");
    for (int i = 0; i < PluginGUI::numKnobs; ++i)
    {
        // Casting 0 to numKnobs - 1 to Knob assumes the knobs are numbered contiguously from zero.
        auto& knob = gui.getKnob (static_cast<PluginGUI::Knob> (i));
        SCOPED_TRACE (knobIds[i]);
        EXPECT_EQ (knob.getName(), knobIds[i]);
        // The knob holds a pointer to its own parameter, compared by address with the processor's.
        EXPECT_EQ (knob.gestureParameter, &f.parameter (knobIds[i]));
        // The default is held normalised, so it is converted to the knob's real range before
        // comparing it with the double-click value.
        EXPECT_EQ (knob.getDoubleClickReturnValue(),
                   f.parameter (knobIds[i]).convertFrom0to1 (f.parameter (knobIds[i]).getDefaultValue()));
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);

        // The attachment carries host changes to the knob.
        auto& parameter = f.parameter (knobIds[i]);
        // Sets a normalised 0.75 on the parameter. By the time the call returns, the knob must sit
        // at the same proportion of its length, within 1e-3.
        parameter.setValueNotifyingHost (0.75f);
        EXPECT_NEAR (knob.valueToProportionOfLength (knob.getValue()), 0.75, 1e-3);
    }

    EXPECT_EQ (gui.getPowerButton().getName(), ParameterIds::bypassId);
    EXPECT_EQ (gui.getPowerButton().getButtonText(), "BYPASS");
    EXPECT_EQ (gui.getInfoDumpButton().getName(), ParameterIds::infoDumpId);
    // Hidden, yet still bound: the toggle below still reaches its parameter.
    EXPECT_FALSE (gui.getInfoDumpButton().isVisible());
    EXPECT_EQ (gui.getMatchButton().getButtonText(), "MATCH");

    // sendNotificationSync runs the button's listeners before the check. A boolean parameter reads
    // above 0.5 normalised when on.
    gui.getInfoDumpButton().setToggleState (true, juce::sendNotificationSync);
    EXPECT_GT (f.parameter (ParameterIds::infoDumpId).getValue(), 0.5f);
    gui.getPowerButton().setToggleState (true, juce::sendNotificationSync);
    EXPECT_GT (f.parameter (ParameterIds::bypassId).getValue(), 0.5f);
}

TEST (PluginGUI, LayoutFollowsTheBackground)
{
    PanelFixture vector (widgettest::emptySkin());
    // With no pictures the panel takes the vector layout, which draws its own legends, tick
    // labels, arcs and captions.
    EXPECT_FALSE (vector.gui().usesImageLayout());
    EXPECT_EQ (vector.gui().getKnob (PluginGUI::biasKnob).minLegend, "AB");
    EXPECT_EQ (vector.gui().getKnob (PluginGUI::biasKnob).tickLabels.size(), 4u);
    EXPECT_EQ (vector.gui().getKnob (PluginGUI::biasKnob).arcs.size(), 3u);
    EXPECT_EQ (vector.gui().getKnob (PluginGUI::mixKnob).maxLegend, "LINE");
    EXPECT_TRUE (vector.gui().getCaption (PluginGUI::depthKnob).isVisible());
    EXPECT_EQ (vector.gui().getCaption (PluginGUI::mismatchKnob).getText(), "Tube Mismatch");

    // A skin holding only the background switches to the image layout. There every knob's legends,
    // ticks and arcs are empty and every caption is hidden.
    PanelFixture image (widgettest::backgroundOnlySkin());
    EXPECT_TRUE (image.gui().usesImageLayout());
    for (int i = 0; i < PluginGUI::numKnobs; ++i)
    {
        const auto& knob = image.gui().getKnob (static_cast<PluginGUI::Knob> (i));
        EXPECT_TRUE (knob.minLegend.isEmpty() && knob.maxLegend.isEmpty());
        EXPECT_TRUE (knob.tickLabels.empty() && knob.arcs.empty());
        EXPECT_FALSE (image.gui().getCaption (static_cast<PluginGUI::Knob> (i)).isVisible());
    }
}

TEST (PluginGUI, RectanglesOfBothLayoutsAtBothSizes)
{
    // Four combinations, each building its own fixture with the matching skin and size.
    for (auto imageLayout : { false, true })
        for (auto scale : { 1, 2 })
        {
            SCOPED_TRACE ((imageLayout ? "image " : "vector ") + juce::String (scale));
            PanelFixture f (imageLayout ? widgettest::backgroundOnlySkin() : widgettest::emptySkin(), 910 * scale, 505 * scale);
            auto& gui = f.gui();

            for (const auto& layout : knobLayouts)
            {
                SCOPED_TRACE (layout.knob);
                const auto expected = imageLayout ? (scale == 1 ? layout.image910 : layout.image1820)
                                                  : (scale == 1 ? layout.vector910 : layout.vector1820);
                EXPECT_EQ (gui.getKnob (layout.knob).getBounds(), expected);
                // The look's geometry must match the bounds just checked, in both width and
                // height.
                EXPECT_EQ (gui.getKnobLook (layout.knob).geometry.imageWidth, static_cast<float> (expected.getWidth()));
                EXPECT_EQ (gui.getKnobLook (layout.knob).geometry.imageHeight, static_cast<float> (expected.getHeight()));
                // Captions are hidden in the image layout, so their bounds are checked only in the
                // vector one.
                if (! imageLayout)
                {
                    EXPECT_EQ (gui.getCaption (layout.knob).getBounds(), scale == 1 ? layout.caption910 : layout.caption1820);
                }
            }

            // In the image layout, power and match are 42 × 42 and become 85 × 84 at twice the
            // size, one pixel apart through truncation. In the vector layout they are text strips
            // that double exactly.
            const Rect power = imageLayout ? (scale == 1 ? Rect (147, 335, 42, 42) : Rect (295, 671, 85, 84))
                                           : (scale == 1 ? Rect (14, 14, 96, 24) : Rect (28, 28, 192, 48));
            const Rect match = imageLayout ? (scale == 1 ? Rect (725, 335, 42, 42) : Rect (1450, 671, 85, 84))
                                           : (scale == 1 ? Rect (811, 250, 46, 14) : Rect (1622, 500, 92, 28));
            EXPECT_EQ (gui.getPowerButton().getBounds(), power);
            EXPECT_EQ (gui.getMatchButton().getBounds(), match);
        }
}

TEST (PluginGUI, ImageLayoutHitAndDragSettings)
{
    PanelFixture f (widgettest::backgroundOnlySkin());
    auto& gui = f.gui();

    // The four smaller image-layout knobs drag at twice the scale, use hit style 2 and a compact
    // label.
    for (auto small : { PluginGUI::depthKnob, PluginGUI::mismatchKnob, PluginGUI::driveKnob, PluginGUI::sagKnob })
    {
        EXPECT_EQ (gui.getKnob (small).dragScale, 2.0f);
        EXPECT_EQ (gui.getKnob (small).hitStyle, 2);
        EXPECT_TRUE (gui.getKnob (small).compactLabel);
    }
    for (auto big : { PluginGUI::biasKnob, PluginGUI::mixKnob, PluginGUI::inputTrimKnob, PluginGUI::outputTrimKnob })
    {
        EXPECT_EQ (gui.getKnob (big).dragScale, 1.0f);
        // The hit centre's y is a fraction of the knob's height: 96.5 / 118.5 ≈ 0.814 for the four
        // big knobs.
        EXPECT_NEAR (gui.getKnob (big).hitCentre.y, 96.5f / 118.5f, 1e-6f);
    }
    // Sag and depth differ only slightly, 70.5 / 92.5 ≈ 0.7622 against 70 / 92 ≈ 0.7609, and the
    // 1e-6 tolerance tells them apart.
    EXPECT_NEAR (gui.getKnob (PluginGUI::sagKnob).hitCentre.y, 70.5f / 92.5f, 1e-6f);
    EXPECT_NEAR (gui.getKnob (PluginGUI::depthKnob).hitCentre.y, 70.0f / 92.0f, 1e-6f);
    EXPECT_EQ (gui.getPowerButton().hitStyle, 2);
    EXPECT_EQ (gui.getPowerButton().hitRadius, 0.55f);
    EXPECT_EQ (gui.getMatchButton().hitRadius, 0.55f);

    // In the vector layout the same settings stay at zero.
    PanelFixture vector (widgettest::emptySkin());
    EXPECT_EQ (vector.gui().getKnob (PluginGUI::biasKnob).dragScale, 0.0f);
    EXPECT_EQ (vector.gui().getKnob (PluginGUI::biasKnob).hitStyle, 0);
    EXPECT_EQ (vector.gui().getPowerButton().hitStyle, 0);
    EXPECT_EQ (vector.gui().getMatchButton().hitRadius, 0.0f);
}

TEST (PluginGUI, BigKnobTakesItsCircleAndReadOutButNotItsBoxCorners)
{
    PanelFixture f (widgettest::backgroundOnlySkin());
    auto& gui = f.gui();
    auto& knob = gui.getKnob (PluginGUI::inputTrimKnob); // (63, 370, 101, 118)
    // Offsets are taken from the knob's top-left, so the points below read against its own 101 ×
    // 118 box. getComponentAt consults each component's hit test.
    const auto at = [&] (int x, int y) { return gui.getComponentAt (63 + x, 370 + y); };

    EXPECT_EQ (at (50, 48), &knob);   // the picture's circle
    EXPECT_EQ (at (50, 108), &knob);  // the read-out (16, 98, 68, 20)
    // Corners lie inside the bounds but outside both the circle and the read-out, so the knob must
    // refuse them.
    EXPECT_NE (at (2, 116), &knob);   // bottom-left corner
    EXPECT_NE (at (98, 2), &knob);    // top-right corner
    // x 95 lies right of the read-out's span of 16 to 84 and outside the circle, so neither shape
    // covers it.
    EXPECT_NE (at (95, 100), &knob);  // beside the read-out, outside the circle
}

//==============================================================================
TEST (PluginGUI, HoveredKnobBitPerKnobAndWhileHeld)
{
    PanelFixture f (widgettest::emptySkin());
    auto& gui = f.gui();
    J294_NEEDS_DISPLAY();
    DesktopDriver driver (gui);

    // The bit each knob reports while the mouse is over its centre, in an order unlike the enum's.
    const std::pair<PluginGUI::Knob, int> bits[] = {
        { PluginGUI::driveKnob, 1 },       { PluginGUI::sagKnob, 2 },         { PluginGUI::biasKnob, 4 },
        { PluginGUI::mismatchKnob, 8 },    { PluginGUI::inputTrimKnob, 16 },  { PluginGUI::outputTrimKnob, 32 },
        { PluginGUI::mixKnob, 64 },        { PluginGUI::depthKnob, 128 },
    };
    for (const auto& [knob, bit] : bits)
    {
        driver.moveTo (gui.getKnob (knob).getBounds().getCentre().toFloat());
        EXPECT_EQ (gui.hoveredKnobBit(), bit) << knob;
    }

    // At 910 × 505 this spot lies below every knob and caption, so no bit is set.
    driver.moveTo ({ 455.0f, 480.0f });
    EXPECT_EQ (gui.hoveredKnobBit(), 0);

    // A knob being dragged keeps its bit while the mouse wanders off it.
    driver.press (gui.getKnob (PluginGUI::biasKnob).getBounds().getCentre().toFloat());
    // The press began on bias's centre, so its bit survives the drag off the knob and clears only
    // on release.
    driver.dragTo ({ 455.0f, 480.0f });
    EXPECT_EQ (gui.hoveredKnobBit(), 4);
    driver.release ({ 455.0f, 480.0f });
    EXPECT_EQ (gui.hoveredKnobBit(), 0);
}

TEST (PluginGUI, NeutraliseMarksTouchSixKnobs)
{
    PanelFixture f (widgettest::emptySkin());
    auto& gui = f.gui();

    // With all eight bits set, only six knobs are marked; depth and mismatch stay unmarked.
    gui.setNeutralisedKnobs (0xff);
    for (auto knob : { PluginGUI::driveKnob, PluginGUI::sagKnob, PluginGUI::biasKnob, PluginGUI::mixKnob,
                       PluginGUI::inputTrimKnob, PluginGUI::outputTrimKnob })
        EXPECT_TRUE (gui.getKnob (knob).neutralised) << knob;
    EXPECT_FALSE (gui.getKnob (PluginGUI::depthKnob).neutralised);
    EXPECT_FALSE (gui.getKnob (PluginGUI::mismatchKnob).neutralised);

    // 0x01 is drive's bit in the hover numbering and marks drive alone. The sag mark from the
    // previous call is gone, so each call replaces the whole set.
    gui.setNeutralisedKnobs (0x01);
    EXPECT_TRUE (gui.getKnob (PluginGUI::driveKnob).neutralised);
    EXPECT_FALSE (gui.getKnob (PluginGUI::sagKnob).neutralised);

    // 0x08 and 0x80 are mismatch's and depth's hover bits. They mark nothing, and every earlier
    // mark is cleared.
    gui.setNeutralisedKnobs (0x08 | 0x80);
    for (int i = 0; i < PluginGUI::numKnobs; ++i)
        EXPECT_FALSE (gui.getKnob (static_cast<PluginGUI::Knob> (i)).neutralised) << i;
}

TEST (PluginGUI, NeutralisedKnobIsPaintedOver)
{
    PanelFixture f (widgettest::emptySkin());
    auto& knob = f.gui().getKnob (PluginGUI::driveKnob);
    // Renders the knob alone into a transparent image of its own size and samples the pixel at the
    // top centre, four rows down.
    const auto corner = [&] {
        juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
        juce::Graphics g (image);
        knob.paintEntireComponent (g, true);
        return image.getPixelAt (knob.getWidth() / 2, 4);
    };
    const auto plain = corner();
    f.gui().setNeutralisedKnobs (0x01);
    // The same pixel must change once drive is marked, so the mark is painted over the knob.
    EXPECT_NE (corner(), plain);
}

//==============================================================================
TEST (PluginGUI, MatchLampHysteresis)
{
    PanelFixture f (widgettest::emptySkin());
    auto& gui = f.gui();
    float level = 0.0f;
    // The getter returns whatever level holds, so each step sets the difference before updating.
    // The apply callback is left empty.
    gui.setMatchCallbacks ([&] { return level; }, {});

    struct Step
    {
        float level;
        bool lit;
    };
    // The lamp lights at a magnitude of 0.35 or more and stays lit until it falls to 0.25 or less.
    // So 0.34 stays dark, 0.35 lights, 0.30 and 0.26 hold, 0.25 drops, and 0.30 does not relight.
    // On the negative side, -0.40 lights, -0.30 holds and -0.20 drops.
    const Step steps[] = {
        { 0.30f, false }, { 0.34f, false }, { 0.35f, true }, { 0.30f, true }, { 0.26f, true },
        { 0.25f, false }, { 0.30f, false }, { -0.40f, true }, { -0.30f, true }, { -0.20f, false },
    };
    for (const auto& step : steps)
    {
        level = step.level;
        gui.updateMatchLamp();
        EXPECT_EQ (gui.isMatchLit(), step.lit) << step.level;
        // The text colour follows the lamp: one value while lit, another while dark.
        EXPECT_EQ (gui.getMatchButton().findColour (juce::TextButton::textColourOffId).getARGB(),
                   step.lit ? 0xff6fe89au : 0xff5a564cu);
    }
}

TEST (PluginGUI, MatchClickClampsTheOutputTrimInsideOneGesture)
{
    PanelFixture f (widgettest::emptySkin());
    auto& gui = f.gui();
    auto& trim = gui.getKnob (PluginGUI::outputTrimKnob);
    GestureCounter gestures;
    f.parameter (ParameterIds::trimId).addListener (&gestures);

    // Without callbacks a click does nothing.
    trim.setValue (1.0, juce::sendNotificationSync);
    gui.getMatchButton().onClick();
    EXPECT_EQ (trim.getValue(), 1.0);
    EXPECT_EQ (gestures.begun, 0);

    float level = 0.0f;
    int applied = 0;
    // The apply callback counts its calls, one per click expected.
    gui.setMatchCallbacks ([&] { return level; }, [&] { ++applied; });

    struct Case
    {
        double trim;
        float level;
        double result;
    };
    // The new trim is the old trim plus the level, held within ±12. So 10 + 5 = 15 clamps to 12
    // and -10 - 5 clamps to -12, while 3 + 1.5 = 4.5 and 0 - 2.25 = -2.25 pass through.
    const Case cases[] = { { 10.0, 5.0f, 12.0 }, { -10.0, -5.0f, -12.0 }, { 3.0, 1.5f, 4.5 }, { 0.0, -2.25f, -2.25 } };
    for (const auto& c : cases)
    {
        trim.setValue (c.trim, juce::sendNotificationSync);
        level = c.level;
        // The counters are cumulative, so each case compares against a snapshot taken after its
        // own setValue.
        const auto begunBefore = gestures.begun, endedBefore = gestures.ended, appliedBefore = applied;
        gui.getMatchButton().onClick();
        EXPECT_NEAR (trim.getValue(), c.result, 1e-6) << c.trim << " + " << c.level;
        // The processor's raw parameter value must also hold the result, so the change reaches the
        // state and not only the slider.
        EXPECT_NEAR (f.processor.apvts.getRawParameterValue (ParameterIds::trimId)->load(), c.result, 1e-5);
        EXPECT_EQ (gestures.begun - begunBefore, 1);
        EXPECT_EQ (gestures.ended - endedBefore, 1);
        EXPECT_EQ (applied - appliedBefore, 1);
    }
    // gestures is destroyed before the fixture's processor, so it is removed here to leave the
    // parameter no listener pointing at it.
    f.parameter (ParameterIds::trimId).removeListener (&gestures);
}

TEST (PluginGUI, MatchClickBlinksTwiceThenTheLevelDecides)
{
    PanelFixture f (widgettest::emptySkin());
    auto& gui = f.gui();
    float level = 1.0f;
    gui.setMatchCallbacks ([&] { return level; }, {});
    gui.updateMatchLamp();
    ASSERT_TRUE (gui.isMatchLit());

    const auto clickAt = f.clock.now;
    gui.getMatchButton().onClick();
    EXPECT_FALSE (gui.isMatchLit()); // the click clears the level lamp
    // Below the 0.25 release level, so the lamp stays unlit and only the blink changes.
    level = 0.1f;

    // Milliseconds after the click: on for 0–149, off for 150–299, on for 300–449, then off from
    // 450 onward. That makes two 150 ms flashes.
    const std::pair<juce::uint32, bool> blink[] = {
        { 0, true }, { 149, true }, { 150, false }, { 299, false }, { 300, true },
        { 449, true }, { 450, false }, { 599, false }, { 600, false }, { 900, false },
    };
    for (const auto& [t, on] : blink)
    {
        f.clock.now = clickAt + t;
        gui.updateMatchLamp();
        EXPECT_EQ (gui.isMatchBlinkOn(), on) << t;
        EXPECT_FALSE (gui.isMatchLit()) << t;
        // The button colour tracks the blink rather than the lamp.
        EXPECT_EQ (gui.getMatchButton().findColour (juce::TextButton::buttonColourId).getARGB(),
                   on ? 0xffc79a3bu : 0xff3d3d39u);
    }

    // A difference still at 0.35 dB or more lights the lamp again on the next tick.
    level = 0.5f;
    gui.getMatchButton().onClick();
    // One 33 ms tick later the level has relit the lamp, while the new click's blink is still in
    // its first on phase.
    f.clock.now += 33;
    gui.updateMatchLamp();
    EXPECT_TRUE (gui.isMatchLit());
}

TEST (PluginGUI, BlinkRunsWithoutALevelGetter)
{
    PanelFixture f (widgettest::emptySkin());
    auto& gui = f.gui();
    gui.setMatchCallbacks ([] { return 0.0f; }, {});
    // The click happens while a getter is set, since a click with no callbacks does nothing.
    // Clearing them afterwards must not stop the blink it started.
    gui.getMatchButton().onClick();
    gui.setMatchCallbacks ({}, {});
    // The clock has not moved since the click, so the blink is in its first on phase.
    gui.updateMatchLamp();
    EXPECT_TRUE (gui.isMatchBlinkOn());
}

//==============================================================================
TEST (PluginGUI, MixLegendClicksReachThePanelBetweenTheKnobsHitAreas)
{
    // The legend hotspots exist only with the background, so this uses the image layout.
    PanelFixture f (widgettest::backgroundOnlySkin());
    auto& gui = f.gui();
    auto& mix = gui.getKnob (PluginGUI::mixKnob);
    GestureCounter gestures;
    f.parameter (ParameterIds::mixId).addListener (&gestures);
    J294_NEEDS_DISPLAY();
    DesktopDriver driver (gui);

    // mixLegendAt gives 0 for the left legend, 1 for the right and -1 elsewhere. The left area's
    // right edge at x 621 and the right area's bottom edge at y 473 fall outside.
    EXPECT_EQ (gui.mixLegendAt ({ 599, 449 }), 0);
    EXPECT_EQ (gui.mixLegendAt ({ 621, 449 }), -1); // right edge excluded
    EXPECT_EQ (gui.mixLegendAt ({ 683, 472 }), 1);
    EXPECT_EQ (gui.mixLegendAt ({ 683, 473 }), -1);

    mix.setValue (50.0, juce::sendNotificationSync);
    // Moves the clock so the stamp the click writes can be told apart from the panel's
    // construction time.
    f.clock.now += 1000;
    // A click on the left legend jumps Mix to its minimum inside one gesture and stamps
    // lastValueChangeMs with the clock's time.
    driver.click ({ 610.0f, 460.0f });
    EXPECT_EQ (mix.getValue(), mix.getMinimum());
    EXPECT_EQ (mix.lastValueChangeMs, f.clock.now);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);

    driver.pause();
    // The right legend sends Mix to its maximum.
    driver.click ({ 690.0f, 460.0f });
    EXPECT_EQ (mix.getValue(), mix.getMaximum());
    f.parameter (ParameterIds::mixId).removeListener (&gestures);
}

TEST (PluginGUI, NoMixHotspotsWithoutTheBackground)
{
    PanelFixture f (widgettest::emptySkin());
    auto& mix = f.gui().getKnob (PluginGUI::mixKnob);
    mix.setValue (50.0, juce::sendNotificationSync);
    // The same point as the left legend in the image layout, but without the background there is
    // no hotspot, so the click leaves Mix at 50.
    EXPECT_EQ (f.gui().mixLegendAt ({ 610, 460 }), -1);

    J294_NEEDS_DISPLAY();

    DesktopDriver driver (f.gui());
    driver.click ({ 610.0f, 460.0f });
    EXPECT_EQ (mix.getValue(), 50.0);
}

TEST (PluginGUI, VectorCaptionAndReadOutFontsFollowThePanelHeight)
{
    PanelFixture f (widgettest::emptySkin());
    // At 505 pixels high, the caption and the read-out both use 11.11.
    EXPECT_NEAR (f.gui().getCaption (PluginGUI::biasKnob).getFont().getHeight(), 11.11f, 1e-3f);
    EXPECT_NEAR (f.gui().getKnob (PluginGUI::biasKnob).valueLabel.getFont().getHeight(), 11.11f, 1e-3f);

    f.gui().setSize (450, 250);
    // At 250 high the caption is 6.0, not the proportional figure of about 5.5 (250 / 505 ×
    // 11.11).
    EXPECT_NEAR (f.gui().getCaption (PluginGUI::biasKnob).getFont().getHeight(), 6.0f, 1e-6f);
}

TEST (PluginGUI, ValueLabelStepsReachEveryKnob)
{
    PanelFixture f (widgettest::emptySkin());
    auto& gui = f.gui();
    // Stamps every knob as just changed.
    for (int i = 0; i < PluginGUI::numKnobs; ++i)
        gui.getKnob (static_cast<PluginGUI::Knob> (i)).lastValueChangeMs = f.clock.now;

    // Two updates 33 ms apart. After the second, every label must be visible, so the steps reach
    // all eight knobs.
    gui.updateValueLabels();
    f.clock.now += 33;
    gui.updateValueLabels();
    for (int i = 0; i < PluginGUI::numKnobs; ++i)
        EXPECT_TRUE (gui.getKnob (static_cast<PluginGUI::Knob> (i)).valueLabel.isVisible()) << i;
}

//==============================================================================
TEST (PluginGUI, TrimWiringReportsChangesAndShiftDoubleClickResetsBoth)
{
    PanelFixture f (widgettest::emptySkin());
    auto& gui = f.gui();
    auto& inputTrim = gui.getKnob (PluginGUI::inputTrimKnob);
    auto& outputTrim = gui.getKnob (PluginGUI::outputTrimKnob);

    std::vector<juce::Slider*> changed;
    int resets = 0;
    // Starts away from 0, so the check below fails if the reset action never runs.
    double outputAtReset = 99.0;
    // The first callback receives the slider that changed. The second is the reset action, which
    // records the output trim's value at the moment it runs.
    gui.wireTrimGestures ([&] (juce::Slider* s) { changed.push_back (s); },
                          [&] { ++resets; outputAtReset = outputTrim.getValue(); });

    inputTrim.setValue (3.0, juce::sendNotificationSync);
    outputTrim.setValue (-4.0, juce::sendNotificationSync);
    // One call per setValue, in the order the trims were changed.
    ASSERT_EQ (changed.size(), 2u);
    EXPECT_EQ (changed[0], &inputTrim);
    EXPECT_EQ (changed[1], &outputTrim);

    J294_NEEDS_DISPLAY();

    DesktopDriver driver (gui);
    // A double-click with shift held runs the reset action once.
    driver.doubleClick (outputTrim.getBounds().getCentre().toFloat(), juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (resets, 1);
    EXPECT_EQ (outputAtReset, 0.0); // reset to the default before the action ran

    driver.pause();
    outputTrim.setValue (-4.0, juce::sendNotificationSync);
    // A plain double-click still returns the output trim to its default of 0 but does not run the
    // reset action, so resets stays at 1.
    driver.doubleClick (outputTrim.getBounds().getCentre().toFloat());
    EXPECT_EQ (outputTrim.getValue(), 0.0);
    EXPECT_EQ (resets, 1);
}
