// JUCE assertions printed by another process: a host child that loaded the plug-in's module.
#pragma once

#include <string>

namespace j294test
{
/** Fails the running test for each JUCE assertion report in output (what a child process printed),
    naming who printed it. Places a live ToleratedAssertions names are let through, as in this process.
    Assertions this process prints itself, its loaded modules' included, fail the test on their own. */
void failOnAssertionsPrintedBy (const std::string& who, const std::string& output);
} // namespace j294test
