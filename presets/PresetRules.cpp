// Name, tag and description rules of the preset store.
#include "presets/PresetRules.h"

#include "platform/ProductConstants.h"

#include <cwctype>

namespace
{
// Any name holding one of these is refused; the slash and backslash among them would otherwise let
// a name leave its folder.
constexpr const char* forbiddenNameCharacters = "/\\:*?\"<>|";

// Compared against the upper-cased name, both whole and up to its first dot, so "con" and
// "Con.txt" are refused alike.
const char* const reservedDeviceNames[] = {
    "CON", "PRN", "AUX", "NUL",
    "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
    "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

// Catches only code points below 0x20; DEL and the C1 range pass this test.
bool holdsControlCharacter (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20)
            return true;
    return false;
}

int utf8Bytes (const juce::String& text)
{
    return (int) text.getNumBytesAsUTF8();
}

bool isReservedDeviceName (const juce::String& text)
{
    for (auto* reserved : reservedDeviceNames)
        if (text == reserved)
            return true;
    return false;
}

// Upper-cases one code point at a time with std::towupper so the result can be compared with the
// ASCII device names.
juce::String upperCasedByCharacter (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8() + 8);
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        result += (juce::juce_wchar) std::towupper ((wint_t) *p);
    return result;
}

juce::String plural (int n, const char* word)
{
    return juce::String (n) + " " + word + (n == 1 ? "" : "s");
}
} // namespace

juce::String validatePresetName (const juce::String& name)
{
    // Trimmed first, so leading and trailing spaces count toward neither the byte limit nor the
    // dot rules.
    const auto t = name.trim();
    if (t.isEmpty())
        return "the name is empty.";

    if (t.containsAnyOf (forbiddenNameCharacters))
        return "names cannot contain  / \\ : * ? \" < > |";

    // The extension's UTF-8 bytes are taken out of the 242-byte budget, so a 4-byte extension
    // would leave 238 bytes for the name itself.
    const int limit = PresetLimits::nameAndExtensionBytes - utf8Bytes (ProductNames::presetExtension);
    if (utf8Bytes (t) > limit)
        return "that name is too long (the limit is " + juce::String (limit)
               + " bytes - accented or emoji characters cost 2-4 bytes each).";

    if (holdsControlCharacter (t))
        return "names cannot contain control characters.";

    if (t.startsWithChar ('.'))
        return "a leading dot makes a hidden file the browser cannot show.";

    if (t.endsWithChar ('.'))
        return "names cannot end with a dot.";

    const auto upper = upperCasedByCharacter (t);
    // The part before the first dot is trimmed too, so "NUL .txt" is caught as NUL.
    const auto beforeDot = upper.upToFirstOccurrenceOf (".", false, false).trim();
    if (isReservedDeviceName (upper) || isReservedDeviceName (beforeDot))
        return "that name is reserved on Windows.";

    return {};
}

juce::String validateTag (const juce::String& tag)
{
    const auto t = tag.trim();
    if (t.isEmpty())
        return "a tag cannot be empty.";

    if (t.containsChar (','))
        return "a tag cannot contain a comma - the comma is what separates one tag from the next.";

    if (holdsControlCharacter (t))
        return "a tag cannot contain control characters.";

    if (t.startsWithChar ('#'))
        return "a tag cannot start with # - typing #warm in the search box means \"the tag warm\", "
               "so a tag that started with one could never be searched for.";

    // Counts characters, not bytes: a 27-character tag reports "3 characters too long".
    if (t.length() > PresetLimits::maxTagCharacters)
        return "that tag is " + plural (t.length() - PresetLimits::maxTagCharacters, "character")
               + " too long (the limit is " + juce::String (PresetLimits::maxTagCharacters) + ").";

    return {};
}

juce::String capitaliseFirstLetter (const juce::String& text)
{
    return text.substring (0, 1).toUpperCase() + text.substring (1);
}

juce::String validateTagList (const juce::String& text)
{
    const auto tags = splitTags (text);
    // The count is checked before any single tag, so a list of 13 tags reports only the count.
    if (tags.size() > PresetLimits::maxTags)
        return "that is " + juce::String (tags.size()) + " tags; the limit is "
               + juce::String (PresetLimits::maxTags) + ".";

    for (int i = 0; i < tags.size(); ++i)
    {
        if (const auto message = validateTag (tags[i]); message.isNotEmpty())
            return message;

        // Each tag is compared with every earlier one, ignoring case, and the first pair found is
        // reported, so "Warm" after "warm" is refused.
        for (int j = 0; j < i; ++j)
            if (tags[i].equalsIgnoreCase (tags[j]))
                return "\"" + tags[i] + "\" and \"" + tags[j]
                       + "\" are the same tag (case does not make two). Remove one.";
    }
    return {};
}

juce::StringArray splitTags (const juce::String& text)
{
    juce::StringArray pieces;
    // Splits at every comma with no quote characters, then drops pieces that are empty after
    // trimming: " warm, ,bright " gives "warm" and "bright".
    pieces.addTokens (text, ",", "");
    juce::StringArray tags;
    for (const auto& piece : pieces)
        if (const auto trimmed = piece.trim(); trimmed.isNotEmpty())
            tags.add (trimmed);
    return tags;
}

juce::String normaliseTagList (const juce::StringArray& tags)
{
    // Joining at commas and splitting again also splits entries that themselves hold commas:
    // {"a,b", " c"} becomes "a, b, c".
    return splitTags (tags.joinIntoString (",")).joinIntoString (", ");
}

juce::String describeDescriptionOverflow (const juce::String& description)
{
    // Counts characters of the trimmed text: a 205-character description gives "5 characters
    // over".
    const int n = description.trim().length() - PresetLimits::maxDescriptionCharacters;
    if (n <= 0)
        return {};
    return "description is " + plural (n, "character") + " over; the strip shows "
           + juce::String (PresetLimits::maxDescriptionCharacters) + ".";
}
