// Display-text sanitising and channel-mode marks.
#include "presets/PresetTexts.h"

#include <gtest/gtest.h>

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}
} // namespace

TEST (DisplayTexts, SeparatorsAreExact)
{
    EXPECT_EQ (modeSeparator, utf8 (" \xe2\x80\x94 "));
    EXPECT_EQ (favouritesSeparator, "\n");
}

TEST (DisplayTexts, SanitiseDropsInvisibleCharactersAndCutsAtCodePoints)
{
    // Only the word characters survive: the outer spaces, the tab and every escape sequence around
    // and between the words are expected to vanish.
    EXPECT_EQ (sanitiseDisplayText (utf8 ("  Warm\xe2\x80\x8e\tPad\xef\xbb\xbf\xe2\x81\xa6 \xc2\x85 ")), "WarmPad");
    EXPECT_EQ (sanitiseDisplayText (utf8 ("a\xe2\x80\xae" "b\xd8\x9c" "c\x7f")), "abc");
    // 2000 one-byte characters come back as 1024, which shows the length cap at work.
    EXPECT_EQ (sanitiseDisplayText (juce::String::repeatedString ("a", 2000)).length(), 1024);

    // Each repeated unit is three UTF-8 bytes, so 342 of them would take 1026 bytes; the cut stops
    // at 341 units, or 1023 bytes, rather than split one.
    const auto cut = sanitiseDisplayText (juce::String::repeatedString (utf8 ("\xe2\x82\xac"), 400));
    EXPECT_EQ (cut.length(), 341);
    EXPECT_EQ (cut.getNumBytesAsUTF8(), 1023u);
}

TEST (DisplayTexts, ModeSuffixesAndSentencesAreRemoved)
{
    const auto dash = modeSeparator;
    EXPECT_EQ (applyModeSuffix ("Warm" + dash + "MID" + dash + "L ", false, 0), "Warm");
    // The mode word is matched with its case, so a lower-case suffix stays.
    EXPECT_EQ (applyModeSuffix ("Warm" + dash + "mid", false, 0), "Warm" + dash + "mid");
    // A plain hyphen with spaces is not the separator, so nothing is taken off.
    EXPECT_EQ (applyModeSuffix ("Warm - MID", false, 0), "Warm - MID");
    EXPECT_EQ (applyModeSuffix (dash + "SIDE", false, 0), "");
    EXPECT_EQ (applyModeSuffix ("  Warm  ", true, 0), "Warm");

    // Notes at the start are removed even when run together without a space, and the spaces after
    // them go too.
    EXPECT_EQ (applyModeNote ("Saved in SIDE mode.Saved in L mode.  Bright lead", false, 0), "Bright lead");
    // A note that does not open the text is left where it is.
    EXPECT_EQ (applyModeNote ("Bright. Saved in R mode.", false, 0), "Bright. Saved in R mode.");
    EXPECT_EQ (applyModeNote ("  Saved in MID mode.  ", true, 0), "");
}
