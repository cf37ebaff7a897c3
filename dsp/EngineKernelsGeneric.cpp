// The kernels for every x86-64 CPU: SSE2, two doubles per vector, no fused multiply-add.
#include "dsp/EngineKernels.h"

#include <emmintrin.h>
#include <sleef.h>

namespace
{
// Supplies the scalar and two-lane vector operations that the kernel bodies included below are
// built on.
struct Lanes
{
    using Vector = __m128d;
    static constexpr int width = 2;

    // A separate multiply and add round twice, so the scalar and vector paths give the same result
    // on processors without fused multiply-add.
    static double madd (double a, double b, double c) noexcept { return a * b + c; }
    static Vector madd (Vector a, Vector b, Vector c) noexcept { return a * b + c; }
    static Vector sqrt (Vector v) noexcept { return _mm_sqrt_pd (v); }
    static Vector sin (Vector v) noexcept { return Sleef_sind2_u35sse2 (v); }
    static Vector tanh (Vector v) noexcept { return Sleef_tanhd2_u35sse2 (v); }
    static Vector exp (Vector v) noexcept { return Sleef_expd2_u10sse2 (v); }
};
} // namespace

#include "dsp/EngineKernelBodies.h"

const j294::core::EngineKernels& j294::core::genericKernels() noexcept
{
    // Returns the `kernels` table that the included bodies build from `Lanes`.
    return kernels;
}
