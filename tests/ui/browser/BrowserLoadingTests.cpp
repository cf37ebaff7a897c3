// Loading a row into the processor and stepping through the current view, alone and with the editor's
// preset bar.
#include "BrowserTestSupport.h"

#include "../editor/EditorTestSupport.h"

#include <unistd.h>

using namespace browsertest;

// One successful loadPresetRow has effects in several places, and each is checked here: the drive
// parameter gets the file's 12.0, and the browser records the name. The processor stores the file,
// the name and the file's modification time, and the first A/B slot takes the name. Each callback
// fires once, and the list selects the loaded row. The file's description reaches onMessage, while
// onPresetLoaded gets only the name.
TEST (BrowserLoading, ALoadSetsTheSoundTheRecordAndTellsTheEditor)
{
    BrowserFixture f;
    const auto file = writePreset ("Lead", "Bright and loud", {}, 12.0f);
    auto& b = f.open();
    juce::StringArray loaded, messages;
    b.onPresetLoaded = [&] (const juce::String& name) { loaded.add (name); };
    b.onMessage = [&] (const juce::String& text) { messages.add (text); };

    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Lead"), false));
    EXPECT_FLOAT_EQ (f.drive(), 12.0f);
    EXPECT_EQ (b.loadedName, "Lead");
    EXPECT_EQ (f.processor.getCurrentPresetFile(), file);
    EXPECT_EQ (f.processor.currentPresetName, "Lead");
    // The recorded time is the file's own on-disk stamp in milliseconds, not the time of the load.
    EXPECT_EQ (f.processor.currentPresetMtime, file.getLastModificationTime().toMilliseconds());
    EXPECT_EQ (f.processor.abSlots.names[0], "Lead");
    EXPECT_EQ (loaded, juce::StringArray ("Lead"));
    EXPECT_EQ (messages, juce::StringArray ("Bright and loud")) << "the description goes to the help line";
    EXPECT_EQ (b.presetList.getSelectedRow(), f.rowOf ("Lead"));
}

// "Keep" is loaded first so that every failure has a known state to leave alone. The two failures
// are a file of junk and a file deleted after the browser listed it. Each must return false and
// put its own sentence in statusText. It must also leave the browser's name, the processor's file
// and the drive at Keep's 10.0.
TEST (BrowserLoading, FailuresChangeNothingAndSayWhy)
{
    BrowserFixture f;
    writePreset ("Keep", {}, {}, 10.0f);
    writeJunk ("Broken");
    const auto vanishing = writePreset ("Vanishing", {}, {}, 7.0f);
    auto& b = f.open();
    b.setBrowserVisible (true);
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Keep"), false));

    struct Case
    {
        const char* name;
        const char* status;
    };
    // The deletion happens after open() has listed the rows, so "Vanishing" still has a row, but
    // the row points at nothing. This reaches the "moved or vanished" path, not a missing-row
    // path.
    vanishing.deleteFile();
    for (const auto c : { Case { "Broken", "Could not read that file." },
                          Case { "Vanishing", "That preset moved or vanished; nothing was loaded." } })
    {
        EXPECT_FALSE (b.loadPresetRow (f.rowOf (c.name), false)) << c.name;
        EXPECT_EQ (b.statusText, c.status);
        EXPECT_EQ (b.loadedName, "Keep");
        EXPECT_EQ (f.loadedFileName(), "Keep");
        EXPECT_FLOAT_EQ (f.drive(), 10.0f);
    }
    // Only three rows exist, so row 99 is out of range and the call reports false.
    EXPECT_FALSE (b.loadPresetRow (99, false));
}

// The file's modification time is set back to a fixed past value before the browser opens. Because
// that time is far from now, the check proves the record takes the stamp from the file and not
// from the clock at load time.
TEST (BrowserLoading, TheRecordedTimeIsTheOneBeforeTheRead)
{
    BrowserFixture f;
    const auto file = writePreset ("Shared");
    file.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
    auto& b = f.open();
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("Shared"), false));
    EXPECT_EQ (f.processor.currentPresetMtime, juce::Time (2020, 0, 1, 0, 0).toMilliseconds());
}

// The rows are A, B and C, and C is loaded. Four steps forward wrap C→A, then A→B, B→C and C→A.
// One step back from A wraps to C. That gives "A,B,C,A,C".
TEST (BrowserStepping, ArrowsWrapAroundTheView)
{
    BrowserFixture f;
    for (const auto* name : { "A", "B", "C" })
        writePreset (name);
    auto& b = f.open();
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("C"), false));

    juce::StringArray visited;
    for (int i = 0; i < 4; ++i)
    {
        b.stepPreset (1);
        visited.add (f.loadedFileName());
    }
    b.stepPreset (-1);
    visited.add (f.loadedFileName());
    EXPECT_EQ (visited.joinIntoString (","), "A,B,C,A,C");
    // The browser panel was never opened, and stepping loads presets without showing it.
    EXPECT_FALSE (b.isVisible()) << "stepping opens nothing";
}

// B is junk. Stepping forward from A tries B, reports "Could not read that file." once through
// onMessage, and carries on to C. Stepping back from C skips B the same way and lands on A. C has
// no description, so the failure is the only message.
TEST (BrowserStepping, AnUnreadablePresetIsSteppedOverWithItsMessageKept)
{
    BrowserFixture f;
    writePreset ("A");
    writeJunk ("B");
    writePreset ("C");
    auto& b = f.open();
    juce::StringArray messages;
    b.onMessage = [&] (const juce::String& text) { messages.add (text); };
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("A"), false));

    b.stepPreset (1);
    EXPECT_EQ (f.loadedFileName(), "C");
    EXPECT_EQ (messages.joinIntoString ("|"), "Could not read that file.");
    b.stepPreset (-1);
    EXPECT_EQ (f.loadedFileName(), "A");
}

// With only unreadable rows, one step tries each row once and then stops. The test does not hang,
// it gets a single failure message, and the processor's file stays the empty juce::File.
TEST (BrowserStepping, AViewOfOnlyUnreadablePresetsEndsAfterOneRound)
{
    BrowserFixture f;
    writeJunk ("X");
    writeJunk ("Y");
    auto& b = f.open();
    juce::StringArray messages;
    b.onMessage = [&] (const juce::String& text) { messages.add (text); };
    b.stepPreset (1);
    EXPECT_EQ (messages, juce::StringArray ("Could not read that file."));
    EXPECT_TRUE (f.processor.getCurrentPresetFile() == juce::File());
}

// B is loaded, then moved out of the bank and given a new loadedName, so neither its path nor its
// name matches any row. The step still goes forward from the place B held and lands on C, not on
// the first row.
TEST (BrowserStepping, ThePresetThatLeftTheViewIsSteppedFromItsOldPlace)
{
    BrowserFixture f;
    for (const auto* name : { "A", "B", "C", "D" })
        writePreset (name);
    auto& b = f.open();
    ASSERT_TRUE (b.loadPresetRow (f.rowOf ("B"), false));

    // Moved away by the file manager and renamed: neither file nor name matches a row.
    presetBankRoot().getChildFile ("B" + ProductNames::presetExtension)
        .moveFileTo (juce::File (j294test::temporaryHome()).getChildFile ("Elsewhere" + ProductNames::presetExtension));
    b.loadedName = "Elsewhere";
    b.stepPreset (1);
    EXPECT_EQ (f.loadedFileName(), "C");
}

// In the search view for "w", three rows are listed, and two of them are named Warm. Nothing is
// loaded, so only the name can anchor the step. The later Warm row (Two/Warm) is taken, so one
// step forward loads Two/Zed.
TEST (BrowserStepping, TheLaterOfTwoRowsWithTheLoadedNameIsTheAnchor)
{
    BrowserFixture f;
    writePreset ("One/Warm");
    writePreset ("Two/Warm");
    writePreset ("Two/Zed");
    auto& b = f.open();
    // The search runs over the scanned bank, so the scan is awaited before the text is set.
    f.waitForScan();
    b.searchBox.setText ("w", false);
    b.runSearch();
    ASSERT_EQ (b.rowPaths.size(), 3);
    b.loadedName = "Warm";
    b.stepPreset (1);
    EXPECT_EQ (f.processor.getCurrentPresetFile(), presetBankRoot().getChildFile ("Two/Zed" + ProductNames::presetExtension));
}

// With an empty bank, the step has no row to load, and it explains why through onMessage.
TEST (BrowserStepping, AnEmptyViewExplainsItselfInTheHelpLine)
{
    BrowserFixture f;
    auto& b = f.open();
    juce::StringArray messages;
    b.onMessage = [&] (const juce::String& text) { messages.add (text); };
    b.stepPreset (1);
    EXPECT_EQ (messages, juce::StringArray ("Nothing to step through: this folder is empty. Open the browser and pick a folder."));
}

//==============================================================================
TEST (PresetBarWithBrowser, LoadsAndStepsShowInTheBarAndTheModifiedMarkFollows)
{
    // In this test the preset bar drives the browser inside a full editor. The first step loads
    // "First", which is clean. A drive change marks the bar modified on the next tick. Clicking
    // the next icon loads "Second" and clears the mark. Deleting the file sets fileGone. The name
    // then survives closing and reopening the editor.
    J294_NEEDS_DISPLAY();
    clearBank();
    writePreset ("First", {}, {}, 6.0f);
    writePreset ("Second", {}, {}, 18.0f);
    editortest::EditorFixture f (editortest::Look::skinned);
    auto& editor = f.open();
    ASSERT_NE (editor.bankBar, nullptr);
    ASSERT_NE (editor.bankBrowser, nullptr);

    // Nothing is loaded yet, so one step forward lands on the first row, "First".
    editor.bankBar->onStep (1);
    EXPECT_EQ (editor.bankBar->presetName, "First");
    EXPECT_FALSE (editor.bankBar->modified);

    // The value is normalised, and it moves drive away from First's stored 6.0. The modified mark
    // is only seen after the editor's tick.
    f.parameter (ParameterIds::driveId).setValueNotifyingHost (0.9f);
    f.tick();
    EXPECT_TRUE (editor.bankBar->modified);

    {
        // The driver exists only for the click, inside its own block, and is gone before the tick.
        widgettest::DesktopDriver driver (editor);
        driver.click (editor.nextIcon->getBounds().getCentre().toFloat());
    }
    f.tick();
    EXPECT_EQ (editor.bankBar->presetName, "Second");
    EXPECT_FALSE (editor.bankBar->modified);
    EXPECT_FLOAT_EQ (f.raw (ParameterIds::driveId), 18.0f);

    // Deleted on disk: the bar says so within a tick of its watch.
    presetBankRoot().getChildFile ("Second" + ProductNames::presetExtension).deleteFile();
    // The bar's timer callback is called directly, so the file check runs now without waiting for
    // the timer.
    editor.bankBar->timerCallback();
    EXPECT_TRUE (editor.bankBar->fileGone);

    // The name survives the window: the heard slot keeps it.
    f.close();
    // After the editor closes, the name is still held in the processor's current A/B slot. The
    // reopened bar and browser both take it back from there.
    EXPECT_EQ (f.processor.abSlots.names[(size_t) f.processor.abSlots.current], "Second");
    auto& reopened = f.open();
    EXPECT_EQ (reopened.bankBar->presetName, "Second");
    EXPECT_EQ (reopened.bankBrowser->loadedName, "Second");
}

// A host state load is imitated here: the name is written under stateLock and stateLoadCounter is
// bumped. After a tick, both the bar and the browser show the new name. An empty name makes the
// bar show "INIT".
TEST (PresetBarWithBrowser, AHostStateLoadShowsItsPresetName)
{
    J294_NEEDS_DISPLAY();
    clearBank();
    editortest::EditorFixture f (editortest::Look::vector);
    auto& editor = f.open();
    EXPECT_FALSE (editor.bankBar->compact);
    {
        const juce::ScopedLock lock (f.processor.stateLock);
        f.processor.currentPresetName = "From Host";
    }
    ++f.processor.stateLoadCounter;
    f.tick();
    EXPECT_EQ (editor.bankBar->presetName, "From Host");
    EXPECT_EQ (editor.bankBrowser->loadedName, "From Host");

    {
        const juce::ScopedLock lock (f.processor.stateLock);
        f.processor.currentPresetName.clear();
    }
    ++f.processor.stateLoadCounter;
    f.tick();
    EXPECT_EQ (editor.bankBar->presetName, "INIT");
}

// In the skinned look at 910×505, the bar is compact and has no previous-button area. The browser
// gets a fixed rectangle and starts hidden. Each onOpenBrowser call toggles it, and while it is
// open the editor reports an overlay.
TEST (PresetBarWithBrowser, TheSkinnedHeaderGetsACompactBarAndTheBrowserItsPlace)
{
    J294_NEEDS_DISPLAY();
    editortest::EditorFixture f (editortest::Look::skinned);
    auto& editor = f.open();
    editor.setSize (910, 505);
    EXPECT_TRUE (editor.bankBar->compact);
    EXPECT_TRUE (editor.bankBar->prevArea.isEmpty());
    EXPECT_EQ (editor.bankBrowser->getBounds(), juce::Rectangle<int> (95, 30, 720, 440));
    EXPECT_FALSE (editor.bankBrowser->isVisible());

    editor.bankBar->onOpenBrowser();
    EXPECT_TRUE (editor.bankBrowser->isVisible());
    EXPECT_TRUE (editor.isOverlayOpen());
    editor.bankBar->onOpenBrowser();
    EXPECT_FALSE (editor.bankBrowser->isVisible());
}
