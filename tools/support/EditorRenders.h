// The whole editor window rendered the same way by the picture tool and by the tests that compare it
// with stored references: one look, one width, at rest or after three seconds of a busy programme
// through the real processor, on a clock the renderer moves.
#pragma once

#include "platform/ProductConstants.h"
#include "processor/GlobalSettings.h"
#include "processor/PluginProcessor.h"
#include "tools/support/BusyProgramme.h"
#include "ui/editor/PluginEditor.h"
#include "ui/widgets/SkinImages.h"

#include <memory>

namespace j294tools
{
constexpr double editorRenderRate = 48000.0;
constexpr int editorRenderBlock = 512;
constexpr int samplesPerEditorTick = 1584; // the editor's 33 ms refresh at 48 kHz

/** Runs the programme through the processor for a number of editor ticks, refreshing the editor after
    each, the way host audio and the editor's timer interleave. */
inline void playForTicks (PluginProcessor& processor, PluginEditor& editor, BusyProgramme& programme, juce::uint32& now,
                          int ticks, bool busy)
{
    juce::AudioBuffer<float> block (2, editorRenderBlock);
    juce::MidiBuffer midi;
    for (int tick = 0; tick < ticks; ++tick)
    {
        for (int done = 0; done < samplesPerEditorTick; done += editorRenderBlock)
        {
            const auto n = juce::jmin (editorRenderBlock, samplesPerEditorTick - done);
            block.setSize (2, n, false, false, true);
            block.clear();
            if (busy)
                programme.render (block, n);
            processor.processBlock (block, midi);
        }
        now += 33;
        editor.refreshMeters();
    }
}

/** An editor in one look at a width, on a clock the caller moves, counted as shown. */
inline std::unique_ptr<PluginEditor> openEditorForRender (PluginProcessor& processor, bool skinned, int width,
                                                          juce::uint32& now)
{
    if (skinned)
        LAFs::setSkinImageSource ({});
    else
        LAFs::setSkinImageSource ([] (const juce::String&) { return juce::Image(); });

    auto editor = std::make_unique<PluginEditor> (processor);
    editor->clock = [&now] { return now; };
    editor->windowViewable = [] { return true; };
    editor->setSize (width, width * PluginEditor::designHeight / PluginEditor::designWidth);
    // Far from the display's pointer, which the help line follows: it shows its welcome text whatever
    // the pointer of the display the renders run on is over.
    editor->setTopLeftPosition (20000, 20000);
    return editor;
}

/** Drives the processor hard enough that the limit lamps fire, with the help line's texts on. The
    processor must be prepared at editorRenderRate and editorRenderBlock. */
inline void setUpBusyProcessor (PluginProcessor& processor)
{
    for (const auto& [parameter, plain] : { std::pair { ParameterIds::driveId, 12.0f }, { ParameterIds::sagId, 60.0f },
                                            { ParameterIds::inputId, 9.0f } })
        if (auto* p = processor.apvts.getParameter (parameter))
            p->setValueNotifyingHost (p->convertTo0to1 (plain));
    tooltipsOnSetting.store (true);
}

/** The whole window in one look at a width, at rest or busy (then at a moment with a lit limit lamp, so
    that the lamps and the modulation meter's texts show). An invalid image when the skinned look was
    asked for and the skin is not embedded. */
inline juce::Image renderEditorWindow (PluginProcessor& processor, bool skinned, int width, bool busy)
{
    juce::uint32 now = 100000;
    const auto editor = openEditorForRender (processor, skinned, width, now);
    if (editor->backgroundOk != skinned)
        return {};

    processor.reset();
    BusyProgramme programme (editorRenderRate);
    playForTicks (processor, *editor, programme, now, 90, busy);
    const auto lampLit = [&]
    {
        for (int lamp = 0; lamp < LimitLamps::lampCount; ++lamp)
            if (editor->limitLamps.isLit (lamp, now))
                return true;
        return false;
    };
    for (int tick = 0; busy && tick < 150 && ! lampLit(); ++tick)
        playForTicks (processor, *editor, programme, now, 1, busy);

    return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
}

/** The file name of a whole-window render: editor_<look>_<W>x<H>_<rest|busy>.png. */
inline juce::String editorRenderName (bool skinned, int width, bool busy)
{
    const auto height = width * PluginEditor::designHeight / PluginEditor::designWidth;
    return "editor_" + juce::String (skinned ? "skinned" : "vector") + "_" + juce::String (width) + "x"
           + juce::String (height) + (busy ? "_busy" : "_rest") + ".png";
}
} // namespace j294tools
