// Picks the kernels' build for the CPU the plug-in runs on.
#include "dsp/EngineKernels.h"

namespace j294::core
{

bool canRun (VectorPath path) noexcept
{
    switch (path)
    {
        case VectorPath::avx512:
            return __builtin_cpu_supports ("avx512f");
        case VectorPath::avx2:
            // The AVX2 build's filters use fused multiply-adds, so it needs FMA as well as AVX2.
            return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
        case VectorPath::generic:
            return true;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

VectorPath fastestVectorPath() noexcept
{
    // Computed on the first call only and kept, since a static local is initialised once; the
    // widest path is tried first.
    static const VectorPath fastest = canRun (VectorPath::avx512) ? VectorPath::avx512
                                      : canRun (VectorPath::avx2) ? VectorPath::avx2
                                                                   : VectorPath::generic;
    return fastest;
}

const EngineKernels& kernelsFor (VectorPath path) noexcept
{
    // A path this CPU cannot run falls back to the generic build instead of the requested one.
    if (! canRun (path))
        return genericKernels();
    switch (path)
    {
        case VectorPath::avx512:
            return avx512Kernels();
        case VectorPath::avx2:
            return avx2Kernels();
        case VectorPath::generic:
            break;
    }
    return genericKernels();
}

} // namespace j294::core
