// The plug-in instance: construction and teardown, fixed host answers, bus layouts, housekeeping.
#include "processor/PluginProcessor.h"
#include "platform/ProductConstants.h"
#include "processor/GlobalSettings.h"
#include "ui/editor/PluginEditor.h"

#include <cmath>
#include <memory>

namespace
{
/** True when the message thread runs a posted call within the time-out. A destructor on another
    thread uses it before taking the message-manager lock, so it never blocks on a stalled or
    quitting message thread. */
bool j294MessageThreadIsResponsive (int timeoutMs)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->hasStopMessageBeenSent())
        return false;

    // The posted call holds its own share of the event, so a call that runs after the wait gave up
    // still signals a valid object.
    auto event = std::make_shared<juce::WaitableEvent>();
    if (! juce::MessageManager::callAsync ([event] { event->signal(); }))
        return false;
    return event->wait (timeoutMs);
}
} // namespace

PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, ProductNames::modelName, createParameterLayout())
{
    for (const auto& id : parameterIds)
        apvts.addParameterListener (id, this);

    // The real latency depends on the rate and is reported by prepareToPlay.
    setLatencySamples (123);
    setProcessingPrecision (doublePrecision);

    startTimer (housekeepingTimerId, housekeepingIntervalMs);
    runHousekeeping();

    loadGlobalSettingsOnce();
    scopeView.store (scopeStyleSetting.load());

    midiMap.initialise();

    writeStartupDefaultIfMissing();
    loadStartupDefaultPreset();
}

PluginProcessor::~PluginProcessor()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && ! mm->isThisTheMessageThread() && ! mm->currentThreadHasLockedMessageManager()
        && j294MessageThreadIsResponsive (500))
        messageManagerLock.enter();

    // Without the lock the message thread may be inside a housekeeping pass right now: stop new
    // passes and wait for a running one before any member goes away.
    shuttingDown.store (true);
    slotSeeder.cancelPendingUpdate();
    stopTimer (housekeepingTimerId);
    while (housekeepingCallers.load() > 0)
        juce::Thread::sleep (1);

    for (const auto& id : parameterIds)
        apvts.removeParameterListener (id, this);

    // A mapping learned since the last housekeeping pass still reaches the disk.
    midiMap.saveCurrentIfDirty();

    // Release the audio buffers now rather than in member order.
    dryDelayLeft = {};
    dryDelayRight = {};
    workBuffer.setSize (0, 0);
    dryBuffer.setSize (0, 0);
}

const juce::String PluginProcessor::getName() const
{
    return ProductNames::productName;
}

const juce::String PluginProcessor::getProgramName (int)
{
    // Hosts list programs by name, and an unnamed program is rejected by VST3 validators.
    return "Default";
}

juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const
{
    return dynamic_cast<juce::AudioParameterBool*> (apvts.getParameter (ParameterIds::bypassId));
}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new PluginEditor (*this);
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
    if (timerId != housekeepingTimerId)
        return;

    // Count ourselves in before looking at the flag, so the destructor either sees us or we see it.
    housekeepingCallers.fetch_add (1);
    if (! shuttingDown.load())
        runHousekeeping();
    housekeepingCallers.fetch_sub (1);
}

void PluginProcessor::runHousekeeping()
{
    midiMap.saveCurrentIfDirty();

    if (! repairRequested.exchange (false))
        return;

    for (const auto& id : parameterIds)
    {
        // The plain value is read as stored: normalising a NaN on the way (getValue) is itself a misuse
        // of the parameter's range.
        auto* parameter = apvts.getParameter (id);
        auto* plain = apvts.getRawParameterValue (id);
        if (parameter != nullptr && plain != nullptr && ! std::isfinite (plain->load()))
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
