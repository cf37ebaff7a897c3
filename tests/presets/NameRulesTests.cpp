// Name, tag, tag-list and description rules with their exact messages.
#include "presets/PresetRules.h"

#include <gtest/gtest.h>

namespace
{
// Builds the string by reading the bytes as UTF-8, so an escaped two-byte sequence becomes one
// character. The byte and character counts in the tables below depend on this.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// Messages are compared whole, so these constants must match the rules' wording exactly.
const char* const forbidden = "names cannot contain  / \\ : * ? \" < > |";
const char* const tooLong = "that name is too long (the limit is 231 bytes - accented or emoji characters cost 2-4 bytes each).";
const char* const reserved = "that name is reserved on Windows.";
} // namespace

TEST (NameRules, NameTable)
{
    struct Case
    {
        juce::String name;
        juce::String message;
    };
    // Names are trimmed before any check, which is why the padded "Warm Pad" passes and the
    // all-space name is empty. When several rules fail, the earlier rule's message is returned: a
    // slash beats the tab, and the leading-dot rule beats the trailing-dot rule for "." and "..".
    // The length limit counts UTF-8 bytes, so 231 single-byte letters pass and 232 fail. Likewise
    // 115 two-byte characters (230 bytes) pass and 116 (232 bytes) fail. Of the control
    // characters, only the tab is refused here; text holding the byte 0x7f and a two-byte sequence
    // is accepted.
    const Case cases[] = {
        { "", "the name is empty." },
        { "   ", "the name is empty." },
        { "  Warm Pad  ", "" },
        { "a/b", forbidden },
        { "a\\b", forbidden },
        { "what?", forbidden },
        { "x|y", forbidden },
        { "a/b\tc", forbidden },  // the earlier rule wins
        // Names that JUCE would read as paths leaving the folder.
        { "/etc/passwd", forbidden },
        { "../../x", forbidden },
        { "~/x", forbidden },
        { "..", "a leading dot makes a hidden file the browser cannot show." },
        { ".", "a leading dot makes a hidden file the browser cannot show." },
        { ".hidden", "a leading dot makes a hidden file the browser cannot show." },
        { "~root", "" },
        { juce::String::repeatedString ("a", 231), "" },
        { juce::String::repeatedString ("a", 232), tooLong },
        { juce::String::repeatedString (utf8 ("\xc3\xa9"), 115), "" },
        { juce::String::repeatedString (utf8 ("\xc3\xa9"), 116), tooLong },
        { "tab\there", "names cannot contain control characters." },
        { utf8 ("del\x7f ok \xc2\x85"), "" },
        { "a.", "names cannot end with a dot." },
        { "a.b", "" },
        { "con", reserved },
        { "Con.txt", reserved },
        { "LPT9", reserved },
        { "nul .x", reserved },
        { "COM10", "" },
        { "COM0", "" },
        { "CONSOLE", "" },
    };
    // Reserved names match without regard to case on the part before the first dot, trailing space
    // included ("nul .x"). "LPT9" is refused while "COM0", "COM10" and "CONSOLE" pass. Streaming
    // the name after the comparison identifies the failing row.
    for (const auto& c : cases)
        EXPECT_EQ (validatePresetName (c.name), c.message) << c.name;
}

TEST (NameRules, TagTable)
{
    const auto hashMessage = juce::String ("a tag cannot start with # - typing #warm in the search box means \"the tag warm\", "
                                           "so a tag that started with one could never be searched for.");
    struct Case
    {
        juce::String tag;
        juce::String message;
    };
    // Tags are trimmed and measured in characters, not bytes. So 24 letters pass even when padded
    // with spaces, and 24 two-byte characters also pass. At 25 and 26 letters the message counts
    // the excess and switches between "character" and "characters".
    const Case cases[] = {
        { "", "a tag cannot be empty." },
        { "  ", "a tag cannot be empty." },
        { "a,b", "a tag cannot contain a comma - the comma is what separates one tag from the next." },
        { "a\nb", "a tag cannot contain control characters." },
        { "#warm", hashMessage },
        { juce::String::repeatedString ("t", 24), "" },
        { "  " + juce::String::repeatedString ("t", 24) + "  ", "" },
        { juce::String::repeatedString ("t", 25), "that tag is 1 character too long (the limit is 24)." },
        { juce::String::repeatedString ("t", 26), "that tag is 2 characters too long (the limit is 24)." },
        { juce::String::repeatedString (utf8 ("\xc3\xa9"), 24), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (validateTag (c.tag), c.message) << c.tag;
}

TEST (NameRules, TagListTable)
{
    struct Case
    {
        juce::String text;
        juce::String message;
    };
    // Blank pieces between commas are ignored, so empty or comma-only text is a valid, empty list.
    // The count limit is checked before each tag's own rules: thirteen tags fail on count even
    // when the last starts with #. A duplicate that differs only in case is reported with the
    // later spelling quoted first.
    const Case cases[] = {
        { "", "" },
        { " , ,, ", "" },
        { "warm, dark", "" },
        { "warm, Warm", "\"Warm\" and \"warm\" are the same tag (case does not make two). Remove one." },
        { "a,b,c,d,e,f,g,h,i,j,k,l", "" },
        { "a,b,c,d,e,f,g,h,i,j,k,l,m", "that is 13 tags; the limit is 12." },
        { "a,b,c,d,e,f,g,h,i,j,k,l,#m", "that is 13 tags; the limit is 12." },
        { "ok, #bad", "a tag cannot start with # - typing #warm in the search box means \"the tag warm\", "
                      "so a tag that started with one could never be searched for." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (validateTagList (c.text), c.message) << c.text;
}

TEST (NameRules, SplitAndNormaliseTags)
{
    // splitTags trims each piece and drops blanks but keeps case variants, so both "Warm" and
    // "warm" survive.
    EXPECT_EQ (splitTags (" Warm ,, dark,  ,bright ,warm"), juce::StringArray ({ "Warm", "dark", "bright", "warm" }));
    EXPECT_EQ (splitTags (""), juce::StringArray());
    // normaliseTagList splits entries that themselves hold commas, drops empty and blank ones,
    // trims the rest and joins them with a comma and a space.
    EXPECT_EQ (normaliseTagList ({ "Warm", "dark,bright", "", "  Pad  " }), "Warm, dark, bright, Pad");
}

TEST (NameRules, DescriptionOverflow)
{
    // Leading and trailing spaces are not counted, so 200 letters padded with spaces are within
    // the limit.
    EXPECT_EQ (describeDescriptionOverflow ("  " + juce::String::repeatedString ("d", 200) + "  "), "");
    EXPECT_EQ (describeDescriptionOverflow (juce::String::repeatedString ("d", 201)), "description is 1 character over; the strip shows 200.");
    // The overflow is counted in characters: 203 two-byte characters are 406 bytes but only 3
    // characters over the 200 shown.
    EXPECT_EQ (describeDescriptionOverflow (juce::String::repeatedString (utf8 ("\xc3\xa9"), 203)), "description is 3 characters over; the strip shows 200.");
}

TEST (NameRules, MessagesBecomeSentences)
{
    // Rule messages start in lowercase; this raises only the first letter and leaves empty text
    // empty.
    EXPECT_EQ (capitaliseFirstLetter ("a tag cannot be empty."), "A tag cannot be empty.");
    EXPECT_EQ (capitaliseFirstLetter (""), "");
}
