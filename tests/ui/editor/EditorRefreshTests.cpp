// The 33 ms refresh: the neutralise mask, lamp events, mono, the hidden window, view settings, the
// header icons and loads by the host.
#include "EditorTestSupport.h"

using editortest::EditorFixture;
using editortest::Look;
using widgettest::DesktopDriver;

namespace
{
// Both modifiers must be held together; either one alone is not this value.
const juce::ModifierKeys ctrlAlt { juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier };
} // namespace

TEST (EditorRefresh, CtrlAltOverAKnobNeutralisesItUntilReleased)
{
    J294_NEEDS_DISPLAY();
    EditorFixture f (Look::vector);
    auto& editor = f.open();
    DesktopDriver driver (editor);

    // Each knob owns one bit of neutraliseMask, eight knobs for the eight bits from 0x01 to 0x80.
    const std::pair<PluginGUI::Knob, int> knobs[] = {
        { PluginGUI::driveKnob, 0x01 },      { PluginGUI::sagKnob, 0x02 },         { PluginGUI::biasKnob, 0x04 },
        { PluginGUI::mismatchKnob, 0x08 },   { PluginGUI::inputTrimKnob, 0x10 },   { PluginGUI::outputTrimKnob, 0x20 },
        { PluginGUI::mixKnob, 0x40 },        { PluginGUI::depthKnob, 0x80 },
    };
    for (const auto& [knob, bit] : knobs)
    {
        auto& control = editor.knobPanel.getKnob (knob);
        driver.moveTo (editor.getLocalPoint (&control, control.getLocalBounds().getCentre()).toFloat());

        // The mask is set on the tick that sees both keys held over the knob, and cleared on the
        // first tick after they are released.
        f.modifiers = ctrlAlt;
        f.tick();
        EXPECT_EQ (f.processor.neutraliseMask.load(), bit) << knob;

        f.modifiers = {};
        f.tick();
        EXPECT_EQ (f.processor.neutraliseMask.load(), 0) << knob;
    }

    // Ctrl and Alt over no knob neutralise nothing.
    driver.moveTo (editor.getLocalPoint (&editor.goniometer, editor.goniometer.getLocalBounds().getCentre()).toFloat());
    f.modifiers = ctrlAlt;
    f.tick();
    EXPECT_EQ (f.processor.neutraliseMask.load(), 0);
}

TEST (EditorRefresh, EachLimitEventLightsItsLampForThreeTicksAndStampsTheMeter)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& stage = f.processor.stage;
    auto& engine = f.processor.engine;

    // Two sources, the stage and the carrier, light the same NEG. LIMIT lamp.
    const struct
    {
        const char* name;
        std::function<void()> raise;
        int lamp;
    } events[] = {
        { "NEG. WARN", [&] { stage.negWarnFlag = true; }, LimitLamps::negWarnLamp },
        { "NEG. LIMIT from the stage", [&] { stage.negLimitFlag = true; }, LimitLamps::negLimitLamp },
        { "NEG. LIMIT from the carrier", [&] { engine.encoderClipFlag = true; }, LimitLamps::negLimitLamp },
        { "125% MOD", [&] { stage.over125Flag = true; }, LimitLamps::over125Lamp },
        { "L-R LIMIT", [&] { engine.overRangeFlag = true; }, LimitLamps::lrLimitLamp },
    };

    for (const auto& event : events)
    {
        SCOPED_TRACE (event.name);
        event.raise();
        f.tick();
        const auto lit = f.clock.now;
        EXPECT_TRUE (editor.limitLamps.isLit (event.lamp, f.clock.now));
        // The meter's stamp is the event's tick time plus 1000 ms.
        EXPECT_EQ (editor.modMeter.lampStamps[(size_t) event.lamp], lit + 1000);
        EXPECT_FALSE (stage.negWarnFlag || stage.negLimitFlag || stage.over125Flag || engine.encoderClipFlag
                      || engine.overRangeFlag);

        f.tick();
        f.tick();
        // Ticks are 33 ms apart, so the lamp is still lit at +66 and out at +99: three ticks in
        // all.
        EXPECT_TRUE (editor.limitLamps.isLit (event.lamp, f.clock.now)); // 66 ms after
        f.tick();
        EXPECT_FALSE (editor.limitLamps.isLit (event.lamp, f.clock.now)); // 99 ms after

        // The meter's text lasts until 1600 ms after the event.
        while (f.clock.now - lit < 1600)
        {
            EXPECT_NE (editor.modMeter.lampStamps[(size_t) event.lamp], 0u);
            // The loop stops at 1617 ms (49 ticks of 33 ms); the next tick at 1650 ms must have
            // cleared the stamp.
            f.tick();
        }
        f.tick();
        EXPECT_EQ (editor.modMeter.lampStamps[(size_t) event.lamp], 0u);
    }
}

TEST (EditorRefresh, AnEventBetweenTwoTicksExtendsTheLampAndBothNegativeFlagsAreTakenAtOnce)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& stage = f.processor.stage;

    stage.negWarnFlag = true;
    f.tick();
    stage.negWarnFlag = true; // between two ticks
    f.tick();
    const auto second = f.clock.now;
    // A second event pushes the end time to the later tick plus litMs instead of keeping the first
    // end time.
    EXPECT_EQ (editor.limitLamps.litUntil[LimitLamps::negWarnLamp], second + LimitLamps::litMs);

    stage.negLimitFlag = true;
    f.processor.engine.encoderClipFlag = true;
    // Both NEG. LIMIT sources are cleared in the same tick, so neither waits for the next one.
    f.tick();
    EXPECT_FALSE (stage.negLimitFlag.load());
    EXPECT_FALSE (f.processor.engine.encoderClipFlag.load());
}

TEST (EditorRefresh, AMonoInputPutsTheSideLampOutAndTellsTheScope)
{
    EditorFixture f;
    auto& editor = f.open();
    f.processor.engine.overRangeFlag = true;
    f.tick();
    ASSERT_TRUE (editor.limitLamps.isLit (LimitLamps::lrLimitLamp, f.clock.now));

    auto layout = f.processor.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (f.processor.setBusesLayout (layout));

    // The layout change is noticed on the next tick, which also clears the side lamp's end time.
    f.tick();
    EXPECT_TRUE (editor.monoInput);
    EXPECT_TRUE (editor.limitLamps.monoMode);
    EXPECT_TRUE (editor.goniometer.isMono);
    EXPECT_EQ (editor.limitLamps.litUntil[LimitLamps::lrLimitLamp], 0u);

    // In mono the side lamp's event is never taken.
    f.processor.engine.overRangeFlag = true;
    f.tick();
    EXPECT_FALSE (editor.limitLamps.isLit (LimitLamps::lrLimitLamp, f.clock.now));
}

TEST (EditorRefresh, AHiddenWindowLeavesTheMetersButStillFollowsTheHost)
{
    EditorFixture f;
    auto& editor = f.open();
    // From here the window counts as hidden, but the fixture's ticks still run.
    f.viewable = false;

    f.processor.stage.negWarnFlag = true;
    f.parameter (ParameterIds::bypassId).setValueNotifyingHost (1.0f);
    f.processor.viewSettingsDirty = true;
    f.tick();
    EXPECT_TRUE (f.processor.stage.negWarnFlag.load()); // kept for when the window shows again
    EXPECT_FALSE (editor.shownBypass);
    // The view settings flag is taken even while hidden, but the lamp flag is not, so the event is
    // not lost.
    EXPECT_FALSE (f.processor.viewSettingsDirty.load());

    f.viewable = true;
    f.tick();
    EXPECT_FALSE (f.processor.stage.negWarnFlag.load());
    EXPECT_TRUE (editor.limitLamps.isLit (LimitLamps::negWarnLamp, f.clock.now));
    EXPECT_TRUE (editor.shownBypass);
}

TEST (EditorRefresh, ChangedViewSettingsClickTheHiddenDumpInfoSwitch)
{
    EditorFixture f;
    f.open();
    const auto before = f.raw (ParameterIds::infoDumpId);
    f.processor.viewSettingsDirty = true;
    f.tick();
    // The switch is clicked asynchronously, so the message loop must run before the value changes.
    editortest::dispatchFor (50);
    EXPECT_NE (f.raw (ParameterIds::infoDumpId), before);

    // Nothing changed since: no further click.
    const auto after = f.raw (ParameterIds::infoDumpId);
    f.tick();
    editortest::dispatchFor (50);
    EXPECT_EQ (f.raw (ParameterIds::infoDumpId), after);
}

TEST (EditorRefresh, TheTipsIconFollowsTheProcessWideSwitch)
{
    EditorFixture f;
    auto& editor = f.open();
    ASSERT_NE (editor.tipsIcon, nullptr);
    tooltipsOnSetting = true;
    f.tick();
    EXPECT_EQ (editor.shownTips, 1);
    // frameToDraw(false) returns 1 when the switch is on.
    EXPECT_EQ (editor.tipsIcon->frameToDraw (false), 1);
    tooltipsOnSetting = false;
    f.tick();
    EXPECT_EQ (editor.shownTips, 0);
}

TEST (EditorRefresh, LearnModeRepaintsEveryThirdTick)
{
    EditorFixture f;
    auto& editor = f.open();
    f.processor.midiMap.learnActive = true;
    std::vector<int> ticks;
    for (int i = 0; i < 6; ++i)
    {
        f.tick();
        ticks.push_back (editor.learnRepaintTicks);
    }
    // The counter wraps after 2, so learn mode repaints on every third tick.
    EXPECT_EQ (ticks, (std::vector<int> { 1, 2, 0, 1, 2, 0 }));
}

TEST (EditorRefresh, AStateLoadedByTheHostTakesANewBaselineAndKeepsTheWindowWidth)
{
    EditorFixture f;
    juce::MemoryBlock chunk;
    // The chunk holds drive at 9, and the live value is then set back to 0 so a restore can be
    // told apart.
    f.parameter (ParameterIds::driveId).setValueNotifyingHost (f.parameter (ParameterIds::driveId).convertTo0to1 (9.0f));
    f.processor.getStateInformation (chunk);
    f.parameter (ParameterIds::driveId).setValueNotifyingHost (f.parameter (ParameterIds::driveId).convertTo0to1 (0.0f));

    // Restored before the window opened: the first tick sees no new load.
    f.processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    auto& editor = f.open();
    editor.setSize (1100, 610);
    EXPECT_EQ (editor.modifiedBaseline[ParameterIds::driveId], 9.0f);
    f.parameter (ParameterIds::driveId).setValueNotifyingHost (f.parameter (ParameterIds::driveId).convertTo0to1 (3.0f));
    f.tick();
    // A change after opening does not move the baseline, because no new load was counted.
    EXPECT_EQ (editor.modifiedBaseline[ParameterIds::driveId], 9.0f);

    // A load while the window is open: a new baseline, and the state carries this window's width.
    f.processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // The loaded chunk carries a width other than 1100, so the check below proves the editor wrote
    // its own width.
    EXPECT_NE ((int) f.processor.apvts.state.getProperty (StateKeys::widthKey), 1100);
    f.tick();
    EXPECT_EQ (editor.lastStateLoadCount, f.processor.stateLoadCounter.load());
    EXPECT_EQ (editor.modifiedBaseline[ParameterIds::driveId], 9.0f);
    EXPECT_EQ (editor.modifiedBaseline.count (ParameterIds::infoDumpId), 0u);
    // infoDump is left out of the baseline, which holds nine parameters.
    EXPECT_EQ (editor.modifiedBaseline.size(), 9u);
    EXPECT_EQ ((int) f.processor.apvts.state.getProperty (StateKeys::widthKey), 1100);
}
