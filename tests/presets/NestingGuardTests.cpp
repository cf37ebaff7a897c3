// Crafted preset files: deep nesting in every form JUCE's parser accepts, oversized files, and texts
// that would make the parser misbehave. All must be refused without a crash or a hang.
#include "PresetTestSupport.h"

#include "presets/PresetFile.h"
#include "support/ToleratedAssertions.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace presettest;

namespace
{
const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

/** A J294 root holding levels - 1 nested elements opened with open and closed with close. */
std::string nested (int levels, const std::string& open, const std::string& close)
{
    std::string text = header + "<J294>";
    for (int i = 1; i < levels; ++i)
        text += open;
    for (int i = 1; i < levels; ++i)
        text += close;
    return text + "</J294>";
}

/** What readPresetFile does with a file's bytes once it has read them. */
bool readsBytes (const void* data, size_t size)
{
    const j294test::ToleratedAssertions badNames (j294test::juceXmlNameChecks);
    PresetData record;
    const auto root = parsePresetBytes (data, size);
    return root != nullptr && presetFromXml (*root, "x", record);
}

bool reads (const std::string& text)
{
    const auto block = wrap (text);
    return readsBytes (block.getData(), block.getSize());
}

int depthOf (const std::string& text)
{
    return xmlNestingDepth (text.data(), (int) text.size());
}
} // namespace

TEST (NestingGuard, SixtyFourLevelsReadAndSixtyFiveAreRefused)
{
    EXPECT_TRUE (reads (nested (64, "<a>", "</a>")));
    EXPECT_FALSE (reads (nested (65, "<a>", "</a>")));
    EXPECT_EQ (depthOf (nested (64, "<a>", "</a>")), 64);
    EXPECT_EQ (depthOf (nested (65, "<a>", "</a>")), 65);

    // The wrapped form and the bare text are judged alike.
    const auto block = wrap (nested (64, "<a>", "</a>"));
    EXPECT_EQ (xmlNestingDepth (static_cast<const char*> (block.getData()), (int) block.getSize()), 64);

    // Siblings and self-closing elements do not add levels.
    EXPECT_EQ (depthOf (header + "<J294><a/><a/><b><c/></b></J294>"), 3);
    EXPECT_EQ (depthOf (""), 0);
}

TEST (NestingGuard, EveryFormOfDeepNestingIsRefused)
{
    // A host may run with a UTF-8 locale, in which JUCE's parser takes non-ASCII letters as names.
    std::setlocale (LC_ALL, "C.UTF-8");
    ASSERT_TRUE (juce::CharacterFunctions::isLetterOrDigit ((juce::juce_wchar) 0xe9));

    // Each opening is one the parser takes as an element, and each would hide from a plain scan for
    // "<" followed by an ASCII letter, or be cancelled by a "/>" the parser reads as text.
    struct Case
    {
        const char* label;
        std::string open;
        std::string close;
    };
    const Case cases[] = {
        { "underscore names", "<_>", "</_>" },
        { "digit names", "<1>", "</1>" },
        { "colon names", "<:x>", "</:x>" },
        { "non-ASCII names", "<\xc3\xa9>", "</\xc3\xa9>" },
        { "gap after <", "< a>", "</a>" },
        { "comment after <", "<<!-- c -->a>", "</a>" },
        { "slash-gt in a quoted value", "<a v=\"/>\">", "" },
        { "slash-gt in single quotes", "<a v='/>'>", "" },
        { "slash-gt in text", "<a>/>", "" },
        { "close tag in a comment", "<a><!-- </a> -->", "" },
        { "close tag in CDATA", "<a><![CDATA[</a>]]>", "" },
        { "never closed", "<a>", "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (reads (nested (30, c.open, c.close)) || c.close.empty()) << c.label;
        EXPECT_FALSE (reads (nested (65, c.open, c.close))) << c.label;
        // Deep enough to overflow the stack of a host if it reached the parser, yet under the size cap.
        const auto deep = nested (40000, c.open, c.close);
        ASSERT_LT (deep.size(), (size_t) PresetFileLimits::maxPresetFileBytes) << c.label;
        EXPECT_FALSE (reads (deep)) << c.label;
    }
}

TEST (NestingGuard, ElementsInsideEntityTextsCount)
{
    // An unknown entity's name is parsed as elements when it starts with "<".
    std::string entity = "&";
    for (int i = 0; i < 70; ++i)
        entity += "<a v=\"/>\">";
    entity += ";";
    EXPECT_FALSE (reads (header + "<J294>" + entity + "</J294>"));
    EXPECT_TRUE (reads (header + "<J294>&<a/><b/>;</J294>"));
}

TEST (NestingGuard, TextsTheParserWouldMishandleAreRefused)
{
    // A DTD's entities expand into elements that no scan of the file can see.
    EXPECT_FALSE (reads (header + "<!DOCTYPE J294 [<!ENTITY e \"<a><a></a></a>\">]><J294>&e;</J294>"));
    // A hexadecimal character reference that runs into the end of the text.
    EXPECT_FALSE (reads (header + "<J294>&#x"));
    EXPECT_FALSE (reads (header + "<J294 a=\"&#x12"));
    // Malformed UTF-8: JUCE would step over the terminating zero after a cut-off character.
    EXPECT_FALSE (reads (header + "<J294 a=\"\xf0\x9f"));
    EXPECT_FALSE (reads (header + "<J294 a=\"\xe2\"/>"));
    EXPECT_FALSE (reads (header + "<J294 a=\"\x80\"/>"));
    EXPECT_FALSE (reads (header + "<J294 a=\"\xc0\xaf\"/>"));
    EXPECT_FALSE (reads (header + "<J294 a=\"\xed\xa0\x80\"/>"));
    EXPECT_TRUE (reads (header + "<J294 a=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8\"/>"));
    const std::string cut = header + "<J294 a=\"\xf0\x9f";
    EXPECT_GT (depthOf (cut), PresetFileLimits::maxXmlNesting);
    // A processing instruction followed by text inside an element: JUCE's parser loops for ever.
    EXPECT_FALSE (reads (header + "<J294><PARAM id=\"x\"/><?\?>text</J294>"));
    EXPECT_FALSE (reads (header + "<J294> <?pi?>&amp;</J294>"));
    EXPECT_TRUE (reads (header + "<J294><?pi?><PARAM id=\"x\"/></J294>"));
    // Thousands of unterminated entities would make the parser search to the end again and again.
    EXPECT_FALSE (reads (header + "<J294>" + std::string (400000, '&') + "</J294>"));
}

TEST (NestingGuard, OversizedFilesAreRefusedBeforeReading)
{
    const auto folder = scratchFolder();
    std::string big = header + "<J294 fmt=\"1\">";
    big += std::string ((size_t) PresetFileLimits::maxPresetFileBytes, ' ');
    big += "</J294>";
    const auto block = wrap (big);
    const auto file = folder.getChildFile ("Big.J294Preset");
    file.replaceWithData (block.getData(), block.getSize());

    PresetData record;
    EXPECT_FALSE (readPresetFile (file, record));
    EXPECT_EQ (parsePresetXml (file), nullptr);

    const auto small = wrap (header + "<J294 fmt=\"1\"/>");
    file.replaceWithData (small.getData(), small.getSize());
    EXPECT_TRUE (readPresetFile (file, record));
}

TEST (NestingGuard, GarbageAndTruncatedBytesAreRefused)
{
    const auto good = wrap (header + "<J294 fmt=\"1\"><PARAM id=\"p\" value=\"1\"/></J294>");
    juce::Random random (294);
    for (size_t cut = 0; cut < good.getSize() - 1; ++cut)
    {
        // JUCE's parser accepts a document cut anywhere after the root's name; before it, nothing.
        const bool read = readsBytes (good.getData(), cut);
        if (cut < 8 + header.size() + 5)
        {
            EXPECT_FALSE (read) << cut;
        }
    }

    for (int round = 0; round < 2000; ++round)
    {
        juce::MemoryBlock noise (good);
        for (int flips = 0; flips < 4; ++flips)
            static_cast<char*> (noise.getData())[random.nextInt ((int) noise.getSize())] = (char) random.nextInt (256);
        readsBytes (noise.getData(), noise.getSize());
    }
    SUCCEED();
}
