// For the few tests that play a faulty host or feed hostile bytes to JUCE code that asserts on bad input
// rather than rejecting it: while a ToleratedAssertions is alive, a failed jassert at one of its places
// is printed but fails no test. Every other assertion still does.
#pragma once

#include <initializer_list>
#include <vector>

namespace j294test
{
/** JUCE's own XML name checks. Its parser takes names (one starting with a digit, say) that its element
    and attribute constructors then flag, when it parses them and whenever a tree that kept them is
    written out: JUCE's inconsistency, met only with hostile bytes. */
inline const std::vector<const char*> juceXmlNameChecks { "juce_XmlElement.cpp:66", "juce_XmlElement.cpp:72",
                                                          "juce_XmlElement.cpp:79", "juce_XmlElement.cpp:85",
                                                          "juce_XmlElement.cpp:91", "juce_XmlElement.cpp:97",
                                                          "juce_XmlElement.cpp:103", "juce_XmlElement.cpp:508" };

class ToleratedAssertions
{
public:
    /** Places as JUCE names them: "juce_XmlElement.cpp:103". */
    explicit ToleratedAssertions (std::initializer_list<const char*> places);
    explicit ToleratedAssertions (const std::vector<const char*>& places);
    ~ToleratedAssertions();

    ToleratedAssertions (const ToleratedAssertions&) = delete;
    ToleratedAssertions& operator= (const ToleratedAssertions&) = delete;

    /** True while some live scope tolerates the assertion JUCE reported with this message. */
    static bool tolerates (const char* message);

private:
    int count = 0;
};
} // namespace j294test
