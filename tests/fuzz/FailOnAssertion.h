// Makes a failed jassert a crash of the fuzz target, so libFuzzer keeps the input that caused it. Where
// assertions are compiled in and logged (the sanitizer build), JUCE hands each one to the current logger.
// One kind is JUCE's own and expected here: its XML parser takes names (a name starting with a digit, say)
// that its element and attribute constructors then assert on, when it parses them and again whenever a
// tree that kept them is written out.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <iostream>

namespace j294fuzz
{
class FailOnAssertion final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
            for (const auto* place : { "juce_XmlElement.cpp:66", "juce_XmlElement.cpp:72", "juce_XmlElement.cpp:79",
                                       "juce_XmlElement.cpp:85", "juce_XmlElement.cpp:91", "juce_XmlElement.cpp:97",
                                       "juce_XmlElement.cpp:103", "juce_XmlElement.cpp:508" })
                if (message.endsWith (place))
                    return;

        std::cerr << message << std::endl;
        if (message.startsWith ("JUCE Assertion failure"))
            std::abort();
    }
};

/** Installs the logger for the whole run; it is never removed, so it is never destroyed. */
inline void failOnAssertion()
{
    static auto* logger = new FailOnAssertion();
    juce::Logger::setCurrentLogger (logger);
}
} // namespace j294fuzz
