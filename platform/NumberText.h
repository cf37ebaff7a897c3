// Reading decimal numbers out of text that comes from outside: files, host state, typed entries.
#pragma once

#include <juce_core/juce_core.h>

namespace j294
{
/** The value JUCE's own decimal reader gives for this text (leading blanks and a sign allowed, the
    longest leading number taken, "inf" and "nan" understood, 0 when no number starts the text), but
    without its fault: JUCE 7 gathers the exponent digits in an int that overflows once they pass ten,
    so "1e9999999999" is undefined behaviour there. An exponent that long is shortened to one that
    still lies far beyond the range of a double, which keeps the infinity or the zero it stands for. */
double readDecimal (const juce::String& text);
}
