// Two-phase polyphase FIR filters for the engine's 2x steps, and the windowed-sinc designs they run.
#pragma once

#include "dsp/EngineKernels.h"

#include <vector>

/** Where a branch's taps are not zero, and whether they read the same backwards there (the branches of a
    linear-phase design do): such a branch runs folded, one multiply for each pair of equal taps. */
struct BranchSpan
{
    int first = 0;
    int count = 0;
    bool symmetric = false;
};

/** Doubles the rate of one channel a block at a time: every input gives two outputs, from the even- and
    the odd-indexed taps. The block's inputs follow the last `tapCount - 1` inputs of earlier blocks in
    one array, so each output reads one contiguous window of `tapCount` samples. */
struct PolyphaseInterpolator
{
    std::vector<double> evenTaps, oddTaps; ///< each branch reversed (oldest sample first), both `tapCount` long
    std::vector<double> history;           ///< `tapCount - 1` earlier inputs, then room for a block
    int tapCount = 0;
    int maximumBlock = 0;
    int singleTapOffset = -1;   ///< where in a window the even branch's only non-zero tap sits, or -1
    double singleTapValue = 0.0;
    BranchSpan evenSpan, oddSpan;
    std::vector<double> branchOutputs[2]; ///< the even and odd branch's outputs before they are interleaved

    /** Built from the filter's taps times 2, the gain that inserting zeros loses; allocates. */
    void build (const std::vector<double>& filter, int maximumBlockSize);
    void clear() noexcept;

    /** `n` inputs (at most the block size built for) give 2 `n` outputs. */
    void process (const j294::core::EngineKernels& kernels, const double* in, double* out, int n) noexcept;
};

/** Halves the rate of one channel a block at a time; blocks have an even length. Of each pair of inputs
    the first goes to the even taps and gives an output with the inputs before it. The even and odd
    inputs are kept apart, each after its own history, so both branches read contiguous windows. */
struct PolyphaseDecimator
{
    std::vector<double> evenTaps, oddTaps; ///< reversed, both `tapCount` long
    std::vector<double> evenHistory;       ///< `tapCount - 1` earlier even inputs, then the block's
    std::vector<double> oddHistory;        ///< `tapCount` earlier odd inputs, then the block's
    int tapCount = 0;
    int maximumBlock = 0;
    int singleTapOffset = -1; ///< as for the interpolator, for the even branch
    double singleTapValue = 0.0;
    BranchSpan evenSpan, oddSpan;
    std::vector<double> oddSums; ///< the odd branch's share of each output, when the branches run apart

    void build (const std::vector<double>& filter, int maximumBlockSize);
    void clear() noexcept;

    /** `n` inputs (even, at most the block size built for) give `n` / 2 outputs. */
    void process (const j294::core::EngineKernels& kernels, const double* in, double* out, int n) noexcept;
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
