// Helpers for the editor tests: a processor under the test's private home with an editor built in one
// of the two looks, a settable clock and modifier keys, and a counter of host gestures.
#pragma once

#include "platform/ProductConstants.h"
#include "processor/GlobalSettings.h"
#include "processor/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"
#include "../widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace editortest
{
enum class Look
{
    skinned, // the embedded skin
    vector   // no pictures at all
};

/** Counts the gestures the host would record, per parameter index. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override
    {
        auto& counts = perParameter[index];
        ++(starting ? counts.first : counts.second);
    }
    std::map<int, std::pair<int, int>> perParameter; // index -> (begun, ended)
};

/** One processor, and an editor on it that tests open and close. The editor's clock and modifier
    keys are the fixture's; its window counts as viewable. */
struct EditorFixture
{
    explicit EditorFixture (Look lookToUse = Look::skinned) : look (lookToUse)
    {
        if (look == Look::vector)
            skin.emplace (widgettest::emptySkin());
    }

    PluginEditor& open()
    {
        editor = std::make_unique<PluginEditor> (processor);
        editor->clock = clock.function();
        editor->realtimeModifiers = [this] { return modifiers; };
        editor->windowViewable = [this] { return viewable; };
        return *editor;
    }

    void close() { editor.reset(); }

    /** Advances the clock by one refresh interval and runs one tick. */
    void tick()
    {
        clock.now += PluginEditor::refreshIntervalMs;
        editor->refreshMeters();
    }

    float raw (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.apvts.getParameter (id); }
    int indexOf (const juce::String& id) { return parameter (id).getParameterIndex(); }

    Look look;
    std::optional<widgettest::ScopedSkin> skin;
    widgettest::ManualClock clock;
    juce::ModifierKeys modifiers;
    bool viewable = true;
    PluginProcessor processor;
    std::unique_ptr<PluginEditor> editor;
};

/** The centre of a child of the editor, at any depth, in the editor's coordinates. */
inline juce::Point<float> centreInEditor (PluginEditor& editor, juce::Component& c)
{
    return editor.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
}

/** Runs the message loop for a while: asynchronous clicks and calls arrive. */
inline void dispatchFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace editortest
