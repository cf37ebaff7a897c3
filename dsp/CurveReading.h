// Reading the modulator stage's blended transfer curves, one sample's way for the stage and a resting
// setting's loop, built on its own. Everything but the loop has internal linkage, so its build and the
// stage's never share code (they round alike: neither fuses multiply-adds).
#pragma once

#include "dsp/ModulatorStage.h"

#include <algorithm>

namespace j294::stage
{
namespace
{
/** Where a deviation falls on the curves: the cell it reads and its fraction toward the cell's next
    point. A deviation at or below -4 (or a NaN) reads cell 0; one at or above 4 reads the last point. */
inline int curveCellOf (double magnitude, double inverseDrift, double& frac) noexcept
{
    const double x = (magnitude - 1.0) * inverseDrift;
    const double above = x > -4.0 ? x : -4.0; // a NaN fails the test and becomes -4 as well
    const double t = ((above < 4.0 ? above : 4.0) + 4.0) * 512.0;
    const int cell = std::min (static_cast<int> (t), 4095);
    frac = t - cell;
    return cell;
}

/** The output of one cell: each family read between the cell's points, mixed between the matched and
    mismatched pair and scaled back by the drift. */
inline double transferOf (const ModulatorStage::CurveCell& curves, double frac, double mix, double drift) noexcept
{
    const double matched = curves.matched + curves.matchedStep * frac;
    const double mismatched = curves.mismatched + curves.mismatchedStep * frac;
    return (matched + (mismatched - matched) * mix) * drift;
}
} // namespace

/** Each sample's curve output for a resting setting, read off its blended cells: nothing holds from
    sample to sample, so the AVX2 build reads several samples' cells at once. */
void readRestingCurves (const ModulatorStage::CurveCell* cells, const double* magnitudes, const double* mixes,
                        double drift, double inverseDrift, double* outputs, int count) noexcept;

} // namespace j294::stage
