// The kernels for CPUs with AVX-512: eight doubles per vector, fused multiply-adds in the filters.
// This file alone is compiled for those CPUs; the engine calls it only where `canRun` says so.
#include "dsp/EngineKernels.h"

#include <immintrin.h>

// The library's AVX-512 builds of its elementary functions, declared here for the same reason as the
// AVX2 ones.
extern "C"
{
__m512d Sleef_sind8_u35avx512f (__m512d) __attribute__ ((const));
__m512d Sleef_tanhd8_u35avx512f (__m512d) __attribute__ ((const));
__m512d Sleef_expd8_u10avx512f (__m512d) __attribute__ ((const));
}

namespace
{
struct Lanes
{
    using Vector = __m512d;
    static constexpr int width = 8;

    static double madd (double a, double b, double c) noexcept { return __builtin_fma (a, b, c); }
    static Vector madd (Vector a, Vector b, Vector c) noexcept { return _mm512_fmadd_pd (a, b, c); }
    // The masked form with every lane selected: GCC 12 warns about the undefined filler of the plain one.
    static Vector sqrt (Vector v) noexcept { return _mm512_maskz_sqrt_pd (0xff, v); }
    static Vector sin (Vector v) noexcept { return Sleef_sind8_u35avx512f (v); }
    static Vector tanh (Vector v) noexcept { return Sleef_tanhd8_u35avx512f (v); }
    static Vector exp (Vector v) noexcept { return Sleef_expd8_u10avx512f (v); }
};
} // namespace

#include "dsp/EngineKernelBodies.h"

const j294::core::EngineKernels& j294::core::avx512Kernels() noexcept
{
    return kernels;
}
