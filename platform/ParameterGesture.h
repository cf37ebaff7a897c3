// Changes to a parameter that the host records as one edit.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace j294
{
/** Runs the change between the parameter's begin and end of a change gesture; without a parameter,
    the change alone. */
template <typename Change>
void asOneGesture (juce::RangedAudioParameter* parameter, Change&& change)
{
    if (parameter != nullptr)
        parameter->beginChangeGesture();
    change();
    if (parameter != nullptr)
        parameter->endChangeGesture();
}
} // namespace j294
