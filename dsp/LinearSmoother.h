// A linear ramp toward a target, shared by the modulator stage and the transmitter engine.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>

namespace j294::core
{

/** Ramps `current` linearly to `target`. With a positive `range` the ramp length follows the size of
    the change (80 ms for a full-range jump, never under 5 ms); otherwise it keeps the fixed `length`. */
struct LinearSmoother
{
    double current = 1.0;
    double target = 1.0;
    double step = 0.0;
    int length = 480;
    int countdown = 0;
    double rate = 48000.0;
    double range = 0.0;

    void setTarget (double v) noexcept
    {
        // Bit-for-bit comparison: calling this every chunk with an unchanged control must never restart
        // or shorten a running ramp (and a NaN target, unequal to itself, still counts as a change).
        if (std::memcmp (&v, &target, sizeof (double)) == 0)
            return;

        if (range > 0.0)
        {
            const auto milliseconds = std::max (5.0, 80.0 * std::min (1.0, std::abs (v - target) / range));
            length = std::max (1, static_cast<int> (std::lround (milliseconds * 0.001 * rate)));
        }

        countdown = length;
        step = (v - current) / length;
        target = v;
    }

    double next() noexcept
    {
        if (countdown > 0)
        {
            current += step;
            if (--countdown == 0)
                current = target; // land exactly, whatever the rounding of the steps
        }
        return current;
    }

    void snap() noexcept
    {
        current = target;
        step = 0.0;
        countdown = 0;
    }

    bool isRamping() const noexcept { return countdown > 0; }
};

} // namespace j294::core
