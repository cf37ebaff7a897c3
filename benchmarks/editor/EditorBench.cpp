// The editor window: one refresh tick with every meter moving (its state step and the repaint of every
// meter's area at 1820 x 1010), opening a window, and the memory one and two open windows take.
#include "support/BenchMain.h"
#include "tools/support/BusyProgramme.h"
#include "ui/editor/PluginEditor.h"
#include "ui/widgets/SkinImages.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int samplesPerTick = 1584; // 33 ms at 48 kHz

enum Look
{
    vectorLook = 0,
    skinnedLook = 1
};

/** Selects the look for the editors built while it lives. */
struct ScopedLook
{
    explicit ScopedLook (int look)
    {
        if (look == vectorLook)
            LAFs::setSkinImageSource ([] (const juce::String&) { return juce::Image(); });
    }
    ~ScopedLook() { LAFs::setSkinImageSource ({}); }
};

/** A processor fed with the busy programme, one editor tick's worth of audio at a time. */
struct PlayingProcessor
{
    PlayingProcessor() { processor.prepareToPlay (sampleRate, blockSize); }

    void playOneTick()
    {
        for (int done = 0; done < samplesPerTick; done += blockSize)
        {
            const auto n = juce::jmin (blockSize, samplesPerTick - done);
            block.setSize (2, n, false, false, true);
            programme.render (block, n);
            processor.processBlock (block, midi);
        }
    }

    PluginProcessor processor;
    j294tools::BusyProgramme programme { sampleRate };
    juce::AudioBuffer<float> block { 2, blockSize };
    juce::MidiBuffer midi;
};

/** An editor whose window counts as shown, with a clock that moves 33 ms per tick. */
std::unique_ptr<PluginEditor> openEditor (PluginProcessor& processor, juce::uint32& now)
{
    auto editor = std::make_unique<PluginEditor> (processor);
    editor->clock = [&now] { return now; };
    editor->windowViewable = [] { return true; };
    return editor;
}

long residentKilobytes()
{
    std::ifstream status ("/proc/self/status");
    std::string key;
    while (status >> key)
    {
        if (key == "VmRSS:")
        {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
        status.ignore (1 << 16, '\n');
    }
    return 0;
}

void BM_RefreshTick (benchmark::State& state)
{
    const ScopedLook look ((int) state.range (0));
    PlayingProcessor playing;
    juce::uint32 now = 100000;
    auto editor = openEditor (playing.processor, now);
    editor->setSize ((int) state.range (2), (int) state.range (2) * 505 / 910);
    playing.processor.scopeView.store ((int) state.range (1));

    juce::Component* meters[] = { &editor->depthFace, &editor->mismatchFace, &editor->sagMeter, &editor->modMeter,
                                  &editor->limitLamps,  &editor->vuMeter,      &editor->goniometer };
    juce::Image window (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

    for (int i = 0; i < 30; ++i)
    {
        playing.playOneTick();
        now += 33;
        editor->refreshMeters();
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        playing.playOneTick();
        now += 33;
        state.ResumeTiming();

        editor->refreshMeters();

        // What the window repaints of a busy tick: every meter's area, with the panel beneath it.
        juce::Graphics g (window);
        for (auto* meter : meters)
        {
            const juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (meter->getBounds());
            editor->paintEntireComponent (g, true);
        }
    }
}
BENCHMARK (BM_RefreshTick)
    ->ArgNames ({ "look", "view", "width" })
    ->Args ({ skinnedLook, 0, 910 })
    ->Args ({ skinnedLook, 0, 1820 })
    ->Args ({ skinnedLook, 2, 1820 })
    ->Args ({ vectorLook, 0, 910 })
    ->Args ({ vectorLook, 0, 1820 })
    ->Args ({ vectorLook, 2, 1820 })
    ->Unit (benchmark::kMillisecond);

/** Construction, layout and the first paint at 910 x 505; cold: the skin decoded afresh each time. */
void BM_OpenEditor (benchmark::State& state)
{
    const ScopedLook look ((int) state.range (0));
    const auto cold = state.range (1) != 0;
    PluginProcessor processor;
    juce::uint32 now = 100000;
    juce::Image window (juce::Image::ARGB, 910, 505, true);

    for (auto _ : state)
    {
        if (cold)
        {
            state.PauseTiming();
            LAFs::releaseUnusedSkinPictures();
            state.ResumeTiming();
        }
        auto editor = openEditor (processor, now);
        editor->setSize (910, 505);
        juce::Graphics g (window);
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (window.getPixelAt (455, 250));
    }
}
BENCHMARK (BM_OpenEditor)
    ->ArgNames ({ "look", "cold" })
    ->Args ({ skinnedLook, 1 })
    ->Args ({ skinnedLook, 0 })
    ->Args ({ vectorLook, 0 })
    ->Unit (benchmark::kMillisecond);

/** Resident memory of two instances: without windows, with one window, with both windows open. The
    second window shares the decoded skin with the first. */
void BM_ResidentMemory (benchmark::State& state)
{
    for (auto _ : state)
    {
        LAFs::releaseUnusedSkinPictures();
        PluginProcessor first, second;
        juce::uint32 now = 100000;
        juce::Image window (juce::Image::ARGB, 910, 505, true);
        const auto paint = [&window] (PluginEditor& editor)
        {
            juce::Graphics g (window);
            editor.paintEntireComponent (g, true);
        };

        const auto noWindows = residentKilobytes();
        auto one = openEditor (first, now);
        one->setSize (910, 505);
        paint (*one);
        const auto oneWindow = residentKilobytes();
        auto two = openEditor (second, now);
        two->setSize (910, 505);
        paint (*two);
        const auto twoWindows = residentKilobytes();

        state.counters["MB_no_window"] = (double) noWindows / 1024.0;
        state.counters["MB_one_window"] = (double) oneWindow / 1024.0;
        state.counters["MB_two_windows"] = (double) twoWindows / 1024.0;
        state.counters["MB_second_window"] = (double) (twoWindows - oneWindow) / 1024.0;
    }
}
BENCHMARK (BM_ResidentMemory)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    return j294bench::runWithJuce (argc, argv);
}
