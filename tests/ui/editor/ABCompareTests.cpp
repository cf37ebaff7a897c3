// A/B comparison in the editor: copying and switching with their messages, the name each slot shows,
// and the modified mark per slot, after knob moves, view changes and loads.
#include "EditorTestSupport.h"

#include "../browser/BrowserTestSupport.h"

using editortest::EditorFixture;

namespace
{
void setRaw (EditorFixture& f, const juce::String& id, float value)
{
    // Converts value from the parameter's own range to 0-1 and sets it as a host change would, so
    // parameter listeners are told.
    auto& parameter = f.parameter (id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}
} // namespace

TEST (ABCompare, FirstSwitchToAnEmptySlotStartsItFromTheHeardOneAndKeepsTheMark)
{
    EditorFixture f;
    auto& editor = f.open();
    setRaw (f, ParameterIds::driveId, 7.0f);
    f.tick();
    ASSERT_TRUE (editor.bankBar->modified);
    // Slot B is marked empty, so the switch takes the empty-slot path.
    f.processor.abSlots.valid[1] = false;

    editor.switchABSlot (1);
    EXPECT_EQ (f.processor.abSlots.current, 1);
    EXPECT_EQ (editor.helpLabel.getText(), "A/B - B started from A; change something, then compare.");
    // The message is held until the current time plus messageHoldMs.
    EXPECT_EQ (editor.messageDeadline, f.clock.now + PluginEditor::messageHoldMs);
    EXPECT_TRUE (editor.bankBar->modified);
    // B starts from A's values, so Drive is still 7 and the mark carries over.
    EXPECT_FLOAT_EQ (f.raw (ParameterIds::driveId), 7.0f);
}

TEST (ABCompare, SwitchingBackNamesTheSlotAndComparesWithItsOwnBaseline)
{
    EditorFixture f;
    auto& editor = f.open();
    editor.presetLoaded ("Warm");
    // A's Drive is moved after "Warm" loads, so A no longer matches its baseline.
    setRaw (f, ParameterIds::driveId, 3.0f);

    editor.switchABSlot (1);
    // B: loaded as another preset, then a knob moved.
    editor.presetLoaded ("Bright");
    setRaw (f, ParameterIds::sagId, 0.7f);
    f.tick();
    EXPECT_TRUE (editor.bankBar->modified);

    // Back on A, the name and Drive come from A's slot, and the mark compares against A's own
    // baseline from "Warm", where Drive differs.
    editor.switchABSlot (0);
    EXPECT_EQ (editor.helpLabel.getText(), "A/B - now on A: Warm.");
    EXPECT_EQ (editor.bankBar->presetName, "Warm");
    EXPECT_FLOAT_EQ (f.raw (ParameterIds::driveId), 3.0f);
    // A's Drive moved away from what "Warm" loaded: the mark says so.
    EXPECT_TRUE (editor.bankBar->modified);

    editor.switchABSlot (1);
    EXPECT_EQ (editor.helpLabel.getText(), "A/B - now on B: Bright.");
    EXPECT_EQ (editor.bankBar->presetName, "Bright");
    EXPECT_TRUE (editor.bankBar->modified);

    // Switching to the heard slot, or to no slot at all, changes nothing.
    f.clock.now += 5000;
    editor.switchABSlot (1);
    // 2 is not a slot; like switching to the heard slot, it leaves the slot and the message
    // unchanged.
    editor.switchABSlot (2);
    EXPECT_EQ (f.processor.abSlots.current, 1);
    EXPECT_EQ (editor.helpLabel.getText(), "A/B - now on B: Bright.");
}

TEST (ABCompare, TheBypassStateNeverLightsTheMarkAfterASwitch)
{
    EditorFixture f;
    auto& editor = f.open();
    editor.presetLoaded ("Warm");
    editor.switchABSlot (1);
    editor.switchABSlot (0);
    // Bypass is set on A after a round trip, and then B is heard, yet the mark stays off.
    setRaw (f, ParameterIds::bypassId, 1.0f);

    editor.switchABSlot (1);
    f.tick();
    EXPECT_FALSE (editor.bankBar->modified);
}

TEST (ABCompare, CopyMakesBothSlotsMatchAndLightsTheCopyIcon)
{
    J294_NEEDS_DISPLAY();
    // The test runs once with A heard and once with B heard; the icon's frame is 2 x heard, plus 1
    // while lit.
    for (const int heard : { 0, 1 })
    {
        EditorFixture f;
        auto& editor = f.open();
        editor.switchABSlot (heard);
        editor.presetLoaded ("Heard");
        setRaw (f, ParameterIds::mixId, 40.0f);

        {
            widgettest::DesktopDriver driver (editor);
            // The icon's bounds are converted to editor coordinates so the driver can click its
            // centre.
            const auto icon = editor.getLocalArea (editor.abCopyIcon.get(), editor.abCopyIcon->getLocalBounds());
            driver.click (icon.getCentre().toFloat());
            driver.leave();
        }
        const auto* copied = heard == 0 ? "A/B - copied A over B; both slots now match." : "A/B - copied B over A; both slots now match.";
        EXPECT_EQ (editor.helpLabel.getText(), copied);
        EXPECT_EQ (editor.abCopyIcon->frameToDraw (false), 2 * heard + 1);

        // The copy icon goes dark 130 ms later.
        f.clock.now += PluginEditor::copyLitMs;
        editor.refreshMeters();
        EXPECT_EQ (editor.abCopyIcon->frameToDraw (false), 2 * heard);

        // The other slot now holds the copied Mix value, the name and the mark.
        editor.switchABSlot (1 - heard);
        EXPECT_FLOAT_EQ (f.raw (ParameterIds::mixId), 40.0f);
        EXPECT_EQ (editor.bankBar->presetName, "Heard");
        EXPECT_TRUE (editor.bankBar->modified);
    }
}

TEST (ABCompare, AViewChangeNeverLightsTheMark)
{
    EditorFixture f;
    auto& editor = f.open();
    editor.presetLoaded ("Warm");
    // A new processor's slots were seeded before any view change; a view change clicks Dump Info.
    editor.switchABSlot (1);
    editor.switchABSlot (0);
    editor.switchScopeView (false);
    f.tick();
    // The click on the hidden switch arrives as a message.
    editortest::dispatchFor (50);
    f.tick();
    // Dump Info was clicked, yet the mark stays off on both slots.
    ASSERT_NE (f.raw (ParameterIds::infoDumpId), 0.0f);
    EXPECT_FALSE (editor.bankBar->modified);

    editor.switchABSlot (1);
    f.tick();
    EXPECT_FALSE (editor.bankBar->modified);
}

TEST (ABCompare, SlotsKeepTheirNamesAcrossAClosedWindow)
{
    EditorFixture f;
    auto& editor = f.open();
    editor.presetLoaded ("Warm");
    editor.switchABSlot (1);
    editor.presetLoaded ("Bright");
    // The names outlive the closed editor: the reopened one shows B's name, and A's after a
    // switch.
    f.close();

    auto& reopened = f.open();
    EXPECT_EQ (reopened.bankBar->presetName, "Bright");
    reopened.switchABSlot (0);
    EXPECT_EQ (reopened.bankBar->presetName, "Warm");
}

TEST (ABCompare, ABrowserLoadClearsTheMarkAndBecomesTheHeardSlotsBaseline)
{
    EditorFixture f;
    auto& editor = f.open();
    setRaw (f, ParameterIds::driveId, 8.0f);
    f.tick();
    ASSERT_TRUE (editor.bankBar->modified);

    // The preset is written with 9 as its last argument, and the check below finds 9 as slot A's
    // baseline Drive.
    const auto loud = browsertest::writePreset ("Loud", {}, {}, 9.0f);
    auto& browser = *editor.bankBrowser;
    browser.showFolder (0);
    // The folder is listed first, then the row is found by the preset's full path and loaded.
    browser.loadPresetRow (browser.rowPaths.indexOf (loud.getFullPathName()), false);
    EXPECT_EQ (editor.bankBar->presetName, "Loud");
    EXPECT_FALSE (editor.bankBar->modified);
    // The loaded values become A's baseline, which is why the mark is cleared.
    EXPECT_FLOAT_EQ (f.processor.abSlots.baselines[0].at (ParameterIds::driveId), 9.0f);
}
