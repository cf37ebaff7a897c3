// Decimal text from outside: what JUCE's reader gives, without its exponent overflow.
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Each text is read twice, by juce::String::getDoubleValue and by readDecimal, and the two doubles
// must match for leading spaces, signs, trailing junk, empty or sign-only text, infinities and
// long digit runs alike.
TEST (NumberText, ReadsLikeJuceWithinRange)
{
    const char* texts[] = { "0.5",  "  -2.5e1", "+3",    "1e-05", "0.25xyz", "abc", "",      ".",  "-.e5",
                            "e5",   "1e",       "1e+",   "7.e2",  "-0",      "inf", "-INF",  "1e308", "1.5E-3 dB",
                            "00012", "1e0000000000003", "123456789012345678901234567890" };
    for (const auto* text : texts)
    {
        const auto expected = juce::String (text).getDoubleValue();
        const auto value = j294::readDecimal (text);
        EXPECT_EQ (value, expected) << "'" << text << "'";
        // EXPECT_EQ holds -0.0 equal to 0.0, so the sign bit is compared on its own; without this
        // the "-0" case could lose its sign unnoticed.
        EXPECT_EQ (std::signbit (value), std::signbit (expected)) << "'" << text << "'";
    }
    // NaN never equals itself, so "nan" is checked with isnan instead of against JUCE.
    EXPECT_TRUE (std::isnan (j294::readDecimal ("nan")));
}

TEST (NumberText, OverlongExponentsKeepTheirMeaning)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* text;
        double value;
    };
    // JUCE 7 overflows an int on each of these exponents; the sanitizer build stops on it.
    const Case cases[] = {
        { "1e99999999999", inf },          { "-1e99999999999", -inf },    { "1e+4000000000000", inf },
        { "2.5e-99999999999", 0.0 },       { " +7.E0000000099999999999x", inf },
        { "1234567e-99999999999 V", 0.0 }, { "1e1234567", inf },
    };
    // Huge positive exponents must give infinity with the text's sign and huge negative ones zero,
    // even when further digits or trailing text follow.
    for (const auto& c : cases)
        EXPECT_EQ (j294::readDecimal (c.text), c.value) << c.text;
}
