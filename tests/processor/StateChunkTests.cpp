// The host state chunk: round trip, refusal limits, clamping of view settings, loaded preset, A/B seeding.
#include "platform/ProductConstants.h"
#include "presets/Favourites.h"
#include "presets/PresetBank.h"
#include "processor/PluginProcessor.h"

#include "processor/ProcessorTestSupport.h"
#include "support/ToleratedAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <thread>

using j294test::setPlain;
using j294test::plainValue;

namespace
{
// Wraps the XML in JUCE's binary XML format, the same format savedXml unwraps from a save.
juce::MemoryBlock chunkOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

void restore (PluginProcessor& p, const juce::MemoryBlock& block)
{
    // setStateInformation takes an int size, so the block's size is cast down.
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

/** The state a fresh instance saves, as XML, for tests to edit. */
std::unique_ptr<juce::XmlElement> savedXml (PluginProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    // getXmlFromBinary gives nullptr when the save can't be read back, which the tests check
    // before editing the result.
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

/** A chunk holding this text as it stands, for documents JUCE's XML writer would never produce. */
juce::MemoryBlock chunkOfText (const std::string& text)
{
    // The text goes in unescaped and unchecked, so tests can write repeated attributes or odd
    // letter case. The size counts the terminating zero: "ab" gives 3, making the chunk 4 + 4 + 2
    // + 1 = 11 bytes, which is the text plus 9 bytes of wrapping.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356); // the binary XML chunk's magic number, then the text's size with its end
    out.writeInt (static_cast<int> (text.size() + 1));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::String textOf (const juce::MemoryBlock& chunk)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
    // Used only in failure messages, where a chunk that can't be read still prints something.
    return xml != nullptr ? xml->toString() : juce::String ("(no XML)");
}

juce::XmlElement* paramElement (juce::XmlElement& root, const juce::String& id)
{
    // Returns the first PARAM child with this id, or nullptr; callers dereference the result
    // directly, so they rely on the id being present.
    for (auto* param : root.getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            return param;
    return nullptr;
}
} // namespace

TEST (StateChunk, RoundTripRestoresParametersViewSettingsAndLoadedPreset)
{
    // The preset file has to exist inside the bank, because a stored path that resolves to no file
    // is dropped on restore, as the LoadedPresetKeysNeverLeaveTheBank table shows.
    const auto presetFile = presetBankRoot().getChildFile ("Bass/Deep.J294Preset");
    ASSERT_TRUE (presetFile.create().wasOk());

    PluginProcessor source;
    setPlain (source, ParameterIds::driveId, 7.5f);
    setPlain (source, ParameterIds::biasId, 40.0f);
    setPlain (source, ParameterIds::mixId, 33.3f);
    setPlain (source, ParameterIds::bypassId, 1.0f);
    // The view settings are plain members, not parameters, so they travel as root attributes
    // rather than as PARAM elements.
    source.negWarnThreshold = 88.0f;
    source.vuCalibration = -10.0f;
    source.scopeView = 1;
    source.setCurrentPresetRecord (presetFile, "Deep");
    source.apvts.state.setProperty (StateKeys::widthKey, 1200, nullptr);

    juce::MemoryBlock block;
    source.getStateInformation (block);

    PluginProcessor target;
    // A taken restore raises the load counter by exactly one; other tests use the same count to
    // tell a refused chunk from a taken one.
    const auto before = target.stateLoadCounter.load();
    restore (target, block);

    for (const auto& id : source.parameterIds)
        EXPECT_EQ (plainValue (target, id), plainValue (source, id)) << id;
    EXPECT_EQ (target.negWarnThreshold.load(), 88.0f);
    EXPECT_EQ (target.vuCalibration.load(), -10.0f);
    EXPECT_EQ (target.scopeView.load(), 1);
    EXPECT_EQ (target.editorWidth.load(), 1200);
    EXPECT_EQ (target.currentPresetName, "Deep");
    EXPECT_EQ (target.currentPresetFile, presetFile);
    EXPECT_EQ (target.currentPresetMtime, presetFile.getLastModificationTime().toMilliseconds());
    EXPECT_EQ (target.stateLoadCounter.load(), before + 1);
    // Both A/B slots are reseeded from the loaded state and take the preset's name.
    EXPECT_EQ (target.abSlots.names[0], "Deep");
    EXPECT_EQ (target.abSlots.names[1], "Deep");

    // A save right after the restore writes the view settings again from the members.
    const auto again = savedXml (target);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getDoubleAttribute (StateKeys::negWarnKey), 88.0);
    EXPECT_EQ (again->getStringAttribute (StateKeys::loadedPathKey), "Bass/Deep.J294Preset");
    // Every save writes the format number and the version string, here 1 and 1.0.0.
    EXPECT_EQ (again->getIntAttribute (StateKeys::formatKey), 1);
    EXPECT_EQ (again->getStringAttribute (StateKeys::versionKey), "1.0.0");
}

TEST (StateChunk, SizeAndNestingLimits)
{
    PluginProcessor probe;
    const auto base = savedXml (probe);
    ASSERT_NE (base, nullptr);

    // A chunk padded to exactly the given size (the wrapping adds 9 bytes to the text).
    auto padded = [&] (int totalBytes)
    {
        // Drive is set to 5 so that a taken chunk shows as drive 5, while a refused one leaves the
        // fresh default of 0.
        auto xml = std::make_unique<juce::XmlElement> (*base);
        paramElement (*xml, ParameterIds::driveId)->setAttribute ("value", 5.0);
        xml->setAttribute ("pad", "");
        const auto size = static_cast<int> (chunkOf (*xml).getSize());
        // The pad is measured empty first, then filled with one x per missing byte: if the
        // empty-pad chunk were 900 bytes, a target of 65536 would add 64636 x's.
        xml->setAttribute ("pad", juce::String::repeatedString ("x", totalBytes - size));
        auto block = chunkOf (*xml);
        // Confirms the padding landed exactly, so each boundary row tests the size it names.
        EXPECT_EQ (static_cast<int> (block.getSize()), totalBytes);
        return block;
    };

    // Elements nested so that the deepest one sits at the given depth (the root is depth 1).
    auto nested = [&] (int depth)
    {
        auto xml = std::make_unique<juce::XmlElement> (*base);
        paramElement (*xml, ParameterIds::driveId)->setAttribute ("value", 5.0);
        auto* parent = xml.get();
        // Adds depth − 1 nested elements under the root, for example 63 deep elements for depth
        // 64.
        for (int level = 2; level <= depth; ++level)
            parent = parent->createNewChildElement ("deep");
        return chunkOf (*xml);
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
        bool accepted;
    };
    // Each limit is tested at its edge: the largest size and depth that are taken, and one more of
    // each, which is refused.
    const Case cases[] = {
        { "65536 bytes", padded (65536), true },
        { "65537 bytes", padded (65537), false },
        { "64 levels", nested (64), true },
        { "65 levels", nested (65), false },
    };
    for (const auto& c : cases)
    {
        PluginProcessor p;
        const auto counter = p.stateLoadCounter.load();
        restore (p, c.block);
        EXPECT_EQ (plainValue (p, ParameterIds::driveId), c.accepted ? 5.0f : 0.0f) << c.what;
        // A chunk over either limit is refused without counting as a load, unlike the malformed
        // chunks in the next test, which still count.
        EXPECT_EQ (p.stateLoadCounter.load(), counter + (c.accepted ? 1 : 0)) << c.what;
    }

    PluginProcessor p;
    const auto counter = p.stateLoadCounter.load();
    const char nothing = 0;
    // An empty chunk, and a null pointer with a nonzero size, are both ignored without counting as
    // loads.
    p.setStateInformation (&nothing, 0);
    p.setStateInformation (nullptr, 100);
    EXPECT_EQ (p.stateLoadCounter.load(), counter);
}

TEST (StateChunk, MalformedChunksChangeNoParameterButStillReseed)
{
    PluginProcessor p;
    setPlain (p, ParameterIds::driveId, 3.0f);
    const auto counter = p.stateLoadCounter.load();

    const juce::String garbage = "VC2!garbage that is not xml";
    // This text can't be read as a binary XML chunk; the next chunk is readable XML, but its root
    // has another tag.
    p.setStateInformation (garbage.toRawUTF8(), static_cast<int> (garbage.getNumBytesAsUTF8()));
    juce::XmlElement foreign ("OTHER");
    foreign.createNewChildElement ("PARAM")->setAttribute ("id", ParameterIds::driveId);
    restore (p, chunkOf (foreign));

    EXPECT_EQ (plainValue (p, ParameterIds::driveId), 3.0f);
    // Both chunks still count as loads, raising the counter by two, and slot A is reseeded with
    // INIT, while drive keeps the 3 set before.
    EXPECT_EQ (p.stateLoadCounter.load(), counter + 2);
    EXPECT_EQ (p.abSlots.names[0], "INIT");
}

TEST (StateChunk, NonFiniteAndMissingValuesGiveDefaults)
{
    PluginProcessor source;
    setPlain (source, ParameterIds::driveId, 9.0f);
    setPlain (source, ParameterIds::sagId, 50.0f);
    setPlain (source, ParameterIds::mixId, 25.0f);
    auto xml = savedXml (source);
    // 1e99999999999 overflows to infinity, so drive falls back to its default of 0 rather than the
    // 4 the target held.
    paramElement (*xml, ParameterIds::driveId)->setAttribute ("value", "1e99999999999");
    // A leading space and a trailing unit still read as 45, because the number at the front is
    // taken.
    paramElement (*xml, ParameterIds::sagId)->setAttribute ("value", " 4.5e1 kV");
    // With no element for mix, the target's 60 is not kept; a missing parameter is reset to its
    // default of 0.
    xml->removeChildElement (paramElement (*xml, ParameterIds::mixId), true);

    PluginProcessor target;
    setPlain (target, ParameterIds::driveId, 4.0f);
    setPlain (target, ParameterIds::mixId, 60.0f);
    restore (target, chunkOf (*xml));
    EXPECT_EQ (plainValue (target, ParameterIds::driveId), 0.0f);
    EXPECT_EQ (plainValue (target, ParameterIds::mixId), 0.0f);
    EXPECT_EQ (plainValue (target, ParameterIds::sagId), 45.0f);
}

TEST (StateChunk, NonFiniteValuesUnderAnyTagAreRefused)
{
    // The parameter tree binds any child whose id names a parameter, not only PARAM elements.
    PluginProcessor p;
    setPlain (p, ParameterIds::mixId, 30.0f);
    auto xml = savedXml (p);
    // Mix's PARAM is removed first, so this OTHER element is the only place its value could come
    // from.
    xml->removeChildElement (paramElement (*xml, ParameterIds::mixId), true);
    auto* other = xml->createNewChildElement ("OTHER");
    other->setAttribute ("id", ParameterIds::mixId);
    other->setAttribute ("value", "nan");
    restore (p, chunkOf (*xml));
    EXPECT_TRUE (std::isfinite (plainValue (p, ParameterIds::mixId)));
    EXPECT_FALSE (p.repairRequested.load());
}

TEST (StateChunk, RepeatedValueAttributesAreAllChecked)
{
    // The parameter tree reads the first copy of a repeated attribute: dropping a refused first copy must
    // not let the next one in.
    for (const auto* values : { R"(value="12" value="-nan")", R"(value="nan" value="-nan")", R"(value="x" value="-nan")" })
    {
        SCOPED_TRACE (values);
        PluginProcessor p;
        setPlain (p, ParameterIds::mixId, 30.0f);
        // Written as raw text because JUCE's XML writer never produces a repeated attribute; the
        // three rows put a valid, a NaN and an unreadable first copy before a NaN.
        restore (p, chunkOfText (std::string (R"(<J294><PARAM id="vn_j294_mix_s" )") + values + "/></J294>"));
        EXPECT_TRUE (std::isfinite (plainValue (p, ParameterIds::mixId)));
        EXPECT_FALSE (p.repairRequested.load());
    }
}

TEST (StateChunk, TextBetweenElementsIsIgnored)
{
    PluginProcessor p;
    // Stray text before, between and inside elements is skipped, and the PARAM among them is still
    // applied.
    restore (p, chunkOfText (R"(<J294>stray<PARAM id="vn_j294_mix_s" value="25"/>text<X>more</X></J294>)"));
    EXPECT_EQ (plainValue (p, ParameterIds::mixId), 25.0f);
}

TEST (StateChunk, WhatASaveLoadsSavesAsTheSameBytes)
{
    // A host compares chunks to see whether a session changed: a state saved, loaded into a new instance
    // and saved again must come back byte for byte, also from an instance that never loaded a chunk.
    const auto changed = [] (PluginProcessor& p)
    {
        setPlain (p, ParameterIds::driveId, 7.5f);
        setPlain (p, ParameterIds::mixId, 33.3f);
        p.negWarnThreshold = 88.0f;
        p.scopeView = 1;
        p.apvts.state.setProperty (StateKeys::widthKey, 1200, nullptr);
    };
    const auto loaded = [] (PluginProcessor& p)
    {
        // Holds an unknown root attribute and an unknown child, which must come back the same way
        // through both saves.
        restore (p, chunkOfText (R"(<J294 unknown="kept" j294fmt="1"><PARAM id="vn_j294_sag_s" value="40"/>)"
                                 R"(<EXTRA note="x"/></J294>)"));
    };
    const auto outOfRange = [] (PluginProcessor& p)
    {
        // Loaded twice: the second time the parameters already sit at the ends of their ranges, so they
        // do not change and would not correct what the tree holds.
        const auto chunk = chunkOfText (R"(<J294><PARAM id="vn_j294_depth_s" value="0"/>)"
                                        R"(<PARAM id="vn_j294_drive_s" value="1e6"/><PARAM id="vn_j294_mix_s"/></J294>)");
        restore (p, chunk);
        juce::MemoryBlock ignored;
        p.getStateInformation (ignored);
        restore (p, chunk);
    };
    const auto repeated = [] (PluginProcessor& p)
    {
        // A root attribute given twice, a PARAM with two ids, a second PARAM for sag and two
        // ABSlots children.
        restore (p, chunkOfText (R"(<J294 negWarn="90" negWarn="85"><PARAM id="other" value="73" id="vn_j294_sag_s"/>)"
                                 R"(<PARAM id="vn_j294_sag_s" value="40"/><ABSlots/><ABSlots/></J294>)"));
    };
    // std::function lets lambdas of different types share one array; entry 0 does nothing, so it
    // covers an instance that never loaded a chunk.
    const std::function<void (PluginProcessor&)> starts[] = { [] (PluginProcessor&) {}, changed, loaded, outOfRange,
                                                              repeated };
    for (size_t i = 0; i < std::size (starts); ++i)
    {
        // The index names the failing start: 0 fresh, 1 changed, 2 loaded, 3 out of range, 4
        // repeated.
        SCOPED_TRACE (i);
        PluginProcessor source;
        starts[i] (source);
        juce::MemoryBlock first, second;
        source.getStateInformation (first);

        PluginProcessor target;
        restore (target, first);
        target.getStateInformation (second);
        // MemoryBlock's == compares size and bytes; on failure, both chunks are printed as text.
        EXPECT_TRUE (second == first) << textOf (second) << "\n" << textOf (first);
    }
}

TEST (StateChunk, ASaveNeverWritesANonFiniteValue)
{
    PluginProcessor p;
    setPlain (p, ParameterIds::sagId, 40.0f);
    // A host writing NaN straight into the parameter; housekeeping has not run yet. JUCE's parameter tree
    // asserts on the value each time it passes through its listeners, here and in the save's copy.
    const j294test::ToleratedAssertions nanFromHost { "juce_NormalisableRange.h:253" };
    p.apvts.getParameter (ParameterIds::sagId)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    const auto xml = savedXml (p);
    ASSERT_NE (xml, nullptr);
    // The fallback of -1 would reveal a missing attribute; the save must write the finite 0 in
    // place of the NaN.
    EXPECT_EQ (paramElement (*xml, ParameterIds::sagId)->getDoubleAttribute ("value", -1.0), 0.0);
}

TEST (StateChunk, ViewSettingsAreClampedOrReplaced)
{
    struct Row
    {
        const char* attribute;
        const char* stored;
        float negWarn;
        float vuCal;
        int scope;
    };
    // Each row sets one attribute; the others keep the instance's starting values (95, -18, 2).
    const Row table[] = {
        { "negWarn", "50", 80.0f, -18.0f, 2 },   { "negWarn", "120", 95.0f, -18.0f, 2 },
        { "negWarn", "nan", 95.0f, -18.0f, 2 },  { "negWarn", "abc", 80.0f, -18.0f, 2 },
        { "negWarn", "87.5", 87.5f, -18.0f, 2 }, { "vuCal", "-6", 95.0f, -6.0f, 2 },
        { "negWarn", "1e99999999999", 95.0f, -18.0f, 2 }, { "vuCal", "-6e-99999999999", 95.0f, -18.0f, 2 },
        { "vuCal", "-6.5", 95.0f, -18.0f, 2 },   { "vuCal", "3", 95.0f, -18.0f, 2 },
        { "scopeView", "2", 95.0f, -18.0f, 2 },  { "scopeView", "1", 95.0f, -18.0f, 1 },
        { "scopeView", "3", 95.0f, -18.0f, 0 },  { "scopeView", "-1", 95.0f, -18.0f, 0 },
    };
    // Worked rows: negWarn 50 is raised to 80, and abc also gives 80, while 120, NaN and infinity
    // give 95. vuCal -6 is kept, but -6.5, 3 and a value that underflows to zero give -18.
    // scopeView 3 and -1 give 0.
    for (const auto& row : table)
    {
        PluginProcessor p;
        auto xml = savedXml (p);
        // All three attributes are cleared first, so the row's attribute is the only one the chunk
        // holds.
        for (const auto* key : { "negWarn", "vuCal", "scopeView" })
            xml->removeAttribute (key);
        xml->setAttribute (row.attribute, row.stored);
        restore (p, chunkOf (*xml));
        EXPECT_EQ (p.negWarnThreshold.load(), row.negWarn) << row.attribute << "=" << row.stored;
        EXPECT_EQ (p.vuCalibration.load(), row.vuCal) << row.attribute << "=" << row.stored;
        EXPECT_EQ (p.scopeView.load(), row.scope) << row.attribute << "=" << row.stored;
    }
}

TEST (StateChunk, EditorWidth)
{
    struct Row
    {
        const char* modern;
        const char* legacy;
        int expected;
    };
    // A modern width is raised to 455 or lowered to 2275 (300 gives 455, 3000 gives 2275). The
    // legacy key counts only when the modern one is absent, unreadable text gives 455, and no key
    // at all gives 910.
    const Row table[] = { { "300", nullptr, 455 },  { "3000", nullptr, 2275 }, { nullptr, "1200", 1200 },
                          { "700", "1200", 700 },   { "abc", nullptr, 455 },   { nullptr, nullptr, 910 } };
    for (const auto& row : table)
    {
        PluginProcessor p;
        auto xml = savedXml (p);
        if (row.modern != nullptr)
            xml->setAttribute (StateKeys::widthKey, row.modern);
        if (row.legacy != nullptr)
            xml->setAttribute (StateKeys::legacyWidthKey, row.legacy);
        restore (p, chunkOf (*xml));
        EXPECT_EQ (p.editorWidth.load(), row.expected) << (row.modern ? row.modern : "-") << "/" << (row.legacy ? row.legacy : "-");
    }
}

TEST (StateChunk, LoadedPresetKeysNeverLeaveTheBank)
{
    const auto inside = presetBankRoot().getChildFile ("Lead.J294Preset");
    ASSERT_TRUE (inside.create().wasOk());
    const auto outside = presetBankRoot().getParentDirectory().getChildFile ("notes.txt");
    ASSERT_TRUE (outside.create().wasOk());

    struct Row
    {
        juce::String key;
        bool resolves;
    };
    // Only a plain relative path to an existing file inside the bank resolves; absolute paths, ~,
    // .., a leading ./, a doubled slash and backslashes are all refused, even where they would
    // reach the same file.
    const Row table[] = {
        { "Lead.J294Preset", true },
        { "Deleted.J294Preset", false },
        { outside.getFullPathName(), false },
        { "~/notes.txt", false },
        { "../notes.txt", false },
        { "Bass/../../notes.txt", false },
        { "./Lead.J294Preset", false },
        { "Bass//Lead.J294Preset", false },
        { "Bass\\..\\x", false },
    };
    for (const auto& row : table)
    {
        PluginProcessor p;
        auto xml = savedXml (p);
        xml->setAttribute (StateKeys::loadedNameKey, "Lead");
        xml->setAttribute (StateKeys::loadedPathKey, row.key);
        xml->setAttribute (StateKeys::loadedMtimeKey, "12345");
        restore (p, chunkOf (*xml));
        EXPECT_EQ (p.currentPresetName, "Lead") << row.key;
        // An unresolved key clears the file and the time, but the name is kept and still seeds
        // slot B.
        EXPECT_EQ (p.currentPresetFile, row.resolves ? inside : juce::File()) << row.key;
        EXPECT_EQ (p.currentPresetMtime, row.resolves ? 12345 : 0) << row.key;
        EXPECT_EQ (p.abSlots.names[1], "Lead");
    }
}

TEST (StateChunk, DroppedChildrenAndInitName)
{
    PluginProcessor p;
    auto xml = savedXml (p);
    // A J294MIDIMAP child with content and an empty ABSlots child are added to see that both are
    // dropped from the tree on restore.
    xml->createNewChildElement ("J294MIDIMAP")->createNewChildElement ("map")->setAttribute ("cc", 7);
    xml->createNewChildElement ("ABSlots");
    // An empty loaded name seeds both slots with INIT, and both slots stay valid.
    xml->setAttribute (StateKeys::loadedNameKey, "");
    restore (p, chunkOf (*xml));
    EXPECT_EQ (p.apvts.state.getChildWithName ("J294MIDIMAP"), juce::ValueTree());
    EXPECT_EQ (p.apvts.state.getChildWithName ("ABSlots"), juce::ValueTree());
    EXPECT_EQ (p.abSlots.names[0], "INIT");
    EXPECT_EQ (p.abSlots.names[1], "INIT");
    EXPECT_TRUE (p.abSlots.valid[0] && p.abSlots.valid[1]);
    // The dropped ABSlots child does not come back in the next save.
    EXPECT_EQ (savedXml (p)->getChildByName ("ABSlots"), nullptr);
}

TEST (StateChunk, TagsCompareIgnoringCase)
{
    // A chunk from elsewhere may spell the tags in another case, or repeat them: the root is still taken
    // and every child that is never applied is dropped.
    PluginProcessor p;
    // The root and children are in lower case, and each child tag is spelled in both cases.
    restore (p, chunkOfText (R"(<j294><PARAM id="vn_j294_mix_s" value="25"/><abslots/><j294midimap/><ABSlots/>)"
                             R"(<J294MIDIMAP/></j294>)"));
    EXPECT_EQ (plainValue (p, ParameterIds::mixId), 25.0f);
    for (const auto* tag : { "abslots", "j294midimap", "ABSlots", "J294MIDIMAP" })
        EXPECT_EQ (p.apvts.state.getChildWithName (tag), juce::ValueTree()) << tag;
}

TEST (StateChunk, RestoresOffTheMessageThreadCoalesceIntoOneSeeding)
{
    PluginProcessor p;
    auto first = savedXml (p);
    first->setAttribute (StateKeys::loadedNameKey, "First");
    auto second = savedXml (p);
    second->setAttribute (StateKeys::loadedNameKey, "Second");
    paramElement (*second, ParameterIds::sagId)->setAttribute ("value", 40.0);

    // Both restores run on a thread other than the test's own.
    std::thread loader ([&] {
        restore (p, chunkOf (*first));
        restore (p, chunkOf (*second));
    });
    loader.join();

    // Nothing was seeded on the loading thread: the slots still hold the start-up Default.
    EXPECT_EQ (p.abSlots.names[0], "Default");
    // The seeding waits in slotSeeder instead of running on the loading thread.
    EXPECT_TRUE (p.slotSeeder.isUpdatePending());

    // handleUpdateNowIfNeeded runs the pending seeding at once; the two restores were merged, so
    // one run seeds only from the later chunk, with the name Second and sag at 40.
    p.slotSeeder.handleUpdateNowIfNeeded();
    EXPECT_EQ (p.abSlots.names[0], "Second");
    EXPECT_EQ (p.abSlots.slots[1].params.at (ParameterIds::sagId), 40.0f);
    EXPECT_FALSE (p.slotSeeder.isUpdatePending());
}
