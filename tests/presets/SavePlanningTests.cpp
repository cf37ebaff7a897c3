// Save planning, stale checks and the words for a gone preset.
#include "PresetTestSupport.h"

#include "presets/PresetBank.h"
#include "presets/SavePlanning.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace presettest;

namespace
{
// Returns the modification time in milliseconds, the form planSave and isStale take as the time
// noted at load; 0 stands for "nothing noted".
juce::int64 timeOf (const juce::File& file)
{
    return file.getLastModificationTime().toMilliseconds();
}

// One message shared by every stale outcome below, so planSave's wording for a file changed since
// load is pinned in one place.
const char* const changedOnDisk = "Changed on disk since you loaded it (another instance, or the file manager). Reload it, or use SAVE AS.";
} // namespace

// Plain SAVE (fourth argument false): each case gives what was loaded, when it was noted, and the
// name typed, and expects exactly one of a target or an error; a rename also names the old file to
// remove.
TEST (SavePlanning, SaveOutcomes)
{
    const auto folder = scratchFolder();
    const auto pad = makeFile (folder, "Pad.J294Preset");
    makeFile (folder, "Lead.J294Preset");
    // Read right after writing, so this time matches the disk and the plan is not stale unless a
    // case shifts it.
    const auto padTime = timeOf (pad);

    struct Case
    {
        const char* label;
        juce::File loaded;
        juce::int64 time;
        juce::String name;
        juce::File target;
        juce::File toRemove;
        juce::String error;
    };
    // "changed on disk" notes a time 5000 ms before the real one, so the file looks newer than
    // what was loaded; "no time noted" passes 0 and saves normally; "new name" plans a write to
    // Bass and removal of Pad, which is how a rename works.
    const Case cases[] = {
        { "same name", pad, padTime, "Pad", pad, {}, "" },
        { "new name", pad, padTime, "Bass", folder.getChildFile ("Bass.J294Preset"), pad, "" },
        { "name taken", pad, padTime, "Lead", {}, {}, "Renaming to \"Lead\" would overwrite an existing preset. Rename or delete it first." },
        { "changed on disk", pad, padTime - 5000, "Pad", {}, {}, changedOnDisk },
        { "no time noted", pad, 0, "Pad", pad, {}, "" },
        { "nothing loaded", {}, 0, "Pad", {}, {}, "Nothing loaded to overwrite. Use SAVE AS (or load a preset first)." },
        { "reserved name", pad, padTime, "con", {}, {}, "That name is reserved on Windows." },
        { "empty name", pad, padTime, "", {}, {}, "The name is empty." },
        // A name JUCE would read as a home folder stays a plain name inside the folder.
        { "tilde name", pad, padTime, "~root", juce::File (folder.getFullPathName() + "/~root.J294Preset"), pad, "" },
        { "escaping name", pad, padTime, "../Pad", {}, {}, "Names cannot contain  / \\ : * ? \" < > |" },
    };
    for (const auto& c : cases)
    {
        // The folder passed is the one that holds the loaded file, so a plain save or rename stays
        // beside it.
        const auto plan = planSave (c.loaded, c.time, folder, false, c.name);
        EXPECT_EQ (plan.error, c.error) << c.label;
        EXPECT_EQ (plan.target, c.target) << c.label;
        EXPECT_EQ (plan.fileToRemove, c.toRemove) << c.label;
        // Any planned target must sit directly in the folder, which is what keeps names such as
        // "../Pad" or "~root" from landing elsewhere.
        if (plan.target != juce::File())
        {
            EXPECT_EQ (plan.target.getParentDirectory(), folder) << c.label;
        }
    }
}

// The default preset keeps its file: naming it differently yields a new file in the bank root and
// nothing to remove, even with an empty folder argument.
TEST (SavePlanning, TheDefaultIsNeverRenamed)
{
    const auto def = defaultPresetFile();
    // The default must exist on disk first; a missing loaded file would give one of the gone-file
    // errors instead.
    def.replaceWithText ("d");
    const auto plan = planSave (def, timeOf (def), juce::File(), false, "Lead");
    EXPECT_EQ (plan.error, "");
    EXPECT_EQ (plan.target, presetBankRoot().getChildFile ("Lead.J294Preset"));
    EXPECT_EQ (plan.fileToRemove, juce::File());
}

// SAVE AS (fourth argument true): the target is in the chosen folder, an existing name there is
// refused, and no case removes a file.
TEST (SavePlanning, SaveAsOutcomes)
{
    const auto folder = scratchFolder();
    const auto other = folder.getChildFile ("other");
    const auto pad = makeFile (folder, "Pad.J294Preset");
    // makeFile creates the "other" subfolder on the way, so it exists before planning.
    makeFile (other, "Taken.J294Preset");

    struct Case
    {
        const char* label;
        juce::File loaded;
        juce::File into;
        juce::String name;
        juce::File target;
        juce::String error;
    };
    const Case cases[] = {
        { "onto the loaded file", pad, folder, "Pad", {}, "That IS the loaded preset. Use SAVE." },
        { "taken", pad, other, "Taken", {}, "\"Taken\" is taken here. Pick another name, or rename the other one first." },
        { "free name", pad, other, "Pad", other.getChildFile ("Pad.J294Preset"), "" },
        { "nothing loaded", {}, other, "Fresh", other.getChildFile ("Fresh.J294Preset"), "" },
        { "leading dot", {}, other, ".x", {}, "A leading dot makes a hidden file the browser cannot show." },
    };
    for (const auto& c : cases)
    {
        // Every case notes pad's current time, so staleness never decides a SAVE AS outcome here.
        const auto plan = planSave (c.loaded, timeOf (pad), c.into, true, c.name);
        EXPECT_EQ (plan.error, c.error) << c.label;
        EXPECT_EQ (plan.target, c.target) << c.label;
        EXPECT_EQ (plan.fileToRemove, juce::File()) << c.label;
    }
}

TEST (SavePlanning, GoneFilesAreDescribed)
{
    const auto folder = scratchFolder();
    // The loaded file's folder does not exist at all, which is reported separately from a missing
    // file.
    EXPECT_EQ (planSave (folder.getChildFile ("gone/Pad.J294Preset"), 0, folder, false, "Pad").error,
               "The folder that held the loaded preset was renamed, moved or deleted outside J294. "
               "J294 does not guess which folder it became. Open the preset again, or use SAVE AS.");

    // A directory now stands where the preset file was; describeMissingLoadedPreset tells this
    // apart from a plain missing file.
    const auto asFolder = folder.getChildFile ("Dir.J294Preset");
    asFolder.createDirectory();
    EXPECT_EQ (describeMissingLoadedPreset (asFolder), "A folder now has the loaded preset's name. The preset file is gone. Use SAVE AS.");
    EXPECT_EQ (describeMissingLoadedPreset (folder.getChildFile ("Pad.J294Preset")),
               "The loaded preset's file is gone (moved or deleted outside J294). Use SAVE AS.");
}

TEST (SavePlanning, StaleChecksAndCaseVariants)
{
    const auto folder = scratchFolder();
    const auto pad = makeFile (folder, "Pad.J294Preset");
    const auto time = timeOf (pad);

    // A noted time of 0 never counts as stale, matching the "no time noted" save case.
    EXPECT_FALSE (isStale (pad, 0));
    EXPECT_FALSE (isStale (pad, time));
    // Noted one second earlier than the disk shows, so the file counts as changed.
    EXPECT_TRUE (isStale (pad, time - 1000));
    // caseVariantOnDisk returns the name as it is stored on disk, matched without regard to case,
    // or an empty string when no such entry exists.
    EXPECT_EQ (caseVariantOnDisk (pad), "Pad.J294Preset");

    // A file known under another case: what a file manager's rename looks like on a
    // case-insensitive file system.
    const auto renamedCase = folder.getChildFile ("pad.j294preset");
    EXPECT_EQ (caseVariantOnDisk (renamedCase), "Pad.J294Preset");
    EXPECT_EQ (caseVariantOnDisk (folder.getChildFile ("none.J294Preset")), "");

    // Once the file is gone it is stale even against the exact time that was noted.
    pad.deleteFile();
    EXPECT_TRUE (isStale (pad, time));
}

TEST (SavePlanning, AStampSeesEveryChangeThatWholeSecondsMiss)
{
    // Each change keeps the whole-second time a host state would compare, so only the full stamp
    // can see it.
    const auto folder = scratchFolder();
    // Each case mutates a freshly made file and states whether the full stamp must call it
    // changed.
    struct Case
    {
        const char* label;
        std::function<void (const juce::File&)> change;
        bool stale;
    };
    // Truncates and rewrites the same file rather than replacing it, then puts the old
    // modification time back, so only the content or size tells.
    const auto rewriteInPlace = [] (const juce::File& file, const char* text)
    {
        const auto time = file.getLastModificationTime();
        juce::FileOutputStream out (file);
        out.setPosition (0);
        out.truncate();
        out.writeText (text, false, false, nullptr);
        out.flush();
        file.setLastModificationTime (time);
    };
    const Case cases[] = {
        { "unchanged", [] (const juce::File&) {}, false },
        { "read again", [] (const juce::File& file) { file.loadFileAsString(); }, false },
        { "rewritten within the same second, same size", [&] (const juce::File& file) { rewriteInPlace (file, "bbbb"); }, true },
        { "size changed", [&] (const juce::File& file) { rewriteInPlace (file, "a longer text"); }, true },
        { "replaced by another file", [] (const juce::File& file)
          {
              // The replacement has the same text "aaaa" and the same modification time, so only
              // the full stamp can tell the new file from the old.
              const auto time = file.getLastModificationTime();
              const auto other = makeFile (file.getParentDirectory(), "other.tmp", "aaaa");
              other.setLastModificationTime (time);
              // An ASSERT inside this lambda returns from the lambda only, not from the test.
              ASSERT_EQ (::rename (other.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);
          }, true },
        { "touched back to the old time", [] (const juce::File& file)
          {
              const auto time = file.getLastModificationTime();
              // The time moves forward and back again, ending where it started, yet the stamp
              // still reports a change.
              file.setLastModificationTime (time + juce::RelativeTime::seconds (5));
              file.setLastModificationTime (time);
          }, true },
        { "deleted", [] (const juce::File& file) { file.deleteFile(); }, true },
    };

    for (const auto& c : cases)
    {
        const auto file = makeFile (folder, "Pad.J294Preset", "aaaa");
        // A fixed whole-second time gives every case the same starting point with zero
        // milliseconds.
        file.setLastModificationTime (juce::Time (2021, 5, 1, 10, 0, 30));
        // The full stamp and the plain millisecond time are noted together so both can be compared
        // after the change.
        const auto noted = stampOf (file);
        const auto notedTime = timeOf (file);
        c.change (file);

        EXPECT_EQ (isStale (file, noted), c.stale) << c.label;
        // A deleted file would yield a gone-file message rather than the stale one, so planSave is
        // only checked while the file exists.
        if (file.existsAsFile())
        {
            EXPECT_EQ (planSave (file, noted, folder, false, "Pad").error, c.stale ? changedOnDisk : "") << c.label;
            // Each change leaves the modification time as it was, so comparing times alone finds
            // nothing.
            EXPECT_FALSE (isStale (file, notedTime)) << c.label << ": whole seconds cannot see it";
        }
        // Removed so the next case's makeFile starts from a new file.
        file.deleteFile();
    }
    EXPECT_FALSE (isStale (folder.getChildFile ("none"), FileStamp())) << "nothing noted never counts as changed";
}
