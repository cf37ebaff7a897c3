// A sound card's pace for a hosted plug-in: a looped programme played through it on a thread of its own.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace j294host
{
/** Plays a looped programme through the plug-in on its own thread at a sound card's pace: one block a
    period, against absolute deadlines. A block that comes back late loses the periods it overran, as a
    device's does, so the blocks delivered against the periods that passed show whether the audio
    thread kept up. */
class RealTimeAudio
{
public:
    using Clock = std::chrono::steady_clock;

    RealTimeAudio (juce::AudioPluginInstance& pluginToPlay, const juce::AudioBuffer<float>& programmeToLoop,
                   double sampleRate, int blockSizeToUse)
        : plugin (pluginToPlay), programme (programmeToLoop), blockSize (blockSizeToUse),
          period (std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSizeToUse / sampleRate)))
    {
        thread = std::thread ([this] { run(); });
    }

    ~RealTimeAudio() { stop(); }

    RealTimeAudio (const RealTimeAudio&) = delete;
    RealTimeAudio& operator= (const RealTimeAudio&) = delete;

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    /** The CPU time the audio thread has used so far, in seconds; any thread may ask. */
    double cpuSeconds() const noexcept { return static_cast<double> (cpuNanoseconds.load()) * 1.0e-9; }

    // Read after stop().
    long delivered = 0;
    long periodsPassed = 0;
    Clock::duration longestBlock {};
    bool allFinite = true;
    float peak = 0.0f;

private:
    void run()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int position = 0;
        const auto start = Clock::now();
        auto deadline = start;

        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, programme, ch, position, blockSize);
            position = (position + blockSize) % programme.getNumSamples();

            const auto began = Clock::now();
            plugin.processBlock (block, midi);
            longestBlock = std::max (longestBlock, Clock::now() - began);
            ++delivered;
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto* samples = block.getReadPointer (ch);
                for (int i = 0; i < blockSize; ++i)
                {
                    allFinite = allFinite && std::isfinite (samples[i]);
                    peak = std::max (peak, std::abs (samples[i]));
                }
            }

            timespec used {};
            clock_gettime (CLOCK_THREAD_CPUTIME_ID, &used);
            cpuNanoseconds = static_cast<long long> (used.tv_sec) * 1000000000LL + used.tv_nsec;

            deadline += period;
            const auto now = Clock::now();
            if (now > deadline)
                deadline += period * ((now - deadline) / period + 1); // the periods it overran are gone
            std::this_thread::sleep_until (deadline);
        }
        periodsPassed = static_cast<long> ((Clock::now() - start) / period);
    }

    juce::AudioPluginInstance& plugin;
    const juce::AudioBuffer<float>& programme;
    const int blockSize;
    const Clock::duration period;
    std::atomic<bool> running { true };
    std::atomic<long long> cpuNanoseconds { 0 };
    std::thread thread;
};
} // namespace j294host
