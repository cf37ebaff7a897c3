// The processor's audio path: latency, dry alignment, chunking, sanitising, ramps, bypass, transport.
#include "platform/ProductConstants.h"
#include "processor/PluginProcessor.h"

#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using j294test::setPlain;
using j294test::plainValue;

namespace
{
// Sets the channel counts and rate before prepareToPlay, so the prepared layout matches the
// buffers the test passes in.
void prepare (PluginProcessor& p, double rate, int block, int channels = 2)
{
    p.setPlayConfigDetails (channels, channels, rate, block);
    p.prepareToPlay (rate, block);
}

// Takes the buffer by value, processes it in place with an empty MIDI buffer and returns it, so
// the caller's input stays as it was.
template <typename Sample = float>
juce::AudioBuffer<Sample> process (PluginProcessor& p, juce::AudioBuffer<Sample> buffer)
{
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    return buffer;
}

// Seeded, so equal arguments give identical buffers; each sample is uniform in [-level, level).
juce::AudioBuffer<float> noise (int channels, int samples, float level = 0.25f, juce::int64 seed = 7)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, level * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

/** A host play head whose position the test sets before each block. */
struct TestPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    // Left empty, it means the host reports no position.
    juce::Optional<PositionInfo> info;
};
} // namespace

// Before prepare the latency is 123; after it the rate picks a band: below 50000 gives 123, 50000
// to 99999 gives 99, and 100000 or more gives 0.
TEST (AudioPath, LatencyFollowsTheRateBand)
{
    PluginProcessor p;
    EXPECT_EQ (p.getLatencySamples(), 123);

    const std::pair<double, int> table[] = { { 22050.0, 123 }, { 44100.0, 123 },  { 48000.0, 123 },
                                             { 49999.0, 123 }, { 50000.0, 99 },   { 88200.0, 99 },
                                             { 96000.0, 99 },  { 99999.0, 99 },   { 100000.0, 0 },
                                             { 192000.0, 0 } };
    for (const auto& [rate, latency] : table)
    {
        prepare (p, rate, 256);
        EXPECT_EQ (p.getLatencySamples(), latency) << rate;
    }
}

// With Mix at 100 the output is only the dry path: the input delayed by exactly the latency and
// scaled by the output trim.
TEST (AudioPath, FullDryIsTheInputDelayedByTheLatencyTimesOutputGain)
{
    for (const auto rate : { 44100.0, 96000.0, 192000.0 })
    {
        PluginProcessor p;
        setPlain (p, ParameterIds::mixId, 100.0f);
        setPlain (p, ParameterIds::trimId, 6.0f);
        setPlain (p, ParameterIds::inputId, -9.0f); // the dry path is taken before the input trim
        prepare (p, rate, 512);
        const auto latency = p.getLatencySamples();

        juce::AudioBuffer<float> impulse (2, 512);
        impulse.clear();
        impulse.setSample (0, 0, 0.5f);
        impulse.setSample (1, 0, -0.25f);
        const auto out = process (p, impulse);

        // 10^(0.05 * 6) is about 1.995, so the left impulse should read about 0.998 at index
        // latency.
        const auto gain = std::pow (10.0, 0.05 * 6.0);
        for (int i = 0; i < 512; ++i)
        {
            const auto expectedL = i == latency ? 0.5 * gain : 0.0;
            const auto expectedR = i == latency ? -0.25 * gain : 0.0;
            ASSERT_NEAR (out.getSample (0, i), expectedL, 1.0e-6) << "rate " << rate << " sample " << i;
            ASSERT_NEAR (out.getSample (1, i), expectedR, 1.0e-6) << "rate " << rate << " sample " << i;
        }
    }
}

// 4000 samples are 15 chunks of 256 plus one of 160; the processor must cut a long block itself so
// the result is bit-identical to feeding prepared-size pieces.
TEST (AudioPath, LongHostBlocksEqualPreparedSizeChunksBitForBit)
{
    const auto input = noise (2, 4000);
    auto configure = [] (PluginProcessor& p)
    {
        setPlain (p, ParameterIds::driveId, 9.0f);
        setPlain (p, ParameterIds::sagId, 60.0f);
        setPlain (p, ParameterIds::biasId, 40.0f);
        setPlain (p, ParameterIds::mismatchId, 30.0f);
        setPlain (p, ParameterIds::mixId, 20.0f);
        prepare (p, 48000.0, 256);
    };

    PluginProcessor whole, pieces;
    configure (whole);
    configure (pieces);

    const auto wholeOut = process (whole, input); // cut into 256-sample chunks inside

    juce::AudioBuffer<float> piecesOut (2, 4000);
    for (int offset = 0; offset < 4000; offset += 256)
    {
        // The last piece is 4000 - 3840 = 160 samples.
        const auto n = std::min (256, 4000 - offset);
        juce::AudioBuffer<float> chunk (2, n);
        for (int ch = 0; ch < 2; ++ch)
            chunk.copyFrom (ch, 0, input, ch, offset, n);
        const auto out = process (pieces, chunk);
        for (int ch = 0; ch < 2; ++ch)
            piecesOut.copyFrom (ch, offset, out, ch, 0, n);
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4000; ++i)
            ASSERT_EQ (wholeOut.getSample (ch, i), piecesOut.getSample (ch, i)) << ch << ":" << i;
}

// NaN and both infinities must act exactly like zeros, with no effect on the output of this or
// later blocks.
TEST (AudioPath, NonFiniteInputSamplesActAsZeros)
{
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() })
    {
        PluginProcessor withBad, withZero;
        prepare (withBad, 48000.0, 512);
        prepare (withZero, 48000.0, 512);

        auto input = noise (2, 512);
        auto zeroed = input;
        input.setSample (0, 100, bad);
        input.setSample (1, 300, bad);
        zeroed.setSample (0, 100, 0.0f);
        zeroed.setSample (1, 300, 0.0f);

        // Three blocks show that no trace of the bad sample stays in the state and spoils a later
        // block.
        for (int block = 0; block < 3; ++block)
        {
            const auto a = process (withBad, input);
            const auto b = process (withZero, zeroed);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                {
                    ASSERT_TRUE (std::isfinite (a.getSample (ch, i)));
                    ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i));
                }
        }
    }
}

// The double path, cast back to float, must equal the float path exactly.
TEST (AudioPath, SinglePrecisionAndDoublePrecisionAgree)
{
    PluginProcessor single, dbl;
    prepare (single, 48000.0, 512);
    prepare (dbl, 48000.0, 512);
    const auto input = noise (2, 512);
    juce::AudioBuffer<double> inputD (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            inputD.setSample (ch, i, input.getSample (ch, i));

    const auto a = process (single, input);
    const auto b = process<double> (dbl, inputD);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (a.getSample (ch, i), static_cast<float> (b.getSample (ch, i)));
}

// With one channel, channel 0 carries real signal (RMS above 0.01), and the float and double paths
// agree exactly.
TEST (AudioPath, MonoWritesOnlyChannelZeroAndMatchesTheDoublePath)
{
    PluginProcessor single, dbl;
    prepare (single, 48000.0, 512, 1);
    prepare (dbl, 48000.0, 512, 1);
    const auto input = noise (1, 512);
    juce::AudioBuffer<double> inputD (1, 512);
    for (int i = 0; i < 512; ++i)
        inputD.setSample (0, i, input.getSample (0, i));

    const auto a = process (single, input);
    const auto b = process<double> (dbl, inputD);
    ASSERT_EQ (a.getNumChannels(), 1);
    EXPECT_GT (a.getRMSLevel (0, 0, 512), 0.01f);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (a.getSample (0, i), static_cast<float> (b.getSample (0, i)));
}

// At 48 kHz, 1920 steps are 40 ms: 12 dB of trim takes 40 ms, 24 dB takes 80 ms, 0.1 dB would take
// far less and is raised to the 5 ms floor of 240 steps, and a Mix change to 50 also takes 1920.
TEST (AudioPath, RampLengths)
{
    struct Row
    {
        const juce::String& id;
        float from, to;
        // A pointer to the ramp member, so one loop can check each ramp.
        LinearRamp PluginProcessor::*ramp;
        int expectedSteps;
    };
    const Row table[] = {
        { ParameterIds::trimId, 0.0f, 12.0f, &PluginProcessor::outputTrimRamp, 1920 },   // 40 ms
        { ParameterIds::trimId, -12.0f, 12.0f, &PluginProcessor::outputTrimRamp, 3840 }, // 80 ms
        { ParameterIds::trimId, 0.0f, 0.1f, &PluginProcessor::outputTrimRamp, 240 },     // 5 ms floor
        { ParameterIds::inputId, 12.0f, -12.0f, &PluginProcessor::inputTrimRamp, 3840 },
        { ParameterIds::mixId, 0.0f, 50.0f, &PluginProcessor::wetRamp, 1920 },
    };

    for (const auto& row : table)
    {
        PluginProcessor p;
        setPlain (p, row.id, row.from);
        prepare (p, 48000.0, 512);
        // A first block settles the starting value, so the ramp begins from "from" rather than
        // from a change during prepare.
        process (p, noise (2, 16));
        setPlain (p, row.id, row.to);
        process (p, noise (2, 1));
        // The one-sample block starts the ramp and takes one step, leaving expectedSteps - 1 to
        // go.
        EXPECT_EQ ((p.*(row.ramp)).countdown, row.expectedSteps - 1) << row.id << " " << row.to;
    }

    PluginProcessor p;
    prepare (p, 44100.0, 512);
    // 5 ms is 220.5 samples at 44.1 kHz and comes out as 220; at 48 kHz it is exactly 240.
    EXPECT_EQ (p.bypassRamp.length, 220);
    prepare (p, 48000.0, 512);
    EXPECT_EQ (p.bypassRamp.length, 240);
}

TEST (AudioPath, BypassCrossfadesToTheDelayedDrySignal)
{
    PluginProcessor p;
    prepare (p, 48000.0, 512);
    const auto latency = p.getLatencySamples();
    juce::AudioBuffer<float> dc (2, 512);
    dc.clear();
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (dc.getWritePointer (ch), 0.3f, 512);

    // Four blocks of DC fill the dry delay with 0.3, so the delayed dry signal is already steady
    // when bypass starts.
    for (int i = 0; i < 4; ++i)
        process (p, dc);
    setPlain (p, ParameterIds::bypassId, 1.0f);
    const auto out = process (p, dc);
    // After the 5 ms crossfade the output is exactly the dry signal.
    for (int i = 240; i < 512; ++i)
        ASSERT_EQ (out.getSample (0, i), 0.3f) << i;
    // A zero latency would make the alignment trivial, so the test requires a delay.
    ASSERT_GT (latency, 0);
}

// Host bypass needs no crossfade: the output is the input delayed by the latency from the first
// sample, with zeros before it.
TEST (AudioPath, HostBypassAfterPrepareIsDryFromTheFirstSample)
{
    PluginProcessor p;
    prepare (p, 48000.0, 512);
    const auto latency = p.getLatencySamples();
    auto input = noise (2, 512);
    auto buffer = input;
    juce::MidiBuffer midi;
    p.processBlockBypassed (buffer, midi);
    for (int i = 0; i < 512; ++i)
    {
        const auto expected = i < latency ? 0.0f : input.getSample (0, i - latency);
        ASSERT_EQ (buffer.getSample (0, i), expected) << i;
    }
}

TEST (AudioPath, FixedHostAnswers)
{
    PluginProcessor p;
    EXPECT_EQ (p.getName(), "J294 Tenvora");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.supportsDoublePrecisionProcessing());

    using Set = juce::AudioChannelSet;
    // Only matching mono or stereo pairs are accepted; mixed or surround layouts are refused.
    const std::tuple<Set, Set, bool> layouts[] = {
        { Set::stereo(), Set::stereo(), true }, { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },  { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };
    for (const auto& [in, out, accepted] : layouts)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), accepted) << in.getDescription() << " -> " << out.getDescription();
    }
}

TEST (AudioPath, OfflineTransportJumpsResetTheModel)
{
    // With Mix at full dry, a reset shows as a cleared dry delay: the first `latency` samples of the
    // next block are silent instead of carrying the previous block's tail.
    struct Case
    {
        const char* what;
        bool offline;
        juce::int64 nextPosition; // the position reported for the second block (first is 0)
        bool expectReset;
    };
    // Offline, the block after 512 samples at position 0 is expected at 512; one sample off is
    // tolerated, two trigger a reset, and real-time processing never resets.
    const Case cases[] = {
        { "consecutive offline blocks", true, 512, false },
        { "one sample off is no jump", true, 513, false },
        { "two samples off is a jump", true, 514, true },
        { "jump back to 0", true, 0, true },
        { "real time never resets", false, 0, false },
    };

    for (const auto& c : cases)
    {
        PluginProcessor p;
        setPlain (p, ParameterIds::mixId, 100.0f);
        TestPlayHead playHead;
        p.setPlayHead (&playHead);
        p.setNonRealtime (c.offline);
        prepare (p, 48000.0, 512);
        const auto latency = p.getLatencySamples();

        juce::AudioBuffer<float> dc (2, 512);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (dc.getWritePointer (ch), 0.5f, 512);

        juce::AudioPlayHead::PositionInfo info;
        info.setTimeInSamples (0);
        playHead.info = info;
        process (p, dc);

        info.setTimeInSamples (c.nextPosition);
        playHead.info = info;
        const auto out = process (p, dc);
        // The first and last samples of the latency head show whether the delay still held the
        // previous block's DC.
        const auto headSilent = out.getSample (0, 0) == 0.0f && out.getSample (0, latency - 1) == 0.0f;
        EXPECT_EQ (headSilent, c.expectReset) << c.what;
        // At index latency the current block's own DC arrives, so this is 0.5 whether or not a
        // reset happened.
        EXPECT_EQ (out.getSample (0, latency), 0.5f) << c.what;
        p.setPlayHead (nullptr);
    }
}

TEST (AudioPath, QuarterNoteJumpsWhenNoSamplePosition)
{
    // At 120 bpm, 480 samples at 48 kHz are 0.01 s, or 0.02 quarter notes; 0.0205 is 12 samples
    // off and passes, while 0.022 is 48 samples off and resets.
    const std::pair<double, bool> cases[] = { { 0.0205, false }, { 0.022, true } };
    for (const auto& [second, expectReset] : cases)
    {
        PluginProcessor p;
        setPlain (p, ParameterIds::mixId, 100.0f);
        TestPlayHead playHead;
        p.setPlayHead (&playHead);
        p.setNonRealtime (true);
        prepare (p, 48000.0, 480);
        juce::AudioBuffer<float> dc (2, 480);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (dc.getWritePointer (ch), 0.5f, 480);

        juce::AudioPlayHead::PositionInfo info;
        info.setPpqPosition (0.0);
        info.setBpm (120.0);
        playHead.info = info;
        process (p, dc);
        info.setPpqPosition (second); // expected next: 0.02
        playHead.info = info;
        const auto out = process (p, dc);
        EXPECT_EQ (out.getSample (0, 0) == 0.0f, expectReset) << second;
        p.setPlayHead (nullptr);
    }
}

TEST (MeterFeed, ScopeStepPerRate)
{
    // The values fit rate / 6000 rounded to the nearest integer: 44100 gives 7.35 and so 7, and
    // 22050 gives 3.675 and so 4.
    const std::pair<double, int> table[] = { { 22050.0, 4 }, { 44100.0, 7 }, { 48000.0, 8 }, { 96000.0, 16 } };
    for (const auto& [rate, step] : table)
    {
        PluginProcessor p;
        prepare (p, rate, 256);
        EXPECT_EQ (p.scopeStep, step) << rate;
    }
}

TEST (MeterFeed, PeaksAreHeldUntilTakenAndLevelsDecay)
{
    PluginProcessor p;
    setPlain (p, ParameterIds::mixId, 100.0f);
    prepare (p, 48000.0, 512);
    juce::AudioBuffer<float> square (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            square.setSample (ch, i, (i / 8) % 2 == 0 ? 1.0f : -1.0f);
    process (p, square);
    // A second block lets the delayed dry output carry the square too.
    process (p, square);
    // exchange(0) reads a held peak and clears it, so the next read gives 0 while no block runs in
    // between.
    EXPECT_FLOAT_EQ (p.peakIn.exchange (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (p.peakOut.exchange (0.0f), 1.0f);
    EXPECT_EQ (p.peakOut.exchange (0.0f), 0.0f);

    // Silence: the output mean square falls by exp(-N / (0.05 r)) per chunk once the delay is flushed.
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    process (p, silence);
    const auto before = p.meterMeanSquare[1];
    process (p, silence);
    // The time constant is 0.05 * 48000 = 2400 samples, so each 512-sample block scales the mean
    // square by exp(-0.213), about 0.808.
    EXPECT_NEAR (p.meterMeanSquare[1], before * std::exp (-512.0 / (0.05 * 48000.0)), before * 1.0e-9);
}

TEST (MeterFeed, MatchLevelTellsHowMuchQuieterTheOutputIs)
{
    PluginProcessor p;
    setPlain (p, ParameterIds::mixId, 100.0f);
    // -6.02 dB halves the amplitude, so the output is about 6.02 dB quieter than the input.
    setPlain (p, ParameterIds::trimId, -6.02f);
    prepare (p, 48000.0, 512);
    // 752 blocks of 512 samples are 385024 samples, about 8 s at 48 kHz, and each block uses its
    // own seed.
    for (int block = 0; block < 94 * 8; ++block) // 8 s
        process (p, noise (2, 512, 0.25f, block));
    EXPECT_NEAR (p.matchDb.load(), 6.02f, 0.05f);

    // The request is taken by the next block, which clears it and restarts the measure near 0 dB.
    p.matchResetRequest = true;
    process (p, noise (2, 512));
    EXPECT_FALSE (p.matchResetRequest.load());
    EXPECT_LT (std::abs (p.matchDb.load()), 1.0f);
}

TEST (MeterFeed, ScopeViewChangeRestartsTheCount)
{
    PluginProcessor p;
    prepare (p, 48000.0, 512);
    process (p, noise (2, 512));
    int count = 0;
    EXPECT_EQ (p.getScopeMode (count), 0);
    // 512 samples with a step of 8 give 64 scope points.
    EXPECT_EQ (count, 64);

    p.scopeView = 1;
    process (p, noise (2, 8));
    EXPECT_EQ (p.getScopeMode (count), 1);
    // After the view changes, 8 samples give one point: the count restarts.
    EXPECT_EQ (count, 1);

    std::vector<float> copy (2 * PluginProcessor::scopeRingSize);
    // Returns 65 here, one more than the count taken before the view change.
    EXPECT_EQ (p.copyScopeRing (copy.data()), 65);
}

TEST (Lifecycle, DestroyingOffTheMessageThreadWhileItIsBlockedReturns)
{
    // The test body runs on the message thread and does not dispatch messages while it waits, so
    // the destructor's probe goes unanswered and it must carry on without the lock.
    auto* p = new PluginProcessor();
    std::atomic<bool> done { false };
    // The delete runs on another thread while this one sleeps without handling messages.
    std::thread destroyer ([&] { delete p; done = true; });
    // Waits at most 500 * 10 ms = 5 s for the destructor to finish.
    for (int i = 0; i < 500 && ! done; ++i)
        juce::Thread::sleep (10);
    EXPECT_TRUE (done.load()) << "the destructor blocked on the message thread";
    // join waits for the thread to end in every case, so the test does not leave it running.
    destroyer.join();
}
