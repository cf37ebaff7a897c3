// libFuzzer target: preset-file bytes through the unwrapping, the nesting guard, JUCE's XML parser and
// the record filling. Beyond crashes it checks that no parsed document is deeper than the guard said.
#include "FailOnAssertion.h"
#include "presets/PresetFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
int treeDepth (const juce::XmlElement& element)
{
    int deepest = 0;
    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepest = juce::jmax (deepest, treeDepth (*child));
    return deepest + 1;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    j294fuzz::failOnAssertion();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto guardDepth = xmlNestingDepth (reinterpret_cast<const char*> (data), (int) juce::jmin (size, (std::size_t) 1 << 30));

    if (const auto root = parsePresetBytes (data, size))
    {
        if (treeDepth (*root) > guardDepth || guardDepth > PresetFileLimits::maxXmlNesting)
            std::abort();

        PresetData record;
        record.name = "untouched";
        presetFromXml (*root, "fuzz", record);
    }
    return 0;
}
