// The push-pull triode model's fourteen coefficients and the transfer-curve tables built from them.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace j294::core
{

/** The fourteen values of the tube model. Only the stage reads them, so the order is its own. */
struct ModelCoefficients
{
    static constexpr double unset = std::numeric_limits<double>::quiet_NaN();

    double mu = unset;               ///< c0: amplification factor (plate volts enter the grid as Vp / mu)
    double currentScale = unset;     ///< c1: plate-current scale of each tube, A / V^1.5
    double softplusKnee = unset;     ///< c2: softness of the cut-off knee, volts
    double plateKnee = unset;        ///< c3: plate voltage below which the current falls away, volts
    double gridThreshold = unset;    ///< c4: grid voltage where grid current starts, volts
    double gridCurrentScale = unset; ///< c5: grid current = c5 * (Vg - c4)^1.5, A / V^1.5
    double supplyVoltage = unset;    ///< c6: plate supply, volts (also the fixed bias -c6 / 45)
    double loadResistance = unset;   ///< c7: load seen by the push-pull output current, ohms
    double gridDriveScale = unset;   ///< c8: grid volts per unit of envelope deviation
    double sourceResistance = unset; ///< c9: resistance of the grid driver, ohms
    double outputScale = unset;      ///< c10: load volts per curve unit
    double biasAtZero = unset;       ///< c11: bias offset at Bias 0 %, volts
    double biasAtFull = unset;       ///< c12: bias offset at Bias 100 %, volts
    double tubeMismatch = unset;     ///< c13: fractional current mismatch of the two tubes
};

/** True when both records hold the same bits (so a NaN snapshot equals itself). */
bool sameCoefficients (const ModelCoefficients& a, const ModelCoefficients& b) noexcept;

/** One complete set of transfer curves: five bias points by two families (matched, mismatched), each
    sampled at 4097 envelope deviations from -4 to +4 in steps of 1/512. A set handed out by
    `CurveSetCache` is immutable and shared by every stage built from the same coefficients. */
struct CurveTableSet
{
    static constexpr int biasPoints = 5;
    static constexpr int families = 2;
    static constexpr int points = 4097;
    static constexpr int centre = 2048;  ///< the point of zero deviation
    static constexpr double span = 4.0;  ///< deviation at the last point
    static constexpr double pointsPerUnit = 512.0;

    using Curve = std::array<double, points>;

    ModelCoefficients coefficients;
    std::array<std::array<Curve, families>, biasPoints> curves {};
    double curveScale = 1.0;
    bool valid = false;
};

/** The grid voltage that a drive voltage v produces once grid current flows through the driver's
    source resistance (60 halvings of a bisection on [c4, v]). */
double gridLimit (double v, const ModelCoefficients& c) noexcept;

/** The output current of the push-pull pair for the two grid voltages and tube factors (90 halvings of a
    bisection on [-30, 30] A). */
double pushPullBalance (double gridA, double gridB, double kA, double kB, const ModelCoefficients& c) noexcept;

/** Fills a set from the coefficients; without valid coefficients every curve becomes 0 with scale 1
    and the set's snapshot is left alone. Does not touch `set.valid`. */
void buildCurveSet (CurveTableSet& set, const ModelCoefficients& coefficients, bool coefficientsValid) noexcept;

/** Hands out built table sets so that every stage with the same coefficients shares one. A set costs
    tens of milliseconds to build and a third of a megabyte to keep, and every instance of the plug-in
    asks for the same one.

    The cache only remembers sets (weak references): a set lives as long as some holder keeps it and is
    freed when the last one lets go; the entries of freed sets are dropped at the next `acquire`.
    `acquire` locks, may build and allocates, so it belongs to preparation, never to the audio thread. */
class CurveSetCache
{
public:
    /** The set built from these coefficients (bit for bit), or the all-zero set with scale 1 when they are
        not valid, with `valid` set to `coefficientsValid`. A set someone still holds is handed out again;
        otherwise one is built and registered. Callers on other threads wait while a build runs, so a
        snapshot asked for by several threads at once is built only once. */
    std::shared_ptr<const CurveTableSet> acquire (const ModelCoefficients& coefficients, bool coefficientsValid);

    /** Registered sets, freed ones included until the next `acquire` drops them. */
    std::size_t size() const;

    /** The cache the stages share: one per process. */
    static CurveSetCache& processWide();

private:
    struct Entry
    {
        ModelCoefficients coefficients;
        bool valid;
        std::weak_ptr<const CurveTableSet> set;
    };

    mutable std::mutex lock;
    std::vector<Entry> entries;
};

} // namespace j294::core
