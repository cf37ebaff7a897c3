// Two-phase polyphase FIR filters for the engine's 2x steps, and the windowed-sinc designs they run.
#pragma once

#include <cstddef>
#include <vector>

namespace j294::core
{
/** Four doubles as one value. Where the target has no 256-bit registers the compiler splits each
    operation into 128-bit halves, so the same code serves every x86-64 CPU. */
typedef double Lanes4 __attribute__ ((vector_size (32)));

/** Four consecutive doubles at any 8-byte boundary; GCC lets vector types alias their element type. */
typedef double UnalignedLanes4 __attribute__ ((vector_size (32), aligned (8)));
} // namespace j294::core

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

    [[gnu::always_inline]] void push (double x) noexcept
    {
        line[static_cast<std::size_t> (writeIndex)] = x;
        line[static_cast<std::size_t> (writeIndex + tapCount)] = x;
        if (++writeIndex == tapCount)
            writeIndex = 0;
    }

    [[gnu::always_inline]] double firDotProduct() const noexcept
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

    /** `firDotProduct` of two branches built from the same taps and pushed in step, such as the two
        channels of a stereo filter: each coefficient is loaded once for both lines. Each result has the
        same eight partial sums, added in the same order, as the branch's own `firDotProduct`, so it is
        bit-identical to it. */
    [[gnu::always_inline]] static void firDotProductPair (const PolyphaseBranch& a, const PolyphaseBranch& b,
                                                          double& outA, double& outB) noexcept
    {
        if (a.singleTap)
        {
            outA = a.firDotProduct();
            outB = b.firDotProduct();
            return;
        }

        using j294::core::Lanes4;
        using Run = j294::core::UnalignedLanes4;
        const double* c = a.coefficients.data();
        const double* xa = a.line.data() + a.writeIndex;
        const double* xb = b.line.data() + b.writeIndex;
        const Run* cRun = reinterpret_cast<const Run*> (c);
        const Run* xaRun = reinterpret_cast<const Run*> (xa);
        const Run* xbRun = reinterpret_cast<const Run*> (xb);
        const int count = a.tapCount;
        // Lanes 0..3 of the low sums and 0..3 of the high sums are the partial sums s0..s7.
        Lanes4 lowA {}, highA {}, lowB {}, highB {};
        int k = 0;
        for (; k + 8 <= count; k += 8)
        {
            const int r = k / 4;
            lowA += cRun[r] * xaRun[r];
            highA += cRun[r + 1] * xaRun[r + 1];
            lowB += cRun[r] * xbRun[r];
            highB += cRun[r + 1] * xbRun[r + 1];
        }
        double firstA = lowA[0], firstB = lowB[0];
        for (; k < count; ++k)
        {
            firstA += c[k] * xa[k];
            firstB += c[k] * xb[k];
        }
        outA = ((firstA + lowA[1]) + (lowA[2] + lowA[3])) + ((highA[0] + highA[1]) + (highA[2] + highA[3]));
        outB = ((firstB + lowB[1]) + (lowB[2] + lowB[3])) + ((highB[0] + highB[1]) + (highB[2] + highB[3]));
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

    /** `process` on two interpolators built from the same filter and run in step (a stereo pair); the
        results are bit-identical to two separate calls. */
    [[gnu::always_inline]] static void processPair (PolyphaseInterpolator& a, PolyphaseInterpolator& b, double xa,
                                                    double xb, double& firstA, double& secondA, double& firstB,
                                                    double& secondB) noexcept
    {
        a.even.push (xa);
        a.odd.push (xa);
        b.even.push (xb);
        b.odd.push (xb);
        PolyphaseBranch::firDotProductPair (a.even, b.even, firstA, firstB);
        PolyphaseBranch::firDotProductPair (a.odd, b.odd, secondA, secondB);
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

    /** `process` on two decimators built from the same filter and run in step (a stereo pair); the
        results are bit-identical to two separate calls. */
    [[gnu::always_inline]] static bool processPair (PolyphaseDecimator& a, PolyphaseDecimator& b, double xa,
                                                    double xb, double& outA, double& outB) noexcept
    {
        a.phase = ! a.phase;
        b.phase = a.phase;
        if (a.phase)
        {
            a.even.push (xa);
            b.even.push (xb);
            double evenA, evenB, oddA, oddB;
            PolyphaseBranch::firDotProductPair (a.even, b.even, evenA, evenB);
            PolyphaseBranch::firDotProductPair (a.odd, b.odd, oddA, oddB);
            outA = evenA + oddA;
            outB = evenB + oddB;
            return true;
        }
        a.odd.push (xa);
        b.odd.push (xb);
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
