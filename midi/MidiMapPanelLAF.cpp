// The mapping panel's look: the stock look with button texts scaled to the button's height.
#include "midi/MidiMapManagePanel.h"

namespace j294p
{
juce::Font MidiMapManagePanel::PanelLAF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return juce::Font (0.42f * static_cast<float> (buttonHeight));
}
} // namespace j294p
