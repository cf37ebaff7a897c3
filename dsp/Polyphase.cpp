// Polyphase branches and the Kaiser-windowed sinc designs of the engine's rate changes.
#include "dsp/Polyphase.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double kaiserBeta = 10.0;

/** Splits a filter into its even- or odd-indexed taps. */
std::vector<double> branchTaps (const std::vector<double>& filter, size_t first, double gain)
{
    std::vector<double> taps;
    for (size_t k = first; k < filter.size(); k += 2)
        taps.push_back (filter[k] * gain);
    return taps;
}
} // namespace

void PolyphaseBranch::build (const std::vector<double>& taps)
{
    tapCount = static_cast<int> (taps.size());
    coefficients.assign (taps.rbegin(), taps.rend());
    line.assign (static_cast<size_t> (2 * std::max (1, tapCount)), 0.0);
    writeIndex = 0;

    int nonZero = 0;
    for (int k = 0; k < tapCount; ++k)
    {
        if (std::abs (taps[static_cast<size_t> (k)]) > 1e-300)
        {
            ++nonZero;
            singleTapIndex = k;
            singleTapValue = taps[static_cast<size_t> (k)];
        }
    }
    singleTap = nonZero == 1;
    if (! singleTap)
    {
        singleTapIndex = 0;
        singleTapValue = 0.0;
    }
}

void PolyphaseBranch::clear() noexcept
{
    std::fill (line.begin(), line.end(), 0.0);
    writeIndex = 0;
}

void PolyphaseInterpolator::build (const std::vector<double>& filter)
{
    even.build (branchTaps (filter, 0, 2.0));
    odd.build (branchTaps (filter, 1, 2.0));
}

void PolyphaseInterpolator::clear() noexcept
{
    even.clear();
    odd.clear();
}

void PolyphaseDecimator::build (const std::vector<double>& filter)
{
    even.build (branchTaps (filter, 0, 1.0));
    odd.build (branchTaps (filter, 1, 1.0));
    phase = false;
}

void PolyphaseDecimator::clear() noexcept
{
    even.clear();
    odd.clear();
    phase = false;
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
    for (int n = 0; n < taps; ++n)
    {
        const int m = n - 99;
        const double ideal = m == 0 ? 2.0 * fc : std::sin (2.0 * pi * fc * m) / (pi * m);
        h[static_cast<size_t> (n)] = ideal * kaiserWindow (n, taps);
    }
    const double sum = std::accumulate (h.begin(), h.end(), 0.0);
    for (auto& tap : h)
        tap /= sum;
    return h;
}

std::vector<double> designHalfBand97()
{
    constexpr int taps = 97;
    std::vector<double> h (taps);
    for (int k = 0; k < taps; ++k)
    {
        const int m = k - 48;
        const double ideal = m == 0 ? 0.5 : (m % 2 != 0 ? std::sin (pi / 2.0 * m) / (pi * m) : 0.0);
        h[static_cast<size_t> (k)] = ideal * kaiserWindow (k, taps);
    }
    return h;
}
} // namespace j294::core
