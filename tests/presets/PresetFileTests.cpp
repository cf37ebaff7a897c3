// The preset file format on disk: bytes, reading rules, safe writes, metadata updates and the
// Default preset's stored window width.
#include "PresetTestSupport.h"

#include "presets/PresetBank.h"
#include "presets/PresetFile.h"
#include "presets/PresetRules.h"
#include "presets/SavePlanning.h"
#include "support/AsNobody.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

using namespace presettest;

namespace
{
// Replaces the file's contents with the raw bytes and returns the same file, so a test can write
// and keep it in one expression.
juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& block)
{
    file.replaceWithData (block.getData(), block.getSize());
    return file;
}

// Stores the XML in the wrapped form built by wrap, which the reading tests accept as a preset
// file.
juce::File writeWrapped (const juce::File& file, const std::string& xml)
{
    return writeBytes (file, wrap (xml));
}

// The values include a negative fraction and one well above 1, so the read-back comparison checks
// that numbers survive a write exactly.
PresetData sampleRecord()
{
    PresetData record;
    record.name = "Warm Pad";
    record.note = "A soft one";
    record.tags = { "Warm", "Pad" };
    record.params["vn_j294_mix_s"] = 0.5f;
    record.params["vn_j294_depth_s"] = -3.25f;
    record.params["vn_j294_drive_s"] = 12.0f;
    return record;
}

/** Entries of folder that are not the given names: leftovers such as temporary files. */
juce::StringArray entriesBesides (const juce::File& folder, const juce::StringArray& expected)
{
    // Collects every entry listTree reports under the folder that is not expected. Tests assert
    // the result is empty to show that a save left nothing else, such as a temporary file, behind.
    juce::StringArray others;
    for (const auto& name : listTree (folder))
        if (! expected.contains (name))
            others.add (name);
    return others;
}
} // namespace

TEST (PresetFile, WrittenBytesFollowTheStateWrapping)
{
    const auto folder = scratchFolder();
    const auto file = folder.getChildFile ("Warm Pad.J294Preset");
    ASSERT_TRUE (writePresetFile (file, sampleRecord()));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto* data = static_cast<const char*> (bytes.getData());
    ASSERT_GT (bytes.getSize(), 9u);
    // Layout checked here: four magic bytes, a four-byte little-endian count, the XML text, then
    // one zero byte. The count covers only the text, so it equals the total size minus 9 (eight
    // header bytes plus the zero); a 109-byte file stores 100.
    EXPECT_EQ (std::string (data, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (data + 4), (juce::uint32) bytes.getSize() - 9);
    EXPECT_EQ (data[bytes.getSize() - 1], 0);

    // The text starts after the eight-byte header and stops before the trailing zero.
    const auto text = juce::String::fromUTF8 (data + 8, (int) bytes.getSize() - 9);
    // The whole document is written on one line, with no carriage returns or line feeds.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <J294 fmt=\"1\">")) << text;

    // Parameters in ascending ID order, then name, note and tags.
    const juce::StringArray order { "vn_j294_depth_s", "vn_j294_drive_s", "vn_j294_mix_s",
                                    "\"j294_presetname\" value=\"Warm Pad\"",
                                    "\"j294_presetnote\" value=\"A soft one\"",
                                    "\"j294_presettags\" value=\"Warm, Pad\"" };
    // Starting below every index lets the first piece pass wherever it sits. A missing piece has
    // indexOf -1, so it fails the greater-than check.
    int last = -1;
    for (const auto& piece : order)
    {
        const auto at = text.indexOf (piece);
        EXPECT_GT (at, last) << piece;
        last = at;
    }

    // Reading the file back restores the name, note, tags and every parameter value exactly.
    PresetData read;
    ASSERT_TRUE (readPresetFile (file, read));
    EXPECT_EQ (read.name, "Warm Pad");
    EXPECT_EQ (read.note, "A soft one");
    EXPECT_EQ (read.tags, juce::StringArray ({ "Warm", "Pad" }));
    EXPECT_EQ (read.params, sampleRecord().params);
    EXPECT_EQ (entriesBesides (folder, { "Warm Pad.J294Preset" }), juce::StringArray());
}

TEST (PresetFile, WhatIsNoPresetLeavesTheRecordUntouched)
{
    const auto folder = scratchFolder();
    const std::string valid = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <J294 fmt=\"1\"/>";

    const auto full = wrap (valid);
    // The valid text is far shorter than 65536 bytes, so clearing the two low bytes of the
    // little-endian count declares a length of zero. The text itself is still present.
    juce::MemoryBlock wrongLength = full;
    static_cast<char*> (wrongLength.getData())[4] = 0;
    static_cast<char*> (wrongLength.getData())[5] = 0;

    struct Case
    {
        const char* label;
        juce::MemoryBlock bytes;
    };
    // Each case is bytes that must not read as a preset. They include a header whose count
    // promises text that never follows, text cut short before its end, a root other than J294, and
    // content that is not XML.
    const Case cases[] = {
        { "empty", {} },
        { "plain XML", juce::MemoryBlock (valid.data(), valid.size()) },
        { "header only", juce::MemoryBlock ("VC2!\x10\0\0\0", 8) },
        { "zero length", wrongLength },
        { "truncated text", juce::MemoryBlock (full.getData(), 30) },
        { "garbage", juce::MemoryBlock ("VC2!\x05\0\0\0\xff\xfe\x01<<", 13) },
        { "other root", wrap ("<PRESET fmt=\"1\"/>") },
        { "not XML", wrap ("hello there") },
    };

    for (const auto& c : cases)
    {
        const auto file = writeBytes (folder.getChildFile ("case.J294Preset"), c.bytes);
        PresetData record;
        // A failed read must leave every field as it was; the name serves as the marker for that.
        record.name = "untouched";
        EXPECT_FALSE (readPresetFile (file, record)) << c.label;
        EXPECT_EQ (record.name, "untouched") << c.label;
    }

    PresetData record;
    // A file that does not exist and a folder are both refused.
    EXPECT_FALSE (readPresetFile (folder.getChildFile ("missing.J294Preset"), record));
    EXPECT_FALSE (readPresetFile (folder, record));
}

TEST (PresetFile, ReadingRules)
{
    const auto folder = scratchFolder();
    // The preset's name comes from the file name, not from the stored name EXTRA. A lowercase root
    // is still accepted, and its fmt is read.
    const auto file = writeWrapped (folder.getChildFile ("Real Name.J294Preset"),
        "<j294 fmt=\"3\">"
        "<PARAM value=\"1\"/><PARAM id=\"\" value=\"1\"/><PARAM id=\"noValue\"/>"
        "<PARAM id=\"nan\" value=\"nan\"/><PARAM id=\"inf\" value=\"-inf\"/><PARAM id=\"huge\" value=\"1e300\"/>"
        "<PARAM id=\"vast\" value=\"1e99999999999\"/><PARAM id=\"tiny\" value=\"-2e-99999999999\"/>"
        "<PARAM id=\"twice\" value=\"1\"/><PARAM id=\"twice\" value=\"2.5\"/><PARAM id=\"text\" value=\"abc\"/>"
        "<EXTRA id=\"j294_presetname\" value=\"Stored Name\"/>"
        "<EXTRA id=\"J294_PRESETNOTE\" value=\"wrong case\"/>"
        "<EXTRA id=\"j294_presetnote\" value=\"first\"/><EXTRA id=\"j294_presetnote\" value=\"second\"/>"
        "<EXTRA id=\"j294_presettags\" value=\" a ,, ,b,  c \"/>"
        "<OTHER id=\"twice\" value=\"9\"/>"
        "</j294>");

    // PARAM entries without an id, with an empty id, or without a value are skipped. So are values
    // that are not finite or that overflow a float, from 1e300 upward. A repeated id keeps its
    // last value, and a value that is not a number reads as 0. A vast negative exponent underflows
    // to zero. EXTRA ids match case-sensitively, the last note wins, tags are split and trimmed,
    // and OTHER elements never add parameters.
    PresetData record;
    ASSERT_TRUE (readPresetFile (file, record));
    EXPECT_EQ (record.name, "Real Name");
    EXPECT_EQ (record.fmt, 3);
    EXPECT_EQ (record.note, "second");
    EXPECT_EQ (record.tags, juce::StringArray ({ "a", "b", "c" }));
    // The map comparison uses ==, under which -0.0f equals 0.0f, so it does not check the sign of
    // the underflowed value.
    const std::map<juce::String, float> expected { { "twice", 2.5f }, { "text", 0.0f }, { "tiny", -0.0f } };
    EXPECT_EQ (record.params, expected);
    for (const auto& [id, value] : record.params)
        EXPECT_TRUE (std::isfinite (value)) << id;

    // Reading into the same record resets what the file lacks: fmt falls back to 1, and the
    // earlier note and tags are cleared.
    const auto bare = writeWrapped (folder.getChildFile ("Bare.J294Preset"), "<J294/>");
    ASSERT_TRUE (readPresetFile (bare, record));
    EXPECT_EQ (record.fmt, 1);
    EXPECT_TRUE (record.tags.isEmpty());
    EXPECT_TRUE (record.note.isEmpty());
}

TEST (PresetFile, FailedWritesChangeNothingAndLeaveNoTemporaryFile)
{
    const auto folder = scratchFolder();
    const auto existing = makeFile (folder, "Keep.J294Preset", "old");
    const auto asFolder = folder.getChildFile ("Folder.J294Preset");
    asFolder.createDirectory();

    // A folder carrying the preset extension is reported by checkSaveTarget and refused by the
    // write, and it stays a folder.
    EXPECT_EQ (checkSaveTarget (asFolder), "\"Folder.J294Preset\" is a folder on disk, not a preset. Move it or remove it, then try again.");
    EXPECT_FALSE (writePresetFile (asFolder, sampleRecord()));
    EXPECT_TRUE (asFolder.isDirectory());

    // Writing twice over an existing file checks that replacement works when the target is already
    // there.
    ASSERT_TRUE (writePresetFile (existing, sampleRecord()));
    ASSERT_TRUE (writePresetFile (existing, sampleRecord()));

    // A parent that cannot be created: nothing written anywhere.
    makeFile (folder, "blocker");
    // blocker is a plain file, so blocker/inner cannot be made as a folder, and the write fails.
    EXPECT_FALSE (writePresetFile (folder.getChildFile ("blocker/inner/X.J294Preset"), sampleRecord()));

    EXPECT_EQ (entriesBesides (folder, { "Keep.J294Preset", "Folder.J294Preset", "blocker" }), juce::StringArray());
    // For a missing parent, checkSaveTarget reports nothing. Whether a parent may be made is
    // settled by the write, which below creates one only inside the bank.
    EXPECT_EQ (checkSaveTarget (folder.getChildFile ("missing/missing.J294Preset")), "");

    // A missing parent inside the bank is created; outside it, none is.
    EXPECT_TRUE (writePresetFile (presetBankRoot().getChildFile ("new/deeper/P.J294Preset"), sampleRecord()));
    EXPECT_TRUE (presetBankRoot().getChildFile ("new/deeper/P.J294Preset").existsAsFile());
    EXPECT_FALSE (writePresetFile (folder.getChildFile ("new/deeper/P.J294Preset"), sampleRecord()));
    // The refused write left no partly created parent behind.
    EXPECT_FALSE (folder.getChildFile ("new").exists());
}

TEST (PresetFile, TheLongestNameTheRulesAllowSavesEveryTime)
{
    // The hidden temporary sibling beside the file must stay within the file system's 255 bytes
    // whatever the preset's name is.
    const auto folder = scratchFolder();
    // Gives the name exactly the bytes the limit leaves after the extension. The two asserts
    // confirm this is the longest name validatePresetName accepts.
    const auto limit = PresetLimits::nameAndExtensionBytes - (int) juce::String (".J294Preset").getNumBytesAsUTF8();
    const auto name = juce::String::repeatedString ("n", limit);
    ASSERT_EQ (validatePresetName (name), "");
    ASSERT_NE (validatePresetName (name + "n"), "");

    const auto file = folder.getChildFile (name + ".J294Preset");
    // Every save after the first replaces an existing file with this longest name, and each one
    // must succeed.
    for (int save = 0; save < 8; ++save)
        ASSERT_TRUE (writePresetFile (file, sampleRecord())) << "save " << save;
    EXPECT_EQ (entriesBesides (folder, { file.getFileName() }), juce::StringArray());
}

TEST (PresetFile, ReadOnlyTargetIsRefusedForOrdinaryUsers)
{
    // Root may write anything, so the check runs as the unprivileged "nobody".
    const j294test::ScratchFolder scratch ("readonly");
    const auto folder = scratch.get();
    ASSERT_TRUE (folder.isDirectory());
    // The folder is opened to everyone, so nobody can create files in it. Only the file's own
    // read-only mode can then cause the refusal.
    const auto file = makeFile (folder, "Locked.J294Preset", "old");
    ::chmod (folder.getFullPathName().toRawUTF8(), 0777);
    ::chmod (file.getFullPathName().toRawUTF8(), 0444);

    EXPECT_TRUE (j294test::passesAsNobody ([&]
    {
        // The message names the preset without its extension.
        const bool messageOk = checkSaveTarget (file) == "\"Locked\" is locked (read-only). Unlock it, then save again.";
        const bool refused = ! writePresetFile (file, sampleRecord());
        return messageOk && refused;
    }));
    // The file keeps its old contents, and nothing else appears beside it.
    EXPECT_EQ (file.loadFileAsString(), "old");
    EXPECT_EQ (entriesBesides (folder, { "Locked.J294Preset" }), juce::StringArray());
}

TEST (PresetFile, UpdateMetadataKeepsEverythingElse)
{
    const auto folder = scratchFolder();
    const auto file = writeWrapped (folder.getChildFile ("Meta.J294Preset"),
        "<J294 fmt=\"1\"><PARAM id=\"p\" value=\"0.25\"/>"
        "<EXTRA id=\"j294_presetnote\" value=\"one\"/><EXTRA id=\"vn_j294_wwidth\" value=\"900\"/>"
        "<EXTRA id=\"j294_presetnote\" value=\"two\"/><CUSTOM keep=\"yes\"/></J294>");

    // The note is trimmed, and the tags are trimmed with the empty one dropped, as the read-back
    // below shows.
    ASSERT_TRUE (updatePresetMetadata (file, "  Saved in MID mode. New words ", { "x", " y ", "" }));

    const auto root = parsePresetXml (file);
    ASSERT_NE (root, nullptr);
    // The two stored notes become one. The CUSTOM element and the window-width EXTRA are carried
    // over unchanged.
    int notes = 0;
    for (auto* child : root->getChildIterator())
        if (child->getStringAttribute ("id") == "j294_presetnote")
            ++notes;
    EXPECT_EQ (notes, 1);
    EXPECT_NE (root->getChildByName ("CUSTOM"), nullptr);
    EXPECT_EQ (root->getChildByAttribute ("id", "vn_j294_wwidth")->getStringAttribute ("value"), "900");

    PresetData record;
    ASSERT_TRUE (readPresetFile (file, record));
    EXPECT_EQ (record.note, "New words");
    EXPECT_EQ (record.tags, juce::StringArray ({ "x", "y" }));
    // Parameters are untouched by a metadata update.
    EXPECT_EQ (record.params.at ("p"), 0.25f);

    // A missing file is refused rather than created.
    EXPECT_FALSE (updatePresetMetadata (folder.getChildFile ("missing.J294Preset"), "n", {}));
    EXPECT_EQ (entriesBesides (folder, { "Meta.J294Preset" }), juce::StringArray());
}

TEST (PresetFile, DefaultWidthIsReadInRangeAndRoundedToEven)
{
    const auto file = defaultPresetFile();
    struct Case
    {
        const char* value;
        int width;
    };
    // A width is kept only from 455 to 2275; outside that range, or when it is not a finite
    // number, it reads as 0. Halves round to the even neighbour, so 455.5 and 456.5 both give 456.
    // Only the first vn_j294_wwidth entry counts: with 454 first, the 1000 after it is ignored and
    // the result is 0.
    const Case cases[] = {
        { "454", 0 }, { "455", 455 }, { "2275", 2275 }, { "2276", 0 },
        { "455.5", 456 }, { "456.5", 456 }, { "1200", 1200 }, { "nan", 0 }, { "wide", 0 }, { "1e99999999999", 0 },
    };
    for (const auto& c : cases)
    {
        writeWrapped (file, std::string ("<J294><EXTRA id=\"vn_j294_wwidth\" value=\"") + c.value
                                + "\"/><EXTRA id=\"vn_j294_wwidth\" value=\"1000\"/></J294>");
        EXPECT_EQ (readDefaultWindowWidth(), c.width) << c.value;
    }

    // Without a Default file there is no width.
    file.deleteFile();
    EXPECT_EQ (readDefaultWindowWidth(), 0);
}

TEST (PresetFile, SavingOverTheDefaultKeepsOnlyAValidWidth)
{
    const auto file = defaultPresetFile();
    const auto widthOf = [&]
    {
        const auto root = parsePresetXml (file);
        auto* extra = root != nullptr ? root->getChildByAttribute ("id", "vn_j294_wwidth") : nullptr;
        return extra != nullptr ? extra->getStringAttribute ("value") : juce::String ("none");
    };

    // Saving a record over the Default keeps an in-range width and places it as the last child.
    writeWrapped (file, "<J294><EXTRA id=\"vn_j294_wwidth\" value=\"1200\"/></J294>");
    ASSERT_TRUE (writePresetFile (file, sampleRecord()));
    EXPECT_EQ (widthOf(), "1200");
    const auto root = parsePresetXml (file);
    EXPECT_EQ (root->getChildElement (root->getNumChildElements() - 1)->getStringAttribute ("id"), "vn_j294_wwidth");

    // A stored 3000 is out of range, so the save drops it.
    writeWrapped (file, "<J294><EXTRA id=\"vn_j294_wwidth\" value=\"3000\"/></J294>");
    ASSERT_TRUE (writePresetFile (file, sampleRecord()));
    EXPECT_EQ (widthOf(), "none");
}

TEST (PresetFile, StoreDefaultWidthCreatesOrUpdatesTheDefault)
{
    const auto file = defaultPresetFile();
    file.deleteFile();

    // A missing Default is created with a note and the width exactly as given. 3000 is stored even
    // though reading it back gives 0.
    ASSERT_TRUE (storeDefaultWindowWidth (3000));
    auto root = parsePresetXml (file);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getNumChildElements(), 2);
    EXPECT_EQ (root->getChildElement (0)->getStringAttribute ("value"),
               "Window size only - no startup sound is stored here yet. Save over this preset to set one.");
    EXPECT_EQ (root->getChildElement (1)->getStringAttribute ("value"), "3000");
    EXPECT_EQ (readDefaultWindowWidth(), 0);  // stored unchanged, judged when read

    // With two widths present, storing leaves exactly one width entry and keeps the PARAM.
    writeWrapped (file, "<J294 fmt=\"1\"><PARAM id=\"p\" value=\"1\"/><EXTRA id=\"vn_j294_wwidth\" value=\"500\"/>"
                        "<EXTRA id=\"vn_j294_wwidth\" value=\"600\"/></J294>");
    ASSERT_TRUE (storeDefaultWindowWidth (1000));
    root = parsePresetXml (file);
    int widths = 0;
    for (auto* child : root->getChildIterator())
        if (child->getStringAttribute ("id") == "vn_j294_wwidth")
            ++widths;
    EXPECT_EQ (widths, 1);
    EXPECT_EQ (readDefaultWindowWidth(), 1000);
    EXPECT_NE (root->getChildByName ("PARAM"), nullptr);

    // A file whose root is not J294 is refused.
    writeWrapped (file, "<OTHER/>");
    EXPECT_FALSE (storeDefaultWindowWidth (1000));
}

TEST (PresetFile, APresetThatIsALinkIsWrittenWhereTheBankWouldLoadItFrom)
{
    // One preset kept in two folders stays one preset whichever write reaches it; a link the bank
    // would not list is never written through, nor replaced by a file of its own.
    const auto root = presetBankRoot();
    const auto shared = root.getChildFile ("Shared/Init.J294Preset");
    const auto outside = scratchFolder().getChildFile ("Outside.J294Preset");
    const auto link = root.getChildFile ("Mine/Init.J294Preset");
    ASSERT_TRUE (link.getParentDirectory().createDirectory());

    struct Case
    {
        const char* name;
        std::string linkText;
        juce::File target;  // the file behind the link; none: the link leads nowhere
        bool writable;
    };
    // Link text is resolved against the link's own folder unless it is absolute, as the check
    // below shows. Only a link whose target is a preset inside the bank is written through. A link
    // leading out of the bank and one leading nowhere are both refused, and both the full write
    // and the metadata update follow the same rule.
    const Case cases[] = {
        { "inside the bank", "../Shared/Init.J294Preset", shared, true },
        { "out of the bank", outside.getFullPathName().toStdString(), outside, false },
        { "to nowhere", "../Shared/Gone.J294Preset", {}, false },
    };
    const juce::String refusal ("\"Init\" is a link that leads to no preset in the bank, so it was left as it is. "
                                "Point it at a preset or remove it, then save again.");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both targets are first reset to an empty record, so a non-empty note afterwards proves
        // that a write went through the link.
        for (const auto& file : { shared, outside })
            ASSERT_TRUE (writePresetFile (file, PresetData()));
        link.deleteFile();
        ASSERT_EQ (::symlink (c.linkText.c_str(), link.getFullPathName().toRawUTF8()), 0);

        // The refusal names the link without its extension.
        EXPECT_EQ (checkSaveTarget (link), c.writable ? juce::String() : refusal);
        EXPECT_EQ (static_cast<bool> (writePresetFile (link, sampleRecord())), c.writable);
        EXPECT_EQ (static_cast<bool> (updatePresetMetadata (link, "note", { "tag" })), c.writable);
        // Whether it is refused or written through, the link stays a link with the same target
        // text.
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (link.getLinkedTarget(), link.getParentDirectory().getChildFile (juce::String (c.linkText)));
        if (c.target != juce::File())
        {
            PresetData record;
            ASSERT_TRUE (readPresetFile (c.target, record));
            EXPECT_EQ (record.note.isNotEmpty(), c.writable) << "only a listed link writes its file";
        }
    }

    // The startup Default as a link: its sound and its window size go to the file it leads to.
    const auto defaultFile = defaultPresetFile();
    defaultFile.deleteFile();
    ASSERT_TRUE (writePresetFile (shared, PresetData()));
    // The Default is set up as a link to Shared/Init. Both the stored width and the saved sound
    // land in the shared file, and the in-range width survives the later save.
    ASSERT_EQ (::symlink ("Shared/Init.J294Preset", defaultFile.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (storeDefaultWindowWidth (1000));
    ASSERT_TRUE (writePresetFile (defaultFile, sampleRecord()));
    EXPECT_TRUE (defaultFile.isSymbolicLink());
    EXPECT_EQ (readDefaultWindowWidth(), 1000);
    PresetData record;
    ASSERT_TRUE (readPresetFile (shared, record));
    EXPECT_EQ (record.params, sampleRecord().params);
}
