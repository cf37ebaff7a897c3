// Writes that survive a power cut: what every writer does when the disk cannot confirm a sync.
#include "midi/MidiCcMap.h"
#include "platform/DurableFiles.h"
#include "presets/Favourites.h"
#include "presets/GlobalSettingsFile.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/Trash.h"
#include "processor/PluginProcessor.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
/** Makes the syncs fail from the given one on (counted from 1) while it lives; counts them all. */
class FailingSyncs
{
public:
    explicit FailingSyncs (int firstToFail)
    {
        failFrom = firstToFail;
        calls = 0;
        saved = j294::durable_detail::syncDescriptor;
        j294::durable_detail::syncDescriptor = [] (int) { return ++calls >= failFrom ? -1 : 0; };
    }
    ~FailingSyncs() { j294::durable_detail::syncDescriptor = saved; }

    static inline int failFrom = 0, calls = 0;

private:
    int (*saved) (int) = nullptr;
};

juce::File freshFolder (const juce::String& name)
{
    auto folder = presetBankRoot().getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (file.getFileName());
    names.sort (false);
    return names;
}

PresetData someRecord()
{
    PresetData record;
    record.params["vn_j294_drive_s"] = 7.0f;
    return record;
}
} // namespace

TEST (DurableFiles, AFailedSyncOfTheDataKeepsTheOldFileAndReportsTheFailure)
{
    PluginProcessor processor;  // the mapping file needs its parameters
    const auto folder = freshFolder ("durable");

    struct Writer
    {
        const char* name;
        juce::String fileName;
        std::function<bool (const juce::File&)> write;
    };
    const Writer writers[] = {
        { "preset save", "Pad.J294Preset", [] (const juce::File& file) { return writePresetFile (file, someRecord()); } },
        { "description and tags", "Pad.J294Preset",
          [] (const juce::File& file) { return updatePresetMetadata (file, "new note", { "new" }); } },
        { "mapping file", "Current.j294midi", [&] (const juce::File& file) { return processor.midiMap.saveToFile (file); } },
        { "new preset", "Fresh.J294Preset",
          [] (const juce::File& file) { return writeNewPresetFile (file, someRecord()) == NewPresetWrite::written; } },
    };

    for (const auto& writer : writers)
    {
        SCOPED_TRACE (writer.name);
        const auto file = folder.getChildFile (writer.fileName);
        const auto isNew = juce::String (writer.name) == "new preset";
        if (! isNew)
        {
            ASSERT_TRUE (writePresetFile (file, PresetData()));
        }
        const auto before = isNew ? juce::String() : file.loadFileAsString();
        const auto namesBefore = namesIn (folder);
        {
            const FailingSyncs failing (1);
            EXPECT_FALSE (writer.write (file));
            EXPECT_GE (FailingSyncs::calls, 1);
        }
        EXPECT_EQ (file.existsAsFile(), ! isNew);
        if (! isNew)
        {
            EXPECT_EQ (file.loadFileAsString(), before);
        }
        EXPECT_EQ (namesIn (folder), namesBefore) << "a temporary file was left behind";

        // With the disk answering, the same write goes through and the folder is synced after it.
        {
            const FailingSyncs never (1000);
            EXPECT_TRUE (writer.write (file));
            EXPECT_GE (FailingSyncs::calls, 2) << "the data and the folder";
        }
        file.deleteFile();
    }
}

TEST (DurableFiles, AFailedSyncOfTheFolderIsReportedAfterTheRename)
{
    const auto folder = freshFolder ("durable");
    const auto file = folder.getChildFile ("Pad.J294Preset");
    ASSERT_TRUE (writePresetFile (file, PresetData()));
    const FailingSyncs failing (2);  // the data syncs, the folder does not
    EXPECT_FALSE (writePresetFile (file, someRecord()));
    PresetData record;
    ASSERT_TRUE (readPresetFile (file, record));
    EXPECT_EQ (record.params["vn_j294_drive_s"], 7.0f) << "the new data is in place; only its survival was not confirmed";
}

TEST (DurableFiles, TheTrashNeverMovesAnItemWhoseRecordWasNotSynced)
{
    const auto folder = freshFolder ("durable");
    const auto file = folder.getChildFile ("Pad.J294Preset");
    ASSERT_TRUE (writePresetFile (file, PresetData()));
    {
        const FailingSyncs failing (1);
        EXPECT_FALSE (moveToTrash (file));
    }
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (namesIn (userDataHome().getChildFile ("Trash/info")), juce::StringArray());

    const FailingSyncs counting (1000);
    EXPECT_TRUE (moveToTrash (file));
    EXPECT_GE (FailingSyncs::calls, 3) << "the record, then both folders of the move";
}

TEST (DurableFiles, SettingsAndFavouritesKeepTheirOldFileWhenTheSyncFails)
{
    const auto file = globalSettingsOptions().getDefaultFile();
    ASSERT_TRUE (writeGlobalSetting ("scope_style", 1));
    const auto before = file.loadFileAsString();
    const auto folder = file.getParentDirectory();
    const auto namesBefore = namesIn (folder);

    const std::pair<const char*, std::function<bool()>> writers[] = {
        { "a setting", [] { return writeGlobalSetting ("scope_style", 2); } },
        { "the favourites", [] { return saveFavourites ({ "Pad.J294Preset" }); } },
    };
    for (const auto& [name, write] : writers)
    {
        const FailingSyncs failing (1);
        EXPECT_FALSE (write()) << name;
        EXPECT_EQ (file.loadFileAsString(), before) << name;
        EXPECT_EQ (namesIn (folder), namesBefore) << name;
    }

    // What the plug-in writes, JUCE's own properties file reads back.
    ASSERT_TRUE (writeGlobalSetting ("scope_style", 2));
    ASSERT_TRUE (saveFavourites ({ "Pad.J294Preset" }));
    const auto settings = openGlobalSettings();
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getIntValue ("scope_style"), 2);
    EXPECT_EQ (loadFavourites(), juce::StringArray ("Pad.J294Preset"));
}
