// Whatever stands where a file of the user's belongs (a pipe, a device, a folder, a huge file, a
// link to any of them, a file the user may not read) is refused promptly by every reader, and is
// never replaced by a default.
#include "midi/MidiCcMap.h"
#include "platform/ProductConstants.h"
#include "platform/UserFileRead.h"
#include "presets/BankIndex.h"
#include "presets/GlobalSettingsFile.h"
#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "processor/PluginProcessor.h"
#include "support/PromptCall.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Each value is one thing place() can put at a path; allKinds is indexed by these values, so the
// two must stay in the same order.
enum class Kind
{
    regular,
    linkToRegular,
    empty,
    overLimit,
    pipe,
    linkToDevice,
    folder,
    danglingLink,
    linkLoop,
    noPermission
};

struct KindRow
{
    Kind kind;
    const char* name;
};

// Indexed by (int) Kind in the classifier test, so the rows follow the enum's order exactly.
const KindRow allKinds[] = {
    { Kind::regular, "regular file" },        { Kind::linkToRegular, "link to a regular file" },
    { Kind::empty, "empty file" },            { Kind::overLimit, "file over the limit" },
    { Kind::pipe, "named pipe" },             { Kind::linkToDevice, "link to /dev/zero" },
    { Kind::folder, "folder" },               { Kind::danglingLink, "dangling link" },
    { Kind::linkLoop, "link loop" },          { Kind::noPermission, "file without read permission" },
};

// The root user ignores permission bits, so every test skips the noPermission kind when this is
// true.
bool runningAsRoot()
{
    return ::geteuid() == 0;
}

/** Removes whatever place put there, without following links. */
void clear (const juce::File& at)
{
    const auto path = at.getFullPathName().toRawUTF8();
    struct stat info {};
    // lstat rather than stat, so a dangling link or a link loop is still found and removed itself;
    // nothing at the path means nothing to do.
    if (::lstat (path, &info) != 0)
        return;
    // Only a real folder is removed recursively; a link to anything is unlinked, so what it points
    // at is never followed into.
    if (S_ISDIR (info.st_mode))
        at.deleteRecursively();
    else
        ::unlink (path);
    // The sibling written for linkToRegular is removed too, so the next kind placed starts from an
    // empty folder.
    at.getSiblingFile ("target-of-link").deleteFile();
}

/** Puts the kind at the path; regular content is the given bytes, an over-limit file is those bytes
    followed by newlines up to one byte past the limit, so that only its size is wrong. */
void place (Kind kind, const juce::File& at, const juce::MemoryBlock& regularBytes, juce::int64 limit)
{
    // The path is cleared first, since a kind such as a folder or a link loop left there would
    // make the creation below fail.
    clear (at);
    at.getParentDirectory().createDirectory();
    const auto path = at.getFullPathName();
    // ASSERT_TRUE inside the lambda returns only from the lambda, so a failed write is reported
    // and place() goes on.
    const auto writeBytes = [] (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    };

    switch (kind)
    {
        case Kind::regular:
            writeBytes (at, regularBytes);
            break;
        case Kind::linkToRegular:
        {
            const auto target = at.getSiblingFile ("target-of-link");
            writeBytes (target, regularBytes);
            ASSERT_TRUE (target.createSymbolicLink (at, true));
            break;
        }
        case Kind::empty:
            ASSERT_TRUE (at.create().wasOk());
            break;
        case Kind::overLimit:
        {
            auto bytes = regularBytes;
            // Growing keeps the given bytes and only the new tail is set to newlines; with limit
            // 16 and sixteen bytes given, the file is seventeen bytes, the last one a newline.
            bytes.setSize ((size_t) limit + 1, false);
            std::memset (static_cast<char*> (bytes.getData()) + regularBytes.getSize(), '\n',
                         bytes.getSize() - regularBytes.getSize());
            writeBytes (at, bytes);
            break;
        }
        case Kind::pipe:
            ASSERT_EQ (::mkfifo (path.toRawUTF8(), 0644), 0);
            break;
        case Kind::linkToDevice:
            ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (at, true));
            break;
        case Kind::folder:
            ASSERT_TRUE (at.createDirectory());
            break;
        case Kind::danglingLink:
            // The link points at a sibling named "nowhere" that is never created.
            ASSERT_TRUE (at.getSiblingFile ("nowhere").createSymbolicLink (at, true));
            break;
        case Kind::linkLoop:
            // The link points at its own path, so resolving it can never end.
            ASSERT_EQ (::symlink (path.toRawUTF8(), path.toRawUTF8()), 0);
            break;
        case Kind::noPermission:
            writeBytes (at, regularBytes);
            // Mode 0 takes away every permission bit, including the owner's read bit.
            ASSERT_EQ (::chmod (path.toRawUTF8(), 0), 0);
            break;
    }
}

/** What lstat says stands at the path: its type and inode, to tell that nothing replaced it. */
std::pair<mode_t, ino_t> identity (const juce::File& at)
{
    struct stat info {};
    if (::lstat (at.getFullPathName().toRawUTF8(), &info) != 0)
        return { 0, 0 };
    // Only the file-type bits of the mode are kept, so a changed permission does not count, but a
    // different type or a new inode does; nothing at the path gives {0, 0}.
    return { info.st_mode & S_IFMT, info.st_ino };
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes));
    return bytes;
}

juce::File scratch (const juce::String& name)
{
    return juce::File (j294test::temporaryHome()).getChildFile ("scratch").getChildFile (name);
}

// The bytes come from a file written by writeXmlSafely, so the readers get exactly what the
// program itself would write; a non-zero width adds the extra element readDefaultWindowWidth looks
// for.
juce::MemoryBlock presetBytes (int width = 0)
{
    const auto file = scratch ("made.J294Preset");
    file.getParentDirectory().createDirectory();
    juce::XmlElement root (ProductNames::modelName);
    root.setAttribute ("fmt", 1);
    auto* param = root.createNewChildElement (PresetFileTags::paramTag);
    param->setAttribute ("id", ParameterIds::mixId);
    param->setAttribute ("value", 0.25);
    if (width != 0)
    {
        auto* extra = root.createNewChildElement (PresetFileTags::extraTag);
        extra->setAttribute ("id", StateKeys::widthKey);
        extra->setAttribute ("value", width);
    }
    EXPECT_TRUE (writeXmlSafely (file, root));
    return bytesOf (file);
}

juce::MemoryBlock mappingBytes()
{
    juce::XmlElement root (MidiCcMap::rootTag);
    auto* map = root.createNewChildElement ("map");
    map->setAttribute ("cc", 7);
    map->setAttribute ("param", ParameterIds::mixId);
    const auto text = root.toString();
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// A real setting is written to get genuine settings bytes, then the file is deleted so the test
// starts with nothing at that path.
juce::MemoryBlock settingsBytes()
{
    EXPECT_TRUE (writeGlobalSetting ("tooltip_on", 1));
    const auto file = globalSettingsOptions().getDefaultFile();
    auto bytes = bytesOf (file);
    file.deleteFile();
    return bytes;
}

/** Whether a reader is expected to get the content of a file of this kind. */
bool readable (Kind kind, bool followsLinks)
{
    return kind == Kind::regular || (kind == Kind::linkToRegular && followsLinks);
}

/** Kinds that stand at the path and cannot be read: none of them may be replaced by a writer. */
bool standsUnreadable (Kind kind, bool followsLinks)
{
    // An empty file is left out because the reader answers ok for it, so it is not among the kinds
    // that stand there unreadable.
    return ! readable (kind, followsLinks) && kind != Kind::empty;
}
} // namespace

TEST (UserFiles, ReaderClassifiesEveryKindAtTheLimitsEdge)
{
    // Sixteen bytes of 'a' sit exactly at the limit, so the regular kind is accepted and
    // overLimit, one byte more, is refused only for its size.
    constexpr juce::int64 limit = 16;
    const auto at = scratch ("probe");
    juce::MemoryBlock exactlyAtLimit (limit, true);
    std::memset (exactlyAtLimit.getData(), 'a', (size_t) limit);

    using S = j294::FileReadStatus;
    struct Row
    {
        Kind kind;
        S follow, refuse;
    };
    // The first status column is for Links::follow, the second for Links::refuse; a dangling link
    // counts as missing when followed but unreadable when links are refused.
    const Row rows[] = {
        { Kind::regular, S::ok, S::ok },
        { Kind::linkToRegular, S::ok, S::unreadable },
        { Kind::empty, S::ok, S::ok },
        { Kind::overLimit, S::unreadable, S::unreadable },
        { Kind::pipe, S::unreadable, S::unreadable },
        { Kind::linkToDevice, S::unreadable, S::unreadable },
        { Kind::folder, S::unreadable, S::unreadable },
        { Kind::danglingLink, S::missing, S::unreadable },
        { Kind::linkLoop, S::unreadable, S::unreadable },
        { Kind::noPermission, S::unreadable, S::unreadable },
    };

    // Before anything is placed, the path reads as missing and somethingAt finds nothing.
    EXPECT_EQ (j294::readUserFile (at, limit, j294::Links::follow).status, S::missing);
    EXPECT_FALSE (j294::somethingAt (at));

    for (const auto& row : rows)
    {
        if (row.kind == Kind::noPermission && runningAsRoot())
            continue;
        // The name is looked up by the enum's value, which relies on allKinds keeping the enum's
        // order.
        SCOPED_TRACE (allKinds[(int) row.kind].name);
        place (row.kind, at, exactlyAtLimit, limit);
        EXPECT_TRUE (j294::somethingAt (at));

        for (const auto links : { j294::Links::follow, j294::Links::refuse })
        {
            // The read goes through j294test::promptly with the path it touches, and its result is
            // what readUserFile returned.
            const auto read = j294test::promptly ({ at }, "readUserFile", [&] { return j294::readUserFile (at, limit, links); });
            EXPECT_EQ (read.status, links == j294::Links::follow ? row.follow : row.refuse);
            // (JUCE compares two empty blocks with a null memcmp, which the sanitizer refuses.)
            if (read.ok() && row.kind == Kind::empty)
            {
                EXPECT_TRUE (read.data.isEmpty());
            }
            else if (read.ok())
            {
                // Any other successful read must hold exactly the sixteen bytes placed.
                EXPECT_EQ (read.data, exactlyAtLimit);
            }
        }
        clear (at);
    }
}

TEST (UserFiles, EveryReaderRefusesWhatItCannotReadPromptly)
{
    // The instance is built first because the mapping table resolves parameter ids through its
    // parameters.
    PluginProcessor processor;  // the mapping table needs the parameters
    const auto bank = presetBankRoot();

    struct EntryPoint
    {
        const char* name;
        juce::File path;
        juce::int64 limit;
        juce::MemoryBlock regularBytes;
        bool followsLinks;
        std::function<bool()> readsContent;
    };

    const auto presetPath = bank.getChildFile ("Pack/Warm.J294Preset");
    const auto mappingPath = scratch ("Picked.j294midi");
    const auto scanFolder = bank.getChildFile ("Scanned");
    const auto scannedPath = scanFolder.getChildFile ("x.J294Preset");

    // Each entry gives the path a reader uses, the size limit to build the over-limit file with,
    // valid bytes for it, and a call that is true only when those bytes were actually taken in.
    const EntryPoint entryPoints[] = {
        // Each link placed in the bank leads to a sibling inside it, which the bank's link rule reads.
        { "readPresetFile", presetPath, PresetFileLimits::maxPresetFileBytes, presetBytes(), true,
          [&]
          {
              PresetData record;
              // Finding the mix parameter in the record proves the content was parsed, not just
              // that the call succeeded.
              return readPresetFile (presetPath, record) && record.params.count (ParameterIds::mixId) == 1;
          } },
        { "readDefaultWindowWidth", defaultPresetFile(), PresetFileLimits::maxPresetFileBytes, presetBytes (1200), true,
          [] { return readDefaultWindowWidth() == 1200; } },
        { "MidiCcMap::loadFromFile", mappingPath, PresetFileLimits::maxPresetFileBytes, mappingBytes(), true,
          [&]
          {
              processor.midiMap.clearAll();
              return processor.midiMap.loadFromFile (mappingPath) && processor.midiMap.listMappings().size() == 1;
          } },
        { "openGlobalSettings", globalSettingsOptions().getDefaultFile(), 4 << 20, settingsBytes(), true,
          []
          {
              const auto settings = openGlobalSettings();
              return settings != nullptr && settings->getIntValue ("tooltip_on") == 1;
          } },
        { "bank scan", scannedPath, PresetFileLimits::maxPresetFileBytes, presetBytes(), true,
          [&]
          {
              BankIndex index;
              // The scan finds only the one file placed in the folder, so exactly one entry is
              // expected and it must report a good read.
              rebuildIndex (scanFolder, nullptr, index, nullptr, BankScan::readBudget);
              return index.entries.size() == 1 && index.entries[0].readOk;
          } },
    };

    for (const auto& entry : entryPoints)
    {
        for (const auto& kind : allKinds)
        {
            if (kind.kind == Kind::noPermission && runningAsRoot())
                continue;
            SCOPED_TRACE (juce::String (entry.name) + " on a " + kind.name);
            place (kind.kind, entry.path, entry.regularBytes, entry.limit);
            // The content must arrive exactly for the kinds readable() names, and be refused for
            // every other kind.
            EXPECT_EQ (j294test::promptly ({ entry.path }, entry.name, entry.readsContent), readable (kind.kind, entry.followsLinks));
            clear (entry.path);
        }
    }
}

TEST (UserFiles, DefaultsAreNeverWrittenOverWhatCannotBeRead)
{
    struct Writer
    {
        const char* name;
        juce::File path;
        juce::int64 limit;
        juce::MemoryBlock regularBytes;
        bool followsLinks;
        std::function<bool()> write;
    };

    const Writer writers[] = {
        { "storeDefaultWindowWidth", defaultPresetFile(), PresetFileLimits::maxPresetFileBytes, presetBytes(), true,
          [] { return storeDefaultWindowWidth (1000); } },
        { "writeGlobalSetting", globalSettingsOptions().getDefaultFile(), 4 << 20, settingsBytes(), true,
          [] { return writeGlobalSetting ("scope_style", 0); } },
    };

    for (const auto& writer : writers)
    {
        for (const auto& kind : allKinds)
        {
            // Only kinds that stand unreadable are tried, since a writer is free to create a file
            // where nothing readable stands.
            if (! standsUnreadable (kind.kind, writer.followsLinks) || (kind.kind == Kind::noPermission && runningAsRoot()))
                continue;
            SCOPED_TRACE (juce::String (writer.name) + " on a " + kind.name);
            place (kind.kind, writer.path, writer.regularBytes, writer.limit);
            // Type and inode are taken before the write so that any replacement, even by the same
            // type, is caught afterwards.
            const auto before = identity (writer.path);
            // The write must report failure rather than put a default file in place.
            EXPECT_FALSE (j294test::promptly ({ writer.path }, writer.name, writer.write));
            EXPECT_EQ (identity (writer.path), before);
            clear (writer.path);
        }
    }
}

TEST (UserFiles, AnInstanceStartsWithDefaultsBesideUnreadableStartupFiles)
{
    // The Default preset, the current and default mappings and the settings file are all read while
    // the host creates an instance: every kind at all four places at once.
    const juce::File places[] = { defaultPresetFile(), currentMapFile(), defaultMapFile(),
                                  globalSettingsOptions().getDefaultFile() };

    for (const auto& kind : allKinds)
    {
        // Passing false means a link to a regular file also counts as unreadable here, so instance
        // creation is tried beside links as well.
        if (! standsUnreadable (kind.kind, false) || (kind.kind == Kind::noPermission && runningAsRoot()))
            continue;
        SCOPED_TRACE (kind.name);

        std::vector<std::pair<mode_t, ino_t>> before;
        for (const auto& at : places)
        {
            // The same mapping bytes and preset limit are placed at all four paths, so every
            // startup read meets the same kind at once.
            place (kind.kind, at, mappingBytes(), PresetFileLimits::maxPresetFileBytes);
            before.push_back (identity (at));
        }

        const auto mix = j294test::promptly ({ std::begin (places), std::end (places) }, "creating an instance", []
        {
            PluginProcessor processor;
            return processor.apvts.getRawParameterValue (ParameterIds::mixId)->load();
        });
        // Mix must read 0.0 once the instance is created beside these files.
        EXPECT_EQ (mix, 0.0f);

        for (size_t i = 0; i < std::size (places); ++i)
        {
            // Creating the instance must leave every one of the four paths exactly as it was
            // placed.
            EXPECT_EQ (identity (places[i]), before[i]) << places[i].getFullPathName();
            clear (places[i]);
        }
    }
}
