// The mapping files: their bytes, loading rules, start-up fallback, saving retries and the folder move.
#include "MidiTestSupport.h"
#include "platform/DurableFiles.h"
#include "support/AsNobody.h"
#include "support/ScratchFolder.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace j294test;
using namespace ParameterIds;

namespace
{
class MappingFiles : public MapTest
{
};

// This is the XML declaration with CRLF endings and a blank line, which every expected file begins
// with before its root element.
const char* const declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";
} // namespace

// Mix 11 is bound before Drive 7, yet 7 is written first, so entries follow controller order. Each
// entry is a map element with cc and param attributes, indented two spaces, with CRLF line ends.
TEST_F (MappingFiles, SavedMapIsWrittenInControllerOrderAsJuceWritesXml)
{
    bind ({ { 11, mixId }, { 7, driveId } });
    // Neither parent folder, a nor b, exists yet.
    const auto file = juce::File (temporaryHome()).getChildFile ("a/b/My Mappings.j294midi");

    ASSERT_TRUE (map.saveToFile (file)) << "missing parent folders are created";

    EXPECT_EQ (fileBytes (file), std::string (declaration)
                                     + "<J294MIDIMAP>\r\n"
                                       "  <map cc=\"7\" param=\"vn_j294_drive_s\"/>\r\n"
                                       "  <map cc=\"11\" param=\"vn_j294_mix_s\"/>\r\n"
                                       "</J294MIDIMAP>\r\n");
    EXPECT_FALSE (map.dirty) << "saving to a file of the user's does not count as the automatic save";
}

// An empty map still writes a file, holding a self-closing root. Loading that file replaces the
// existing Drive binding with nothing.
TEST_F (MappingFiles, EmptyMapSavesAnEmptyRootAndLoadingItClearsTheMap)
{
    const auto file = juce::File (temporaryHome()).getChildFile ("empty.j294midi");
    ASSERT_TRUE (map.saveToFile (file));
    EXPECT_EQ (fileBytes (file), std::string (declaration) + "<J294MIDIMAP/>\r\n");

    bind ({ { 7, driveId } });
    ASSERT_TRUE (map.loadFromFile (file));
    EXPECT_TRUE (map.listMappings().empty());
    EXPECT_TRUE (map.dirty) << "every accepted load counts as a change, even one that maps nothing";
}

// Each case wraps its body in the root element, parses it and loads it over a map holding
// controller 100 on Depth. Every case is accepted, so the map must end with exactly the expected
// bindings and be dirty.
TEST_F (MappingFiles, LoadTable)
{
    struct Case
    {
        const char* what;
        const char* body; // children of the root element
        Mappings expected;
    };
    // The rules shown by the table: cc must be a whole number from 0 to 127, with surrounding
    // blanks allowed. A value that fails to parse binds nothing rather than falling back to 0. IDs
    // must match exactly and be mappable. For a repeated cc, the later entry wins.
    const Case cases[] = {
        { "plain entries", R"(<map cc="7" param="vn_j294_drive_s"/><map cc="11" param="vn_j294_mix_s"/>)",
          { { 7, driveId }, { 11, mixId } } },
        { "child tag in any case", R"(<MAP cc="7" param="vn_j294_drive_s"/>)", { { 7, driveId } } },
        { "blanks around the number", R"(<map cc=" 12 " param="vn_j294_drive_s"/><map cc="	5" param="vn_j294_sag_s"/>)",
          { { 5, sagId }, { 12, driveId } } },
        { "range ends", R"(<map cc="0" param="vn_j294_drive_s"/><map cc="127" param="vn_j294_sag_s"/>)",
          { { 0, driveId }, { 127, sagId } } },
        { "missing cc", R"(<map param="vn_j294_drive_s"/>)", {} },
        { "cc out of range", R"(<map cc="128" param="vn_j294_drive_s"/><map cc="-1" param="vn_j294_sag_s"/>)", {} },
        { "non-numeric cc binds nothing (not Bank Select)", R"(<map cc="abc" param="vn_j294_drive_s"/>)", {} },
        { "cc with trailing text", R"(<map cc="12abc" param="vn_j294_drive_s"/>)", {} },
        { "cc not a whole number", R"(<map cc="1.5" param="vn_j294_drive_s"/><map cc="" param="vn_j294_sag_s"/>)", {} },
        { "huge cc", R"(<map cc="4294967303" param="vn_j294_drive_s"/>)", {} },
        { "unknown, wrongly cased, missing or non-mappable IDs",
          R"(<map cc="1" param="vn_j294_nothing_s"/><map cc="2" param="VN_J294_DRIVE_S"/><map cc="3"/>)"
          R"(<map cc="4" param="vn_j294_infodump_b"/><map cc="5" param="vn_j294_mix_s"/>)",
          { { 5, mixId } } },
        { "later duplicate wins", R"(<map cc="5" param="vn_j294_drive_s"/><map cc="5" param="vn_j294_sag_s"/>)",
          { { 5, sagId } } },
        { "one parameter on two controllers", R"(<map cc="9" param="vn_j294_drive_s"/><map cc="7" param="vn_j294_drive_s"/>)",
          { { 7, driveId }, { 9, driveId } } },
        { "other elements, attributes and text ignored",
          R"(<other cc="5" param="vn_j294_drive_s"/>text<map x="1" cc="6" param="vn_j294_bias_s">inner</map>)",
          { { 6, biasId } } },
        { "nothing at all", "", {} },
    };

    for (const auto& c : cases)
    {
        bind ({ { 100, depthId } }); // replaced by every accepted document
        const auto root = juce::parseXML (juce::String ("<J294MIDIMAP>") + c.body + "</J294MIDIMAP>");
        ASSERT_NE (root, nullptr) << c.what;

        EXPECT_TRUE (map.loadFromXml (*root)) << c.what;
        EXPECT_EQ (map.listMappings(), c.expected) << c.what;
        EXPECT_TRUE (map.dirty) << c.what;
    }
}

// The root tag is matched case-insensitively, like the child tag in the table above.
TEST_F (MappingFiles, RootTagIsMatchedInAnyCase)
{
    const auto root = juce::parseXML (R"(<j294midimap><map cc="3" param="vn_j294_drive_s"/></j294midimap>)");
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (map.loadFromXml (*root));
    EXPECT_EQ (map.listMappings(), (Mappings { { 3, driveId } }));
}

// Each failure returns a failed Result carrying a fixed message and leaves both the bindings and
// dirty untouched. This covers a foreign root, unparsable text, a missing path, a folder,
// excessive nesting and excessive size.
TEST_F (MappingFiles, ForeignMissingOrBrokenDocumentsLeaveTheMapAlone)
{
    bind ({ { 100, depthId } });
    const auto folder = juce::File (temporaryHome()).getChildFile ("loads");

    // A well-formed document with a different root is already refused by loadFromXml, before any
    // file is involved.
    const auto foreign = juce::parseXML (R"(<J294><map cc="3" param="vn_j294_drive_s"/></J294>)");
    ASSERT_NE (foreign, nullptr);
    EXPECT_FALSE (map.loadFromXml (*foreign));

    writeText (folder.getChildFile ("foreign.j294midi"), R"(<J294MIDIMAPS><map cc="3" param="vn_j294_drive_s"/></J294MIDIMAPS>)");
    writeText (folder.getChildFile ("broken.j294midi"), "<J294MIDIMAP><map cc=\"3\"");
    writeText (folder.getChildFile ("text.j294midi"), "cc=3 param=vn_j294_drive_s");
    // A folder with the file's name makes reading fail.
    ASSERT_TRUE (folder.getChildFile ("folder.j294midi").createDirectory().wasOk());
    // Deep enough to overflow the stack of JUCE's recursive parser if it ever got there.
    writeText (folder.getChildFile ("deep.j294midi"),
               "<J294MIDIMAP>" + juce::String::repeatedString ("<a>", 100000) + "</J294MIDIMAP>");
    // About two million blanks (2 << 20 = 2,097,152) inside the root. This file is refused as
    // unreadable rather than reported as damaged.
    writeText (folder.getChildFile ("huge.j294midi"),
               "<J294MIDIMAP>" + juce::String::repeatedString (" ", 2 << 20) + "</J294MIDIMAP>");
    // Each failure says why, in words the help line shows.
    const std::pair<const char*, const char*> cases[] = {
        { "foreign.j294midi", "it is not a MIDI mapping file" },
        { "broken.j294midi", "the file is damaged or not a mapping file" },
        { "text.j294midi", "the file is damaged or not a mapping file" },
        { "missing.j294midi", "the file is not there" },
        { "folder.j294midi", "the file cannot be read" },
        { "deep.j294midi", "the file is damaged or not a mapping file" },
        { "huge.j294midi", "the file cannot be read" },
    };
    for (const auto& [name, reason] : cases)
    {
        const auto loaded = map.loadFromFile (folder.getChildFile (name));
        EXPECT_TRUE (loaded.failed()) << name;
        EXPECT_EQ (loaded.getErrorMessage(), reason) << name;
    }

    EXPECT_EQ (map.listMappings(), (Mappings { { 100, depthId } }));
    EXPECT_FALSE (map.dirty);
}

// Bindings at both range ends and Drive on two controllers come back unchanged after a save, a
// clear and a reload.
TEST_F (MappingFiles, SavedFileLoadsBackToTheSameBindings)
{
    const Mappings bindings { { 0, depthId }, { 7, driveId }, { 9, driveId }, { 64, bypassId }, { 127, mixId } };
    bind (bindings);
    const auto file = juce::File (temporaryHome()).getChildFile ("round.j294midi");
    ASSERT_TRUE (map.saveToFile (file));

    map.clearAll();
    ASSERT_TRUE (map.loadFromFile (file));
    EXPECT_EQ (map.listMappings(), bindings);
}

// Three saves fail in different ways. Afterwards the earlier file keeps its contents, and the
// folder holds only its three original entries, so no temporary file is left behind.
TEST_F (MappingFiles, FailedSavesSayWhyAndLeaveTheEarlierFileAlone)
{
    bind ({ { 7, driveId } });
    const auto folder = juce::File (temporaryHome()).getChildFile ("saves");
    const auto earlier = folder.getChildFile ("Earlier.j294midi");
    writeText (earlier, "earlier");
    writeText (folder.getChildFile ("plain file"), "a file where a folder belongs");
    ASSERT_TRUE (folder.getChildFile ("Taken.j294midi").createDirectory().wasOk());

    struct Case
    {
        const char* what;
        juce::File target;
        const char* reason;
    };
    const Case cases[] = {
        { "a folder in the way", folder.getChildFile ("Taken.j294midi"), "a folder of that name is in the way" },
        { "a file in place of the folder", folder.getChildFile ("plain file/Live.j294midi"), "its folder cannot be created" },
        { "the disk fills up", earlier, "the disk is full" },
    };

    // The real sync hook is kept so it can be restored. Swapping in one that sets errno to ENOSPC
    // and returns -1 makes only the save over the earlier file fail as a full disk. The hook is
    // put back after every save so later cases and tests are unaffected.
    const auto realSync = j294::durable_detail::syncDescriptor;
    for (const auto& c : cases)
    {
        if (c.target == earlier)
            j294::durable_detail::syncDescriptor = [] (int) { errno = ENOSPC; return -1; };
        const auto saved = map.saveToFile (c.target);
        j294::durable_detail::syncDescriptor = realSync;

        EXPECT_TRUE (saved.failed()) << c.what;
        EXPECT_EQ (saved.getErrorMessage(), c.reason) << c.what;
    }
    EXPECT_EQ (earlier.loadFileAsString(), "earlier");
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 3) << "no temporary file is left";
}

// The default file is saved before both folders are set to mode 0555, so it exists. As another
// user, neither saving into the locked folder nor removing the default works, and both give the
// same permission reason.
TEST_F (MappingFiles, WithoutWritePermissionSavingAndClearingTheDefaultSayWhy)
{
    bind ({ { 7, driveId } });
    // Owned by root and closed to others: nobody may create or remove a file in either.
    const j294test::ScratchFolder scratch ("locked-mappings");
    const auto locked = scratch.get();
    ASSERT_TRUE (locked.isDirectory());
    ASSERT_TRUE (map.saveToFile (defaultMapFile()));
    ::chmod (locked.getFullPathName().toRawUTF8(), 0555);
    ::chmod (midiMapFolder().getFullPathName().toRawUTF8(), 0555);

    const auto refusedWithReason = [] (const juce::Result& r) { return r.getErrorMessage() == "no permission to write in that folder"; };
    EXPECT_TRUE (j294test::passesAsNobody ([&] { return refusedWithReason (map.saveToFile (locked.getChildFile ("Live.j294midi"))); }));
    EXPECT_TRUE (j294test::passesAsNobody ([&] { return refusedWithReason (removeDefaultMapFile()); }));

    ::chmod (midiMapFolder().getFullPathName().toRawUTF8(), 0755);
    EXPECT_TRUE (defaultMapFile().existsAsFile());
    EXPECT_FALSE (locked.getChildFile ("Live.j294midi").exists());

    // As the owner: removed, and removing what is not there is no failure.
    EXPECT_TRUE (removeDefaultMapFile().wasOk());
    EXPECT_FALSE (defaultMapFile().exists());
    EXPECT_TRUE (removeDefaultMapFile().wasOk());
}

// Setting mappingFolderLookedUp first marks the first folder lookup as taken, so this lookup only
// reports the path. The config folder sits under the temporary home through XDG_CONFIG_HOME.
TEST (MappingFolder, LivesUnderTheConfigFolderWithFixedFileNames)
{
    const auto folder = j294::userConfigFolder().getChildFile ("Velloran MIDI/J294 Tenvora");
    mappingFolderLookedUp = true;
    EXPECT_EQ (midiMapFolder(), folder);
    EXPECT_EQ (currentMapFile(), folder.getChildFile ("Current.j294midi"));
    EXPECT_EQ (defaultMapFile(), folder.getChildFile ("Default.j294midi"));
    EXPECT_TRUE (juce::String (std::getenv ("XDG_CONFIG_HOME")).startsWith (temporaryHome()));
}

//==============================================================================
TEST_F (MappingFiles, AutomaticSaveWritesTheCurrentFileOnlyWhenChanged)
{
    // A fresh map is not dirty, so no Current file appears. After learning, one pass writes
    // Current and clears dirty, and the next pass has nothing to write.
    EXPECT_FALSE (map.saveCurrentIfDirty());
    EXPECT_FALSE (currentMapFile().exists());

    ASSERT_TRUE (map.armLearn (driveId));
    map.handleControllerMessage (7, 127);
    EXPECT_TRUE (map.saveCurrentIfDirty());
    EXPECT_FALSE (map.dirty);
    EXPECT_EQ (fileBytes (currentMapFile()),
               std::string (declaration) + "<J294MIDIMAP>\r\n  <map cc=\"7\" param=\"vn_j294_drive_s\"/>\r\n</J294MIDIMAP>\r\n");

    EXPECT_FALSE (map.saveCurrentIfDirty()) << "nothing changed since the last write";
}

// Each blocker makes the automatic save fail: a file where the mapping folder belongs, or a
// non-empty folder at Current's path. While blocked, every pass returns false and dirty stays set.
// The first pass after unblocking then writes the learned binding, which a newly initialised map
// reads back.
TEST_F (MappingFiles, FailedAutomaticSaveIsRetriedOnTheNextPass)
{
    struct Blocker
    {
        const char* what;
        std::function<void()> block, unblock;
    };
    const auto folder = midiMapFolder();
    const auto current = currentMapFile();
    const Blocker blockers[] = {
        { "mapping folder cannot be created",
          [&] { writeText (folder, "a file where the folder belongs"); },
          [&] { folder.deleteFile(); } },
        { "Current cannot be written",
          [&] { writeText (current.getChildFile ("keep"), "a non-empty folder where Current belongs"); },
          [&] { current.deleteRecursively(); } },
    };

    for (const auto& b : blockers)
    {
        // Each round starts with no mapping folder and a map bound to nothing.
        configMidiFolder().deleteRecursively();
        b.block();
        bind ({});
        ASSERT_TRUE (map.armLearn (driveId));
        map.handleControllerMessage (7, 127);

        EXPECT_FALSE (map.saveCurrentIfDirty()) << b.what;
        EXPECT_TRUE (map.dirty) << b.what << ": the learned binding must not be forgotten";
        EXPECT_FALSE (map.saveCurrentIfDirty()) << b.what;
        EXPECT_TRUE (map.dirty) << b.what;

        b.unblock();
        EXPECT_TRUE (map.saveCurrentIfDirty()) << b.what;
        EXPECT_FALSE (map.dirty) << b.what;

        MidiCcMap reloaded { &processor.apvts };
        reloaded.initialise();
        EXPECT_EQ (reloaded.listMappings(), (Mappings { { 7, driveId } })) << b.what;
    }
}

// initialise uses Current whenever it parses as a mapping document, even an empty one, and
// otherwise falls back to Default. A Default that does not parse gives an empty map. Whatever was
// read leaves the map clean, so nothing is written back.
TEST_F (MappingFiles, StartupReadsCurrentElseDefault)
{
    const juce::String drive7 = R"(<J294MIDIMAP><map cc="7" param="vn_j294_drive_s"/></J294MIDIMAP>)";
    const juce::String mix11 = R"(<J294MIDIMAP><map cc="11" param="vn_j294_mix_s"/></J294MIDIMAP>)";
    const juce::String notXml = "this is no mapping";
    const juce::String foreign = R"(<J294><map cc="7" param="vn_j294_drive_s"/></J294>)";
    const juce::String emptyMap = "<J294MIDIMAP/>";
    const juce::String none; // no file

    struct Case
    {
        const char* what;
        juce::String current, fallback;
        Mappings expected;
    };
    const Case cases[] = {
        { "Current wins over Default", drive7, mix11, { { 7, driveId } } },
        { "an empty Current is still the Current", emptyMap, mix11, {} },
        { "no Current", none, mix11, { { 11, mixId } } },
        { "Current not XML", notXml, mix11, { { 11, mixId } } },
        { "Current of a foreign kind", foreign, mix11, { { 11, mixId } } },
        { "Current not XML and no Default", notXml, none, {} },
        { "Default not XML", none, notXml, {} },
        { "no files", none, none, {} },
    };

    for (const auto& c : cases)
    {
        configMidiFolder().deleteRecursively();
        if (c.current.isNotEmpty())
            writeText (currentMapFile(), c.current);
        if (c.fallback.isNotEmpty())
            writeText (defaultMapFile(), c.fallback);

        MidiCcMap fresh { &processor.apvts };
        fresh.initialise();
        EXPECT_EQ (fresh.listMappings(), c.expected) << c.what;
        EXPECT_FALSE (fresh.dirty) << c.what << ": bindings just read are not written back";
        EXPECT_FALSE (fresh.saveCurrentIfDirty()) << c.what;
    }
}

//==============================================================================
namespace
{
// This is the path below the config folder where the mapping folder now lives. It is given to
// migrateMidiMapFolder together with the new folder.
const juce::String relativePart { "Velloran MIDI/J294 Tenvora" };

/** An old-layout folder in the home folder holding Current, Default and one file of the user's. */
juce::File makeOldFolder()
{
    const auto old = homeMidiFolder().getChildFile ("J294 Tenvora");
    writeText (old.getChildFile ("Current.j294midi"), "current");
    writeText (old.getChildFile ("Default.j294midi"), "default");
    writeText (old.getChildFile ("Live Set.j294midi"), "mine");
    return old;
}

class FolderMove : public ::testing::Test
{
protected:
    // Each test begins with no new folder, no old home-folder layout and no outside folder.
    void SetUp() override
    {
        configMidiFolder().deleteRecursively();
        homeMidiFolder().deleteRecursively();
        outside.deleteRecursively();
    }

    const juce::File newFolder = j294::userConfigFolder().getChildFile (relativePart);
    const juce::File outside = juce::File (temporaryHome()).getChildFile ("elsewhere");
};
} // namespace

// The move carries every file, including the user's own, and removes the old parent once it is
// left empty.
TEST_F (FolderMove, OldFolderAloneIsMovedAndItsEmptyParentRemoved)
{
    makeOldFolder();
    migrateMidiMapFolder (relativePart, newFolder);

    EXPECT_EQ (fileBytes (newFolder.getChildFile ("Current.j294midi")), "current");
    EXPECT_EQ (fileBytes (newFolder.getChildFile ("Default.j294midi")), "default");
    EXPECT_EQ (fileBytes (newFolder.getChildFile ("Live Set.j294midi")), "mine");
    EXPECT_FALSE (homeMidiFolder().exists());
}

// Only the old J294 Tenvora folder is moved. A parent that still holds another folder is kept,
// with that folder's file unchanged.
TEST_F (FolderMove, OldParentThatHoldsMoreStays)
{
    makeOldFolder();
    writeText (homeMidiFolder().getChildFile ("Other Product/Current.j294midi"), "other");

    migrateMidiMapFolder (relativePart, newFolder);

    EXPECT_EQ (fileBytes (newFolder.getChildFile ("Current.j294midi")), "current");
    EXPECT_FALSE (homeMidiFolder().getChildFile ("J294 Tenvora").exists());
    EXPECT_EQ (fileBytes (homeMidiFolder().getChildFile ("Other Product/Current.j294midi")), "other");
}

// Anything at the new path stops the move entirely, so the old folder keeps its files: a folder,
// an empty folder, a plain file or a link to nowhere. SetUp is called by hand to reset between
// cases.
TEST_F (FolderMove, NothingIsMovedWhenAnythingIsAtTheNewPlace)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> occupy;
    };
    const Case cases[] = {
        { "a folder with files", [] (const juce::File& f) { writeText (f.getChildFile ("Current.j294midi"), "new"); } },
        { "an empty folder", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory().wasOk()); } },
        { "a file", [] (const juce::File& f) { writeText (f, "new"); } },
        { "a dangling link",
          [] (const juce::File& f)
          {
              ASSERT_TRUE (f.getParentDirectory().createDirectory().wasOk());
              ASSERT_EQ (::symlink ("/nonexistent/j294", f.getFullPathName().toRawUTF8()), 0);
          } },
    };

    for (const auto& c : cases)
    {
        SetUp();
        const auto old = makeOldFolder();
        c.occupy (newFolder);

        migrateMidiMapFolder (relativePart, newFolder);

        EXPECT_EQ (fileBytes (old.getChildFile ("Current.j294midi")), "current") << c.what;
        EXPECT_FALSE (newFolder.getChildFile ("Default.j294midi").exists()) << c.what;
    }
    // The last case left its dangling link at the new path, and the move did not replace it.
    EXPECT_EQ (fileBytes (newFolder.getChildFile ("Current.j294midi")), "<unreadable>") << "the link stays a dangling link";
}

// Neither a link as the old folder nor a link as its parent is followed. The new folder is not
// created, the outside file is untouched and both links remain links.
TEST_F (FolderMove, SymbolicLinksAreNeverFollowed)
{
    // The old folder itself is a link, and then its parent is a link.
    writeText (outside.getChildFile ("J294 Tenvora/Current.j294midi"), "outside");
    ASSERT_TRUE (homeMidiFolder().createDirectory().wasOk());
    ASSERT_TRUE (outside.getChildFile ("J294 Tenvora").createSymbolicLink (homeMidiFolder().getChildFile ("J294 Tenvora"), false));

    migrateMidiMapFolder (relativePart, newFolder);
    EXPECT_FALSE (newFolder.exists());
    EXPECT_TRUE (homeMidiFolder().getChildFile ("J294 Tenvora").isSymbolicLink());

    homeMidiFolder().deleteRecursively();
    ASSERT_TRUE (outside.createSymbolicLink (homeMidiFolder(), false));

    migrateMidiMapFolder (relativePart, newFolder);
    EXPECT_FALSE (newFolder.exists());
    EXPECT_EQ (fileBytes (outside.getChildFile ("J294 Tenvora/Current.j294midi")), "outside");
    EXPECT_TRUE (homeMidiFolder().isSymbolicLink());
}

// Without an old folder nothing is created, not even the new folder's parent. An old path that is
// a plain file is treated like no folder.
TEST_F (FolderMove, NoOldFolderChangesNothing)
{
    migrateMidiMapFolder (relativePart, newFolder);
    EXPECT_FALSE (configMidiFolder().exists()) << "not even the new folder's parent is made";

    writeText (homeMidiFolder().getChildFile ("J294 Tenvora"), "a file, not a folder");
    migrateMidiMapFolder (relativePart, newFolder);
    EXPECT_FALSE (newFolder.exists());
    EXPECT_TRUE (homeMidiFolder().getChildFile ("J294 Tenvora").existsAsFile());
}

// Runs the move through the first folder lookup of the process, so it needs a process of its own.
TEST_F (FolderMove, FirstFolderLookupOfTheProcessMovesTheOldFolderOnce)
{
    // std::exchange reads and sets the flag in one step, so the move is checked only when this is
    // the process's first folder lookup. Otherwise the test is skipped.
    if (std::exchange (mappingFolderLookedUp, true))
        GTEST_SKIP() << "an earlier test in this process already ran the move; ctest runs this test alone";

    makeOldFolder();
    EXPECT_EQ (midiMapFolder(), newFolder);
    EXPECT_EQ (fileBytes (currentMapFile()), "current");
    EXPECT_FALSE (homeMidiFolder().exists());

    // Later lookups do not move again.
    newFolder.deleteRecursively();
    makeOldFolder();
    EXPECT_EQ (midiMapFolder(), newFolder);
    EXPECT_FALSE (newFolder.exists());
}
