#include "platform/NumberText.h"

namespace j294
{
namespace
{
// Six significant digits: past any double's exponent range, yet far from overflowing an int even
// when JUCE adds the exponent carried by a very long mantissa.
constexpr int maxExponentDigits = 6;
}

double readDecimal (const juce::String& text)
{
    // Walks the text the way JUCE's reader does, only to find where the exponent's digits run.
    auto p = text.getCharPointer().findEndOfWhitespace();
    if (*p == '-' || *p == '+')
        ++p;

    bool mantissaDigits = false, decimalPoint = false;
    for (;; ++p)
    {
        if (p.isDigit())
            mantissaDigits = true;
        else if (*p == '.' && ! decimalPoint)
            decimalPoint = true;
        else
            break;
    }

    if (! mantissaDigits || (*p != 'e' && *p != 'E'))
        return text.getDoubleValue();

    ++p;
    if (*p == '-' || *p == '+')
        ++p;
    const auto exponentStart = p;

    while (*p == '0')
        ++p;
    int significantDigits = 0;
    while (p.isDigit())
    {
        ++p;
        ++significantDigits;
    }

    if (significantDigits <= maxExponentDigits)
        return text.getDoubleValue();

    // Everything after the exponent's digits is ignored by the reader anyway.
    const auto head = juce::String (text.getCharPointer(), exponentStart);
    return (head + juce::String::repeatedString ("9", maxExponentDigits)).getDoubleValue();
}
} // namespace j294
