// Polyphase branches and the Kaiser-windowed sinc designs of the engine's rate changes.
#include "dsp/Polyphase.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double kaiserBeta = 10.0;

/** The even- or odd-indexed taps of a filter times `gain`, reversed (oldest sample first) and padded at
    the old end with zeros to `length`, so both branches run over windows of one length. */
std::vector<double> branchTaps (const std::vector<double>& filter, size_t first, double gain, size_t length)
{
    std::vector<double> taps;
    for (size_t k = first; k < filter.size(); k += 2)
        taps.push_back (filter[k] * gain);
    taps.resize (length, 0.0);
    std::reverse (taps.begin(), taps.end());
    return taps;
}

size_t longerBranch (const std::vector<double>& filter)
{
    return std::max<size_t> (1, (filter.size() + 1) / 2);
}

/** The position of a branch's only non-zero tap, or -1 when it has more (or none). */
int singleTapIn (const std::vector<double>& taps)
{
    int position = -1;
    for (size_t k = 0; k < taps.size(); ++k)
    {
        if (std::abs (taps[k]) > 1e-300)
        {
            if (position >= 0)
                return -1;
            position = static_cast<int> (k);
        }
    }
    return position;
}

/** Copies the first half of a linear-phase design onto the second: computed on their own, the two halves
    would differ in the last bit here and there, and only exactly symmetric branches run folded. */
void mirrorFirstHalf (std::vector<double>& h) noexcept
{
    std::copy (h.begin(), h.begin() + static_cast<std::ptrdiff_t> (h.size() / 2), h.rbegin());
}

/** Where a branch's taps are not zero, and whether they read the same backwards there. */
BranchSpan spanOf (const std::vector<double>& taps) noexcept
{
    BranchSpan span;
    const auto isTap = [] (double tap) { return tap != 0.0; };
    const auto first = std::find_if (taps.begin(), taps.end(), isTap);
    if (first == taps.end())
        return span; // no taps at all: nothing to fold
    const auto last = std::find_if (taps.rbegin(), taps.rend(), isTap).base();
    span.first = static_cast<int> (first - taps.begin());
    span.count = static_cast<int> (last - first);
    span.symmetric = std::equal (first, last, std::make_reverse_iterator (last));
    return span;
}

/** One branch over its windows: folded where its taps are symmetric, else tap by tap. */
void runBranch (const j294::core::EngineKernels& kernels, const std::vector<double>& taps, const BranchSpan& span,
                const double* window, double* out, int outStride, int n) noexcept
{
    if (span.symmetric)
        kernels.firSymmetric (taps.data() + span.first, span.count, window + span.first, out, outStride, n);
    else
        kernels.fir (taps.data(), static_cast<int> (taps.size()), window, out, outStride, n);
}

/** Keeps the last `count` values of a history array in front of the next block. */
void keepLast (std::vector<double>& history, int count, int consumed) noexcept
{
    if (consumed > 0) // the copy's ranges may not start at the same place
        std::copy (history.begin() + consumed, history.begin() + consumed + count, history.begin());
}
} // namespace

void PolyphaseInterpolator::build (const std::vector<double>& filter, int maximumBlockSize)
{
    const auto length = longerBranch (filter);
    tapCount = static_cast<int> (length);
    maximumBlock = std::max (0, maximumBlockSize);
    evenTaps = branchTaps (filter, 0, 2.0, length);
    oddTaps = branchTaps (filter, 1, 2.0, length);
    singleTapOffset = singleTapIn (evenTaps);
    singleTapValue = singleTapOffset >= 0 ? evenTaps[static_cast<size_t> (singleTapOffset)] : 0.0;
    evenSpan = spanOf (evenTaps);
    oddSpan = spanOf (oddTaps);
    for (auto& outputs : branchOutputs)
        outputs.assign (static_cast<size_t> (maximumBlock), 0.0);
    history.assign (static_cast<size_t> (tapCount - 1 + maximumBlock), 0.0);
}

void PolyphaseInterpolator::clear() noexcept
{
    std::fill (history.begin(), history.end(), 0.0);
}

void PolyphaseInterpolator::process (const j294::core::EngineKernels& kernels, const double* in, double* out,
                                     int n) noexcept
{
    n = std::clamp (n, 0, maximumBlock);
    double* const window = history.data();
    std::copy (in, in + n, window + tapCount - 1);
    // The branches run apart into arrays of their own, where the kernels store whole vectors, and are
    // interleaved after.
    double* const oddOutputs = branchOutputs[1].data();
    if (singleTapOffset >= 0)
    {
        runBranch (kernels, oddTaps, oddSpan, window, oddOutputs, 1, n);
        for (int i = 0; i < n; ++i)
        {
            out[2 * i] = window[i + singleTapOffset] * singleTapValue;
            out[2 * i + 1] = oddOutputs[i];
        }
    }
    else if (evenSpan.symmetric && oddSpan.symmetric)
    {
        double* const evenOutputs = branchOutputs[0].data();
        runBranch (kernels, evenTaps, evenSpan, window, evenOutputs, 1, n);
        runBranch (kernels, oddTaps, oddSpan, window, oddOutputs, 1, n);
        for (int i = 0; i < n; ++i)
        {
            out[2 * i] = evenOutputs[i];
            out[2 * i + 1] = oddOutputs[i];
        }
    }
    else
    {
        kernels.firPair (evenTaps.data(), oddTaps.data(), tapCount, window, out, n);
    }
    keepLast (history, tapCount - 1, n);
}

void PolyphaseDecimator::build (const std::vector<double>& filter, int maximumBlockSize)
{
    const auto length = longerBranch (filter);
    tapCount = static_cast<int> (length);
    maximumBlock = std::max (0, maximumBlockSize) & ~1;
    evenTaps = branchTaps (filter, 0, 1.0, length);
    oddTaps = branchTaps (filter, 1, 1.0, length);
    singleTapOffset = singleTapIn (evenTaps);
    singleTapValue = singleTapOffset >= 0 ? evenTaps[static_cast<size_t> (singleTapOffset)] : 0.0;
    evenSpan = spanOf (evenTaps);
    oddSpan = spanOf (oddTaps);
    oddSums.assign (static_cast<size_t> (maximumBlock / 2), 0.0);
    evenHistory.assign (static_cast<size_t> (tapCount - 1 + maximumBlock / 2), 0.0);
    oddHistory.assign (static_cast<size_t> (tapCount + maximumBlock / 2), 0.0);
}

void PolyphaseDecimator::clear() noexcept
{
    std::fill (evenHistory.begin(), evenHistory.end(), 0.0);
    std::fill (oddHistory.begin(), oddHistory.end(), 0.0);
}

void PolyphaseDecimator::process (const j294::core::EngineKernels& kernels, const double* in, double* out,
                                  int n) noexcept
{
    const int outputs = std::clamp (n, 0, maximumBlock) / 2;
    double* const evenWindow = evenHistory.data();
    double* const oddWindow = oddHistory.data();
    for (int i = 0; i < outputs; ++i)
    {
        evenWindow[tapCount - 1 + i] = in[2 * i];
        oddWindow[tapCount + i] = in[2 * i + 1];
    }
    // Output i reads the even inputs up to its own and the odd inputs before it, so the odd window
    // starts one sample earlier in its history.
    if (singleTapOffset >= 0)
    {
        runBranch (kernels, oddTaps, oddSpan, oddWindow, out, 1, outputs);
        for (int i = 0; i < outputs; ++i)
            out[i] = evenWindow[i + singleTapOffset] * singleTapValue + out[i];
    }
    else if (evenSpan.symmetric && oddSpan.symmetric)
    {
        runBranch (kernels, evenTaps, evenSpan, evenWindow, out, 1, outputs);
        runBranch (kernels, oddTaps, oddSpan, oddWindow, oddSums.data(), 1, outputs);
        for (int i = 0; i < outputs; ++i)
            out[i] = out[i] + oddSums[static_cast<size_t> (i)];
    }
    else
    {
        kernels.firSum (evenTaps.data(), evenWindow, oddTaps.data(), oddWindow, tapCount, out, outputs);
    }
    keepLast (evenHistory, tapCount - 1, outputs);
    keepLast (oddHistory, tapCount, outputs);
}

namespace j294::core
{
double besselI0 (double x) noexcept
{
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k <= 39; ++k)
    {
        const double ratio = x / (2.0 * k);
        term *= ratio * ratio;
        sum += term;
        if (term < 1e-18 * sum)
            break;
    }
    return sum;
}

double kaiserWindow (int n, int taps) noexcept
{
    const double r = 2.0 * n / (taps - 1) - 1.0;
    return besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - r * r))) / besselI0 (kaiserBeta);
}

std::vector<double> designLowPass199 (double cutoffHz, double hostRate)
{
    constexpr int taps = 199;
    const double fc = cutoffHz / (2.0 * hostRate);
    std::vector<double> h (taps);
    for (int n = 0; n <= taps / 2; ++n)
    {
        const int m = n - 99;
        const double ideal = m == 0 ? 2.0 * fc : std::sin (2.0 * pi * fc * m) / (pi * m);
        h[static_cast<size_t> (n)] = ideal * kaiserWindow (n, taps);
    }
    mirrorFirstHalf (h);
    const double sum = std::accumulate (h.begin(), h.end(), 0.0);
    for (auto& tap : h)
        tap /= sum;
    return h;
}

std::vector<double> designHalfBand97()
{
    constexpr int taps = 97;
    std::vector<double> h (taps);
    for (int k = 0; k <= taps / 2; ++k)
    {
        const int m = k - 48;
        const double ideal = m == 0 ? 0.5 : (m % 2 != 0 ? std::sin (pi / 2.0 * m) / (pi * m) : 0.0);
        h[static_cast<size_t> (k)] = ideal * kaiserWindow (k, taps);
    }
    mirrorFirstHalf (h);
    return h;
}
} // namespace j294::core
