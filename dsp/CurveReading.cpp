// The resting setting's curve reading, built without trapping math so that its clamps become selects and
// the loop runs a vector at a time (see dsp/CMakeLists.txt).
#include "dsp/CurveReading.h"

namespace j294::stage
{

// Built for AVX2 and for plain x86-64 alike; without FMA both round every operation the same way.
__attribute__ ((target_clones ("avx2", "default")))
void readRestingCurves (const ModulatorStage::CurveCell* __restrict cells, const double* __restrict magnitudes,
                        const double* __restrict mixes, double drift, double inverseDrift, double* __restrict outputs,
                        int count) noexcept
{
    for (int n = 0; n < count; ++n)
    {
        double frac;
        const int cell = curveCellOf (magnitudes[n], inverseDrift, frac);
        outputs[n] = transferOf (cells[cell], frac, mixes[n], drift);
    }
}

} // namespace j294::stage
