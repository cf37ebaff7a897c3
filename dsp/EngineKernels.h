// The engine's inner loops, built once per instruction set and chosen when the plug-in loads.
#pragma once

namespace j294::core
{

/** The instruction sets the kernels are built for. `generic` runs on every x86-64 CPU, `avx2` needs AVX2
    and FMA, `avx512` the AVX-512 foundation. They round differently (fused multiply-adds, other builds of
    the elementary functions), by far less than anything audible; on one machine every run gives the
    same bits. */
enum class VectorPath
{
    generic,
    avx2,
    avx512
};

/** The encoder's view of one block at the oversampled rate, and what it found. */
struct EncoderBlock
{
    const double* left = nullptr;
    const double* right = nullptr;
    const double* depths = nullptr; ///< modulation depth per sample
    const double* gains = nullptr;  ///< drive gain per sample
    const double* pilots = nullptr; ///< pilot value per sample (0 with the pilot off)
    double* inPhase = nullptr;      ///< the carrier's components, written
    double* quadrature = nullptr;
    int numSamples = 0;
    bool stereo = false; ///< the AM-stereo encoder; otherwise the linear one of the mono mode

    bool overRange = false; ///< set when the scaled difference exceeded 1
    bool clipped = false;   ///< set when the carrier fell below its floor
};

/** Each kernel gives the same result for a sample whatever the block around it, so cutting a stream into
    other blocks changes no bit. FIR sums take the taps in one fixed order for each build: every
    width-th tap (the build's doubles per vector) from the first, then from the second, and so on.

    sin and tanh come from SLEEF's 3.5-ulp builds, exp from its 1-ulp build. The 3.5-ulp ones take half
    the time of the 1-ulp ones; their errors (about 1e-15 relative) stay some nine orders of magnitude
    below -120 dBFS at the output. */
struct EngineKernels
{
    /** out[i * outStride] = sum over k of taps[k] * window[i + k], for i < n. */
    void (*fir) (const double* taps, int tapCount, const double* window, double* out, int outStride,
                 int n) noexcept;

    /** As `fir` for taps that read the same backwards (taps[k] == taps[tapCount - 1 - k]): each pair of
        taps multiplies the sum of its two samples. The pairs go in the order of `fir`'s taps, the lone
        centre tap of an odd count last. */
    void (*firSymmetric) (const double* taps, int tapCount, const double* window, double* out, int outStride,
                          int n) noexcept;

    /** Two tap sets over one window, interleaved: out[2 i] from `tapsA`, out[2 i + 1] from `tapsB`. */
    void (*firPair) (const double* tapsA, const double* tapsB, int tapCount, const double* window, double* out,
                     int n) noexcept;

    /** out[i] = the sum of `tapsA` over `windowA` plus the sum of `tapsB` over `windowB`. */
    void (*firSum) (const double* tapsA, const double* windowA, const double* tapsB, const double* windowB,
                    int tapCount, double* out, int n) noexcept;

    /** out[i] = level * sin (phases[i]). */
    void (*sines) (const double* phases, double level, double* out, int n) noexcept;

    /** out[i] = exp (x[i] * scale). */
    void (*exponentials) (const double* x, double scale, double* out, int n) noexcept;

    /** The encoder's carrier knee alone: out[i] is amplitudes[i] bent onto the carrier's floor; true when
        any amplitude fell below the floor. */
    bool (*carrierKnees) (const double* amplitudes, double* out, int n) noexcept;

    /** The AM-stereo (or linear) encoder: drive, depth, carrier knee and pilot, the carrier scaled to its
        amplitude. */
    void (*encode) (EncoderBlock& block) noexcept;
};

/** The fastest path this CPU runs, determined once. */
VectorPath fastestVectorPath() noexcept;

/** False for a path the CPU cannot run. */
bool canRun (VectorPath path) noexcept;

const EngineKernels& kernelsFor (VectorPath path) noexcept;

/** The kernels of each build; call only through `kernelsFor`. */
const EngineKernels& genericKernels() noexcept;
const EngineKernels& avx2Kernels() noexcept;
const EngineKernels& avx512Kernels() noexcept;

} // namespace j294::core
