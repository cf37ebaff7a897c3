// For the few tests that play a faulty host or feed hostile bytes to JUCE code that asserts on bad input
// rather than rejecting it: while a ToleratedAssertions is alive, a failed jassert at one of its places
// is printed but fails no test. Every other assertion still does.
#pragma once

#include <initializer_list>

namespace j294test
{
class ToleratedAssertions
{
public:
    /** Places as JUCE names them: "juce_XmlElement.cpp:103". */
    explicit ToleratedAssertions (std::initializer_list<const char*> places);
    ~ToleratedAssertions();

    ToleratedAssertions (const ToleratedAssertions&) = delete;
    ToleratedAssertions& operator= (const ToleratedAssertions&) = delete;

    /** True while some live scope tolerates the assertion JUCE reported with this message. */
    static bool tolerates (const char* message);

private:
    int count = 0;
};
} // namespace j294test
