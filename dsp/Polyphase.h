// Two-phase polyphase FIR filters for the engine's 2x steps, and the windowed-sinc designs they run.
#pragma once

#include <cstddef>
#include <vector>

/** One phase of a two-phase FIR. Each sample is stored twice, `tapCount` apart, so the last `tapCount`
    samples always lie contiguously (oldest first) from `writeIndex` on and the dot product reads one
    run of memory without wrapping. */
struct PolyphaseBranch
{
    std::vector<double> coefficients; ///< the branch's taps in reverse order
    std::vector<double> line;         ///< 2 * max(1, tapCount) values
    int tapCount = 0;
    int writeIndex = 0;
    int singleTapIndex = 0;           ///< position (in the branch's own order) of its only non-zero tap
    bool singleTap = false;
    double singleTapValue = 0.0;

    /** Takes the branch's taps in filter order; allocates. */
    void build (const std::vector<double>& taps);
    void clear() noexcept;

    void push (double x) noexcept
    {
        line[static_cast<std::size_t> (writeIndex)] = x;
        line[static_cast<std::size_t> (writeIndex + tapCount)] = x;
        if (++writeIndex == tapCount)
            writeIndex = 0;
    }

    double firDotProduct() const noexcept
    {
        if (singleTap)
            return line[static_cast<std::size_t> (writeIndex - 1 - singleTapIndex + tapCount)] * singleTapValue;

        // Eight independent partial sums let the compiler keep several multiply-adds in flight.
        const double* c = coefficients.data();
        const double* x = line.data() + writeIndex;
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0;
        int k = 0;
        for (; k + 8 <= tapCount; k += 8)
        {
            s0 += c[k] * x[k];
            s1 += c[k + 1] * x[k + 1];
            s2 += c[k + 2] * x[k + 2];
            s3 += c[k + 3] * x[k + 3];
            s4 += c[k + 4] * x[k + 4];
            s5 += c[k + 5] * x[k + 5];
            s6 += c[k + 6] * x[k + 6];
            s7 += c[k + 7] * x[k + 7];
        }
        for (; k < tapCount; ++k)
            s0 += c[k] * x[k];
        return ((s0 + s1) + (s2 + s3)) + ((s4 + s5) + (s6 + s7));
    }
};

/** Doubles the rate: both branches see every input sample and give the two output phases. */
struct PolyphaseInterpolator
{
    PolyphaseBranch even, odd;

    /** Built from the filter's taps times 2, the gain that inserting zeros loses. */
    void build (const std::vector<double>& filter);
    void clear() noexcept;

    void process (double x, double& first, double& second) noexcept
    {
        even.push (x);
        odd.push (x);
        first = even.firDotProduct();
        second = odd.firDotProduct();
    }
};

/** Halves the rate: inputs alternate between the branches and only the kept outputs are computed. */
struct PolyphaseDecimator
{
    PolyphaseBranch even, odd;
    bool phase = false;

    void build (const std::vector<double>& filter);
    void clear() noexcept;

    /** Feeds one value; returns true with the output in `out` on every second value, the first one included. */
    bool process (double x, double& out) noexcept
    {
        phase = ! phase;
        if (phase)
        {
            even.push (x);
            out = even.firDotProduct() + odd.firDotProduct();
            return true;
        }
        odd.push (x);
        return false;
    }
};

namespace j294::core
{
/** The modified Bessel function I0 by its power series (at most 39 terms). */
double besselI0 (double x) noexcept;

/** The Kaiser window (beta 10) at tap n of a filter of `taps` taps. */
double kaiserWindow (int n, int taps) noexcept;

/** The 199-tap Kaiser-windowed low-pass run at twice the host rate, cutoff w Hz, unit gain at DC. */
std::vector<double> designLowPass199 (double cutoffHz, double hostRate);

/** The 97-tap Kaiser-windowed half-band run at four times the host rate (not normalised). */
std::vector<double> designHalfBand97();
} // namespace j294::core
