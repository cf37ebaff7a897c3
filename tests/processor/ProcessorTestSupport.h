// Small helpers shared by the processor tests: reading and setting plain parameter values.
#pragma once

#include "processor/PluginProcessor.h"

namespace j294test
{
/** Sets a parameter to a plain value the way a knob does (through the host-notifying interface). */
inline void setPlain (PluginProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** A parameter's current plain value as the parameter tree holds it. */
inline float plainValue (PluginProcessor& p, const juce::String& id)
{
    return p.apvts.getRawParameterValue (id)->load();
}
} // namespace j294test
