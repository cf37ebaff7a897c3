// Display-text sanitising and channel-mode marks of the preset store.
#include "presets/PresetTexts.h"

const juce::String modeSeparator { juce::CharPointer_UTF8 (" \xe2\x80\x94 ") };
const juce::String favouritesSeparator { "\n" };
const juce::String unconfirmedWriteNote { "The disk did not confirm the write, so it may not survive a power cut." };
const juce::String unsyncedFolderNote { "J294 may not open that folder to have the write confirmed by the disk, so it may not survive a power cut." };
const juce::String folderLinkMessage {
    "Nothing was changed: a folder on the way is now a link, and the bank does not follow links to folders."
};

// Checks write first and then the second one; a write that tests false is skipped, and the first
// that succeeded without confirmation picks the note by its cause.
juce::String unconfirmedNoteFor (const j294::DurableWrite& write, const j294::DurableWrite& then)
{
    for (const auto* each : { &write, &then })
        if (*each && ! each->confirmed())
            return each->syncNotMade ? unsyncedFolderNote : unconfirmedWriteNote;
    return {};
}

namespace
{
constexpr size_t maxDisplayBytes = 1024;

const char* const modeTexts[] = { "MID", "SIDE", "L", "R" };

bool isInvisibleOrControl (juce::juce_wchar c)
{
    return c <= 0x1f
        || (c >= 0x7f && c <= 0x9f)
        || c == 0x061c
        || c == 0x200e || c == 0x200f
        || (c >= 0x202a && c <= 0x202e)
        || (c >= 0x2066 && c <= 0x2069)
        || c == 0xfeff;
}

// UTF-8 length of one code point, used to cut the text without splitting a character.
size_t utf8Length (juce::juce_wchar c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Modes 1 to 4 index modeTexts; any other value, 0 included, gives an empty string, so nothing is
// added.
juce::String modeText (int mode)
{
    return mode >= 1 && mode <= 4 ? juce::String (modeTexts[mode - 1]) : juce::String();
}
} // namespace

juce::String quotedDisplayName (const juce::String& name)
{
    return "\"" + sanitiseDisplayText (name) + "\"";
}

juce::String sanitiseDisplayText (const juce::String& text)
{
    juce::String kept;
    kept.preallocateBytes (text.getNumBytesAsUTF8() + 1);
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isInvisibleOrControl (*p))
            kept += *p;

    // Trimmed after the marks are dropped, so a name made only of marks and spaces ends up empty.
    kept = kept.trim();
    if (kept.getNumBytesAsUTF8() <= maxDisplayBytes)
        return kept;

    // Adds code points while their bytes fit in 1024 and stops before the first that would not, so
    // a 4-byte character starting at byte 1022 is left out entirely.
    size_t bytes = 0;
    auto p = kept.getCharPointer();
    const auto start = p;
    while (! p.isEmpty() && bytes + utf8Length (*p) <= maxDisplayBytes)
    {
        bytes += utf8Length (*p);
        ++p;
    }
    return juce::String (start, p);
}

juce::String applyModeSuffix (const juce::String& name, bool append, int mode)
{
    auto s = name.trimEnd();
    // Each pass removes one suffix and starts the scan again, until a pass finds none, so stacked
    // suffixes such as "Pad — MID — L" all go.
    for (bool removed = true; removed;)
    {
        removed = false;
        for (auto* text : modeTexts)
        {
            const auto suffix = modeSeparator + text;
            if (s.endsWith (suffix))
            {
                s = s.dropLastCharacters (suffix.length()).trimEnd();
                removed = true;
                break;
            }
        }
    }
    s = s.trim();

    // No caller passes a mode yet; a mode would be named after the cleaned name.
    if (append && mode != 0 && modeText (mode).isNotEmpty())
        s << modeSeparator << modeText (mode);
    return s;
}

juce::String applyModeNote (const juce::String& note, bool prepend, int mode)
{
    auto s = note.trim();
    // Same loop as for name suffixes, but on leading "Saved in ... mode." sentences, trimming
    // after each one is removed.
    for (bool removed = true; removed;)
    {
        removed = false;
        for (auto* text : modeTexts)
        {
            const auto sentence = juce::String ("Saved in ") + text + " mode.";
            if (s.startsWith (sentence))
            {
                s = s.substring (sentence.length()).trim();
                removed = true;
                break;
            }
        }
    }

    if (prepend && mode != 0 && modeText (mode).isNotEmpty())
        s = ("Saved in " + modeText (mode) + " mode. " + s).trim();
    return s;
}
