// The two A/B comparison slots: each a sound, the name it came from and a baseline of values.
#include "processor/ABSlotStore.h"
#include "platform/ProductConstants.h"
#include "processor/PluginProcessor.h"

void ABSlotStore::seedFromCurrentState (const juce::String& name)
{
    const auto record = owner->captureSlotRecord();

    const auto baseline = currentBaseline();
    for (size_t i = 0; i < 2; ++i)
    {
        slots[i] = record;
        valid[i] = true;
        names[i] = name;
        baselines[i] = baseline;
    }
}

std::map<juce::String, float> ABSlotStore::currentBaseline() const
{
    // Every parameter as read, so the editor's modified mark compares exactly; Dump Info is left
    // out, since the editor flips it to signal view changes to the host.
    std::map<juce::String, float> baseline;
    for (auto* parameter : owner->getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
            withId != nullptr && withId->paramID != ParameterIds::infoDumpId)
            if (auto* raw = owner->apvts.getRawParameterValue (withId->paramID))
                baseline[withId->paramID] = raw->load();
    return baseline;
}

int ABSlotStore::switchToSlot (int slot)
{
    if (static_cast<unsigned> (slot) > 1u || slot == current)
        return 0;

    const auto from = static_cast<size_t> (current);
    const auto to = static_cast<size_t> (slot);
    slots[from] = owner->captureSlotRecord();
    valid[from] = true;

    if (valid[to])
    {
        owner->applyParameterSnapshot (slots[to]);
        current = slot;
        return 2;
    }

    slots[to] = slots[from];
    valid[to] = true;
    names[to] = names[from];
    baselines[to] = baselines[from];
    current = slot;
    return 1;
}

void ABSlotStore::copyToOtherSlot()
{
    const auto from = static_cast<size_t> (current);
    const auto other = 1 - from;
    slots[other] = owner->captureSlotRecord();
    valid[other] = true;
    names[other] = names[from];
    baselines[other] = baselines[from];
}
