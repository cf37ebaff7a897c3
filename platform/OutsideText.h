// Bytes that come from outside the plug-in (directory entries, resolved paths, environment
// variables, command lines) turned into juce::String only when JUCE can hold them safely.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace j294
{
/** True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing above
    U+10FFFF, no sequence cut short. JUCE 7 steps over a character by the length its first byte
    announces and sizes a new string by decoding it, so anything else can make it read or write
    past a buffer. */
bool isWellFormedUtf8 (const char* bytes, size_t size) noexcept;

/** The zero-terminated bytes as a string, or nothing when they are null or not well-formed UTF-8.
    A name that is not UTF-8 cannot be reached again through juce::File, whose paths are UTF-8
    strings, so callers leave such an entry alone rather than act on a lossy decoding of it. */
std::optional<juce::String> textFromOutside (const char* bytes);

/** An environment variable's value by textFromOutside; nothing when it is unset or not UTF-8. */
std::optional<juce::String> environmentText (const char* variable);

/** The text with every byte dropped that does not belong to a well-formed UTF-8 sequence; the text
    itself when it is well-formed. For text JUCE has already copied byte for byte without a check
    (its X11 clipboard), before anything steps through its characters. */
juce::String withoutMalformedUtf8 (const juce::String& text);
}
