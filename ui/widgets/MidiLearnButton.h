// The "MIDI LEARN" header button: a MIDI connector on a plate that lights while learning is armed.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The armed state is the button's toggle state; the editor hands it to the controller map on click. */
class MidiLearnButton : public juce::Button
{
public:
    MidiLearnButton();

    /** The connector glyph (disc, key notch, five pins) for a face centre and disc radius, even-odd filled. */
    static juce::Path connectorGlyph (juce::Point<float> centre, float radius);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnButton)
};
