// Transfer-curve tables: the chosen triode coefficients give sound curves, the build keeps its rules, and
// built sets are shared per coefficient snapshot.
#include "dsp/CurveTables.h"
#include "dsp/ModulatorStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace j294::core;
using j294::stage::pushPullTriodeCoefficients;

namespace
{
// Index of the last point in a curve.
constexpr int last = CurveTableSet::points - 1;

// Built on the first call and kept for the whole run, so each test compares against one shared
// build.
const CurveTableSet& triodeCurves()
{
    static const auto set = [] {
        auto s = std::make_unique<CurveTableSet>();
        buildCurveSet (*s, pushPullTriodeCoefficients, true);
        return s;
    }();
    return *set;
}

// Grid index for input x, at 512 points per unit starting from -4. For example, x = 0 gives 2048,
// x = 0.5 gives 2304 and x = -4 gives 0.
int pointAt (double x) { return static_cast<int> (std::lround ((x + 4.0) * 512.0)); }

double at (const CurveTableSet::Curve& curve, double x) { return curve[static_cast<size_t> (pointAt (x))]; }

double biasVoltageOf (int i, const ModelCoefficients& c)
{
    // a = i / 4 runs from 0 for i = 0 to 1 for i = 4. Up to a = 0.25 the first term falls linearly
    // from biasAtZero to 0, and past it the term rises to biasAtFull. supplyVoltage / 45 is
    // subtracted at every point, so i = 1 carries that term alone.
    const double a = i / 4.0;
    return (a <= 0.25 ? c.biasAtZero * (1.0 - 4.0 * a) : ((a - 0.25) / 0.75) * c.biasAtFull) - c.supplyVoltage / 45.0;
}

// Drive for grid point j, spanning plus or minus 4 times gridDriveScale. For example, j = 0 gives
// -4 times gridDriveScale and j = 2048 gives 0.
double driveOf (int j, const ModelCoefficients& c) { return ((2.0 * j / 4096.0) - 1.0) * 4.0 * c.gridDriveScale; }
} // namespace

TEST (TriodeCurves, PushPullCurrentStaysWellInsideTheBisectionRange)
{
    // The current grows monotonically with the drive, so the grid's two ends bound it.
    const auto& c = pushPullTriodeCoefficients;
    // Because the current rises monotonically with drive, the two end points, matched and
    // mismatched, bound every current on the grid.
    for (int i = 0; i < CurveTableSet::biasPoints; ++i)
        for (double m : { 0.0, c.tubeMismatch })
            for (int j : { 0, last })
            {
                const double bias = biasVoltageOf (i, c);
                // The two grids take the drive with opposite signs. A mismatch m weights tube A by
                // 1 + m and tube B by 1 - m.
                const double current = pushPullBalance (gridLimit (bias + driveOf (j, c), c),
                                                        gridLimit (bias - driveOf (j, c), c), 1.0 + m, 1.0 - m, c);
                EXPECT_LT (std::abs (current), 15.0) << "bias point " << i << ", point " << j;
            }
}

TEST (TriodeCurves, ScaleStepFindsARealSlope)
{
    const auto& set = triodeCurves();
    EXPECT_TRUE (std::isfinite (set.curveScale));
    EXPECT_GT (set.curveScale, 0.0);
    // 1.0 is the value left by a flat slope or invalid coefficients, as the tests below show, so
    // it would mean the scale step never ran.
    EXPECT_NE (set.curveScale, 1.0);
}

TEST (TriodeCurves, EveryCurvePassesThroughZeroAndRisesMonotonically)
{
    const auto& set = triodeCurves();
    for (int i = 0; i < CurveTableSet::biasPoints; ++i)
        for (int f = 0; f < CurveTableSet::families; ++f)
        {
            const auto& curve = set.curves[static_cast<size_t> (i)][static_cast<size_t> (f)];
            EXPECT_EQ (curve[CurveTableSet::centre], 0.0) << i << "/" << f;
            // ASSERT_GT leaves the test at the first failing point rather than reporting
            // thousands.
            for (int j = 1; j <= last; ++j)
                ASSERT_GT (curve[static_cast<size_t> (j)], curve[static_cast<size_t> (j - 1)]) << i << "/" << f << " at " << j;
        }
}

TEST (TriodeCurves, MatchedCurveAtBiasZeroHasUnitSlopeAtRest)
{
    const auto& curve = triodeCurves().curves[0][0];
    // Central difference across two points 1/512 apart. curveScale should make this slope 1 for
    // matched tubes at bias point 0.
    const double slope = (curve[CurveTableSet::centre + 1] - curve[CurveTableSet::centre - 1]) / (2.0 / 512.0);
    EXPECT_NEAR (slope, 1.0, 1e-3);
}

TEST (TriodeCurves, FullDriveCompressesAndHigherBiasOpensACrossoverGap)
{
    const auto& set = triodeCurves();
    for (int i = 0; i < CurveTableSet::biasPoints; ++i)
    {
        const auto& curve = set.curves[static_cast<size_t> (i)][0];
        // Both slopes are taken over a 0.1 span, one around 0.5 and one around 3.0; the full-drive
        // slope must fall below half of the mid slope.
        const double slopeMid = (at (curve, 0.55) - at (curve, 0.45)) / 0.1;
        const double slopeFull = (at (curve, 3.05) - at (curve, 2.95)) / 0.1;
        EXPECT_LT (slopeFull, 0.5 * slopeMid) << "bias point " << i;
    }
    // Each step of bias past class AB lowers the small-signal gain: the crossover gap.
    for (int i = 1; i < CurveTableSet::biasPoints; ++i)
        EXPECT_LT (at (set.curves[static_cast<size_t> (i)][0], 0.05), 0.8 * at (set.curves[static_cast<size_t> (i - 1)][0], 0.05));
}

TEST (TriodeCurves, MatchedPairIsSymmetricAndMismatchedPairIsAudiblyLopsided)
{
    const auto& set = triodeCurves();
    for (int i = 0; i < CurveTableSet::biasPoints; ++i)
    {
        const auto& matched = set.curves[static_cast<size_t> (i)][0];
        const auto& mismatched = set.curves[static_cast<size_t> (i)][1];
        for (double x : { 0.25, 0.5, 1.0 })
        {
            // A matched curve is odd: f(x) + f(-x) vanishes to within 1e-12.
            EXPECT_NEAR (at (matched, x) + at (matched, -x), 0.0, 1e-12);
            // The stronger tube lifts the positive half and the weaker one shrinks the negative half:
            // several percent of full modulation, an even-order distortion well above audibility.
            EXPECT_GT (at (mismatched, x) + at (mismatched, -x), 0.02 * x) << "bias point " << i << ", x " << x;
            EXPECT_GT (std::abs (at (mismatched, -x) - at (matched, -x)), 0.02 * x);
        }
    }
}

TEST (CurveBuild, ReproducesThePlainBisections)
{
    // The build skips bisection steps whose outcome a verified bracket already decides; its points must
    // equal the plain 60- and 90-halving bisections (the matched curves' upper halves are mirrors).
    const auto& set = triodeCurves();
    const auto& c = set.coefficients;
    for (int i : { 0, 2, 4 })
        for (int f = 0; f < 2; ++f)
        {
            const double bias = biasVoltageOf (i, c);
            const double kA = 1.0 + f * c.tubeMismatch, kB = 1.0 - f * c.tubeMismatch;
            // Recomputes each point without skipping: the raw push-pull current, times
            // loadResistance over outputScale, less the value at rest, times curveScale. The check
            // asks for exact equality. It samples every 7th point at bias points 0, 2 and 4, and
            // stops the matched family at the centre.
            auto raw = [&] (int j) {
                return pushPullBalance (gridLimit (bias + driveOf (j, c), c), gridLimit (bias - driveOf (j, c), c), kA, kB, c)
                       * c.loadResistance / c.outputScale;
            };
            const double atRest = raw (CurveTableSet::centre);
            const int end = f == 0 ? CurveTableSet::centre : last;
            for (int j = 0; j <= end; j += 7)
                ASSERT_EQ ((raw (j) - atRest) * set.curveScale, set.curves[static_cast<size_t> (i)][static_cast<size_t> (f)][static_cast<size_t> (j)])
                    << "bias point " << i << ", family " << f << ", point " << j;
        }
}

TEST (CurveBuild, FamiliesAreIdenticalWithoutMismatch)
{
    auto c = pushPullTriodeCoefficients;
    c.tubeMismatch = 0.0;
    auto set = std::make_unique<CurveTableSet>();
    buildCurveSet (*set, c, true);
    // With zero mismatch the two families are equal element for element.
    for (const auto& biasCurves : set->curves)
        EXPECT_EQ (biasCurves[0], biasCurves[1]);
}

TEST (CurveBuild, BiasPointOneCarriesNoOffsetAndTheEndsCarryTheirs)
{
    // 25 % sits exactly at -c6 / 45: changing either offset leaves it alone; the ends follow c11 and c12.
    auto changed = pushPullTriodeCoefficients;
    changed.biasAtZero = 20.0;
    changed.biasAtFull = -30.0;
    auto reference = std::make_unique<CurveTableSet>();
    auto other = std::make_unique<CurveTableSet>();
    buildCurveSet (*reference, pushPullTriodeCoefficients, true);
    buildCurveSet (*other, changed, true);
    // At bias point 1 neither offset enters the bias, so the points differ only by the ratio of
    // the two scales. At the ends, dividing by each set's curveScale leaves only the raw shape,
    // which must differ.
    const double scaleRatio = other->curveScale / reference->curveScale;
    for (int f = 0; f < 2; ++f)
        for (int j = 0; j <= last; j += 64)
            EXPECT_NEAR (other->curves[1][static_cast<size_t> (f)][static_cast<size_t> (j)],
                         reference->curves[1][static_cast<size_t> (f)][static_cast<size_t> (j)] * scaleRatio, 1e-9);
    EXPECT_NE (other->curves[0][0][3000] / other->curveScale, reference->curves[0][0][3000] / reference->curveScale);
    EXPECT_NE (other->curves[4][0][3000] / other->curveScale, reference->curves[4][0][3000] / reference->curveScale);
}

TEST (CurveBuild, WithoutValidCoefficientsEveryCurveIsZero)
{
    auto set = std::make_unique<CurveTableSet>();
    buildCurveSet (*set, pushPullTriodeCoefficients, true);
    // Rebuilding with the valid flag false zeroes every point and resets the scale to 1.
    buildCurveSet (*set, ModelCoefficients {}, false);
    EXPECT_EQ (set->curveScale, 1.0);
    for (const auto& biasCurves : set->curves)
        for (const auto& curve : biasCurves)
            for (double point : curve)
                ASSERT_EQ (point, 0.0);
    // The snapshot keeps the coefficients the set was last built from.
    EXPECT_TRUE (sameCoefficients (set->coefficients, pushPullTriodeCoefficients));
}

TEST (CurveBuild, FlatSlopeKeepsTheUnscaledCurves)
{
    auto c = pushPullTriodeCoefficients;
    c.currentScale = 0.0; // no tube conducts: every current and the slope are 0
    auto set = std::make_unique<CurveTableSet>();
    buildCurveSet (*set, c, true);
    // With every current 0 the scale stays 1, so the curves stay unscaled.
    EXPECT_EQ (set->curveScale, 1.0);
}

TEST (GridLimit, PassesLowDrivesAndSettlesHighOnesBetweenThresholdAndDrive)
{
    const auto& c = pushPullTriodeCoefficients;
    for (double v : { -500.0, -1.0, 0.0 })
        EXPECT_EQ (gridLimit (v, c), v);
    for (double v : { 1e-6, 1.0, 50.0, 400.0, 1500.0 })
    {
        const double grid = gridLimit (v, c);
        EXPECT_GT (grid, c.gridThreshold) << v;
        EXPECT_LT (grid, v) << v;
        // The drive equals the grid voltage plus the grid current's drop across the source resistance.
        const double above = grid - c.gridThreshold;
        // Solves drive = grid + sourceResistance × gridCurrentScale × above^1.5, checked to a
        // relative 1e-9.
        EXPECT_NEAR (grid + c.sourceResistance * c.gridCurrentScale * above * std::sqrt (above), v, 1e-9 * v) << v;
    }
}

TEST (CurveSetCache, OneSetPerSnapshot)
{
    CurveSetCache cache;
    auto other = pushPullTriodeCoefficients;
    other.tubeMismatch = 0.1;
    const ModelCoefficients unset;

    // Sets are compared by pointer, so equal results mean one shared object. Entries are keyed by
    // the coefficients and the valid flag, and every request with the flag false shares one zero
    // set. That leaves three entries here.
    const auto triode = cache.acquire (pushPullTriodeCoefficients, true);
    const auto changed = cache.acquire (other, true);
    const auto flat = cache.acquire (pushPullTriodeCoefficients, false);
    EXPECT_EQ (cache.acquire (pushPullTriodeCoefficients, true), triode);
    EXPECT_EQ (cache.acquire (other, true), changed);
    EXPECT_NE (changed, triode);
    // Without valid coefficients the record does not matter: one all-zero set serves them all.
    EXPECT_EQ (cache.acquire (other, false), flat);
    EXPECT_EQ (cache.acquire (unset, false), flat);
    EXPECT_NE (flat, triode);
    EXPECT_EQ (cache.size(), 3u);

    // What the cache hands out is exactly what a build gives.
    const auto& reference = triodeCurves();
    EXPECT_TRUE (triode->valid);
    EXPECT_TRUE (sameCoefficients (triode->coefficients, pushPullTriodeCoefficients));
    EXPECT_EQ (triode->curveScale, reference.curveScale);
    EXPECT_EQ (triode->curves, reference.curves);
    EXPECT_FALSE (flat->valid);
    EXPECT_EQ (flat->curveScale, 1.0);
    for (const auto& biasCurves : flat->curves)
        for (const auto& curve : biasCurves)
            for (double point : curve)
                ASSERT_EQ (point, 0.0);
}

TEST (CurveSetCache, NaNSnapshotMarkedValidIsSharedAndKeptApartFromTheZeroSet)
{
    CurveSetCache cache;
    // NaN fails ==, so the second request can reuse the first set only if snapshots are matched
    // bit for bit.
    const ModelCoefficients nan; // all NaN: equal to itself bit for bit, though not by ==
    const auto built = cache.acquire (nan, true);
    EXPECT_EQ (cache.acquire (nan, true), built);
    EXPECT_NE (cache.acquire (nan, false), built);
    EXPECT_TRUE (built->valid);
}

TEST (CurveSetCache, SetIsFreedWithItsLastHolderAndItsEntryDropped)
{
    CurveSetCache cache;
    auto set = cache.acquire (pushPullTriodeCoefficients, true);
    auto secondHolder = set;
    // The watcher shows whether the cache itself keeps the set alive.
    const std::weak_ptr<const CurveTableSet> watch = set;

    set.reset();
    EXPECT_FALSE (watch.expired());
    secondHolder.reset();
    // With both holders gone the set is freed, so the cache kept no strong reference of its own.
    EXPECT_TRUE (watch.expired());

    // The next request drops the freed set's entry, and one for the same snapshot builds it anew.
    const auto flat = cache.acquire (ModelCoefficients {}, false);
    // Its stale entry goes on this request, which leaves only the zero set; asking again for the
    // triode snapshot builds a second entry.
    EXPECT_EQ (cache.size(), 1u);
    const auto again = cache.acquire (pushPullTriodeCoefficients, true);
    EXPECT_EQ (cache.size(), 2u);
    EXPECT_TRUE (again->valid);
    EXPECT_EQ (again->curves, triodeCurves().curves);
}

TEST (CurveSetCache, ConcurrentRequestsGetOneSet)
{
    CurveSetCache cache;
    constexpr int threads = 6;
    std::vector<std::shared_ptr<const CurveTableSet>> sets (threads);
    std::promise<void> go;
    // Every thread waits on one shared future, so the six requests start as close together as
    // possible.
    const std::shared_future<void> start = go.get_future().share();
    std::vector<std::thread> workers;
    for (auto& set : sets)
        workers.emplace_back ([&cache, &set, start] {
            start.wait();
            set = cache.acquire (pushPullTriodeCoefficients, true);
        });
    go.set_value();
    for (auto& worker : workers)
        worker.join();

    for (const auto& set : sets)
        EXPECT_EQ (set, sets.front());
    // All threads received one pointer, and the cache holds one entry.
    EXPECT_EQ (cache.size(), 1u);
    EXPECT_EQ (sets.front()->curves, triodeCurves().curves);
}
