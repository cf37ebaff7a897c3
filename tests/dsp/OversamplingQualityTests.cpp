// What the oversampler is for, per rate band: the stopband rejection of the filters the
// engine runs, the aliasing of a high tone at full Drive, and the separation of the two channels at
// neutral settings.
#include "dsp/ModulatorStage.h"
#include "dsp/TransmitterEngine.h"
#include "SignalLevels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <vector>

using j294::stage::ModulatorStage;
using j294::stage::pushPullTriodeCoefficients;
using dsptest::rms;

namespace
{
constexpr double pi = 3.141592653589793;

double toDb (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

//==============================================================================
// Filters

/** The filter a polyphase state was built from, in its designed order, divided by the state's gain (2
    for an interpolator, 1 for a decimator). Each branch holds its taps reversed and padded at the old
    end with zeros, so a 199-tap filter comes back as 200 taps ending in a 0, which changes nothing here. */
template <typename RateChange>
std::vector<double> filterOf (const RateChange& state, double gain)
{
    const auto length = static_cast<size_t> (state.tapCount);
    std::vector<double> taps (2 * length);
    for (size_t i = 0; i < length; ++i)
    {
        taps[2 * i] = state.evenTaps[length - 1 - i] / gain;
        taps[2 * i + 1] = state.oddTaps[length - 1 - i] / gain;
    }
    return taps;
}

/** |H(e^jw)| of an FIR at f cycles per sample, evaluated from its taps (Horner's scheme in z = e^-jw). */
double magnitudeAt (const std::vector<double>& taps, double f)
{
    const std::complex<double> z (std::cos (2.0 * pi * f), -std::sin (2.0 * pi * f));
    std::complex<double> sum (0.0, 0.0);
    for (size_t n = taps.size(); n-- > 0;)
        sum = sum * z + taps[n];
    return std::abs (sum);
}

/** The smallest rejection, in dB below the gain at DC, from `edge` to 0.5 cycles per sample. The grid
    has about 300 points per side lobe of a 199-tap filter (lobes are 1/199 cycles apart), so no lobe's
    peak is missed by more than a few thousandths of a dB. */
double minimumStopbandRejectionDb (const std::vector<double>& taps, double edge)
{
    constexpr int points = 16000;
    const double dc = magnitudeAt (taps, 0.0);
    double worst = 0.0;
    for (int k = 0; k <= points; ++k)
        worst = std::max (worst, magnitudeAt (taps, edge + (0.5 - edge) * k / points));
    return -toDb (worst / dc);
}

// Kaiser's design relations, for the engine's beta of 10:
//   beta = 0.1102 (A - 8.7) for A > 50      so  A = 10 / 0.1102 + 8.7 = 99.44 dB of stopband attenuation;
//   N - 1 = (A - 8) / (2.285 dw)            so  the transition is dw = (A - 8) / (2.285 (N - 1)) rad/sample
//                                               wide: 0.0321 cycles for N = 199, 0.0663 for N = 97.
// A windowed sinc's cutoff lies in the middle of its transition (the ideal response's step, where the
// window's smoothing leaves half the gain), so its stopband begins dw / 2 above the cutoff: the edge used
// here (a whole dw above the cutoff the designs reject 105.7 to 106.8 dB). Kaiser's relations are a fit,
// good to a fraction of a dB at this beta: the designs measure 99.1 to 99.3 dB from dw / 2 on. The bound,
// 0.5 dB under A, passes them and fails, as tried: a window of beta 8 (82.6 dB), the 199-tap design cut to
// its middle 121 taps (45 dB), the 48 kHz band's cutoff 200 Hz too high (61.5 dB).
constexpr double kaiserAttenuationDb = 10.0 / 0.1102 + 8.7;
constexpr double stopbandBoundDb = kaiserAttenuationDb - 0.5;

double kaiserTransitionCycles (int taps)
{
    return (kaiserAttenuationDb - 8.0) / (2.285 * (taps - 1)) / (2.0 * pi);
}

//==============================================================================
// Spectra

/** In-place radix-2 FFT; the length is a power of two. */
void fft (std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = -2.0 * pi / static_cast<double> (length);
        for (size_t k = 0; k < length / 2; ++k)
        {
            const std::complex<double> w (std::cos (angle * static_cast<double> (k)),
                                          std::sin (angle * static_cast<double> (k)));
            for (size_t start = 0; start < n; start += length)
            {
                const auto a = x[start + k];
                const auto b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
            }
        }
    }
}

/** The coherent gain of the window below: its mean value. */
constexpr double blackmanHarrisGain = 0.35875;

/** Amplitudes of bins 0 .. n/2 of `n` samples from `from` on, under a 4-term Blackman-Harris window
    (side lobes 92 dB down; a tone's main lobe spans 4 bins either side), scaled so a sine of amplitude
    1 centred on a bin reads 1 there. */
std::vector<double> amplitudeSpectrum (const std::vector<double>& signal, size_t from, size_t n)
{
    std::vector<std::complex<double>> x (n);
    for (size_t k = 0; k < n; ++k)
    {
        const double phase = 2.0 * pi * static_cast<double> (k) / static_cast<double> (n);
        const double w = blackmanHarrisGain - 0.48829 * std::cos (phase) + 0.14128 * std::cos (2.0 * phase)
                         - 0.01168 * std::cos (3.0 * phase);
        x[k] = w * signal[from + k];
    }
    fft (x);
    std::vector<double> amplitudes (n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k)
        amplitudes[k] = std::abs (x[k]) / (0.5 * blackmanHarrisGain * static_cast<double> (n));
    return amplitudes;
}

std::vector<double> sine (size_t length, double amplitude, double frequency, double rate)
{
    std::vector<double> v (length);
    for (size_t k = 0; k < length; ++k)
        v[k] = amplitude * std::sin (2.0 * pi * frequency * static_cast<double> (k) / rate);
    return v;
}

//==============================================================================
// The engine as the processor builds it for a stereo bus

constexpr double maximumDriveDb = 24.0; // the Drive parameter's range is -40 .. +24 dB
constexpr double neutralDriveDb = 0.0;  // Drive's neutral value and default
constexpr double neutralDepth = 0.95;   // Depth's neutral value and default

/** Renders both channels in place through an engine with the real stage in stereo mode (stereo encoder,
    pilot on), Depth at 0.95 and Sag, Bias and Tube Mismatch at 0 % (their defaults and neutral values;
    NEG. WARN at 95 %), in chunks of 512 samples like a host. */
void render (double rate, double driveDb, std::vector<double>& left, std::vector<double>& right)
{
    auto stage = std::make_unique<ModulatorStage> (pushPullTriodeCoefficients);
    TransmitterEngine engine (stage.get());
    engine.setChannelMode (false);
    engine.setDepthTarget (neutralDepth);
    engine.setDriveTarget (driveDb);
    stage->setControlTargets (0.0, 0.0, 0.0, 0.95);
    engine.prepare (512, rate);
    engine.snapSmoothers();
    stage->snapSmoothers();
    for (size_t start = 0; start < left.size(); start += 512)
    {
        const int n = static_cast<int> (std::min<size_t> (512, left.size() - start));
        engine.process (left.data() + start, right.data() + start, left.data() + start, right.data() + start, n);
    }
}
} // namespace

//==============================================================================
TEST (OversamplingQuality, EachFilterTheEngineRunsRejectsItsStopbandAsItsKaiserDesign)
{
    // Every band that oversamples, with the cutoff the design gives it (written out, not read from the engine, so a
    // wrong cutoff fails too); the 97-tap half-band runs only in the 4x bands. From 100 kHz on the engine
    // runs at the host rate and its filters are built but never used.
    struct Band { double rate; int factor; double cutoffHz; };
    const Band bands[] = { { 32000, 4, 20500.0 * 32000 / 44100 }, { 44100, 4, 20500 }, { 48000, 4, 21500 },
                           { 88200, 2, 22597 }, { 96000, 2, 22677 } };
    for (const auto& band : bands)
    {
        TransmitterEngine engine;
        engine.prepare (64, band.rate);
        ASSERT_EQ (engine.oversamplingFactor, band.factor) << band.rate;

        struct Filter { const char* name; std::vector<double> taps, otherChannel; int designTaps; double edge; };
        // The 199-tap low-pass runs at twice the host rate: cutoff w / (2 rate) cycles per sample there.
        const double lowPassEdge = band.cutoffHz / (2.0 * band.rate) + kaiserTransitionCycles (199) / 2.0;
        const double halfBandEdge = 0.25 + kaiserTransitionCycles (97) / 2.0;
        std::vector<Filter> filters {
            { "2x interpolator", filterOf (engine.upsampler2x[0], 2.0), filterOf (engine.upsampler2x[1], 2.0), 199,
              lowPassEdge },
            { "2x decimator", filterOf (engine.downsampler2x[0], 1.0), filterOf (engine.downsampler2x[1], 1.0), 199,
              lowPassEdge },
        };
        if (band.factor == 4)
        {
            filters.push_back ({ "4x interpolator", filterOf (engine.upsampler4x[0], 2.0),
                                 filterOf (engine.upsampler4x[1], 2.0), 97, halfBandEdge });
            filters.push_back ({ "4x decimator", filterOf (engine.downsampler4x[0], 1.0),
                                 filterOf (engine.downsampler4x[1], 1.0), 97, halfBandEdge });
        }
        for (const auto& filter : filters)
        {
            ASSERT_EQ (filter.taps.size(), static_cast<size_t> (filter.designTaps + 1)) << filter.name;
            EXPECT_EQ (filter.taps, filter.otherChannel) << band.rate << " " << filter.name;
            const double rejection = minimumStopbandRejectionDb (filter.taps, filter.edge);
            std::printf ("  %6.0f Hz, %-15s: stopband from %.5f cycles (%.0f Hz), min rejection %.2f dB\n",
                         band.rate, filter.name, filter.edge,
                         filter.edge * band.rate * (filter.designTaps == 199 ? 2 : 4), rejection);
            EXPECT_GT (rejection, stopbandBoundDb) << band.rate << " Hz, " << filter.name;
        }
    }
}

TEST (OversamplingQuality, HighToneAtFullDriveFoldsBackOnlyFaintly)
{
    // A tone near 15 kHz, in both channels at once, through encoder, stage and decoder with Drive at
    // +24 dB. -20 dBFS drives the carrier past full modulation into its floor (a hard corner: harmonics
    // fall slowly); -30 dBFS stays inside full modulation. Its harmonics above the oversampled Nyquist
    // frequency fold back; those the filters let through land in the host band at frequencies that are no
    // harmonics of the tone: its bin is odd and the FFT length a power of two, so a fold lands on a
    // harmonic's bin only past the 30000th harmonic. Everything off the tone's harmonics (and off DC and
    // the 25 Hz pilot) is counted, across the whole host band.
    //
    // Bounds: 3 dB above what each case measures. What is left folds at the oversampled rate itself (the
    // 13th harmonic at 48 kHz: 13 x 15006 - 192000 = 3076 Hz); what the filters leak is 99 dB down on
    // harmonics already below the tone. As tried: with the 4x decimator's half-band skipped (every other
    // sample kept) the 5th harmonic folds onto 18.2 kHz (44.1 kHz) and 21.0 kHz (48 kHz) at -31 to
    // -33 dBc (-40 to -42 dBc from -30 dBFS); with the 2x decimator's low-pass skipped the 5th folds onto
    // 20.9 kHz at 96 kHz at -31 dBc and the 3rd onto 43.2 kHz at 88.2 kHz at -15 dBc. The 192 kHz band
    // does not oversample at all: its row holds the plain aliasing of the stage at the host rate.
    struct Case { double rate; size_t bin; double amplitude; double boundDbc; };
    const Case cases[] = {
        // measured: -47.3 and -77.3 dBc
        { 44100, 2601, 0.1, -44.0 }, { 44100, 2601, 0.0316, -74.0 },
        // measured: -47.3 and -77.3 dBc
        { 48000, 2561, 0.1, -44.0 }, { 48000, 2561, 0.0316, -74.0 },
        // measured: -37.7 and -65.8 dBc (2x at 88.2 kHz: the 11th harmonic folds onto 11.4 kHz)
        { 88200, 1393, 0.1, -34.5 }, { 88200, 1393, 0.0316, -62.5 },
        // measured: -47.2 and -77.2 dBc
        { 96000, 1281, 0.1, -44.0 }, { 96000, 1281, 0.0316, -74.0 },
        // measured: -33.4 and -49.1 dBc, at 57 and 87 kHz
        { 192000, 641, 0.1, -30.0 }, { 192000, 641, 0.0316, -46.0 },
    };
    constexpr size_t fftLength = 8192;
    for (const auto& c : cases)
    {
        const double binHz = c.rate / static_cast<double> (fftLength);
        const double frequency = static_cast<double> (c.bin) * binHz;
        const size_t settle = static_cast<size_t> (0.05 * c.rate); // well past the filters and the ramps
        auto left = sine (settle + fftLength, c.amplitude, frequency, c.rate);
        auto right = left;
        render (c.rate, maximumDriveDb, left, right);

        // Bins left out: DC and the pilot below 25 Hz + the main lobe; around each harmonic the main lobe
        // and the pilot's side bands 25 Hz off (the decoder's pilot cancels only where the stage keeps the
        // carrier's magnitude), with a bin to spare.
        const size_t pilotBins = static_cast<size_t> (std::ceil (25.0 / binHz));
        const size_t lowestBin = pilotBins + 5;
        const size_t harmonicHalfWidth = pilotBins + 5;
        double worstDbc = -400.0, worstHz = 0.0;
        for (const auto* out : { &left, &right })
        {
            const auto amplitudes = amplitudeSpectrum (*out, settle, fftLength);
            const double fundamental = amplitudes[c.bin];
            EXPECT_NEAR (toDb (fundamental / c.amplitude), 0.0, 3.0) << c.rate << " Hz: the tone itself";
            for (size_t k = lowestBin; k < amplitudes.size(); ++k)
            {
                const size_t nearestHarmonic = std::max<size_t> (1, (k + c.bin / 2) / c.bin) * c.bin;
                const size_t distance = k > nearestHarmonic ? k - nearestHarmonic : nearestHarmonic - k;
                if (distance <= harmonicHalfWidth)
                    continue;
                const double dbc = toDb (amplitudes[k] / fundamental);
                if (dbc > worstDbc)
                {
                    worstDbc = dbc;
                    worstHz = static_cast<double> (k) * binHz;
                }
            }
        }
        std::printf ("  %6.0f Hz, %.0f Hz at %.0f dBFS, Drive +24 dB: worst folded component %.1f dBc at %.0f Hz"
                     " (bound %.1f)\n", c.rate, frequency, toDb (c.amplitude), worstDbc, worstHz, c.boundDbc);
        EXPECT_LT (worstDbc, c.boundDbc) << c.rate << " Hz, " << toDb (c.amplitude) << " dBFS, at " << worstHz << " Hz";
    }
}

TEST (OversamplingQuality, OneChannelLeaksIntoTheOtherOnlyAsTheCodecDoesAtNeutralSettings)
{
    // -20 dBFS at 1 kHz on one channel, silence on the other, every control neutral. The other channel is
    // not silent: the AM-stereo codec scales the difference by about 0.955 and turns it by 1.5 degrees,
    // and the stage's small-signal gain on the envelope is not quite 1, so about 1.7 % of the signal
    // (-35.6 dB, nearly all of it at 1 kHz) comes out on the other side, alike in every band.
    // Bound: half a dB above that.
    constexpr double boundDb = -35.0;
    for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
        for (const int driven : { 0, 1 })
        {
            const auto length = static_cast<size_t> (0.15 * rate);
            const auto input = sine (length, 0.1, 1000.0, rate);
            std::vector<double> left (length, 0.0), right (length, 0.0);
            (driven == 0 ? left : right) = input;
            render (rate, neutralDriveDb, left, right);

            const size_t from = length / 3; // after 50 ms
            const double inputLevel = rms (input, from, length);
            const double drivenDb = toDb (rms (driven == 0 ? left : right, from, length) / inputLevel);
            const double otherDb = toDb (rms (driven == 0 ? right : left, from, length) / inputLevel);
            std::printf ("  %6.0f Hz, %s only: that channel %.2f dB, the other %.2f dB (bound %.1f)\n", rate,
                         driven == 0 ? "left" : "right", drivenDb, otherDb, boundDb);
            EXPECT_NEAR (drivenDb, 0.0, 0.5) << rate << (driven == 0 ? " left" : " right");
            EXPECT_LT (otherDb, boundDb) << rate << (driven == 0 ? " left" : " right");
        }
}
