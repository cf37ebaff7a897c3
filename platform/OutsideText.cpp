// Validation of outside bytes before JUCE's string constructors see them.
#include "platform/OutsideText.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace j294
{
namespace
{
/** The length of the well-formed UTF-8 sequence at the start of bytes, or 0 when there is none. */
size_t sequenceLength (const unsigned char* bytes, size_t size) noexcept
{
    const auto lead = bytes[0];
    if (lead < 0x80)
        return 1;

    size_t extra = 0;
    unsigned char low = 0x80, high = 0xbf;  // allowed range of the first continuation byte
    if (lead >= 0xc2 && lead <= 0xdf)      extra = 1;
    else if (lead == 0xe0)                 { extra = 2; low = 0xa0; }  // no overlong form
    else if (lead == 0xed)                 { extra = 2; high = 0x9f; } // no surrogate
    else if (lead >= 0xe1 && lead <= 0xef) extra = 2;
    else if (lead == 0xf0)                 { extra = 3; low = 0x90; }  // no overlong form
    else if (lead == 0xf4)                 { extra = 3; high = 0x8f; } // nothing above U+10FFFF
    else if (lead >= 0xf1 && lead <= 0xf3) extra = 3;
    else                                   return 0;                   // 0x80-0xc1, 0xf5-0xff

    if (size <= extra || bytes[1] < low || bytes[1] > high)
        return 0;
    for (size_t k = 2; k <= extra; ++k)
        if ((bytes[k] & 0xc0) != 0x80)
            return 0;
    return extra + 1;
}
} // namespace

bool isWellFormedUtf8 (const char* text, size_t size) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    for (size_t i = 0; i < size;)
    {
        const auto length = sequenceLength (bytes + i, size - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::optional<juce::String> textFromOutside (const char* bytes)
{
    if (bytes == nullptr)
        return std::nullopt;
    const auto size = std::strlen (bytes);
    if (! isWellFormedUtf8 (bytes, size))
        return std::nullopt;
    return juce::String (juce::CharPointer_UTF8 (bytes));
}

std::optional<juce::String> environmentText (const char* variable)
{
    return textFromOutside (std::getenv (variable));
}

juce::String withoutMalformedUtf8 (const juce::String& text)
{
    // The raw bytes up to the terminating zero, which JUCE's copy always writes.
    const auto* raw = text.toRawUTF8();
    const auto size = std::strlen (raw);
    if (isWellFormedUtf8 (raw, size))
        return text;

    const auto* bytes = reinterpret_cast<const unsigned char*> (raw);
    std::string kept;
    kept.reserve (size);
    for (size_t i = 0; i < size;)
    {
        const auto length = sequenceLength (bytes + i, size - i);
        if (length == 0)
        {
            ++i;
            continue;
        }
        kept.append (raw + i, length);
        i += length;
    }
    return juce::String (juce::CharPointer_UTF8 (kept.c_str()));
}
}
