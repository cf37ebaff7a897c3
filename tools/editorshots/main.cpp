// Renders the editor window into PNG files: both looks at 910 x 505 and 1820 x 1010, at rest and
// after three seconds of a busy programme through the real processor.
//
//   editorshots [output folder]     (default: ./editorshots)
//
// The skinned look needs the embedded skin; without it only the vector look is written.
#include "processor/GlobalSettings.h"
#include "processor/PluginProcessor.h"
#include "processor/ProductConstants.h"
#include "tools/support/BusyProgramme.h"
#include "tools/support/ToolSupport.h"
#include "ui/editor/PluginEditor.h"
#include "ui/widgets/SkinImages.h"

#include <cstdio>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int samplesPerTick = 1584; // the editor's 33 ms refresh at 48 kHz

/** Runs the programme through the processor for a number of editor ticks, refreshing the editor after
    each, the way host audio and the editor's timer interleave. */
void play (PluginProcessor& processor, PluginEditor& editor, j294tools::BusyProgramme& programme, juce::uint32& now,
           int ticks, bool busy)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int tick = 0; tick < ticks; ++tick)
    {
        for (int done = 0; done < samplesPerTick; done += blockSize)
        {
            const auto n = juce::jmin (blockSize, samplesPerTick - done);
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

int renderEditor (PluginProcessor& processor, bool skinned, int width, bool busy, const juce::File& folder)
{
    if (skinned)
        LAFs::setSkinImageSource ({});
    else
        LAFs::setSkinImageSource ([] (const juce::String&) { return juce::Image(); });

    juce::uint32 now = 100000;
    PluginEditor editor (processor);
    editor.clock = [&now] { return now; };
    editor.windowViewable = [] { return true; };
    editor.setSize (width, width * 505 / 910);

    const auto look = juce::String (skinned ? "skinned" : "vector");
    if (editor.backgroundOk != skinned)
    {
        std::printf ("skipped the %s look: the skin's background is not embedded\n", look.toRawUTF8());
        return 0;
    }

    processor.reset();
    j294tools::BusyProgramme programme (sampleRate);
    play (processor, editor, programme, now, 90, busy);
    // A moment with a lit limit lamp, so that the lamps and the modulation meter's texts show.
    const auto lampLit = [&]
    {
        for (int lamp = 0; lamp < LimitLamps::lampCount; ++lamp)
            if (editor.limitLamps.isLit (lamp, now))
                return true;
        return false;
    };
    for (int tick = 0; busy && tick < 150 && ! lampLit(); ++tick)
        play (processor, editor, programme, now, 1, busy);

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    const auto file = folder.getChildFile ("editor_" + look + "_" + juce::String (editor.getWidth()) + "x"
                                           + juce::String (editor.getHeight()) + (busy ? "_busy" : "_rest") + ".png");
    return j294tools::writePngAndReport (image, file) ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    return j294tools::runPictureTool (argc, argv, "editorshots", "editorshots", [] (const juce::File& folder)
    {
        PluginProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        // Driven hard enough that the limit lamps fire.
        for (const auto& [parameter, plain] : { std::pair { ParameterIds::driveId, 12.0f }, { ParameterIds::sagId, 60.0f },
                                                { ParameterIds::inputId, 9.0f } })
            if (auto* p = processor.apvts.getParameter (parameter))
                p->setValueNotifyingHost (p->convertTo0to1 (plain));

        // The help line shows its texts (the processor has read the settings file by now).
        tooltipsOnSetting.store (true);

        int failures = 0;
        for (auto skinned : { true, false })
            for (auto width : { 910, 1820 })
                for (auto busy : { false, true })
                    failures += renderEditor (processor, skinned, width, busy, folder);

        LAFs::setSkinImageSource ({});
        return failures;
    });
}
