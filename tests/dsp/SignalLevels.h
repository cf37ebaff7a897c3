// Levels of rendered test signals, shared by the engine's tests.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace dsptest
{
/** The RMS level of samples from .. to - 1. */
inline double rms (const std::vector<double>& v, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t k = from; k < to; ++k)
        sum += v[k] * v[k];
    return std::sqrt (sum / static_cast<double> (to - from));
}
} // namespace dsptest
