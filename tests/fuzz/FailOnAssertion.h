// Makes a failed jassert a crash of the fuzz target, so libFuzzer keeps the input that caused it. Where
// assertions are compiled in and logged (the sanitizer build), JUCE hands each one to the current logger.
// JUCE's own XML name checks are expected here: every input is hostile.
#pragma once

#include "support/ToleratedAssertions.h"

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
            for (const auto* place : j294test::juceXmlNameChecks)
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
