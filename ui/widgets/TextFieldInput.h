// What the user's text fields accept from a paste.
#pragma once

#include "platform/OutsideText.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace j294
{
/** Drops the bytes of inserted text that are not well-formed UTF-8 before the field steps through
    it. JUCE 7 copies the X11 clipboard's bytes into a string unchecked, and its text editor then
    steps over each character by the length the first byte announces, past the end of a text that
    ends in a cut-off sequence (a Latin-1 name copied from a terminal). Typed text passes as it is. */
class WellFormedTextOnly : public juce::TextEditor::InputFilter
{
public:
    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override
    {
        return withoutMalformedUtf8 (newInput);
    }
};

/** Gives the field the filter; every field that takes pasted text calls this once. */
inline void acceptWellFormedTextOnly (juce::TextEditor& field)
{
    field.setInputFilter (new WellFormedTextOnly(), true);
}
} // namespace j294
