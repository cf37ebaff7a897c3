// Search folding, query splitting and word matching, and their independence of the locale.
#include "presets/SearchFolding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>

namespace
{
// Decodes the byte literals as UTF-8, so each multi-byte sequence becomes one character before
// folding.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

struct FoldCase
{
    const char* input;
    const char* folded;
};

// Pairs of raw input and expected folded output; the same table must hold under every locale.
const FoldCase foldCases[] = {
    { "\xc3\x86r\xc3\xb8 Caf\xc3\xa9 \xe2\x80\x93 \xc2\xab" "Stra\xc3\x9f" "e\xc2\xbb", "aero cafe - \xc2\xab" "strasse\xc2\xbb" },
    { "\xc5\x92uvre", "oeuvre" },
    { "\xc4\xb2ssel", "jssel" },
    { "\xc3\x9e\xc3\xb3r", "tor" },
    { "\xc5\x89 \xc5\x8a \xc4\xb8 \xc5\xbf \xc4\xb1 \xc4\xb0 \xc4\x90", "n n k s i i d" },
    { "\xc3\x97 \xc3\xb7", "\xc3\x97 \xc3\xb7" },
    { "\xe2\x80\x98it\xe2\x80\x99s\xe2\x80\x9b", "'it's'" },
    { "\xe2\x80\x9cq\xe2\x80\x9d\xe2\x80\x9e", "\"q\"\"" },
    { "a\xe2\x80\x90" "b\xe2\x80\x91" "c\xe2\x80\x92" "d\xe2\x80\x94" "e\xe2\x80\x95" "f\xe2\x88\x92g", "a-b-c-d-e-f-g" },
    { "a\xc2\xa0" "b\xe2\x80\x87" "c\xe2\x80\xaf" "d", "a b c d" },
    { "\xce\x91\xce\x92\xce\x93 \xd0\x94\xd0\x9e\xd0\x9c \xc7\x85", "\xce\xb1\xce\xb2\xce\xb3 \xd0\xb4\xd0\xbe\xd0\xbc \xc7\x86" },
    { "Emoji \xf0\x9f\x8e\xb8 \xf0\x90\x90\x80", "emoji \xf0\x9f\x8e\xb8 \xf0\x90\x90\x80" },
    { "MiXeD 123 #Tag", "mixed 123 #tag" },
};

// Shared by both locale tests, so a fold that leaned on the C library's locale would fail in one
// of them.
void expectFoldCases()
{
    for (const auto& c : foldCases)
        EXPECT_EQ (foldForSearch (utf8 (c.input)), utf8 (c.folded)) << c.input;
}
} // namespace

TEST (SearchFolding, FoldTableInTheCLocale)
{
    // setlocale changes the whole process, and later tests in this run inherit it.
    std::setlocale (LC_ALL, "C");
    expectFoldCases();
}

TEST (SearchFolding, FoldTableInAUtf8Locale)
{
    // If this locale does not exist, setlocale fails and the previous locale stays, so the table
    // is then checked again under that one.
    std::setlocale (LC_ALL, "C.UTF-8");
    expectFoldCases();
}

TEST (SearchFolding, LowerCaseMatchesTheCLibraryInAUtf8Locale)
{
    // The fixed table must say what towlower says where it knows Unicode, for every character the
    // special rules leave to it.
    if (std::setlocale (LC_ALL, "C.UTF-8") == nullptr || std::towlower (0x0394) != 0x03b4)
        GTEST_SKIP() << "no UTF-8 locale with Unicode case mappings";

    // Counts disagreements rather than stopping at the first, so one run shows how far the table
    // and towlower differ.
    int differences = 0;
    // Runs up to the start of the surrogate range; those code points are not characters and are
    // skipped, and the second loop covers the rest of the basic plane.
    for (juce::juce_wchar c = 0x180; c < 0xd800; ++c)
    {
        const bool special = (c >= 0x2010 && c <= 0x2015) || c == 0x2212 || (c >= 0x2018 && c <= 0x201e)
                             || c == 0x2007 || c == 0x202f;
        if (special)
            continue;
        // Only the first character of the fold is compared, which is enough for single characters
        // that fold to single characters.
        const auto folded = foldForSearch (juce::String::charToString (c));
        if (folded[0] != (juce::juce_wchar) std::towlower ((wint_t) c))
            ++differences;
    }
    for (juce::juce_wchar c = 0xe000; c <= 0xffff; ++c)
        if (foldForSearch (juce::String::charToString (c))[0] != (juce::juce_wchar) std::towlower ((wint_t) c))
            ++differences;
    EXPECT_EQ (differences, 0);
}

TEST (SearchFolding, QueriesSplitIntoFoldedWords)
{
    // White space alone, or nothing, gives no words at all rather than one empty word.
    EXPECT_EQ (splitSearchTokens ("  \t \r\n "), juce::StringArray());
    EXPECT_EQ (splitSearchTokens (""), juce::StringArray());
    // Words are folded, quote marks stay part of the word, and a repeated word is kept twice.
    EXPECT_EQ (splitSearchTokens (utf8 ("  Warm\tPAD\n\"Caf\xc3\xa9\" warm ")), juce::StringArray ({ "warm", "pad", "\"cafe\"", "warm" }));
    // A no-break space folds to a blank and separates words; other white space at a word's ends goes.
    EXPECT_EQ (splitSearchTokens (utf8 ("a\xc2\xa0" "b \xe3\x80\x80" "c\xe2\x80\x83")), juce::StringArray ({ "a", "b", "c" }));
}

// A word with a leading # looks only at the tags, where part of a tag is enough ("#war" finds
// "warm"); a bare # matched the item with tags and not the one without; a plain word looks in the
// folded text.
TEST (SearchFolding, WordsMatchTextOrTagsOnly)
{
    // The folded text holds "warmth" and "warm" but not "war" alone, and "lead" only as text, so
    // "#lead" fails while "warm" succeeds.
    const auto tagged = foldForSearch ("Lead Synths Bright warmth Warm Dark");
    const juce::StringArray tags { foldForSearch ("Warm"), foldForSearch ("Dark") };
    const auto untagged = foldForSearch ("War Drums Folder war");

    struct Case
    {
        const char* query;
        bool matchesTagged;
        bool matchesUntagged;
    };
    const Case cases[] = {
        { "#war", true, false },
        { "war", true, true },
        { "#", true, false },
        { "warm", true, false },
        { "#lead", false, false },
        { "drums", false, true },
    };
    for (const auto& c : cases)
    {
        const auto words = splitSearchTokens (c.query);
        // Guarantees words[0] exists before it is used.
        ASSERT_EQ (words.size(), 1) << c.query;
        EXPECT_EQ (matchesSearchToken (words[0], tagged, tags), c.matchesTagged) << c.query;
        EXPECT_EQ (matchesSearchToken (words[0], untagged, {}), c.matchesUntagged) << c.query;
    }

    // Typographic and plain forms find each other.
    const auto name = foldForSearch (utf8 ("Rock \xe2\x80\x93 Don\xe2\x80\x99t"));
    // Each plain word must be found in the name written with typographic dash and apostrophe.
    for (const auto& word : splitSearchTokens (utf8 ("rock - don't")))
        EXPECT_TRUE (matchesSearchToken (word, name, {})) << word;
    // The reverse direction: a typographic apostrophe in the query still finds the plain one in
    // the name.
    EXPECT_TRUE (matchesSearchToken (splitSearchTokens (utf8 ("Don\xe2\x80\x99t"))[0], foldForSearch ("don't stop"), {}));
}
