// The ten host parameters: order, attributes, value texts, parsing, snapping and the caches.
#include "platform/ProductConstants.h"
#include "processor/PluginProcessor.h"
#include "support/ToleratedAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// A missing id is recorded as a failure that names the id.
juce::RangedAudioParameter& param (PluginProcessor& p, const juce::String& id)
{
    auto* parameter = p.apvts.getParameter (id);
    EXPECT_NE (parameter, nullptr) << id;
    return *parameter;
}

/** Sends the normalised value of a plain value the way a host does (unsnapped, linear ranges) and
    returns the plain value the parameter stored. */
float setPlain (PluginProcessor& p, const juce::String& id, float plain)
{
    // Converts plain to normalised with the linear formula, which is exact only when the range has
    // no skew.
    auto& parameter = param (p, id);
    const auto& range = parameter.getNormalisableRange();
    parameter.setValueNotifyingHost ((plain - range.start) / (range.end - range.start));
    // Reads back the stored value after the range has snapped it, which is what the snapping test
    // compares.
    return dynamic_cast<juce::AudioParameterFloat&> (parameter).get();
}

juce::String textOf (PluginProcessor& p, const juce::String& id, float plain)
{
    auto& parameter = param (p, id);
    // Uses a length limit of 1024 so no value text is cut short.
    return parameter.getText (parameter.convertTo0to1 (plain), 1024);
}

float plainFromText (PluginProcessor& p, const juce::String& id, const juce::String& text)
{
    auto& parameter = param (p, id);
    // Goes from text to normalised and back to plain, so any clamping and snapping done by the
    // range shows up in the result.
    return parameter.convertFrom0to1 (parameter.getValueForText (text));
}
} // namespace

// The table order is the host order. Dump Info is the only parameter that is not automatable, and
// its default text is a single space.
TEST (ParameterLayout, OrderNamesDefaultsAndAttributes)
{
    PluginProcessor p;
    struct Expected
    {
        const juce::String& id;
        const char* name;
        bool automatable;
        const char* defaultText;
    };
    using namespace ParameterIds;
    const Expected table[] = {
        { depthId, "Depth", true, "0.95" },         { driveId, "Drive", true, "0.00" },
        { sagId, "Sag", true, "0.0000000" },        { biasId, "Bias", true, "+8.0 V" },
        { mismatchId, "Tube Mismatch", true, "0.0000000" },
        { inputId, "Input Trim", true, "0.00" },    { trimId, "Output Trim", true, "0.00" },
        { mixId, "Mix", true, "0% D" },             { bypassId, "Bypass", true, "Off" },
        { infoDumpId, "Dump Info", false, " " },
    };

    const auto& parameters = p.getParameters();
    ASSERT_EQ (parameters.size(), 10);
    ASSERT_EQ (p.parameterIds.size(), 10);
    // Each index is checked against both the host parameter list and parameterIds, so the two
    // orders must agree.
    for (int i = 0; i < 10; ++i)
    {
        auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (withId, nullptr);
        const auto& row = table[i];
        EXPECT_EQ (withId->getParameterID(), row.id);
        EXPECT_EQ (p.parameterIds[i], row.id);
        EXPECT_EQ (withId->getVersionHint(), 1);
        EXPECT_EQ (withId->getName (64), row.name);
        EXPECT_EQ (withId->isAutomatable(), row.automatable) << row.name;
        EXPECT_EQ (withId->getText (withId->getDefaultValue(), 64), row.defaultText) << row.name;
        EXPECT_TRUE (withId->getLabel().isEmpty());
        EXPECT_FALSE (withId->isMetaParameter());
    }

    // The bypass parameter reported to the host must be the same object as the tree's Bypass
    // parameter.
    EXPECT_EQ (p.getBypassParameter(), p.apvts.getParameter (bypassId));
    // The depth cache already holds the default 0.95 right after construction.
    EXPECT_FLOAT_EQ (p.depthCache.get(), 0.95f);
}

TEST (ParameterLayout, ValueTexts)
{
    PluginProcessor p;
    using namespace ParameterIds;
    struct Row
    {
        const juce::String& id;
        float plain;
        const char* text;
    };
    // Bias maps in two linear pieces. Plain 0 to 25 runs from +8 V to 0 V at 0.32 V per unit, so
    // 10 gives +4.8 V. Plain 25 to 100 runs from 0 V to -12 V at 0.16 V per unit, so 25.5 gives
    // -0.08 V, shown as -0.1 V. Mix shows one decimal but drops it on whole numbers, so 12.96
    // reads as "13%". A negative zero prints without a minus sign.
    const Row table[] = {
        { depthId, 0.95f, "0.95" },      { depthId, 0.5f, "0.50" },       { depthId, 0.5124f, "0.51" },
        { driveId, -40.0f, "-40.00" },   { driveId, -0.0f, "0.00" },      { driveId, 24.0f, "24.00" },
        { inputId, -0.000005f, "0.00" }, { trimId, 6.5f, "6.50" },
        { biasId, 0.0f, "+8.0 V" },      { biasId, 12.5f, "+4.0 V" },     { biasId, 25.0f, "0.0 V" },
        { biasId, 62.5f, "-6.0 V" },     { biasId, 100.0f, "-12.0 V" },   { biasId, 10.0f, "+4.8 V" },
        { biasId, 25.2f, "0.0 V" },      { biasId, 25.5f, "-0.1 V" },
        { mixId, 25.0f, "25% D" },       { mixId, 33.3f, "33.3% D" },     { mixId, 12.96f, "13% D" },
        { mixId, 12.9f, "12.9% D" },     { sagId, 25.0f, "25.0000000" },
        { bypassId, 1.0f, "On" },        { infoDumpId, 1.0f, " " },
    };
    for (const auto& row : table)
        EXPECT_EQ (textOf (p, row.id, row.plain), row.text) << row.id << " " << row.plain;
}

TEST (ParameterLayout, TextParsing)
{
    PluginProcessor p;
    using namespace ParameterIds;
    struct Row
    {
        const juce::String& id;
        const char* text;
        float plain;
    };
    // Out-of-range text is clamped: "+20 V" gives 0 and "-30 V" gives 100. Text that cannot be
    // parsed gives 25 for bias and 0 for drive. Depth is held between 0.5 and 0.95, and sag snaps
    // to 0.1. Huge exponents go to the range ends, and tiny ones go to 0.
    const Row table[] = {
        { biasId, "+8.0 V", 0.0f },  { biasId, "0.0 V", 25.0f },    { biasId, "-12.0 V", 100.0f },
        { biasId, "-6.0 V", 62.5f }, { biasId, "+20 V", 0.0f },     { biasId, "-30 V", 100.0f },
        { biasId, "abc", 25.0f },    { mixId, "25% D", 25.0f },     { mixId, "40", 40.0f },
        { mixId, "40 %", 40.0f },    { mixId, "% D", 0.0f },        { depthId, "0.3", 0.5f },
        { depthId, "1.2", 0.95f },   { driveId, "  6.5 dB ", 6.5f }, { driveId, "nonsense", 0.0f },
        { sagId, "33.333", 33.3f },  { biasId, "-1e99999999999 V", 100.0f }, { mixId, "2e-99999999999% D", 0.0f },
    };
    for (const auto& row : table)
        EXPECT_NEAR (plainFromText (p, row.id, row.text), row.plain, 1.0e-4f) << row.id << " '" << row.text << "'";
}

TEST (ParameterLayout, SnapsToTheGridFromZero)
{
    PluginProcessor p;
    using namespace ParameterIds;
    // The grid steps are 0.01 for drive, 0.0001 for depth and 0.1 for sag. For example, 0.51237
    // rounds to 0.5124.
    EXPECT_FLOAT_EQ (setPlain (p, driveId, 0.123456f), 0.12f);
    EXPECT_FLOAT_EQ (setPlain (p, depthId, 0.51237f), 0.5124f);
    EXPECT_FLOAT_EQ (setPlain (p, sagId, 33.333f), 33.3f);

    // -0.003 rounds to a zero that keeps its minus sign, yet its text still reads "0.00".
    const auto negativeZero = setPlain (p, driveId, -0.003f);
    EXPECT_EQ (negativeZero, 0.0f);
    EXPECT_TRUE (std::signbit (negativeZero));
    EXPECT_EQ (textOf (p, driveId, negativeZero), "0.00");

    // The host sees continuous parameters: the snapping lives in the range, not in a step count.
    EXPECT_EQ (param (p, driveId).getNormalisableRange().interval, 0.0f);
    // Caches follow the snapped values.
    EXPECT_FLOAT_EQ (p.sagCache.get(), 33.3f);
}

TEST (ParameterLayout, FiniteOnlyNeverLetsANonFiniteValueThrough)
{
    // When the wrapped parser returns a value that is not finite, the cache's last value is
    // returned instead.
    juce::Atomic<float> cache { -3.0f };
    const auto inf = [] (const juce::String&) { return std::numeric_limits<float>::infinity(); };
    const auto nan = [] (const juce::String&) { return std::numeric_limits<float>::quiet_NaN(); };

    EXPECT_EQ (finiteOnly (inf, cache) ("x"), -3.0f);
    EXPECT_EQ (finiteOnly (nan, cache) ("x"), -3.0f);
    // An empty function parses the text itself, trimming surrounding spaces.
    EXPECT_EQ (finiteOnly ({}, cache) (" 2.5 "), 2.5f);
    cache.set (std::numeric_limits<float>::quiet_NaN());
    // When the cache itself holds NaN, the fallback becomes 0.
    EXPECT_EQ (finiteOnly (inf, cache) ("x"), 0.0f);
}

TEST (ParameterLayout, NonFiniteValuesRaiseRepairAndLeaveCaches)
{
    PluginProcessor p;
    p.mixCache.set (40.0f);
    // A NaN leaves the mix cache at 40 and sets repairRequested instead.
    p.parameterChanged (ParameterIds::mixId, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (p.mixCache.get(), 40.0f);
    EXPECT_TRUE (p.repairRequested.load());

    p.repairRequested = false;
    // An unknown id does not raise the repair flag. The finite sag value that follows does update
    // its cache.
    p.parameterChanged ("not_a_parameter", 1.0f);
    EXPECT_FALSE (p.repairRequested.load());
    p.parameterChanged (ParameterIds::sagId, 12.0f);
    EXPECT_EQ (p.sagCache.get(), 12.0f);
}

TEST (ParameterLayout, HousekeepingResetsNonFiniteParameters)
{
    PluginProcessor p;
    auto& mix = param (p, ParameterIds::mixId);
    mix.setValueNotifyingHost (0.5f);
    // A host writing NaN straight into the parameter bypasses the range's clamping (and trips JUCE's own
    // assertion in its listeners as it passes through them).
    {
        // Allows only JUCE's NormalisableRange assertion while it is in scope, and only for the
        // NaN write.
        const j294test::ToleratedAssertions nanFromHost { "juce_NormalisableRange.h:253" };
        mix.setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    }
    ASSERT_TRUE (p.repairRequested.load());
    // Housekeeping clears the flag, puts mix back to its default and sets the cache to that
    // default's plain value, 0.
    p.runHousekeeping();
    EXPECT_FALSE (p.repairRequested.load());
    EXPECT_EQ (mix.getValue(), mix.getDefaultValue());
    EXPECT_EQ (p.mixCache.get(), 0.0f);
}
