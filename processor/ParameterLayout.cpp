// The ten host parameters: ranges, snapping, value texts and text parsing, and their atomic caches.
#include "platform/NumberText.h"
#include "platform/ProductConstants.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <limits>

namespace
{
bool isFiniteFloat (float v) noexcept
{
    // False for NaN and for either infinity, since neither compares as at most the largest finite
    // float.
    return std::abs (v) <= std::numeric_limits<float>::max();
}

/** Rounds half away from zero (juce::roundToInt rounds halves to even). */
double roundHalfAway (double x) noexcept
{
    // std::round already rounds halves away from zero. For example, 2.5 becomes 3.
    return std::round (x);
}

/** Drive and the trims: two decimals, with tiny values (negative zero included) printed as 0.00. */
juce::String decibelText (float v, int)
{
    auto x = static_cast<double> (v);
    // Values inside this narrow window, negative zero among them, print as 0.00 rather than -0.00.
    if (x > -0.00001 && x < 0.000001)
        x = 0.0;
    return juce::String (x, 2);
}

juce::String depthText (float v, int)
{
    return juce::String (v, 2);
}

/** Bias as the modelled tube's grid voltage: 0..25 % runs +8 V..0 V, 25..100 % runs 0 V..-12 V. */
juce::String biasText (float v, int)
{
    // Percent becomes a 0..1 proportion. For example, 10 % gives u = (1 - 0.4) * 8 = +4.8 V, and
    // 50 % gives (0.25 / 0.75) * -12 = -4.0 V.
    auto p = 0.01 * static_cast<double> (v);
    if (p < 0.0)
        return "+" + juce::String (8.0, 1) + " V";

    p = std::min (p, 1.0);
    if (p <= 0.25)
    {
        const auto u = (1.0 - 4.0 * p) * 8.0;
        // Voltages that would round to 0.0 at one decimal print without a sign.
        if (u < 0.05)
            return juce::String (0.0, 1) + " V";
        return "+" + juce::String (u, 1) + " V";
    }

    const auto u = (p - 0.25) / 0.75 * -12.0;
    if (std::abs (u) < 0.05)
        return juce::String (0.0, 1) + " V";
    return juce::String (u, 1) + " V";
}

// Inverse of biasText. For example, -4 V gives (0.25 + 0.75 * 4 / 12) * 100 = 50 %, and +4.8 V
// gives (1 - 0.6) * 25 = 10 %. Anything below -12 V maps to 100 %, and anything above +8 V is
// clamped to 0 %.
float biasFromText (const juce::String& text)
{
    auto w = (float) j294::readDecimal (text);
    if (w < -12.0f)
        return 100.0f;
    w = std::min (w, 8.0f);
    if (w >= 0.0f)
        return (1.0f - w / 8.0f) * 25.0f;
    return (0.25f + 0.75f * -w / 12.0f) * 100.0f;
}

/** Mix is the dry share: "25% D", with one decimal only when the value is off the whole number. */
juce::String mixText (float v, int)
{
    // Within 0.05 of a whole number the percent is printed as an integer. For example, 25.02 shows
    // "25% D" and 25.3 shows "25.3% D".
    const auto r = roundHalfAway (static_cast<double> (v));
    if (std::abs (static_cast<double> (v) - r) < 0.05)
        return juce::String (static_cast<int> (r)) + "% D";
    return juce::String (v, 1) + "% D";
}

float mixFromText (const juce::String& text)
{
    // Only the text before the first "%" is parsed, so "25% D" reads as 25. Text without a "%" is
    // parsed whole.
    return (float) j294::readDecimal (text.upToFirstOccurrenceOf ("%", false, false));
}

juce::String infoDumpText (float, int)
{
    // The Dump Info switch shows a single space as its value text in either state.
    return " ";
}
} // namespace

// The wrapper captures cache by reference, so the cache must outlive the returned function. When
// parse is empty, the text is read as a plain decimal.
std::function<float (const juce::String&)> finiteOnly (std::function<float (const juce::String&)> parse,
                                                       const juce::Atomic<float>& cache)
{
    return [parse = std::move (parse), &cache] (const juce::String& text)
    {
        const auto v = parse ? parse (text) : (float) j294::readDecimal (text);
        if (isFiniteFloat (v))
            return v;
        const auto cached = cache.get();
        return isFiniteFloat (cached) ? cached : 0.0f;
    };
}

void PluginProcessor::addToTree (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                 const juce::String& id,
                                 const juce::String& name,
                                 juce::Atomic<float>& cache,
                                 float min,
                                 float max,
                                 float interval,
                                 float skew,
                                 bool symmetricSkew,
                                 std::function<juce::String (float, int)> valueToText,
                                 std::function<float (const juce::String&)> textToValue)
{
    // parameterIds keeps call order. The constructor registers a listener for each id in it, and
    // housekeeping repairs each one.
    parameterIds.add (id);

    const juce::NormalisableRange<float> baseRange (min, max, interval, skew, symmetricSkew);

    // The grid is counted from 0, not from min, and the framework keeps interval 0 so that hosts
    // see a continuous parameter while every value it sets or reads is snapped here.
    auto snap = [interval] (float start, float end, float value)
    {
        if (interval <= 0.0f)
            return juce::jlimit (start, end, value);
        // Snapping counts whole intervals from 0 and clamps afterwards. With interval 0.1, 25.04
        // becomes 250 steps, which is 25.0. A value past either end takes that end.
        const auto n = roundHalfAway (static_cast<double> (value) / static_cast<double> (interval));
        const auto s = static_cast<float> (static_cast<double> (interval) * n);
        return s < start ? start : (s > end ? end : s);
    };

    // The custom conversions clamp proportions and normalised values to 0..1 around the plain
    // range. This keeps an out-of-range value from mapping outside it.
    juce::NormalisableRange<float> range (
        min,
        max,
        [baseRange] (float, float, float proportion)
        { return baseRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, proportion)); },
        [baseRange] (float, float, float value)
        { return juce::jlimit (0.0f, 1.0f, baseRange.convertTo0to1 (value)); },
        snap);

    // Every float parameter gets the finite-only parser, whether or not it has its own
    // textToValue. Without valueToText, the framework's default text is used.
    auto attributes = juce::AudioParameterFloatAttributes().withValueFromStringFunction (
        finiteOnly (std::move (textToValue), cache));
    if (valueToText)
        attributes = attributes.withStringFromValueFunction (std::move (valueToText));

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID (id, 1),
                                                             name,
                                                             range,
                                                             cache.get(),
                                                             attributes));
}

void PluginProcessor::addBoolToTree (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                     const juce::String& id,
                                     const juce::String& name,
                                     juce::Atomic<float>& cache,
                                     std::function<juce::String (float, int)> valueToText,
                                     std::function<float (const juce::String&)> textToValue)
{
    parameterIds.add (id);

    juce::AudioParameterBoolAttributes attributes;
    if (valueToText)
        attributes = attributes.withStringFromValueFunction (
            [valueToText] (bool on, int maxLength) { return valueToText (on ? 1.0f : 0.0f, maxLength); });
    if (textToValue)
        attributes = attributes.withValueFromStringFunction (
            [textToValue] (const juce::String& text) { return textToValue (text) != 0.0f; });
    // Dump Info is the only parameter the host cannot automate.
    if (id == ParameterIds::infoDumpId)
        attributes = attributes.withAutomatable (false);

    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID (id, 1),
                                                            name,
                                                            cache.get() > 0.5f,
                                                            attributes));
}

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    using namespace ParameterIds;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The order of these calls is the host order and the order of parameterIds. The caches give
    // the defaults.
    addToTree (layout, depthId, "Depth", depthCache, 0.5f, 0.95f, 0.0001f, 1.0f, false, depthText, {});
    addToTree (layout, driveId, "Drive", driveCache, -40.0f, 24.0f, 0.01f, 1.0f, false, decibelText, {});
    addToTree (layout, sagId, "Sag", sagCache, 0.0f, 100.0f, 0.1f, 1.0f, false, {}, {});
    addToTree (layout, biasId, "Bias", biasCache, 0.0f, 100.0f, 0.1f, 1.0f, false, biasText, biasFromText);
    addToTree (layout, mismatchId, "Tube Mismatch", mismatchCache, 0.0f, 100.0f, 0.1f, 1.0f, false, {}, {});
    addToTree (layout, inputId, "Input Trim", inputTrimCache, -12.0f, 12.0f, 0.01f, 1.0f, false, decibelText, {});
    addToTree (layout, trimId, "Output Trim", outputTrimCache, -12.0f, 12.0f, 0.01f, 1.0f, false, decibelText, {});
    addToTree (layout, mixId, "Mix", mixCache, 0.0f, 100.0f, 0.1f, 1.0f, false, mixText, mixFromText);
    addBoolToTree (layout, bypassId, "Bypass", bypassCache, {}, {});
    addBoolToTree (layout, infoDumpId, "Dump Info", infoDumpCache, infoDumpText, {});

    return layout;
}

void PluginProcessor::parameterChanged (const juce::String& parameterId, float newValue)
{
    // A non-finite value never reaches a cache. It only raises the flag that the next housekeeping
    // pass uses to reset non-finite parameters to their defaults.
    if (! isFiniteFloat (newValue))
    {
        repairRequested.store (true);
        return;
    }

    // The two arrays are parallel: the cache at each index belongs to the id at the same index. An
    // id that matches none of them is ignored.
    juce::Atomic<float>* const caches[] = { &depthCache,    &driveCache,      &sagCache,
                                            &biasCache,     &mismatchCache,   &inputTrimCache,
                                            &outputTrimCache, &mixCache,      &bypassCache,
                                            &infoDumpCache };
    const juce::String* const ids[] = { &ParameterIds::depthId,    &ParameterIds::driveId,
                                        &ParameterIds::sagId,      &ParameterIds::biasId,
                                        &ParameterIds::mismatchId, &ParameterIds::inputId,
                                        &ParameterIds::trimId,     &ParameterIds::mixId,
                                        &ParameterIds::bypassId,   &ParameterIds::infoDumpId };

    for (size_t i = 0; i < std::size (ids); ++i)
    {
        if (parameterId == *ids[i])
        {
            caches[i]->set (newValue);
            return;
        }
    }
}
