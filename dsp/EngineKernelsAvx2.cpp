// The kernels for CPUs with AVX2 and FMA: four doubles per vector, fused multiply-adds in the filters.
// This file alone is compiled for those CPUs; the engine calls it only where `canRun` says so.
#include "dsp/EngineKernels.h"

#include <immintrin.h>

// The library's AVX2 builds of its elementary functions. Its header declares them only when the whole
// file is compiled for AVX, which would leave no way to pick them at run time.
extern "C"
{
__m256d Sleef_sind4_u35avx2 (__m256d) __attribute__ ((const));
__m256d Sleef_tanhd4_u35avx2 (__m256d) __attribute__ ((const));
__m256d Sleef_expd4_u10avx2 (__m256d) __attribute__ ((const));
}

namespace
{
struct Lanes
{
    using Vector = __m256d;
    static constexpr int width = 4;

    static double madd (double a, double b, double c) noexcept { return __builtin_fma (a, b, c); }
    static Vector madd (Vector a, Vector b, Vector c) noexcept { return _mm256_fmadd_pd (a, b, c); }
    static Vector sqrt (Vector v) noexcept { return _mm256_sqrt_pd (v); }
    static Vector sin (Vector v) noexcept { return Sleef_sind4_u35avx2 (v); }
    static Vector tanh (Vector v) noexcept { return Sleef_tanhd4_u35avx2 (v); }
    static Vector exp (Vector v) noexcept { return Sleef_expd4_u10avx2 (v); }
};
} // namespace

#include "dsp/EngineKernelBodies.h"

const j294::core::EngineKernels& j294::core::avx2Kernels() noexcept
{
    return kernels;
}
