// The audio path must never allocate: every allocation made by a processing thread is counted.
#include "platform/ProductConstants.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include "support/CountAllocations.h"

using j294test::CountAllocations;

TEST (RealtimeSafety, TheCounterSeesJuceBufferStorage)
{
    // JUCE's audio and MIDI buffers take their storage with malloc, not operator new: a counter
    // blind to it would pass an audio path that grows a buffer.
#if defined(J294_TEST_UNDER_ASAN)
    GTEST_SKIP() << "AddressSanitizer owns malloc; only operator new is counted in this build";
#else
    CountAllocations counting;
    // Three malloc-backed allocations are expected: the buffer's construction, the setSize growth
    // to 4096 samples, and midi.ensureSize.
    juce::AudioBuffer<double> buffer (2, 64);
    buffer.setSize (2, 4096, false, false, true);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    EXPECT_GE (counting.count(), 3);
#endif
}

TEST (RealtimeSafety, ProcessingNeverAllocates)
{
    struct Case
    {
        double rate;
        int channels;
        bool useDouble;
    };
    // The four cases cover four sample rates, mono and stereo, and both float and double
    // processing.
    const Case cases[] = { { 44100.0, 2, false }, { 48000.0, 1, false }, { 96000.0, 2, true },
                           { 192000.0, 1, true } };

    for (const auto& c : cases)
    {
        PluginProcessor p;
        // Parameters are moved off their defaults before prepareToPlay, so processing runs with
        // these settings.
        for (const auto& [id, plain] : { std::pair { ParameterIds::driveId, 12.0f }, { ParameterIds::sagId, 70.0f },
                                         { ParameterIds::biasId, 35.0f }, { ParameterIds::mismatchId, 40.0f },
                                         { ParameterIds::mixId, 30.0f } })
        {
            auto* parameter = p.apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }
        // The channel layout is set before prepareToPlay with a block size of 256.
        p.setPlayConfigDetails (c.channels, c.channels, c.rate, 256);
        p.prepareToPlay (c.rate, 256);

        // The buffers, the MIDI space and a random generator with a fixed seed of 3 are created
        // before counting starts, so only allocations inside processBlock are counted.
        juce::AudioBuffer<float> floatBuffer (c.channels, 1000);
        juce::AudioBuffer<double> doubleBuffer (c.channels, 1000);
        juce::MidiBuffer midi;
        midi.ensureSize (64);
        juce::Random random (3);

        int allocations = 0;
        {
            CountAllocations counting;
            for (int block = 0; block < 200; ++block)
            {
                // Host blocks longer than prepared (chunked), shorter, and parameter moves between.
                const auto length = block % 3 == 0 ? 1000 : 200;
                for (int ch = 0; ch < c.channels; ++ch)
                    for (int i = 0; i < length; ++i)
                    {
                        const auto v = 0.5f * (2.0f * random.nextFloat() - 1.0f);
                        floatBuffer.setSample (ch, i, v);
                        doubleBuffer.setSample (ch, i, v);
                    }
                // Writing the caches directly in the middle of the run changes output trim at
                // block 100 and bypass at block 150.
                if (block == 100)
                    p.outputTrimCache.set (6.0f);
                if (block == 150)
                    p.bypassCache.set (1.0f);

                if (c.useDouble)
                {
                    // The view borrows the existing channel pointers and covers only the first
                    // length samples, so building it allocates no storage.
                    juce::AudioBuffer<double> view (doubleBuffer.getArrayOfWritePointers(), c.channels, 0, length);
                    p.processBlock (view, midi);
                }
                else
                {
                    juce::AudioBuffer<float> view (floatBuffer.getArrayOfWritePointers(), c.channels, 0, length);
                    p.processBlock (view, midi);
                }
            }
            // The count is read while the counter is still in scope, before it is destroyed.
            allocations = counting.count();
        }
        EXPECT_EQ (allocations, 0) << c.rate << " Hz, " << c.channels << " channels";
    }
}
