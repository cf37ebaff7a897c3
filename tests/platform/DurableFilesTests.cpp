// Writes that survive a power cut: what every writer does when the disk cannot confirm a sync.
#include "midi/MidiCcMap.h"
#include "platform/DurableFiles.h"
#include "presets/Favourites.h"
#include "presets/GlobalSettingsFile.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/Trash.h"
#include "processor/PluginProcessor.h"
#include "support/AsNobody.h"
#include "support/FailingSyncs.h"
#include "support/ScratchFolder.h"
#include "support/TempHome.h"
#include "tools/support/ToolSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using j294test::FailingSyncs;

namespace
{
juce::File freshFolder (const juce::String& name)
{
    auto folder = presetBankRoot().getChildFile (name);
    j294tools::removeTree (folder);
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
        { "preset save", "Pad.J294Preset", [] (const juce::File& file) { return static_cast<bool> (writePresetFile (file, someRecord())); } },
        { "description and tags", "Pad.J294Preset",
          [] (const juce::File& file) { return static_cast<bool> (updatePresetMetadata (file, "new note", { "new" })); } },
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

TEST (DurableFiles, FolderSyncsTheFileSystemDoesNotOfferAreNoFailures)
{
    // Shared folders of virtual machines answer a folder's fsync with EINVAL, others with ENOTSUP:
    // the rename is all the guarantee such a file system gives. Any other error comes after the new
    // file is in place, so the write is done but unconfirmed, never "could not write".
    PluginProcessor processor;  // the mapping file needs its parameters
    const auto folder = freshFolder ("durable");
    const auto preset = folder.getChildFile ("Pad.J294Preset");
    const auto mapping = folder.getChildFile ("Live.j294midi");
    ASSERT_TRUE (writePresetFile (preset, PresetData()));

    const std::pair<int, bool> cases[] = { { EINVAL, true }, { ENOTSUP, true }, { EOPNOTSUPP, true }, { EIO, false } };
    float drive = 1.0f;
    for (const auto& [error, confirmed] : cases)
    {
        SCOPED_TRACE (std::strerror (error));
        auto record = someRecord();
        record.params["vn_j294_drive_s"] = ++drive;
        const FailingSyncs folders (1, error, true);
        const auto write = writePresetFile (preset, record);
        EXPECT_TRUE (write);
        EXPECT_EQ (write.confirmed(), confirmed);
        PresetData read;
        ASSERT_TRUE (readPresetFile (preset, read));
        EXPECT_EQ (read.params["vn_j294_drive_s"], drive) << "the new data is in place";

        EXPECT_TRUE (writeGlobalSetting ("scope_style", (int) drive)) << "the setting is saved";
        EXPECT_TRUE (processor.midiMap.saveToFile (mapping).wasOk()) << "the mapping is saved";
        EXPECT_EQ (namesIn (folder), juce::StringArray ({ "Live.j294midi", "Pad.J294Preset" })) << "nothing left behind";
    }
}

TEST (DurableFiles, AReplacingWriteGoesThroughLinksAndKeepsTheirFileMode)
{
    // A file kept in two places (a preset linked into a second folder, a dotfile manager's link) must
    // stay one file; a link that leads to no file is never replaced by one.
    const auto root = freshFolder ("links");
    const auto here = root.getChildFile ("here");
    const auto there = root.getChildFile ("there");
    ASSERT_TRUE (here.createDirectory() && there.createDirectory());
    const auto shared = there.getChildFile ("Shared.txt");
    const auto link = here.getChildFile ("Link.txt");

    struct Case
    {
        const char* name;
        std::function<void()> make;  // makes the link at "here/Link.txt" (and what it leads to)
        mode_t mode;                 // of the file it leads to; 0: no file is written
        const char* reason;
    };
    const auto pathOf = [] (const juce::File& f) { return f.getFullPathName().toStdString(); };
    const auto namesInBoth = [&]
    {
        auto names = namesIn (here);
        names.addArray (namesIn (there));
        return names;
    };
    const auto linkTo = [&] (const std::string& text, const juce::File& at) { return ::symlink (text.c_str(), pathOf (at).c_str()) == 0; };
    const Case cases[] = {
        { "relative link", [&] { linkTo ("../there/Shared.txt", link); }, 0600, "" },
        { "absolute link", [&] { linkTo (pathOf (shared), link); }, 0664, "" },
        { "chain of two", [&] { linkTo ("Middle.txt", link); linkTo ("../there/Shared.txt", here.getChildFile ("Middle.txt")); }, 0644, "" },
        { "link in the same folder", [&] { linkTo ("Real.txt", link); }, 0640, "" },
        { "link to nowhere", [&] { linkTo ("../there/Gone.txt", link); }, 0, "it is a link that leads nowhere" },
        { "loop of links", [&] { linkTo ("Link.txt", link); }, 0, "it is a link that leads nowhere" },
        { "link to a folder", [&] { linkTo ("../there", link); }, 0, "it is a link to something that is not a file" },
        { "link to a pipe", [&] { ::mkfifo (pathOf (there.getChildFile ("Pipe")).c_str(), 0644); linkTo ("../there/Pipe", link); },
          0, "it is a link to something that is not a file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (const auto& folder : { here, there })
            for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
                if (::unlink (pathOf (entry).c_str()) != 0)
                    entry.deleteRecursively();
        ASSERT_TRUE (shared.replaceWithText ("old"));
        ASSERT_TRUE (here.getChildFile ("Real.txt").replaceWithText ("old"));
        c.make();
        char before[4096] = {};
        ASSERT_GT (::readlink (pathOf (link).c_str(), before, sizeof (before) - 1), 0);

        char resolved[PATH_MAX] = {};
        const auto target = ::realpath (pathOf (link).c_str(), resolved) != nullptr ? juce::File (juce::String::fromUTF8 (resolved)) : juce::File();
        if (c.mode != 0)
        {
            ASSERT_EQ (::chmod (pathOf (target).c_str(), c.mode), 0);
            ASSERT_EQ (::chown (pathOf (target).c_str(), (uid_t) -1, 100), 0);
        }
        const auto namesBefore = namesInBoth();

        const auto write = j294::replaceFileDurably (link, "new", 3);
        EXPECT_EQ (static_cast<bool> (write), c.mode != 0);
        EXPECT_EQ (write.reason, c.reason);

        struct stat info {};
        ASSERT_EQ (::lstat (pathOf (link).c_str(), &info), 0);
        EXPECT_TRUE (S_ISLNK (info.st_mode)) << "the link stays a link";
        char after[4096] = {};
        ASSERT_GT (::readlink (pathOf (link).c_str(), after, sizeof (after) - 1), 0);
        EXPECT_STREQ (after, before) << "and leads where it led";
        EXPECT_EQ (namesInBoth(), namesBefore) << "nothing else was made or left behind";
        if (c.mode != 0)
        {
            EXPECT_EQ (target.loadFileAsString(), "new");
            ASSERT_EQ (::stat (pathOf (target).c_str(), &info), 0);
            EXPECT_EQ (info.st_mode & 07777, c.mode) << "the file keeps its mode";
            EXPECT_EQ (info.st_gid, 100u) << "and its group";
        }
        else
        {
            EXPECT_EQ (shared.loadFileAsString(), "old");
        }
    }
}

TEST (DurableFiles, ASaveRacingALinkSwapWritesTheBankPresetOrNothing)
{
    // Someone who may write into the bank (a folder shared with others, a synced folder) swaps a
    // preset link between a preset of the bank and a file outside it while saves run. Each save must
    // write the bank's preset or be refused, never the outside file.
    const auto folder = freshFolder ("race");
    const auto preset = folder.getChildFile ("Real.J294Preset");
    ASSERT_TRUE (writePresetFile (preset, PresetData()));
    const auto outside = userDataHome().getChildFile ("outside.txt");
    ASSERT_TRUE (outside.replaceWithText ("the user's own file"));
    const auto link = folder.getChildFile ("Race.J294Preset");
    const auto swapping = folder.getChildFile (".swap").getFullPathName().toStdString();
    const auto linkPath = link.getFullPathName().toStdString();
    const auto presetPath = preset.getFullPathName().toStdString();
    const auto outsidePath = outside.getFullPathName().toStdString();
    ASSERT_EQ (::symlink (presetPath.c_str(), linkPath.c_str()), 0);

    const pid_t swapper = ::fork();
    ASSERT_GE (swapper, 0);
    if (swapper == 0)
    {
        // Only system calls between fork and _exit; a stray child ends itself after a while.
        ::alarm (60);
        for (unsigned long round = 0;; ++round)
        {
            ::unlink (swapping.c_str());
            if (::symlink ((round % 2 == 0 ? outsidePath : presetPath).c_str(), swapping.c_str()) == 0)
                ::rename (swapping.c_str(), linkPath.c_str());
            // Pauses of many lengths, so that some swaps fall between a save's check and its write.
            const timespec pause { 0, (long) (round % 97) * 5000 };
            ::nanosleep (&pause, nullptr);
        }
    }

    int written = 0, refused = 0;
    for (int save = 1; save <= 400; ++save)
    {
        PresetData record;
        record.params["vn_j294_drive_s"] = (float) (save % 24);
        const auto write = writePresetFile (link, record);
        if (! write)
        {
            ++refused;
            EXPECT_TRUE (write.reason.isNotEmpty()) << "save " << save << " failed without a reason";
            continue;
        }
        ++written;
        PresetData read;
        EXPECT_TRUE (readPresetFile (preset, read) && read.params["vn_j294_drive_s"] == (float) (save % 24))
            << "save " << save << " wrote something else than the bank's preset";
    }
    ::kill (swapper, SIGKILL);
    ::waitpid (swapper, nullptr, 0);

    EXPECT_EQ (outside.loadFileAsString(), "the user's own file") << written << " saves written, " << refused << " refused";
    EXPECT_GT (written, 0);
}

TEST (DurableFiles, ModesOfNewAndReplacedFiles)
{
    const j294test::ScratchFolder scratch ("modes");
    const auto folder = scratch.get();
    ASSERT_TRUE (folder.isDirectory());
    ::chmod (folder.getFullPathName().toRawUTF8(), 0777);

    // A new file has the usual mode under the umask.
    const auto previousMask = ::umask (027);
    const auto fresh = folder.getChildFile ("Fresh.txt");
    EXPECT_TRUE (j294::replaceFileDurably (fresh, "x", 1));
    ::umask (previousMask);
    struct stat info {};
    ASSERT_EQ (::stat (fresh.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0640u);

    // An ordinary user's rewrite keeps the file's group and mode where it may set that group; where it
    // may not, the file takes the user's own group, which must not gain the old group's rights.
    struct Case
    {
        const char* name;
        gid_t group;
        mode_t mode, modeAfter;
        gid_t groupAfter;
    };
    const Case cases[] = {
        { "its own group", 65534, 0640, 0640, 65534 },
        { "a group of others, shared with it", 100, 0660, 0600, 65534 },
        { "root's group, readable by it", 0, 0640, 0600, 65534 },
        { "a group of others, no rights", 100, 0604, 0604, 65534 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto grouped = folder.getChildFile ("Grouped.txt");
        ASSERT_TRUE (grouped.replaceWithText ("old"));
        ASSERT_EQ (::chown (grouped.getFullPathName().toRawUTF8(), 65534, c.group), 0);
        ASSERT_EQ (::chmod (grouped.getFullPathName().toRawUTF8(), c.mode), 0);
        EXPECT_TRUE (j294test::passesAsNobody ([&] { return static_cast<bool> (j294::replaceFileDurably (grouped, "new", 3)); }));
        EXPECT_EQ (grouped.loadFileAsString(), "new");
        ASSERT_EQ (::stat (grouped.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, c.modeAfter);
        EXPECT_EQ (info.st_gid, c.groupAfter);
    }
}

TEST (DurableFiles, WritesIntoFoldersTheUserMayEnterButNotList)
{
    // A drop folder (mode 0333: written and entered, never listed) takes a replacing write as it
    // takes any other; its sync cannot be made, so the write is unconfirmed. A preset link that leads
    // through a folder of the bank its owner may enter but not list (0300) still leads into the bank.
    // The user is "nobody", who owns these folders; the private home is opened for the walk there.
    PluginProcessor processor;  // the mapping file needs its parameters
    const j294test::HomeOpenToOthers openHome;
    const auto inode = [] (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : (ino_t) 0;
    };
    const auto bank = freshFolder ("unlisted");
    const auto settings = globalSettingsOptions().getDefaultFile();
    const auto dropPreset = bank.getChildFile ("Drop/Pad.J294Preset");
    const auto mapping = bank.getChildFile ("Maps/Live.j294midi");
    const auto linked = bank.getChildFile ("Shared/Inner/Lead.J294Preset");
    const auto link = bank.getChildFile ("Mine/Lead.J294Preset");
    const auto freshPreset = bank.getChildFile ("Drop/Fresh.J294Preset");

    // What a write can tell of its folder's sync: settings and mapping files are only written or not.
    enum class Told
    {
        confirmed,
        syncNotMade, // the folder may not be read, so its sync was never asked for
        syncFailed,
        nothing
    };
    const auto toldBy = [] (const j294::DurableWrite& write)
    {
        return write.confirmed() ? Told::confirmed : write.syncNotMade ? Told::syncNotMade : Told::syncFailed;
    };
    const auto savePreset = [toldBy] (const juce::File& file, Told& told)
    {
        const auto write = writePresetFile (file, someRecord());
        told = toldBy (write);
        return static_cast<bool> (write);
    };

    struct Case
    {
        const char* name;
        juce::File written;  // the file the write must replace, or make
        juce::File closed;   // the folder that may not be listed
        mode_t closedMode;
        std::function<bool()> writeOld;         // as root
        std::function<bool (Told& told)> write; // as nobody
        Told told;
    };
    const Case cases[] = {
        { "SAVE over a preset in a drop folder", dropPreset, dropPreset.getParentDirectory(), 0333,
          [&] { return static_cast<bool> (writePresetFile (dropPreset, PresetData())); },
          [&] (Told& told) { return savePreset (dropPreset, told); }, Told::syncNotMade },
        { "SAVE AS into a drop folder", freshPreset, freshPreset.getParentDirectory(), 0333, [] { return true; },
          [&] (Told& told)
          {
              const auto made = writeNewPresetFile (freshPreset, someRecord());
              told = made == NewPresetWrite::writtenUnsynced ? Told::syncNotMade : Told::confirmed;
              return made == NewPresetWrite::written || made == NewPresetWrite::writtenUnsynced;
          },
          Told::syncNotMade },
        { "the settings file in a drop folder", settings, settings.getParentDirectory(), 0333,
          [] { return writeGlobalSetting ("scope_style", 1); }, [] (Told&) { return writeGlobalSetting ("scope_style", 2); },
          Told::nothing },
        { "a mapping file in a drop folder", mapping, mapping.getParentDirectory(), 0333,
          [&] { return processor.midiMap.saveToFile (mapping).wasOk(); },
          [&] (Told&) { return processor.midiMap.saveToFile (mapping).wasOk(); }, Told::nothing },
        { "SAVE through a link below a folder not listed", linked, bank.getChildFile ("Shared"), 0300,
          [&] { return static_cast<bool> (writePresetFile (linked, PresetData())); },
          [&] (Told& told) { return savePreset (link, told); }, Told::confirmed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = c.written.getParentDirectory();
        ASSERT_TRUE (folder.createDirectory() && link.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.writeOld());
        for (const auto& item : { folder, c.closed, link.getParentDirectory() })
            ASSERT_EQ (::chown (item.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        if (c.written.existsAsFile())
        {
            ASSERT_EQ (::chown (c.written.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        }
        if (c.written == linked)
        {
            ASSERT_EQ (::symlink ("../Shared/Inner/Lead.J294Preset", link.getFullPathName().toRawUTF8()), 0);
        }
        const auto before = inode (c.written);
        ASSERT_EQ (::chmod (c.closed.getFullPathName().toRawUTF8(), c.closedMode), 0);

        EXPECT_TRUE (j294test::passesAsNobody ([&]
        {
            auto told = Told::nothing;
            const auto written = c.write (told);
            const auto ok = written && (c.told == Told::nothing || told == c.told);
            if (! ok)
                std::fprintf (stderr, "%s: written %d, told %d\n", c.name, (int) written, (int) told);
            return ok;
        }));

        ASSERT_EQ (::chmod (c.closed.getFullPathName().toRawUTF8(), 0755), 0);
        EXPECT_NE (inode (c.written), before) << "the new file stands there";
        auto expected = c.written == freshPreset ? juce::StringArray (freshPreset.getFileName(), dropPreset.getFileName())
                                                 : juce::StringArray (c.written.getFileName());
        // The settings' lock file stays beside them for the next change.
        if (c.written == settings)
            expected.add (settings.getFileName() + ".lock");
        EXPECT_EQ (namesIn (folder), expected) << "nothing left behind";
    }
}

TEST (DurableFiles, TemporaryNamesFitBesideTheLongestName)
{
    PluginProcessor processor;
    const auto folder = freshFolder ("durable");
    const auto longest = juce::String::repeatedString ("m", 255 - (int) juce::String (".j294midi").length()) + ".j294midi";
    ASSERT_EQ (longest.getNumBytesAsUTF8(), 255u);
    const auto mapping = folder.getChildFile (longest);
    for (int save = 0; save < 2; ++save)
        EXPECT_TRUE (processor.midiMap.saveToFile (mapping).wasOk()) << "save " << save;
    EXPECT_EQ (namesIn (folder), juce::StringArray (longest));

    const auto temporary = j294::temporarySiblingOf (mapping);
    EXPECT_EQ (temporary.getParentDirectory(), folder);
    EXPECT_TRUE (temporary.getFileName().startsWith (".j294-"));
    EXPECT_EQ (temporary.getFileName().length(), 14);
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
