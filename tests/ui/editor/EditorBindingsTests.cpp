// What the editor's own bindings do to the processor: the host's control lookup, the trim link and
// reset, the bypass icon, MIDI learn mode, the start-up error and what closing the window leaves.
#include "EditorTestSupport.h"

#include "midi/MidiCcMap.h"

using editortest::centreInEditor;
using editortest::EditorFixture;
using editortest::GestureCounter;
using editortest::Look;
using widgettest::DesktopDriver;

namespace
{
// Shift held, passed to the driver's press, drag, release and double-click calls, and set as the
// current modifiers while the host moves a trim.
const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
} // namespace

// The position of each id in this array is the parameter index the editor must report for the
// knobPanel child with that name, so the order of the ids is the order the host expects.
TEST (EditorBindings, TheHostFindsTheParameterOfEveryControlInBothLooks)
{
    const juce::String ids[] = { ParameterIds::depthId, ParameterIds::driveId,    ParameterIds::sagId,
                                 ParameterIds::biasId,  ParameterIds::mismatchId, ParameterIds::inputId,
                                 ParameterIds::trimId,  ParameterIds::mixId,      ParameterIds::bypassId,
                                 ParameterIds::infoDumpId };
    // Each look builds its own fixture and editor, so both looks must name their controls with the
    // same ids.
    for (const auto look : { Look::skinned, Look::vector })
    {
        EditorFixture f (look);
        auto& editor = f.open();
        for (int index = 0; index < (int) std::size (ids); ++index)
        {
            juce::Component* control = nullptr;
            // Keeps the last child whose name matches; if no child matches, control stays null and
            // the assertion stops this look.
            for (auto* c : editor.knobPanel.getChildren())
                if (c->getName() == ids[index])
                    control = c;
            ASSERT_NE (control, nullptr) << ids[index];
            EXPECT_EQ (editor.getControlParameterIndex (*control), index) << ids[index];
        }

        // An unnamed label, a label whose name is not among the ids, and the goniometer must each
        // report -1, the answer for a component tied to no parameter.
        juce::Label unnamed;
        juce::Label foreign ("vn_j294_volume_s");
        EXPECT_EQ (editor.getControlParameterIndex (unnamed), -1);
        EXPECT_EQ (editor.getControlParameterIndex (foreign), -1);
        EXPECT_EQ (editor.getControlParameterIndex (editor.goniometer), -1);
    }
}

// With the output at -6, an upward shift-drag of 8 pixels must raise the input by between 0.5 and
// 6 and lower the output by the same amount, so the two keep a sum of -6; the trim parameter
// follows the output knob.
TEST (EditorBindings, ShiftDragOfOneTrimMovesTheOtherTheOppositeWayUntilItsLimit)
{
    J294_NEEDS_DISPLAY();
    EditorFixture f;
    auto& editor = f.open();
    auto& input = editor.knobPanel.getKnob (PluginGUI::inputTrimKnob);
    auto& output = editor.knobPanel.getKnob (PluginGUI::outputTrimKnob);
    output.setValue (-6.0, juce::sendNotificationSync);

    DesktopDriver driver (editor);
    const auto start = centreInEditor (editor, input);
    driver.press (start, shift);
    driver.dragTo (start - juce::Point<float> (0.0f, 8.0f), shift);
    const auto gained = input.getValue();
    ASSERT_GT (gained, 0.5);
    ASSERT_LT (gained, 6.0);
    // For example, an input gain of 3 must leave the output at -9.
    EXPECT_NEAR (output.getValue(), -6.0 - gained, 1e-5);
    EXPECT_NEAR (f.raw (ParameterIds::trimId), (float) (-6.0 - gained), 1e-4f);

    // Further than the output can follow: it stops at its limit while the input goes on.
    driver.dragTo (start - juce::Point<float> (0.0f, 60.0f), shift);
    // After 60 pixels the input has passed 6.5, so the linked output would be below -12.5; it is
    // held at -12 while the input keeps moving.
    driver.release (start - juce::Point<float> (0.0f, 60.0f), shift);
    EXPECT_GT (input.getValue(), 6.0 + 0.5);
    EXPECT_EQ (output.getValue(), -12.0);
}

TEST (EditorBindings, TrimsMovedWithoutTheMouseAreNotLinked)
{
    EditorFixture f;
    auto& editor = f.open();
    // Shift is held only around the host-side change, so a link that read the modifier keys alone
    // would also move the output, which must stay at 0.
    juce::ModifierKeys::currentModifiers = shift;
    f.parameter (ParameterIds::inputId).setValueNotifyingHost (f.parameter (ParameterIds::inputId).convertTo0to1 (5.0f));
    juce::ModifierKeys::currentModifiers = {};

    EXPECT_EQ (editor.knobPanel.getKnob (PluginGUI::inputTrimKnob).getValue(), 5.0);
    EXPECT_EQ (editor.knobPanel.getKnob (PluginGUI::outputTrimKnob).getValue(), 0.0);
    // lastInputTrim still takes the new input value even though the output did not follow.
    EXPECT_EQ (editor.lastInputTrim, 5.0);
}

TEST (EditorBindings, TrimResetReturnsBothToTheirDefaultsEachInOneGesture)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& input = editor.knobPanel.getKnob (PluginGUI::inputTrimKnob);
    auto& output = editor.knobPanel.getKnob (PluginGUI::outputTrimKnob);
    input.setValue (4.0, juce::sendNotificationSync);
    output.setValue (-7.0, juce::sendNotificationSync);

    // The listeners are removed before the checks, so only what resetTrims does is counted.
    GestureCounter gestures;
    f.parameter (ParameterIds::inputId).addListener (&gestures);
    f.parameter (ParameterIds::trimId).addListener (&gestures);
    editor.resetTrims();
    f.parameter (ParameterIds::inputId).removeListener (&gestures);
    f.parameter (ParameterIds::trimId).removeListener (&gestures);

    EXPECT_EQ (f.raw (ParameterIds::inputId), 0.0f);
    EXPECT_EQ (f.raw (ParameterIds::trimId), 0.0f);
    // Each of the two parameters must get exactly one gesture from the reset, counted as the pair
    // (1, 1).
    EXPECT_EQ (gestures.perParameter[f.indexOf (ParameterIds::inputId)], std::make_pair (1, 1));
    EXPECT_EQ (gestures.perParameter[f.indexOf (ParameterIds::trimId)], std::make_pair (1, 1));
    EXPECT_EQ (editor.lastInputTrim, 0.0);
    EXPECT_EQ (editor.lastOutputTrim, 0.0);
}

// The shift double-click lands on the output knob, yet the input must be reset too.
TEST (EditorBindings, ShiftDoubleClickOnATrimResetsBoth)
{
    J294_NEEDS_DISPLAY();
    EditorFixture f;
    auto& editor = f.open();
    auto& input = editor.knobPanel.getKnob (PluginGUI::inputTrimKnob);
    auto& output = editor.knobPanel.getKnob (PluginGUI::outputTrimKnob);
    input.setValue (4.0, juce::sendNotificationSync);
    output.setValue (-7.0, juce::sendNotificationSync);

    DesktopDriver driver (editor);
    driver.doubleClick (centreInEditor (editor, output), shift);
    EXPECT_EQ (input.getValue(), 0.0);
    EXPECT_EQ (output.getValue(), 0.0);
}

TEST (EditorBindings, TheBypassIconTogglesBypassAsOneGestureAndShowsIt)
{
    EditorFixture f;
    auto& editor = f.open();
    ASSERT_NE (editor.bypassIcon, nullptr);

    GestureCounter gestures;
    f.parameter (ParameterIds::bypassId).addListener (&gestures);
    editor.toggleBypass();
    EXPECT_EQ (f.raw (ParameterIds::bypassId), 1.0f);
    EXPECT_EQ (gestures.perParameter[f.indexOf (ParameterIds::bypassId)], std::make_pair (1, 1));

    // The icon still draws frame 0 straight after the toggle and draws frame 1 only after a tick,
    // so it shows the parameter on the fixture's tick.
    EXPECT_EQ (editor.bypassIcon->frameToDraw (false), 0);
    f.tick();
    EXPECT_EQ (editor.bypassIcon->frameToDraw (false), 1);

    editor.toggleBypass();
    f.parameter (ParameterIds::bypassId).removeListener (&gestures);
    EXPECT_EQ (f.raw (ParameterIds::bypassId), 0.0f);
    // The counts add up over both toggles: (2, 2) after the second.
    EXPECT_EQ (gestures.perParameter[f.indexOf (ParameterIds::bypassId)], std::make_pair (2, 2));
}

TEST (EditorBindings, MidiLearnSwitchesLearnModeAndLeavingItDisarmsAndSaves)
{
    J294_NEEDS_DISPLAY();
    EditorFixture f;
    auto& editor = f.open();
    ASSERT_NE (editor.midiLearnButton, nullptr);
    auto& map = f.processor.midiMap;

    DesktopDriver driver (editor);
    const auto button = centreInEditor (editor, *editor.midiLearnButton);
    driver.click (button);
    EXPECT_TRUE (map.learnActive.load());
    EXPECT_TRUE (editor.midiLearnButton->getToggleState());

    // One control learned (the map is now changed), another armed and still waiting.
    ASSERT_TRUE (map.armLearn (ParameterIds::driveId));
    map.handleControllerMessage (20, 64);
    ASSERT_EQ (map.ccForParameter (ParameterIds::driveId), 20);
    ASSERT_TRUE (map.armLearn (ParameterIds::sagId));
    // The map file is deleted so that finding it after the second click proves the save happened
    // during that click.
    currentMapFile().deleteFile();

    driver.click (button);
    EXPECT_FALSE (map.learnActive.load());
    EXPECT_EQ (map.armedIndex.load(), MidiCcMap::unmapped);
    // Saved at once, not on a later housekeeping pass (no message loop ran in between).
    EXPECT_TRUE (currentMapFile().existsAsFile());
    EXPECT_FALSE (map.dirty.load());
}

TEST (EditorBindings, TheStartupErrorHoldsTheHelpLineForEightSecondsAndIsShownOnce)
{
    EditorFixture f;
    {
        const juce::ScopedLock lock (f.processor.stateLock);
        f.processor.startupDefaultError = "The startup Default could not be written: the disk is full.";
    }

    // Reading the counter on both sides of open bounds the deadline between before + 8000 and
    // after + 8000 ms.
    const auto before = juce::Time::getMillisecondCounter();
    auto& editor = f.open();
    const auto after = juce::Time::getMillisecondCounter();
    EXPECT_EQ (editor.helpLabel.getText(), "The startup Default could not be written: the disk is full.");
    // Opening the editor clears the processor's error, which is why the editor opened after close
    // shows no text.
    EXPECT_TRUE (f.processor.startupDefaultError.isEmpty());
    EXPECT_GE (editor.messageDeadline, before + 8000);
    EXPECT_LE (editor.messageDeadline, after + 8000);

    // The deadline is exclusive: one millisecond before it the error is still shown, and at the
    // deadline itself the strip clears.
    f.clock.now = editor.messageDeadline - 1;
    editor.updateHelpStrip();
    EXPECT_EQ (editor.helpLabel.getText(), "The startup Default could not be written: the disk is full.");
    f.clock.now = editor.messageDeadline;
    editor.updateHelpStrip();
    EXPECT_EQ (editor.helpLabel.getText(), ""); // the hover help is off

    f.close();
    EXPECT_EQ (f.open().helpLabel.getText(), "");
}

TEST (EditorBindings, ClosingTheWindowLeavesNoControlNeutralised)
{
    EditorFixture f;
    auto& editor = f.open();
    // Both the processor's mask and the editor's bits are set before close, and close must leave
    // the mask at 0.
    f.processor.neutraliseMask.store (0x01);
    editor.neutraliseBits = 0x01;
    f.close();
    EXPECT_EQ (f.processor.neutraliseMask.load(), 0);
}
