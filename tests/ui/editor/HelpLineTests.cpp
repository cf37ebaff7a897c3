// The help line: the zone texts of the four meters, the key and icon texts, hover targets (value
// read-outs, latching while a button is held, overlays), messages and their hold times, the switch.
#include "EditorTestSupport.h"

#include "presets/GlobalSettingsFile.h"
#include "processor/GlobalSettings.h"
#include "ui/editor/HelpZones.h"
#include "../meters/MeterTestSupport.h"

using editortest::centreInEditor;
using editortest::EditorFixture;
using editortest::Look;
using widgettest::DesktopDriver;

namespace
{
const juce::String modulationGeneral = "How hard the signal works the transmitter, as a peak reading in %. Hover each colored zone to see what it means.";
const juce::String modulationClean = "The clean range, 0-85%. The tubes are working and nothing reaches a limit.";
const juce::String modulationLoud = "Loud, 85-100%. The tubes start to lean on peaks and the lamps begin to blink.";
const juce::String modulationOver = "Only positive peaks reach 100-125%, and the tubes round them off softly. Negative peaks clip at 100.";
const juce::String negWarn = "Warns that negative peaks are getting close to the -100 limit. Drag the number to set how early it warns.";
const juce::String negLimit = "Negative peaks are being clipped. An occasional blink adds grit and glue; constantly lit, bring the level down.";
const juce::String over125 = "Positive peaks are reaching the tubes' limit. The tubes round them off softly, never with digital clipping.";
const juce::String lrLimit = "The stereo side signal is overloading and may smear. Lower the level or narrow the stereo width. Mono never lights it.";
} // namespace

// The zone texts come from free functions that take a point already in a meter's design units, so
// these cases need no editor and no window.
TEST (HelpLine, ZoneTextsOfTheFourMeters)
{
    using namespace helpzones;
    // Each case pairs a label printed on failure, a lambda that fixes the function's extra
    // arguments (look flag, curve angles, mono flag and so on), the point to test and the expected
    // text; an empty expected String means the point lies in no zone.
    const struct
    {
        const char* where;
        // Only captureless lambdas can go here, since those are the only ones that convert to a
        // plain function pointer.
        juce::String (*text) (juce::Point<float>);
        juce::Point<float> at;
        juce::String expected;
    } cases[] = {
        // Modulation meter, drawn look: the arc around (99, 102), 52 degrees each side of upright.
        { "drawn arc, left", [] (juce::Point<float> p) { return modulationMeterText (p, false, 0, 0); }, { 99 - 50, 102 - 50 }, modulationClean },
        { "drawn arc, upright", [] (juce::Point<float> p) { return modulationMeterText (p, false, 0, 0); }, { 99, 102 - 70 }, modulationClean },
        { "drawn arc at 25 degrees", [] (juce::Point<float> p) { return modulationMeterText (p, false, 0, 0); }, { 99 + 29.6f, 102 - 63.4f }, modulationLoud },
        { "drawn arc at 45 degrees", [] (juce::Point<float> p) { return modulationMeterText (p, false, 0, 0); }, { 99 + 49.5f, 102 - 49.5f }, modulationOver },
        { "drawn, beyond the scale", [] (juce::Point<float> p) { return modulationMeterText (p, false, 0, 0); }, { 99 + 60, 102 - 30 }, modulationGeneral },
        { "drawn centre", [] (juce::Point<float> p) { return modulationMeterText (p, false, 0, 0); }, { 99, 102 }, modulationGeneral },
        // Image look: the arc about (158, 158), angles from the meter's own curve.
        { "image arc, low", [] (juce::Point<float> p) { return modulationMeterText (p, true, 52.5f, 71.5f); }, { 158 - 150, 158 - 20 }, modulationClean },
        { "image arc, 85..100", [] (juce::Point<float> p) { return modulationMeterText (p, true, 52.5f, 71.5f); }, { 158 - 60, 158 - 135 }, modulationLoud },
        { "image arc, high", [] (juce::Point<float> p) { return modulationMeterText (p, true, 52.5f, 71.5f); }, { 158 - 10, 158 - 145 }, modulationOver },
        { "image outside", [] (juce::Point<float> p) { return modulationMeterText (p, true, 52.5f, 71.5f); }, { 10, 10 }, modulationGeneral },
        // Limit lamps: edges include the first value and exclude the second.
        { "drawn NEG. WARN", [] (juce::Point<float> p) { return limitLampsText (p, false, false); }, { 8, 2 }, negWarn },
        { "drawn threshold", [] (juce::Point<float> p) { return limitLampsText (p, false, false); }, { 33.9f, 20 }, negWarn },
        { "drawn NEG. LIMIT", [] (juce::Point<float> p) { return limitLampsText (p, false, false); }, { 26.9f, 52.9f }, negLimit },
        { "drawn gap", [] (juce::Point<float> p) { return limitLampsText (p, false, false); }, { 27, 40 }, {} },
        { "drawn 125 %", [] (juce::Point<float> p) { return limitLampsText (p, false, false); }, { 10, 70 }, over125 },
        { "drawn L-R LIMIT", [] (juce::Point<float> p) { return limitLampsText (p, false, false); }, { 10, 100 }, lrLimit },
        { "drawn L-R LIMIT in mono", [] (juce::Point<float> p) { return limitLampsText (p, false, true); }, { 10, 100 }, {} },
        { "image NEG. LIMIT", [] (juce::Point<float> p) { return limitLampsText (p, true, false); }, { 105, 1 }, negLimit },
        { "image 125 %", [] (juce::Point<float> p) { return limitLampsText (p, true, false); }, { 204.9f, 73.9f }, over125 },
        { "image L-R LIMIT", [] (juce::Point<float> p) { return limitLampsText (p, true, false); }, { 230, 30 }, lrLimit },
        { "image below the lamps", [] (juce::Point<float> p) { return limitLampsText (p, true, false); }, { 230, 74 }, {} },
        // VU bridge.
        { "image input peaks", [] (juce::Point<float> p) { return vuMeterText (p, true); }, { 2, 24 }, "The highest peaks of your input, -20 to 0 dBFS. Click to reset." },
        { "image output peaks", [] (juce::Point<float> p) { return vuMeterText (p, true); }, { 418.9f, 162.9f }, "The highest peaks of the output, -20 to 0 dBFS. Click to reset." },
        { "image CAL", [] (juce::Point<float> p) { return vuMeterText (p, true); }, { 300, 250 }, "Which input level reads 0 VU. Loud modern mixes pin the needles at -18, so pick a higher one." },
        { "image face", [] (juce::Point<float> p) { return vuMeterText (p, true); }, { 200, 100 }, "PROGRAM, the black needle, is your input. AIR, the red needle, is the output. Red on black means the levels match." },
        { "drawn IN PEAK strip", [] (juce::Point<float> p) { return vuMeterText (p, false); }, { -1, 50 }, "IN PEAK: the highest peak of your input, in dBFS. The rail is where the tubes start to clip the dips. Click to reset." },
        { "drawn OUT PEAK number", [] (juce::Point<float> p) { return vuMeterText (p, false); }, { 150, 5 }, "OUT PEAK: the highest peak of the output, in dBFS. The number flashes on an over. Click to reset." },
        { "drawn CAL", [] (juce::Point<float> p) { return vuMeterText (p, false); }, { -2, 100 }, "CAL: which input level reads 0 VU. Loud modern mixes pin the needles at -18, so click to step up until they swing around mid-scale. Right-click steps back." },
        { "drawn face", [] (juce::Point<float> p) { return vuMeterText (p, false); }, { 100, 50 }, "VU BRIDGE: PROGRAM, the black needle, is your input. AIR, the red needle, is the output. When red sits on black the levels match." },
        // Goniometer: mono first, then the view and the correlation strip.
        { "mono", [] (juce::Point<float> p) { return goniometerText (p, true, true, false, true); }, { 200, 420 }, "TRANSFER: how much the station is coloring your sound; the more the line bends, the more color." },
        { "TRANSFER", [] (juce::Point<float> p) { return goniometerText (p, true, false, true, false); }, { 200, 420 }, "TRANSFER: how much the station is coloring your sound; the more the line bends, the more color. Click: X-Y DOTS." },
        { "image strip, grown edge", [] (juce::Point<float> p) { return goniometerText (p, true, false, false, true); }, { 46, 391 }, "Mono compatibility of the output. +1 is mono-safe, around 0 is wide, below 0 cancels in mono." },
        { "image beyond the strip", [] (juce::Point<float> p) { return goniometerText (p, true, false, false, true); }, { 377, 400 }, "X-Y LINE, analog look: how solid the mid is (a tall line) and how spread the side is (a wide cloud). Click: TRANSFER." },
        { "drawn strip", [] (juce::Point<float> p) { return goniometerText (p, false, false, false, false); }, { 100, 181 }, "Mono compatibility of the output. +1 is mono-safe, around 0 is wide, below 0 cancels in mono." },
        { "drawn dots", [] (juce::Point<float> p) { return goniometerText (p, false, false, false, false); }, { 100, 180 }, "X-Y DOTS, precise: how solid the mid is (a tall line) and how spread the side is (a wide cloud). Click: X-Y LINE." },
    };
    // The drawn-arc points sit about 70 units from (99, 102): (29.6, -63.4) is 25 degrees right of
    // upright and (49.5, -49.5) is 45 degrees, while (60, -30) is about 63 degrees, past the
    // 52-degree edge, so it gets the general text.
    for (const auto& c : cases)
        EXPECT_EQ (c.text (c.at), c.expected) << c.where;

    // Positions are scaled to the meter's design width; a meter of no width is taken unscaled.
    EXPECT_EQ (toDesignUnits ({ 120, 60 }, { 100, 50, 83, 86 }, modulationImageWidth), juce::Point<float> (40.0f, 20.0f));
    // With zero width the same offset (20, 10) comes back unscaled, which keeps a zero-sized meter
    // from dividing by its width.
    EXPECT_EQ (toDesignUnits ({ 120, 60 }, { 100, 50, 0, 86 }, modulationImageWidth), juce::Point<float> (20.0f, 10.0f));
}

TEST (HelpLine, KeyTextsFollowTheirLiveValues)
{
    // Both locals are captured by reference, so changing them between calls changes what the key
    // texts read.
    float mono = 0.0f, match = 1.46f;
    // Stands in for the editor's live values: only the mono and match-dB keys are known, and every
    // other key reads -1.
    const auto live = [&] (const juce::String& key) { return key == "tt_live_mono" ? mono : key == "tt_live_matchdb" ? match : -1.0f; };

    // The bias text depends on the mono value: at 0 it ends with the stereo-sides sentence, and at
    // 1 it swaps in the mono wording.
    const auto stereoBias = PluginEditor::helpTextForKey (ParameterIds::biasId, live);
    EXPECT_EQ (stereoBias, "Clean (AB) to cold (C). Colder adds crossover grit to quiet parts and lowers the level. The stereo sides stay clean.");
    mono = 1.0f;
    EXPECT_EQ (PluginEditor::helpTextForKey (ParameterIds::biasId, live),
               "Clean (AB) to cold (C). Colder adds crossover grit to quiet parts and lowers the level - the sound of a 1930s transmitter.");

    // 1.46 dB is shown rounded to one decimal with an explicit sign, as "+1.5 dB".
    EXPECT_EQ (PluginEditor::helpTextForKey ("tt_match", live),
               "Sets Output Trim so the output level matches the input. Right now: +1.5 dB. Lights at about a third of a dB. Not auto-gain.");
    // -0.04 rounds to zero and is still printed as "+0.0", with no negative zero.
    match = -0.04f;
    EXPECT_TRUE (PluginEditor::helpTextForKey ("tt_match", live).contains ("Right now: +0.0 dB."));

    EXPECT_EQ (PluginEditor::helpTextForKey ("tt_saggauge", live),
               "The power-supply voltage. It dips on loud passages, as far as SAG lets it, and wanders slowly with the station's electricity.");
    // Keys that have no text, including the empty key and an all-capitals word, give an empty
    // string rather than a fallback text.
    for (const auto* unknown : { "", "MATCH", "Product surface", "vn_j294_infodump_b" })
        EXPECT_EQ (PluginEditor::helpTextForKey (unknown, live), "") << unknown;
}

TEST (HelpLine, IconTextsAndTheCopyIconNamesTheOtherSlot)
{
    EditorFixture f;
    auto& editor = f.open();
    // A null pointer and a component that is not a head icon both give no text.
    EXPECT_EQ (editor.headIconHelp (nullptr), "");
    EXPECT_EQ (editor.headIconHelp (&editor.goniometer), "");
    EXPECT_EQ (editor.headIconHelp (editor.prevIcon.get()), "Previous preset in this folder.");
    // The copy icon names the slot that is not current: B at the start, and A once the current
    // slot index is 1.
    EXPECT_EQ (editor.headIconHelp (editor.abCopyIcon.get()), "Makes B match what you hear now, so you can tweak from here.");
    f.processor.abSlots.current = 1;
    EXPECT_EQ (editor.headIconHelp (editor.abCopyIcon.get()), "Makes A match what you hear now, so you can tweak from here.");
}

TEST (HelpLine, AMessageHoldsTheLineForItsTimeAcrossTheCounterWrapping)
{
    // The same hold rules must hold with hover help on and off; only what replaces the message
    // afterwards differs.
    for (const auto tooltips : { false, true })
    {
        SCOPED_TRACE (tooltips ? "hover help on" : "hover help off");
        EditorFixture f;
        tooltipsOnSetting = tooltips;
        auto& editor = f.open();
        // The editor is told its window is not viewable, so only the help line changes on each
        // update.
        editor.windowViewable = [] { return false; }; // only the help line moves

        // The second start sits 700 ms below the top of the 32-bit counter: 4294966595 + 1499
        // wraps to 798 and + 1500 wraps to 799, so the hold has to be measured by unsigned
        // difference, not by comparing raw times.
        for (const juce::uint32 start : { 100000u, 0xffffffffu - 700u })
        {
            f.clock.now = start;
            editor.showMessage ("A/B - copied A over B; both slots now match.");
            for (const juce::uint32 later : { 100u, 1499u })
            {
                // The message stays up at 100 ms and at 1499 ms after it was shown.
                f.clock.now = start + later;
                editor.updateHelpStrip();
                EXPECT_EQ (editor.helpLabel.getText(), "A/B - copied A over B; both slots now match.") << start << " + " << later;
            }
            // At exactly 1500 ms the plain message has expired.
            f.clock.now = start + 1500;
            editor.updateHelpStrip();
            // Then the hover help (whatever is under the pointer), or nothing while it is off.
            if (tooltips)
            {
                EXPECT_NE (editor.helpLabel.getText(), "A/B - copied A over B; both slots now match.") << start;
            }
            else
            {
                EXPECT_EQ (editor.helpLabel.getText(), "") << start;
            }
            // Once the hold runs out, the deadline is cleared back to 0.
            EXPECT_EQ (editor.messageDeadline, 0u);
        }

        // A notification is held for notificationHoldMs instead of the plain message's 1500 ms,
        // and it is still showing 3999 ms later.
        editor.showMessageFor ("The preset folder could not be opened.", PluginEditor::notificationHoldMs);
        f.clock.now += 3999;
        editor.updateHelpStrip();
        EXPECT_EQ (editor.helpLabel.getText(), "The preset folder could not be opened.");
    }
}

TEST (HelpLine, TheSwitchTurnsTheHoverHelpOnAndOffAndIsStored)
{
    EditorFixture f;
    tooltipsOnSetting = false;
    // The setting is forced off before the editor opens, so the line starts blank.
    auto& editor = f.open();
    EXPECT_EQ (editor.helpLabel.getText(), "");

    // Turning the switch on writes the shared setting, shows the welcome text at once and stores 1
    // in the global settings file.
    editor.toggleTooltips();
    EXPECT_TRUE (tooltipsOnSetting.load());
    EXPECT_EQ (editor.helpLabel.getText(), "J294 TENVORA. Hover any control to see how it works.");
    EXPECT_EQ (openGlobalSettings()->getIntValue ("tooltip_on"), 1);

    editor.toggleTooltips();
    EXPECT_FALSE (tooltipsOnSetting.load());
    EXPECT_EQ (editor.helpLabel.getText(), "");
    // The fallback of 7 makes sure a missing key cannot pass as a stored 0.
    EXPECT_EQ (openGlobalSettings()->getIntValue ("tooltip_on", 7), 0);
}

TEST (HelpLine, ClicksOnTheLineToggleItOnceEveryQuarterSecond)
{
    EditorFixture f;
    tooltipsOnSetting = false;
    auto& editor = f.open();
    const auto onLine = editor.helpLineArea().getCentre();
    // Sends a press straight to the editor's mouseDown. The point is converted from editor
    // coordinates into `from`, so every click lands on the same spot whichever component it comes
    // from, and the modifiers are reset afterwards so later events see no button held.
    const auto click = [&] (juce::Component& from, juce::Point<float> at, int buttons = juce::ModifierKeys::leftButtonModifier)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (buttons);
        const auto e = metertest::mouseEvent (from, from.getLocalPoint (&editor, at.roundToInt()).toFloat());
        editor.mouseDown (e);
        juce::ModifierKeys::currentModifiers = {};
    };

    f.clock.now = 100000;
    // The first click at 100000 ms toggles the setting on.
    click (editor, onLine);
    EXPECT_TRUE (tooltipsOnSetting.load());
    // At exactly 250 ms after the accepted click, a click is ignored.
    f.clock.now += 250;
    click (editor.knobPanel, onLine); // the panel's own surface counts too
    EXPECT_TRUE (tooltipsOnSetting.load());
    // At 251 ms it toggles. This click is only 1 ms after the ignored one, so the quarter second
    // counts from the last accepted toggle, not from any click.
    f.clock.now += 1;
    click (editor.knobPanel, onLine);
    EXPECT_FALSE (tooltipsOnSetting.load());

    // Well past the quarter second, none of these three toggles: a right-button press, a press
    // delivered from the goniometer, and a left press 30 pixels above the line.
    f.clock.now += 1000;
    click (editor, onLine, juce::ModifierKeys::rightButtonModifier);
    click (editor.goniometer, onLine);
    click (editor, onLine - juce::Point<float> (0.0f, 30.0f));
    EXPECT_FALSE (tooltipsOnSetting.load());
}

TEST (HelpLine, HoverFindsTheControlBehindAValueReadOutAndLatchesWhileHeld)
{
    J294_NEEDS_DISPLAY();
    EditorFixture f;
    tooltipsOnSetting = true;
    auto& editor = f.open();
    DesktopDriver driver (editor);
    const auto live = [&] (const juce::String& key) { return editor.liveHelpValue (key); };
    // The expected text is built from the same key and the editor's own live values, so the
    // comparison does not depend on the values the knob shows.
    const auto driveText = PluginEditor::helpTextForKey (ParameterIds::driveId, live);

    // The read-out shows while the knob is engaged; it is a child of the knob with no name.
    auto& drive = editor.knobPanel.getKnob (PluginGUI::driveKnob);
    // Marking the knob as just changed and updating twice, 33 ms apart, brings up its value
    // read-out. The ASSERT stops the test if it stays hidden.
    drive.lastValueChangeMs = f.clock.now;
    editor.knobPanel.updateValueLabels();
    f.clock.now += 33;
    editor.knobPanel.updateValueLabels();
    ASSERT_TRUE (drive.valueLabel.isVisible());
    driver.moveTo (centreInEditor (editor, drive.valueLabel));
    // The hit test must land on the nameless read-out itself, so the drive text can only come from
    // looking up its parent knob.
    ASSERT_EQ (editor.getComponentAt (centreInEditor (editor, drive.valueLabel).roundToInt()), &drive.valueLabel);
    editor.updateHelpStrip();
    EXPECT_EQ (editor.helpLabel.getText(), driveText);

    // Pressed on the knob and dragged onto the scope: the knob's text stays until the release.
    driver.moveTo (centreInEditor (editor, drive));
    // A press on the knob latches its text, which must survive both a drag onto the goniometer and
    // the updates made during it.
    driver.press (centreInEditor (editor, drive));
    editor.updateHelpStrip();
    driver.dragTo (centreInEditor (editor, editor.goniometer));
    editor.updateHelpStrip();
    EXPECT_EQ (editor.helpLabel.getText(), driveText);
    driver.release (centreInEditor (editor, editor.goniometer));
    editor.updateHelpStrip();
    // Only after the release does the hover follow the pointer, and the goniometer's text in this
    // fixture starts with its X-Y DOTS view.
    EXPECT_TRUE (editor.helpLabel.getText().startsWith ("X-Y DOTS")) << editor.helpLabel.getText();

    // Over the lamps panel outside every lamp the line goes blank, not back to the welcome.
    const auto lampsOrigin = editor.limitLamps.getPosition().toFloat();
    // Converts the design-unit point (2.5, 10) into editor pixels using the lamps' drawn width.
    const auto scale = (float) editor.limitLamps.getWidth() / helpzones::lampsImageWidth;
    driver.moveTo (lampsOrigin + juce::Point<float> (2.5f, 10.0f) * scale); // left of every lamp
    editor.updateHelpStrip();
    EXPECT_EQ (editor.helpLabel.getText(), "");

    // With the in-window menu open the hover help rests.
    driver.moveTo (centreInEditor (editor, drive));
    // While the in-window menu is open the line shows the welcome text instead of the hovered
    // knob's, and closing the menu brings the knob's text back without moving the pointer.
    editor.inlineMenu.show (editor, { 10, 10 }, editor.getLocalBounds(), { { InlineMenu::makeItem (1, "One") } }, [] (int) {});
    editor.updateHelpStrip();
    EXPECT_EQ (editor.helpLabel.getText(), PluginEditor::welcomeText);
    editor.inlineMenu.close();
    editor.updateHelpStrip();
    EXPECT_EQ (editor.helpLabel.getText(), driveText);
}

TEST (HelpLine, FixedKeysNameTheGaugesTheMatchLampAndTheMenu)
{
    J294_NEEDS_DISPLAY();
    EditorFixture f (Look::vector);
    tooltipsOnSetting = true;
    auto& editor = f.open();
    DesktopDriver driver (editor);
    const auto live = [&] (const juce::String& key) { return editor.liveHelpValue (key); };

    // Each target is checked against the text of its fixed key, so a component that looked up a
    // different key, or read other live values, would fail.
    const std::pair<juce::Component*, const char*> targets[] = {
        { &editor.depthFace, "tt_depthface" },
        { &editor.mismatchFace, "tt_mismatchface" },
        { &editor.sagMeter, "tt_saggauge" },
        { &editor.knobPanel.getMatchButton(), "tt_match" },
        { &editor.menuButton, "tt_menu" },
        { &editor.knobPanel.getPowerButton(), "vn_j294_bypass_b" },
    };
    for (const auto& [target, key] : targets)
    {
        driver.moveTo (centreInEditor (editor, *target));
        editor.updateHelpStrip();
        EXPECT_EQ (editor.helpLabel.getText(), PluginEditor::helpTextForKey (key, live)) << key;
    }
}
