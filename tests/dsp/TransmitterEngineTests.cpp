// The transmitter engine: rate bands, filter designs, latency, the AM-stereo codec and chunking.
#include "dsp/ModulatorStage.h"
#include "dsp/TransmitterEngine.h"
#include "SignalLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

using j294::core::besselI0;
using j294::core::VectorPath;
using j294::core::kaiserWindow;
using j294::stage::ModulatorStage;
using j294::stage::pushPullTriodeCoefficients;
using dsptest::rms;

namespace
{
// Uniform white noise in [-level, level]. A fixed seed gives the same samples on every run with
// the same standard library, so failures reproduce and two renders inside one test see identical
// input.
std::vector<double> noise (size_t n, double level, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-level, level);
    std::vector<double> v (n);
    for (auto& x : v)
        x = uniform (random);
    return v;
}
} // namespace

// Each host rate maps to an oversampling factor, a filter cutoff and a latency. The table probes
// both sides of each band edge: 45999/46000, 49999/50000, 88200/90000 and 99999/100000. Below
// 44100 the cutoff scales with the rate, so 22050 gives 20500 * 0.5 = 10250 Hz. A NaN rate lands
// in the unoversampled band.
TEST (RateBand, FactorCutoffAndLatencyByHostRate)
{
    struct Case { double rate; int factor; double cutoff; int latency; };
    const Case cases[] = {
        { 22050, 4, 20500.0 * 22050 / 44100, 123 }, { 32000, 4, 20500.0 * 32000 / 44100, 123 },
        { 44100, 4, 20500, 123 }, { 45999, 4, 20500, 123 }, { 46000, 4, 21500, 123 }, { 48000, 4, 21500, 123 },
        { 49999, 4, 21500, 123 }, { 50000, 2, 22597, 99 }, { 88200, 2, 22597, 99 }, { 90000, 2, 22677, 99 },
        { 96000, 2, 22677, 99 }, { 99999, 2, 22677, 99 }, { 100000, 1, 22677, 0 }, { 192000, 1, 22677, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 1, 22677, 0 },
    };
    for (const auto& c : cases)
    {
        // The static lookup is checked first and a prepared engine second, so the table and
        // prepare's use of it must agree.
        const auto band = TransmitterEngine::rateBandFor (c.rate);
        EXPECT_EQ (band.factor, c.factor) << c.rate;
        EXPECT_NEAR (band.cutoffHz, c.cutoff, 1e-9) << c.rate;
        EXPECT_EQ (band.latency, c.latency) << c.rate;

        // A fresh engine for each case, so nothing from an earlier rate can carry into the
        // reported latency or factor.
        TransmitterEngine engine;
        engine.prepare (64, c.rate);
        EXPECT_EQ (engine.getLatencySamples(), c.latency) << c.rate;
        EXPECT_EQ (engine.oversamplingFactor, c.factor) << c.rate;
    }
}

TEST (FilterDesign, LowPassHasUnitGainAtDcAndIsSymmetric)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto h = j294::core::designLowPass199 (TransmitterEngine::rateBandFor (rate).cutoffHz, rate);
        ASSERT_EQ (h.size(), 199u);
        // The tap sum is the DC gain, and 1e-14 leaves room only for rounding of the 199-term sum.
        EXPECT_NEAR (std::accumulate (h.begin(), h.end(), 0.0), 1.0, 1e-14);
        // Exactly: only branches that read the same backwards run folded.
        for (size_t n = 0; n < 99; ++n)
            EXPECT_EQ (h[n], h[198 - n]) << n;
        EXPECT_EQ (*std::max_element (h.begin(), h.end()), h[99]);

        // Splitting 199 taps by index parity gives an even branch of 100 taps and an odd branch of
        // 99. Because n and 198 - n have the same parity, h[n] == h[198 - n] makes each branch
        // read the same backwards on its own.
        PolyphaseInterpolator up;
        up.build (h, 64);
        EXPECT_TRUE (up.evenSpan.symmetric && up.oddSpan.symmetric) << rate;
        EXPECT_EQ (up.oddSpan.first, 1) << "the odd branch's padding is left out";
        EXPECT_EQ (up.oddSpan.count, 99);
    }
}

TEST (FilterDesign, HalfBandHasCentreTapOneHalfAndZeroEvenOffsets)
{
    const auto h = j294::core::designHalfBand97();
    ASSERT_EQ (h.size(), 97u);
    // Centre tap 48 is exactly 0.5, and every tap an even distance from it must be exactly zero.
    // The DC sum is checked only to 1e-5.
    EXPECT_EQ (h[48], 0.5);
    for (size_t k = 0; k < 97; k += 2)
        EXPECT_TRUE (k == 48 || h[k] == 0.0) << k << ": " << h[k];
    for (size_t k = 0; k < 48; ++k)
        EXPECT_EQ (h[k], h[96 - k]) << k;
    EXPECT_NEAR (std::accumulate (h.begin(), h.end(), 0.0), 1.0, 1e-5);

    // So the even branch of the 4x interpolator is its single centre tap (times 2), 24 samples back.
    PolyphaseInterpolator up;
    up.build (h, 64);
    // The even branch holds h[0], h[2], ..., h[96], which is 49 taps. All but h[48] are zero, and
    // h[48] sits at branch index 48 / 2 = 24, scaled to 0.5 * 2 = 1.
    EXPECT_EQ (up.tapCount, 49);
    EXPECT_EQ (up.singleTapOffset, 24);
    EXPECT_EQ (up.singleTapValue, 1.0);
}

TEST (FilterDesign, KaiserWindowEndsAndCentre)
{
    // I0(0) is 1, the first term of its series.
    EXPECT_EQ (besselI0 (0.0), 1.0);
    EXPECT_NEAR (besselI0 (10.0), 2815.716628466254, 1e-9); // I0(10)
    // These values fit a Kaiser window with beta 10. The centre gives I0(10) / I0(10) = 1, and
    // each end gives I0(0) / I0(10), for both the 199-tap and the 97-tap length.
    EXPECT_EQ (kaiserWindow (99, 199), 1.0);
    EXPECT_DOUBLE_EQ (kaiserWindow (0, 199), 1.0 / besselI0 (10.0));
    EXPECT_DOUBLE_EQ (kaiserWindow (198, 199), 1.0 / besselI0 (10.0));
    EXPECT_DOUBLE_EQ (kaiserWindow (96, 97), 1.0 / besselI0 (10.0));
}

namespace
{
// Keeps the order generic, avx2, avx512 and drops any path this CPU can't execute. The cross-path
// test renders generic as its reference and compares from index 1.
std::vector<VectorPath> runnablePaths()
{
    std::vector<VectorPath> paths;
    for (auto path : { VectorPath::generic, VectorPath::avx2, VectorPath::avx512 })
        if (j294::core::canRun (path))
            paths.push_back (path);
    return paths;
}

/** The filter applied to a stream cut into chunks of `chunk` samples (an even count for the decimator). */
std::vector<double> interpolated (const std::vector<double>& filter, const std::vector<double>& input, int chunk,
                                  VectorPath path)
{
    PolyphaseInterpolator up;
    // Built with chunk as its block size, so no process call below exceeds it.
    up.build (filter, chunk);
    // Two outputs for each input sample.
    std::vector<double> out (2 * input.size());
    for (size_t start = 0; start < input.size(); start += static_cast<size_t> (chunk))
    {
        // The last chunk may be short: 300 samples in chunks of 38 end with one of 34.
        const auto n = std::min (static_cast<size_t> (chunk), input.size() - start);
        // The output offset 2 * start puts each chunk's samples at their place in the whole
        // stream.
        up.process (j294::core::kernelsFor (path), input.data() + start, out.data() + 2 * start, static_cast<int> (n));
    }
    return out;
}

std::vector<double> decimated (const std::vector<double>& filter, const std::vector<double>& input, int chunk,
                               VectorPath path)
{
    PolyphaseDecimator down;
    down.build (filter, chunk);
    std::vector<double> out (input.size() / 2);
    for (size_t start = 0; start < input.size(); start += static_cast<size_t> (chunk))
    {
        const auto n = std::min (static_cast<size_t> (chunk), input.size() - start);
        // start / 2 is exact only while every earlier chunk is even. With chunk 38, the second
        // chunk starts at input 38 and writes from output 19.
        down.process (j294::core::kernelsFor (path), input.data() + start, out.data() + start / 2, static_cast<int> (n));
    }
    return out;
}

/** sum over j of h[j] x[n - j], with the samples before the stream taken as 0. */
double convolvedAt (const std::vector<double>& h, const std::vector<double>& x, long n, long stride, long first)
{
    // Accumulating in long double keeps the reference's own rounding well below the 1e-13
    // tolerance it is held to.
    long double sum = 0.0L;
    // Visits taps first, first + stride, and so on, so stride 2 walks one polyphase branch. (j -
    // first) / stride is the tap's index within that branch: with stride 2, first 1 and j 5 it is
    // branch tap 2, which reads x[n - 2].
    for (long j = first; j < static_cast<long> (h.size()); j += stride)
    {
        const long k = n - (j - first) / stride;
        // Indices before the stream, or past its end, add nothing.
        if (k >= 0 && k < static_cast<long> (x.size()))
            sum += static_cast<long double> (h[static_cast<size_t> (j)]) * x[static_cast<size_t> (k)];
    }
    return static_cast<double> (sum);
}
} // namespace

TEST (Polyphase, RateChangesGiveTheDirectConvolutionOnEveryPathInAnyChunks)
{
    // The engine's two designs, odd and even lengths with and without a remainder after the vector
    // tiles, cut into single samples, odd chunks and whole blocks.
    const std::vector<std::vector<double>> filters {
        j294::core::designLowPass199 (21500.0, 48000.0), j294::core::designHalfBand97(), noise (37, 1.0, 5),
        noise (16, 1.0, 6) };
    const auto input = noise (300, 1.0, 9);
    for (const auto path : runnablePaths())
    {
        for (const auto& filter : filters)
        {
            // The reference output comes from chunks of 64.
            const auto up = interpolated (filter, input, 64, path);
            const auto down = decimated (filter, input, 64, path);
            for (long n = 0; n < static_cast<long> (input.size()); ++n)
            {
                // Output 2n uses the even-index taps and output 2n + 1 the odd ones, both over
                // inputs up to n. Each is expected at twice the branch's plain convolution.
                ASSERT_NEAR (up[static_cast<size_t> (2 * n)], 2.0 * convolvedAt (filter, input, n, 2, 0), 1e-13) << n;
                ASSERT_NEAR (up[static_cast<size_t> (2 * n + 1)], 2.0 * convolvedAt (filter, input, n, 2, 1), 1e-13) << n;
            }
            for (long m = 0; m < static_cast<long> (down.size()); ++m)
                ASSERT_NEAR (down[static_cast<size_t> (m)], convolvedAt (filter, input, 2 * m, 1, 0), 1e-13) << m;

            // Equality is exact. Chunks of 2, chunks of 38 (which leave a remainder of 34) and one
            // 300-sample block must all match the 64-sample run to the last bit.
            for (const int chunk : { 2, 38, 300 })
            {
                EXPECT_EQ (interpolated (filter, input, chunk, path), up) << filter.size() << " taps, chunk " << chunk;
                EXPECT_EQ (decimated (filter, input, chunk, path), down) << filter.size() << " taps, chunk " << chunk;
            }
        }
    }
}

TEST (TransmitterEngine, EveryVectorPathGivesTheSameSoundWithinMinus120Db)
{
    // The paths round differently (fused multiply-adds, builds of sin, tanh and exp); at full drive, sag,
    // mismatch and both ends of bias, in every rate band and both channel modes, each must agree with the
    // generic one far below anything audible.
    const auto paths = runnablePaths();
    // With one path there is nothing to compare.
    if (paths.size() < 2)
        GTEST_SKIP() << "this CPU runs only the generic path";

    const auto left = noise (8192, 0.9, 21), right = noise (8192, 0.9, 22);
    // Each render builds its own stage and engine, so no state passes from one path to the next.
    auto render = [&] (VectorPath path, double rate, bool mono, double bias) {
        auto stage = std::make_unique<ModulatorStage> (pushPullTriodeCoefficients);
        TransmitterEngine engine (stage.get());
        engine.setVectorPath (path);
        engine.setChannelMode (mono);
        engine.setDriveTarget (24.0);
        stage->setControlTargets (1.0, bias, 1.0, 0.9);
        engine.prepare (512, rate);
        // Processed in place. In mono both channels start as the left noise.
        std::vector<double> out[2] { left, mono ? left : right };
        // 8192 samples make exactly 16 blocks of the prepared 512.
        for (size_t start = 0; start < left.size(); start += 512)
            engine.process (out[0].data() + start, out[1].data() + start, out[0].data() + start,
                            out[1].data() + start, 512);
        // Left and right go into one vector, so a single scan covers both channels.
        out[0].insert (out[0].end(), out[1].begin(), out[1].end());
        return out[0];
    };
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
        for (const bool mono : { false, true })
            for (const double bias : { 0.0, 1.0 })
            {
                const auto generic = render (VectorPath::generic, rate, mono, bias);
                for (size_t p = 1; p < paths.size(); ++p)
                {
                    const auto other = render (paths[p], rate, mono, bias);
                    double worst = 0.0;
                    for (size_t k = 0; k < generic.size(); ++k)
                        worst = std::max (worst, std::abs (generic[k] - other[k]));
                    // 1e-6 absolute is 20 * log10(1e-6) = -120 dB relative to a full-scale 1.0.
                    EXPECT_LT (worst, 1e-6) << "path " << static_cast<int> (paths[p]) << ", " << rate
                                            << (mono ? " mono" : " stereo") << ", bias " << bias;
                }
            }
}

TEST (TransmitterEngine, ImpulseComesOutAfterTheLatency)
{
    // No stage and the mono codec (linear encoder, no pilot): the chain is just the rate changes.
    for (double rate : { 44100.0, 48000.0, 32000.0, 88200.0, 96000.0, 192000.0 })
    {
        TransmitterEngine engine;
        engine.setChannelMode (true);
        engine.prepare (512, rate);
        std::vector<double> left (512, 0.0), right (512, 0.0);
        // The same impulse goes into both channels.
        left[0] = right[0] = 0.5;
        engine.process (left.data(), right.data(), left.data(), right.data(), 512);
        // Finds the index of the largest magnitude. The next check also needs that sample to be
        // positive and above 0.2.
        const auto peak = std::max_element (left.begin(), left.end(), [] (double a, double b) { return std::abs (a) < std::abs (b); });
        // By the rate-band table this is 123 samples at 32000, 44100 and 48000, 99 at 88200 and
        // 96000, and 0 at 192000.
        EXPECT_EQ (peak - left.begin(), engine.getLatencySamples()) << rate;
        EXPECT_GT (*peak, 0.2) << rate;
        EXPECT_EQ (left, right);
    }
}

TEST (TransmitterEngine, ConstantInputSettlesToTheSameConstant)
{
    for (double rate : { 48000.0, 96000.0 })
    {
        TransmitterEngine engine;
        engine.setChannelMode (true);
        engine.prepare (1024, rate);
        std::vector<double> left (1024, 0.25), right (1024, -0.125);
        engine.process (left.data(), right.data(), left.data(), right.data(), 1024);
        // After 1024 samples the filters' unit DC gain should return each constant within 1e-5.
        // The two channels get different constants, so they must also come back apart in mono
        // mode.
        EXPECT_NEAR (left.back(), 0.25, 1e-5) << rate;
        EXPECT_NEAR (right.back(), -0.125, 1e-5) << rate;
    }
}

TEST (TransmitterEngine, AfterResetSilenceComesOutSilentFromTheFirstSample)
{
    TransmitterEngine engine;
    engine.setChannelMode (true);
    engine.prepare (256, 48000.0);
    auto left = noise (256, 0.5, 1), right = noise (256, 0.5, 2);
    // Noise fills every delay line before the reset.
    engine.process (left.data(), right.data(), left.data(), right.data(), 256);
    engine.reset();
    std::vector<double> l (256, 0.0), r (256, 0.0);
    engine.process (l.data(), r.data(), l.data(), r.data(), 256);
    for (size_t k = 0; k < 256; ++k)
        ASSERT_TRUE (l[k] == 0.0 && r[k] == 0.0) << k;
}

TEST (Codec, OverRangeThreshold)
{
    // |a - b| * 0.5 * depth * gain: exactly 1 does not count, just above does.
    struct Case { double a, b; bool flagged; };
    // For (2, -2) to sit exactly on the threshold, the gain must be 1: 4 * 0.5 * 0.5 * 1 = 1,
    // which is not flagged. 2.000001 gives 1.00000025, which is flagged. Swapping a and b checks
    // that the absolute value is used.
    for (const auto& c : { Case { 2.0, -2.0, false }, Case { 2.000001, -2.0, true }, Case { -2.0, 2.0, false },
                           Case { -2.0, 2.000001, true } })
    {
        TransmitterEngine engine;
        engine.setDepthTarget (0.5);
        engine.prepare (16, 192000.0);
        double l = c.a, r = c.b;
        engine.encodeStageDecode (&l, &r, &l, &r, 1);
        // exchange(false) reads the flag and clears it in one step.
        EXPECT_EQ (engine.overRangeFlag.exchange (false), c.flagged) << c.a << " " << c.b;
    }
}

TEST (Codec, LinearEncoderAndDecoderWithoutStageReturnTheInput)
{
    // Depth and drive are non-neutral, yet the output must match the input within 1e-12 with and
    // without the pilot. Whatever the encoder applies, the decoder must undo.
    for (bool pilot : { false, true })
    {
        TransmitterEngine engine;
        engine.setChannelMode (true);
        engine.setDepthTarget (0.7);
        engine.setDriveTarget (6.0);
        engine.prepare (4096, 192000.0);
        // Written after prepare, straight into the member.
        engine.pilotEnabled = pilot; // the pilot added by the encoder must cancel in the decoder
        const auto left = noise (4096, 0.6, 7), right = noise (4096, 0.6, 8);
        std::vector<double> l = left, r = right;
        engine.encodeStageDecode (l.data(), r.data(), l.data(), r.data(), 4096);
        for (size_t k = 0; k < l.size(); ++k)
        {
            ASSERT_NEAR (l[k], left[k], 1e-12) << k;
            ASSERT_NEAR (r[k], right[k], 1e-12) << k;
        }
    }
}

TEST (Codec, CarrierKneeJoinsItsPieces)
{
    TransmitterEngine engine;
    // Inputs at or above floor + 0.02 pass unchanged, and inputs at or below floor - 0.02 are
    // clamped to the floor of 1e-6. The values in between fit f + (x - f + w)^2 / (4w) with f =
    // 1e-6 and w = 0.02. That gives f + 0.005 at x = f, and x and f at the two edges.
    EXPECT_EQ (engine.carrierKnee (0.5), 0.5);
    EXPECT_EQ (engine.carrierKnee (1e-6 + 0.02), 1e-6 + 0.02);
    // Just inside the upper edge the result stays within 1e-11 of the pass-through line, so the
    // pieces meet without a step.
    EXPECT_NEAR (engine.carrierKnee (1e-6 + 0.02 - 1e-12), 1e-6 + 0.02, 1e-11);
    EXPECT_NEAR (engine.carrierKnee (1e-6), 1e-6 + 0.02 * 0.02 / 0.08, 1e-15);
    // Inputs at or above the floor leave the clip flag clear.
    EXPECT_FALSE (engine.encoderClipFlag.exchange (false)); // nothing below the floor yet
    EXPECT_EQ (engine.carrierKnee (1e-6 - 0.02), 1e-6);
    EXPECT_NEAR (engine.carrierKnee (1e-6 - 0.02 + 1e-12), 1e-6, 1e-11);
    // The flag is set once an input has fallen below the floor.
    EXPECT_TRUE (engine.encoderClipFlag.exchange (false));
    // An input just under the floor, still inside the knee, also sets the flag.
    engine.carrierKnee (0.9e-6);
    EXPECT_TRUE (engine.encoderClipFlag.exchange (false));
}

TEST (TransmitterEngine, LongBlocksAreCutAndChunksJoinSeamlessly)
{
    const auto input = noise (4096, 0.4, 11);
    auto run = [&] (int chunk, std::vector<double>& left, std::vector<double>& right) {
        auto stage = std::make_unique<ModulatorStage> (pushPullTriodeCoefficients);
        TransmitterEngine engine (stage.get());
        stage->setControlTargets (0.5, 0.3, 0.4, 0.9);
        engine.setDriveTarget (6.0);
        engine.prepare (512, 48000.0);
        left = input;
        // The right channel is the input reversed, so the two channels differ.
        right.assign (input.rbegin(), input.rend());
        // 4096 in chunks of 37 is 110 full chunks and one of 26, and both runs must agree bit for
        // bit.
        for (int start = 0; start < 4096; start += chunk)
        {
            const int n = std::min (chunk, 4096 - start);
            engine.process (left.data() + start, right.data() + start, left.data() + start, right.data() + start, n);
        }
    };
    std::vector<double> l512, r512, l37, r37;
    run (512, l512, r512);
    run (37, l37, r37);
    EXPECT_EQ (l512, l37);
    EXPECT_EQ (r512, r37);

    // A block longer than prepared writes only the prepared count.
    TransmitterEngine engine;
    engine.prepare (100, 44100.0);
    std::vector<double> l (300, 7.0), r (300, 7.0);
    // 300 samples against a prepared 100: only the first 100 of each channel are processed, and
    // the rest keep 7.0.
    engine.process (l.data(), r.data(), l.data(), r.data(), 300);
    EXPECT_NE (l[99], 7.0);
    EXPECT_EQ (l[100], 7.0);
    EXPECT_EQ (r[299], 7.0);
}

TEST (TransmitterEngine, ZeroLengthChunkStillRepublishesTheStageMeters)
{
    auto stage = std::make_unique<ModulatorStage> (pushPullTriodeCoefficients);
    TransmitterEngine engine (stage.get());
    engine.prepare (64, 48000.0);
    // Sets the stage's peak state directly. A zero-sample call with null pointers must still copy
    // it to the atomic meter.
    stage->peakState = 0.75;
    engine.process (nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ (stage->modulationPeak.load(), 0.75f);
}

TEST (TransmitterEngine, NeutralSineComesOutAtItsInputLevel)
{
    // -20 dBFS at 1 kHz through the real stage with every control neutral. A stage without coefficients
    // or a broken decoder would lose the level by far more than the tolerance.
    struct Case { double rate; bool mono; double leftShare, rightShare; };
    for (const auto& c : { Case { 48000, false, 1, 1 }, Case { 48000, false, 1, 0 }, Case { 44100, true, 1, 1 },
                           Case { 96000, false, 1, 0.5 }, Case { 192000, true, 1, 1 } })
    {
        auto stage = std::make_unique<ModulatorStage> (pushPullTriodeCoefficients);
        TransmitterEngine engine (stage.get());
        engine.setChannelMode (c.mono);
        engine.setDepthTarget (0.95);
        engine.setDriveTarget (0.0);
        stage->setControlTargets (0.0, 0.0, 0.0, 0.95);
        engine.prepare (512, c.rate);

        // Half a second of samples, e.g. 24000 at 48000.
        const size_t length = static_cast<size_t> (c.rate / 2);
        std::vector<double> inLeft (length), inRight (length);
        for (size_t k = 0; k < length; ++k)
        {
            // An amplitude of 0.1 is -20 dBFS.
            const double x = 0.1 * std::sin (2.0 * M_PI * 1000.0 * static_cast<double> (k) / c.rate);
            inLeft[k] = c.leftShare * x;
            inRight[k] = c.rightShare * x;
        }
        auto left = inLeft, right = inRight;
        for (size_t start = 0; start < length; start += 512)
        {
            const int n = static_cast<int> (std::min<size_t> (512, length - start));
            engine.process (left.data() + start, right.data() + start, left.data() + start, right.data() + start, n);
        }
        const size_t latency = static_cast<size_t> (engine.getLatencySamples());
        // Only the second half is measured, after the filters have settled.
        const size_t from = length / 2;
        for (auto [in, out] : { std::pair { &inLeft, &left }, std::pair { &inRight, &right } })
        {
            // The input window is moved back by the latency to line up with the output. At 48000
            // that compares input 11877..23877 with output 12000..24000.
            const double level = rms (*in, from - latency, length - latency);
            // A channel fed silence (share 0) has no level to compare and is skipped.
            if (level == 0.0)
                continue;
            // The RMS ratio in dB must be within 0.5 dB of unity.
            const double gainDb = 20.0 * std::log10 (rms (*out, from, length) / level);
            EXPECT_NEAR (gainDb, 0.0, 0.5) << c.rate << (c.mono ? " mono" : " stereo") << " share " << c.rightShare;
        }
    }
}
