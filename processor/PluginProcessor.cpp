// The plug-in instance: construction, fixed host answers, bus layouts, state and housekeeping.
#include "processor/PluginProcessor.h"
#include "processor/ProductConstants.h"

#include <cmath>
#include <limits>

PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, ProductNames::modelName, createParameterLayout())
{
    for (const auto& id : parameterIds)
        apvts.addParameterListener (id, this);

    setLatencySamples (0);
    startTimer (housekeepingTimerId, housekeepingIntervalMs);
    runHousekeeping();
}

PluginProcessor::~PluginProcessor()
{
    stopTimer (housekeepingTimerId);
    for (const auto& id : parameterIds)
        apvts.removeParameterListener (id, this);
}

const juce::String PluginProcessor::getName() const
{
    return ProductNames::productName;
}

const juce::String PluginProcessor::getProgramName (int)
{
    return "Default";
}

void PluginProcessor::prepareToPlay (double, int)
{
    for (const auto& id : parameterIds)
        if (auto* raw = apvts.getRawParameterValue (id))
            parameterChanged (id, raw->load());
}

template <typename Sample>
void PluginProcessor::processPassThrough (juce::AudioBuffer<Sample>& buffer)
{
    // Until the transmitter model is wired in, the instance passes audio through unchanged.
    for (auto ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    processPassThrough (buffer);
}

void PluginProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    processPassThrough (buffer);
}

juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const
{
    return dynamic_cast<juce::AudioParameterBool*> (apvts.getParameter (ParameterIds::bypassId));
}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const juce::ScopedLock lock (stateLock);
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (apvts.state.getType()))
            apvts.replaceState (juce::ValueTree::fromXml (*xml));
}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    return (in == juce::AudioChannelSet::stereo() && out == juce::AudioChannelSet::stereo())
        || (in == juce::AudioChannelSet::mono() && out == juce::AudioChannelSet::mono());
}

void PluginProcessor::timerCallback (int timerId)
{
    if (timerId == housekeepingTimerId)
        runHousekeeping();
}

void PluginProcessor::runHousekeeping()
{
    if (! repairRequested.exchange (false))
        return;

    for (const auto& id : parameterIds)
    {
        if (auto* parameter = apvts.getParameter (id))
        {
            const auto value = parameter->getValue();
            if (! (std::abs (value) <= std::numeric_limits<float>::max()))
                parameter->setValueNotifyingHost (parameter->getDefaultValue());
        }
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
