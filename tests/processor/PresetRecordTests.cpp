// Capturing and applying preset records, the start-up Default preset and the A/B slots.
#include "platform/ProductConstants.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "processor/PluginProcessor.h"

#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

using j294test::setPlain;
using j294test::plainValue;

namespace
{
/** Counts the host notifications and gestures the processor sends. */
struct HostSpy final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    // Must be overridden, but it counts nothing because only parameter changes and gestures matter
    // here.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }
    int changes = 0, gestures = 0, gestureEnds = 0;
};
} // namespace

TEST (StartupDefault, AMissingDefaultIsWrittenThenLoadedWithoutTouchingBypass)
{
    // Precondition: no Default preset file exists yet, so construction has to write one.
    ASSERT_FALSE (defaultPresetFile().exists());
    PluginProcessor p;

    PresetData stored;
    ASSERT_TRUE (readPresetFile (defaultPresetFile(), stored));
    // The written Default holds 9 parameters, every one except Dump Info, with the fixed note text
    // and no tags.
    EXPECT_EQ (stored.params.size(), 9u);
    EXPECT_EQ (stored.params.count (ParameterIds::infoDumpId), 0u);
    EXPECT_EQ (stored.note, "Loaded on every new instance of J294. Save over it to make your own starting point.");
    EXPECT_TRUE (stored.tags.isEmpty());
    EXPECT_EQ (stored.params.at (ParameterIds::depthId), 0.95f);
    EXPECT_EQ (p.currentPresetName, "Default");
    EXPECT_TRUE (p.startupDefaultLoaded);
    EXPECT_EQ (p.abSlots.names[0], "Default");
}

TEST (StartupDefault, AFailedWriteLeavesTheReasonForTheFirstEditor)
{
    // A file stands where the bank folder belongs, so no Default can be written inside it.
    ASSERT_TRUE (userPresetFolder().deleteRecursively());
    // Makes the parent folder, then puts a plain file where the bank folder should be, so creating
    // the folder fails.
    ASSERT_TRUE (userPresetFolder().getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (userPresetFolder().replaceWithText ("not a folder"));

    PluginProcessor p;
    // The error text is read under stateLock. Construction does not fail; it leaves the message
    // for the first editor to show.
    const juce::ScopedLock lock (p.stateLock);
    EXPECT_TRUE (p.startupDefaultError.startsWith ("The startup Default could not be written: the preset folder "))
        << p.startupDefaultError;
    EXPECT_TRUE (p.startupDefaultError.endsWith (" could not be created.")) << p.startupDefaultError;
    EXPECT_EQ (userPresetFolder().loadFileAsString(), "not a folder");

    // Puts a real folder back for the tests that run after this one.
    userPresetFolder().deleteFile();
    userPresetFolder().createDirectory();
}

TEST (StartupDefault, AnExistingDefaultIsLoadedNotRewrittenAndBypassStays)
{
    PresetData record;
    record.params[ParameterIds::driveId] = 6.0f;
    record.params[ParameterIds::bypassId] = 1.0f;
    record.note = "mine";
    ASSERT_TRUE (writePresetFile (defaultPresetFile(), record));
    juce::MemoryBlock written, after;
    ASSERT_TRUE (defaultPresetFile().loadFileAsData (written));

    PluginProcessor p;
    EXPECT_EQ (plainValue (p, ParameterIds::driveId), 6.0f);
    // Startup loading ignores the bypass value stored in the Default (1), so bypass stays off.
    EXPECT_EQ (plainValue (p, ParameterIds::bypassId), 0.0f);
    ASSERT_TRUE (defaultPresetFile().loadFileAsData (after));
    // The byte comparison proves the existing file was read without being rewritten.
    EXPECT_EQ (after, written);

    // The editor's second call does nothing.
    setPlain (p, ParameterIds::driveId, 1.0f);
    // The default was already loaded during construction, so this call leaves drive at the 1.0
    // just set.
    p.loadStartupDefaultPreset();
    EXPECT_EQ (plainValue (p, ParameterIds::driveId), 1.0f);
}

TEST (PresetRecord, CaptureSkipsDumpInfoAndCleansTinyValues)
{
    PluginProcessor p;
    setPlain (p, ParameterIds::trimId, 0.01f);
    // The name and note are trimmed.
    auto record = p.capturePresetRecord ("  Warm  ", "  note ");
    EXPECT_EQ (record.params.size(), 9u);
    EXPECT_EQ (record.params.count (ParameterIds::infoDumpId), 0u);
    EXPECT_EQ (record.name, "Warm");
    EXPECT_EQ (record.note, "note");
    EXPECT_FLOAT_EQ (record.params.at (ParameterIds::trimId), 0.01f);

    // Below 0.0001 in magnitude is stored as exactly 0; 0.0001 itself is kept.
    p.apvts.getRawParameterValue (ParameterIds::inputId)->store (0.00005f);
    p.apvts.getRawParameterValue (ParameterIds::trimId)->store (-0.0001f);
    record = p.capturePresetRecord ("x", "");
    EXPECT_EQ (record.params.at (ParameterIds::inputId), 0.0f);
    EXPECT_EQ (record.params.at (ParameterIds::trimId), -0.0001f);

    // A slot record leaves out bypass, unlike a preset record.
    EXPECT_EQ (p.captureSlotRecord().params.count (ParameterIds::bypassId), 0u);
}

TEST (PresetRecord, ApplyFillsDefaultsAndMakesOneGesturePerChange)
{
    PluginProcessor p;
    setPlain (p, ParameterIds::driveId, 8.0f);
    setPlain (p, ParameterIds::sagId, 30.0f);

    PresetData record;
    // Drive is missing from the record, so it falls back to its default, 0. It changes from 8,
    // which gives one gesture, and mix gives the other. The unchanged sag and the unknown key give
    // none.
    record.params[ParameterIds::sagId] = 30.0f;  // unchanged
    record.params[ParameterIds::mixId] = 40.0f;  // changed
    record.params["no_such_parameter"] = 1.0f;   // ignored

    HostSpy spy;
    p.addListener (&spy);
    p.applyPresetRecord (record, "Loaded");
    p.removeListener (&spy);

    EXPECT_EQ (plainValue (p, ParameterIds::driveId), 0.0f); // missing: its default
    EXPECT_EQ (plainValue (p, ParameterIds::mixId), 40.0f);
    EXPECT_EQ (plainValue (p, ParameterIds::sagId), 30.0f);
    EXPECT_EQ (spy.gestures, 2); // Drive and Mix
    EXPECT_EQ (spy.gestureEnds, 2);
    // Applying a preset gives both A and B the record's name.
    EXPECT_EQ (p.abSlots.names[0], "Loaded");
    EXPECT_EQ (p.abSlots.names[1], "Loaded");

    // Applying identical values notifies nothing but still re-seeds the slots.
    HostSpy quiet;
    p.addListener (&quiet);
    // The values are the same, so the host hears nothing, but both slots are still renamed.
    p.applyPresetRecord (record, "Again");
    p.removeListener (&quiet);
    EXPECT_EQ (quiet.changes, 0);
    EXPECT_EQ (quiet.gestures, 0);
    EXPECT_EQ (p.abSlots.names[1], "Again");
}

TEST (PresetRecord, BypassChangesOnlyWhenTheRecordHoldsIt)
{
    PluginProcessor p;
    PresetData record;
    record.params[ParameterIds::driveId] = 2.0f;
    p.applyPresetRecord (record, "x");
    EXPECT_EQ (plainValue (p, ParameterIds::bypassId), 0.0f);
    record.params[ParameterIds::bypassId] = 1.0f;
    p.applyPresetRecord (record, "x");
    EXPECT_EQ (plainValue (p, ParameterIds::bypassId), 1.0f);
}

TEST (ABSlots, SwitchingAndCopying)
{
    PluginProcessor p;
    PresetData record;
    record.params[ParameterIds::driveId] = 4.0f;
    p.applyPresetRecord (record, "Crunch");
    ASSERT_TRUE (p.abSlots.valid[0] && p.abSlots.valid[1]);

    // Switching to the current slot or to an index outside 0 to 1 returns 0 and does nothing.
    EXPECT_EQ (p.abSlots.switchToSlot (0), 0); // already current
    EXPECT_EQ (p.abSlots.switchToSlot (2), 0);
    EXPECT_EQ (p.abSlots.switchToSlot (-1), 0);

    // Both slots hold the same sound: switching applies nothing.
    HostSpy spy;
    p.addListener (&spy);
    // Returns 2 for a switch to a seeded slot, even though equal values send the host no changes.
    EXPECT_EQ (p.abSlots.switchToSlot (1), 2);
    p.removeListener (&spy);
    EXPECT_EQ (spy.changes, 0);

    // A change on B survives a trip to A and back.
    setPlain (p, ParameterIds::sagId, 55.0f);
    setPlain (p, ParameterIds::bypassId, 1.0f);
    // Leaving B stores its live sag of 55, then loads A, which has sag 0. Bypass stays on because
    // slots never hold it.
    EXPECT_EQ (p.abSlots.switchToSlot (0), 2);
    EXPECT_EQ (plainValue (p, ParameterIds::sagId), 0.0f);
    EXPECT_EQ (plainValue (p, ParameterIds::bypassId), 1.0f); // bypass is never part of a slot
    EXPECT_EQ (p.abSlots.switchToSlot (1), 2);
    EXPECT_EQ (plainValue (p, ParameterIds::sagId), 55.0f);

    // Copy B over A: switching then applies nothing either way.
    setPlain (p, ParameterIds::mixId, 20.0f);
    // Copies the current slot (B) over A, so switching both ways afterwards changes no parameter.
    p.abSlots.copyToOtherSlot();
    HostSpy copySpy;
    p.addListener (&copySpy);
    EXPECT_EQ (p.abSlots.switchToSlot (0), 2);
    EXPECT_EQ (p.abSlots.switchToSlot (1), 2);
    p.removeListener (&copySpy);
    EXPECT_EQ (copySpy.changes, 0);
    EXPECT_EQ (p.abSlots.names[0], "Crunch");
}

TEST (ABSlots, AnEmptyTargetBecomesACopyOfTheCurrentSlot)
{
    PluginProcessor p;
    // A newly built store holds no valid slots, as before the first preset is applied.
    p.abSlots = ABSlotStore (&p); // as before any seeding
    p.abSlots.names[0] = "Mine";
    p.abSlots.baselines[0][ParameterIds::driveId] = 3.0f;
    setPlain (p, ParameterIds::driveId, 5.0f);

    // Returns 1 when the target is empty: B becomes a copy of A's name and baseline, and B's
    // values are the live drive of 5, not A's baseline of 3. The live value stays unchanged.
    EXPECT_EQ (p.abSlots.switchToSlot (1), 1);
    EXPECT_EQ (p.abSlots.current, 1);
    EXPECT_EQ (p.abSlots.names[1], "Mine");
    EXPECT_EQ (p.abSlots.baselines[1].at (ParameterIds::driveId), 3.0f);
    EXPECT_EQ (p.abSlots.slots[1].params.at (ParameterIds::driveId), 5.0f);
    EXPECT_EQ (plainValue (p, ParameterIds::driveId), 5.0f);
}
