// The engine's kernels, written once for any vector width. Each build includes this file after defining
// `Lanes`: its vector type and width, the multiply-add and the elementary functions of its instruction
// set. Everything here has internal linkage, so the builds compiled for different CPUs never share code.
// Only builtins are used (no standard library): an out-of-line copy of a library template made in the
// AVX2 build could otherwise be chosen by the linker for code that must run on every CPU.
#pragma once

#include "dsp/CodecConstants.h"

namespace
{
using Vector = Lanes::Vector;
constexpr int width = Lanes::width;
typedef long long Mask __attribute__ ((vector_size (sizeof (Vector))));

// A tile of the filters is this many output vectors. Its running sums, the window vectors sliding through
// it and a third row (a second tap set's sums, or a folded filter's partner samples) must fit the
// registers: 32 with AVX-512, 16 on the other paths. Each sum waits for its previous multiply-add, so a
// tile also keeps that many of them in flight.
constexpr unsigned firTile = width >= 8 ? 8 : 4;
constexpr int firStep = static_cast<int> (firTile) * width;

using namespace j294::core::codec;

[[gnu::always_inline]] inline Vector load (const double* p) noexcept
{
    Vector v;
    __builtin_memcpy (&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void store (double* p, Vector v) noexcept
{
    __builtin_memcpy (p, &v, sizeof v);
}

[[gnu::always_inline]] inline Vector splat (double x) noexcept
{
    double lanes[width];
    for (auto& lane : lanes)
        lane = x;
    return load (lanes);
}

[[gnu::always_inline]] inline Vector select (Mask condition, Vector ifTrue, Vector ifFalse) noexcept
{
    return (Vector) ((condition & (Mask) ifTrue) | (~condition & (Mask) ifFalse));
}

[[gnu::always_inline]] inline Vector absolute (Vector v) noexcept
{
    return (Vector) ((Mask) v & ~(Mask) splat (-0.0));
}

[[gnu::always_inline]] inline bool anyLane (Mask m) noexcept
{
    long long lanes[width], any = 0;
    __builtin_memcpy (lanes, &m, sizeof m);
    for (const auto lane : lanes)
        any |= lane;
    return any != 0;
}

//==============================================================================
// The filters take the taps residue by residue: every `width`-th tap from tap 0, then every `width`-th
// from tap 1, and so on. For one residue, the window vectors a tile of outputs needs at one tap are those
// it needed at the tap before, moved along by one vector, plus one more: each vector is loaded once and
// slides through the tile, where taking the taps in order would load every vector at every tap.

/** One output of a FIR, its taps in the order of every lane of the vector kernels. */
[[gnu::always_inline]] inline double firAt (const double* taps, int tapCount, const double* window) noexcept
{
    double sum = 0.0;
    for (int residue = 0; residue < width; ++residue)
        for (int k = residue; k < tapCount; k += width)
            sum = Lanes::madd (taps[k], window[k], sum);
    return sum;
}

/** Adds the products of `Sets` tap sets over one window to the running sums of `Tile` output vectors. */
template <unsigned Tile, unsigned Sets>
[[gnu::always_inline]] inline void accumulateTile (const double* const (&taps)[Sets], int tapCount,
                                                   const double* window, Vector (&sums)[Sets][Tile]) noexcept
{
    for (int residue = 0; residue < width && residue < tapCount; ++residue)
    {
        // slide[t] holds window[k + t * width ...], the samples output vector t meets at tap k.
        Vector slide[Tile];
        for (unsigned t = 0; t < Tile; ++t)
            slide[t] = load (window + residue + t * width);
        for (int k = residue;; k += width)
        {
            for (unsigned s = 0; s < Sets; ++s)
            {
                const Vector tap = splat (taps[s][k]);
                for (unsigned t = 0; t < Tile; ++t)
                    sums[s][t] = Lanes::madd (tap, slide[t], sums[s][t]);
            }
            if (k + width >= tapCount)
                break;
            for (unsigned t = 0; t + 1 < Tile; ++t)
                slide[t] = slide[t + 1];
            slide[Tile - 1] = load (window + k + width + (Tile - 1) * width);
        }
    }
}

/** A tile's outputs, `outStride` apart: whole vectors when they follow each other. */
template <unsigned Tile>
[[gnu::always_inline]] inline void storeTile (const Vector (&sums)[Tile], double* out, int outStride) noexcept
{
    if (outStride == 1)
    {
        for (unsigned t = 0; t < Tile; ++t)
            store (out + t * width, sums[t]);
        return;
    }
    double values[Tile * width];
    for (unsigned t = 0; t < Tile; ++t)
        store (values + t * width, sums[t]);
    for (const double value : values)
    {
        *out = value;
        out += outStride;
    }
}

template <unsigned Tile>
[[gnu::always_inline]] inline void firTileAt (const double* taps, int tapCount, const double* window, double* out,
                                              int outStride) noexcept
{
    const double* const sets[1] = { taps };
    Vector sums[1][Tile] = {};
    accumulateTile (sets, tapCount, window, sums);
    storeTile (sums[0], out, outStride);
}

void fir (const double* taps, int tapCount, const double* window, double* out, int outStride, int n) noexcept
{
    int i = 0;
    for (; i + firStep <= n; i += firStep)
        firTileAt<firTile> (taps, tapCount, window + i, out + i * outStride, outStride);
    for (; i + width <= n; i += width)
        firTileAt<1> (taps, tapCount, window + i, out + i * outStride, outStride);
    for (; i < n; ++i)
        out[i * outStride] = firAt (taps, tapCount, window + i);
}

/** A symmetric filter folded: the pairs of taps below the centre, each multiplying its two samples' sum. */
[[gnu::always_inline]] inline double firSymmetricAt (const double* taps, int tapCount, const double* window) noexcept
{
    const int pairs = tapCount / 2;
    double sum = 0.0;
    for (int residue = 0; residue < width; ++residue)
        for (int k = residue; k < pairs; k += width)
            sum = Lanes::madd (taps[k], window[k] + window[tapCount - 1 - k], sum);
    if (tapCount % 2 != 0)
        sum = Lanes::madd (taps[pairs], window[pairs], sum);
    return sum;
}

/** The tile of `firSymmetricAt`: the samples of the lower taps slide up through the tile as in
    `accumulateTile`, those of their partners slide down. */
template <unsigned Tile>
[[gnu::always_inline]] inline void firSymmetricTileAt (const double* taps, int tapCount, const double* window,
                                                       double* out, int outStride) noexcept
{
    const int pairs = tapCount / 2;
    Vector sums[Tile] = {};
    for (int residue = 0; residue < width && residue < pairs; ++residue)
    {
        // At tap k, rising[t] holds window[k + t * width ...] and falling[t] its partner's samples,
        // window[tapCount - 1 - k + t * width ...].
        Vector rising[Tile], falling[Tile];
        for (unsigned t = 0; t < Tile; ++t)
        {
            rising[t] = load (window + residue + t * width);
            falling[t] = load (window + tapCount - 1 - residue + t * width);
        }
        for (int k = residue;; k += width)
        {
            const Vector tap = splat (taps[k]);
            for (unsigned t = 0; t < Tile; ++t)
                sums[t] = Lanes::madd (tap, rising[t] + falling[t], sums[t]);
            if (k + width >= pairs)
                break;
            for (unsigned t = 0; t + 1 < Tile; ++t)
                rising[t] = rising[t + 1];
            rising[Tile - 1] = load (window + k + width + (Tile - 1) * width);
            for (unsigned t = Tile - 1; t > 0; --t)
                falling[t] = falling[t - 1];
            falling[0] = load (window + tapCount - 1 - k - width);
        }
    }
    if (tapCount % 2 != 0)
    {
        const Vector tap = splat (taps[pairs]);
        for (unsigned t = 0; t < Tile; ++t)
            sums[t] = Lanes::madd (tap, load (window + pairs + t * width), sums[t]);
    }
    storeTile (sums, out, outStride);
}

void firSymmetric (const double* taps, int tapCount, const double* window, double* out, int outStride,
                   int n) noexcept
{
    int i = 0;
    for (; i + firStep <= n; i += firStep)
        firSymmetricTileAt<firTile> (taps, tapCount, window + i, out + i * outStride, outStride);
    for (; i + width <= n; i += width)
        firSymmetricTileAt<1> (taps, tapCount, window + i, out + i * outStride, outStride);
    for (; i < n; ++i)
        out[i * outStride] = firSymmetricAt (taps, tapCount, window + i);
}

/** Both tap sets over one window: each window vector is loaded once for both. */
template <unsigned Tile>
[[gnu::always_inline]] inline void firPairTileAt (const double* tapsA, const double* tapsB, int tapCount,
                                                  const double* window, double* out) noexcept
{
    const double* const sets[2] = { tapsA, tapsB };
    Vector sums[2][Tile] = {};
    accumulateTile (sets, tapCount, window, sums);
    double valuesA[Tile * width], valuesB[Tile * width];
    for (unsigned t = 0; t < Tile; ++t)
    {
        store (valuesA + t * width, sums[0][t]);
        store (valuesB + t * width, sums[1][t]);
    }
    for (unsigned i = 0; i < Tile * width; ++i)
    {
        out[2 * i] = valuesA[i];
        out[2 * i + 1] = valuesB[i];
    }
}

void firPair (const double* tapsA, const double* tapsB, int tapCount, const double* window, double* out,
              int n) noexcept
{
    int i = 0;
    for (; i + firStep <= n; i += firStep)
        firPairTileAt<firTile> (tapsA, tapsB, tapCount, window + i, out + 2 * i);
    for (; i + width <= n; i += width)
        firPairTileAt<1> (tapsA, tapsB, tapCount, window + i, out + 2 * i);
    for (; i < n; ++i)
    {
        out[2 * i] = firAt (tapsA, tapCount, window + i);
        out[2 * i + 1] = firAt (tapsB, tapCount, window + i);
    }
}

/** Two windows, one after the other: the first set's sums wait in registers while the second's run. */
template <unsigned Tile>
[[gnu::always_inline]] inline void firSumTileAt (const double* tapsA, const double* windowA, const double* tapsB,
                                                 const double* windowB, int tapCount, double* out) noexcept
{
    const double* const setA[1] = { tapsA };
    const double* const setB[1] = { tapsB };
    Vector sumsA[1][Tile] = {}, sumsB[1][Tile] = {};
    accumulateTile (setA, tapCount, windowA, sumsA);
    accumulateTile (setB, tapCount, windowB, sumsB);
    for (unsigned t = 0; t < Tile; ++t)
        store (out + t * width, sumsA[0][t] + sumsB[0][t]);
}

void firSum (const double* tapsA, const double* windowA, const double* tapsB, const double* windowB, int tapCount,
             double* out, int n) noexcept
{
    int i = 0;
    for (; i + firStep <= n; i += firStep)
        firSumTileAt<firTile> (tapsA, windowA + i, tapsB, windowB + i, tapCount, out + i);
    for (; i + width <= n; i += width)
        firSumTileAt<1> (tapsA, windowA + i, tapsB, windowB + i, tapCount, out + i);
    for (; i < n; ++i)
        out[i] = firAt (tapsA, tapCount, windowA + i) + firAt (tapsB, tapCount, windowB + i);
}

//==============================================================================
/** out[i] = f (x[i]) a vector at a time; the last, partial vector runs on a padded copy, so a value's
    result never depends on where the block ends. */
template <typename Function>
[[gnu::always_inline]] inline void mapLanes (const double* x, double* out, int n, Function f) noexcept
{
    int i = 0;
    for (; i + width <= n; i += width)
        store (out + i, f (load (x + i)));
    if (i < n)
    {
        double padded[width] = {}, result[width];
        for (int lane = 0; lane < n - i; ++lane)
            padded[lane] = x[i + lane];
        store (result, f (load (padded)));
        for (int lane = 0; lane < n - i; ++lane)
            out[i + lane] = result[lane];
    }
}

void sines (const double* phases, double level, double* out, int n) noexcept
{
    const Vector levels = splat (level);
    mapLanes (phases, out, n, [levels] (Vector phase) { return levels * Lanes::sin (phase); });
}

void exponentials (const double* x, double scale, double* out, int n) noexcept
{
    const Vector scales = splat (scale);
    mapLanes (x, out, n, [scales] (Vector v) { return Lanes::exp (v * scales); });
}

//==============================================================================
/** The carrier amplitude bent onto its floor by a quadratic knee; lanes below the floor are marked. */
[[gnu::always_inline]] inline Vector carrierKnee (Vector amplitude, Mask& clipped) noexcept
{
    const Vector floor = splat (carrierFloor);
    const Vector halfWidth = splat (kneeHalfWidth);
    clipped |= amplitude < floor;
    const Vector d = amplitude - floor;
    const Vector joint = floor + (d + halfWidth) * (d + halfWidth) * splat (12.5); // divided by 0.08
    return select (d >= halfWidth, amplitude, select (d <= -halfWidth, floor, joint));
}

struct EncoderLanes
{
    Vector left, right, depth, gain, pilot;
};

/** Encodes one vector of samples into the carrier's components, scaled to the carrier's amplitude. */
[[gnu::always_inline]] inline void encodeLanes (const EncoderLanes& in, bool stereo, Vector& inPhase,
                                                Vector& quadrature, Mask& overRange, Mask& clipped) noexcept
{
    const Vector a = in.left, b = in.right, d = in.depth, gain = in.gain;
    const Vector half = splat (0.5);
    overRange |= absolute ((a - b) * (half * d) * gain) > splat (1.0);

    const Vector sum = (b * gain + a * gain) * half * d;
    const Vector difference = (a * gain - b * gain) * half;

    Vector carrier, i, q;
    if (stereo)
    {
        const Vector m = splat (1.0) + splat (stereoSpan) * Lanes::tanh (sum * splat (inverseStereoSpan));
        const Vector k = Lanes::tanh (difference * d * splat (inverseStereoSpan)) * splat (stereoSpan)
                         * splat (differenceShare);
        carrier = carrierKnee (m, clipped);
        i = splat (turnSin) * k + carrier;
        q = splat (turnCos) * k + in.pilot;
    }
    else
    {
        carrier = carrierKnee (splat (1.0) + sum, clipped);
        i = carrier;
        q = difference * d + in.pilot;
    }

    const Vector scale = carrier / Lanes::sqrt (i * i + q * q);
    inPhase = i * scale;
    quadrature = q * scale;
}

void encode (j294::core::EncoderBlock& block) noexcept
{
    Mask overRange {}, clipped {};
    const int n = block.numSamples;
    int i = 0;
    for (; i + width <= n; i += width)
    {
        const EncoderLanes in { load (block.left + i), load (block.right + i), load (block.depths + i),
                                load (block.gains + i), load (block.pilots + i) };
        Vector inPhase, quadrature;
        encodeLanes (in, block.stereo, inPhase, quadrature, overRange, clipped);
        store (block.inPhase + i, inPhase);
        store (block.quadrature + i, quadrature);
    }
    if (i < n)
    {
        // The padding (silence at unit depth and gain) neither clips nor exceeds the range.
        double left[width] = {}, right[width] = {}, pilots[width] = {}, depths[width], gains[width];
        for (int lane = 0; lane < width; ++lane)
            depths[lane] = gains[lane] = 1.0;
        for (int lane = 0; lane < n - i; ++lane)
        {
            left[lane] = block.left[i + lane];
            right[lane] = block.right[i + lane];
            depths[lane] = block.depths[i + lane];
            gains[lane] = block.gains[i + lane];
            pilots[lane] = block.pilots[i + lane];
        }
        const EncoderLanes in { load (left), load (right), load (depths), load (gains), load (pilots) };
        Vector inPhase, quadrature;
        encodeLanes (in, block.stereo, inPhase, quadrature, overRange, clipped);
        for (int lane = 0; lane < n - i; ++lane)
        {
            block.inPhase[i + lane] = inPhase[lane];
            block.quadrature[i + lane] = quadrature[lane];
        }
    }
    block.overRange = anyLane (overRange);
    block.clipped = anyLane (clipped);
}

/** The encoder's knee alone, for a caller that needs it for single values. */
bool carrierKnees (const double* amplitudes, double* out, int n) noexcept
{
    // The flag comes from the values themselves: the zero padding of a partial vector lies below the floor.
    Mask ignored {};
    mapLanes (amplitudes, out, n, [&ignored] (Vector amplitude) { return carrierKnee (amplitude, ignored); });
    bool clipped = false;
    for (int i = 0; i < n; ++i)
        clipped |= amplitudes[i] < carrierFloor;
    return clipped;
}

constexpr j294::core::EngineKernels kernels { fir,          firSymmetric, firPair, firSum,
                                              sines,        exponentials, carrierKnees, encode };
} // namespace
