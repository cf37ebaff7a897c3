// Builds the push-pull triode transfer curves and shares them; runs when a stage is prepared, never per block.
#include "dsp/CurveTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace j294::core
{
namespace
{
constexpr int gridHalvings = 60;
constexpr int balanceHalvings = 90;
constexpr double balanceLimitAmps = 30.0;
constexpr double infinity = std::numeric_limits<double>::infinity();

/** A bisection that keeps the lower half while excess (mid) > 0. Mids below `below` count as positive and
    mids above `above` as not positive without evaluating the excess (by default every mid is evaluated).
    It stops once the interval is two neighbouring doubles: from there every further halving leaves
    (lo + hi) / 2 where it is, so the result equals that of the full count of halvings. */
template <typename Excess>
double bisect (double lo, double hi, int halvings, const Excess& excess, double below = -infinity,
               double above = infinity) noexcept
{
    for (int halving = 0; halving < halvings; ++halving)
    {
        const double mid = (lo + hi) / 2.0;
        if (mid == lo || mid == hi)
            break;
        const bool positive = mid < below || (mid <= above && excess (mid) > 0.0);
        lo = positive ? mid : lo;
        hi = positive ? hi : mid;
    }
    return (lo + hi) / 2.0;
}

/** Solves the bisections of a run of neighbouring grid points, whose roots lie on a smooth curve, with the
    plain bisection's results but far fewer evaluations. The excess functions solved here fall with a
    slope of at least 1, so once the excess is clearly positive at some point L and clearly negative at
    some point U (by a margin far above its rounding noise), every mid below L or above U has a known sign
    and only the mids between them need evaluating. Each root is predicted from the previous three; a
    verified bracket around the prediction is narrowed by one secant step to a second bracket of the
    minimum width. When the prediction misses, the plain bisection runs. */
class BracketTracker
{
public:
    BracketTracker (bool bracketsAllowed, double excessMargin, double narrowWidth) noexcept
        : allowed (bracketsAllowed), margin (excessMargin), narrow (narrowWidth)
    {
    }

    template <typename Excess>
    double solve (double lo, double hi, int halvings, const Excess& excess) noexcept
    {
        double below = -infinity;
        double above = infinity;
        double predicted = 0.0;
        const bool predicting = allowed && known == 3;
        if (predicting)
        {
            predicted = 3.0 * roots[0] - 3.0 * roots[1] + roots[2];
            const double width = std::max (narrow, 4.0 * lastMiss);
            const double atBelow = excess (predicted - width);
            const double atAbove = excess (predicted + width);
            if (atBelow > margin && atAbove < -margin)
            {
                below = predicted - width;
                above = predicted + width;
                const double secant = below + atBelow * (above - below) / (atBelow - atAbove);
                if (width > narrow && excess (secant - narrow) > margin && excess (secant + narrow) < -margin)
                {
                    below = secant - narrow;
                    above = secant + narrow;
                }
            }
        }

        const double root = bisect (lo, hi, halvings, excess, below, above);
        lastMiss = predicting ? std::abs (root - predicted) : 0.0;
        roots[2] = roots[1];
        roots[1] = roots[0];
        roots[0] = root;
        known = std::min (known + 1, 3);
        return root;
    }

    /** A point solved another way breaks the run. */
    void restart() noexcept { known = 0; }

private:
    bool allowed;
    double margin, narrow;
    double roots[3] {};
    int known = 0;
    double lastMiss = 0.0;
};

/** The constants of the tube law, with the two divisors of the effective grid voltage inverted once. */
struct TubeLaw
{
    explicit TubeLaw (const ModelCoefficients& c) noexcept
        : inverseMu (1.0 / c.mu), knee (c.softplusKnee), inverseKnee (1.0 / c.softplusKnee),
          currentScale (c.currentScale), plateKnee (c.plateKnee)
    {
    }

    /** Plate current of one tube: a 3/2-power law in the effective grid voltage, falling away at low
        plate voltage; none at all once the plate is at or below the cathode. */
    double current (double plateVolts, double gridVolts, double k) const noexcept
    {
        if (! (plateVolts > 0.0))
            return 0.0;
        const double e = softplus ((plateVolts * inverseMu + gridVolts) * inverseKnee);
        return k * currentScale * e * std::sqrt (e) * plateVolts / (plateKnee + plateVolts);
    }

    /** knee * log(1 + exp(u)), the smooth cut-off of the effective grid voltage. Written so that it never
        overflows, and without the transcendental calls where they cannot change the double result:
        beyond |u| = 40 the correction term exp(-|u|) is below 5e-18 of the leading term. */
    double softplus (double u) const noexcept
    {
        if (u > 40.0)
            return knee * u;
        if (u < -40.0)
            return knee * std::exp (u);
        return knee * (std::max (u, 0.0) + std::log1p (std::exp (-std::abs (u))));
    }

    double inverseMu, knee, inverseKnee, currentScale, plateKnee;
};

/** How far a drive voltage v exceeds the grid voltage mid plus the drop of its grid current across the
    source resistance; positive means the grid settles above mid. */
struct GridExcess
{
    const ModelCoefficients& c;
    double drive;

    double operator() (double mid) const noexcept
    {
        const double above = mid - c.gridThreshold;
        const double gridCurrent = mid > c.gridThreshold ? c.gridCurrentScale * above * std::sqrt (above) : 0.0;
        // drive - x > 0 exactly when drive > x, for any two finite doubles.
        return drive - (mid + c.sourceResistance * gridCurrent);
    }
};

/** The current the push-pull pair delivers beyond an output current f: IA - IB - f. */
struct PairExcess
{
    const ModelCoefficients& c;
    const TubeLaw& law;
    double gridA, gridB, kA, kB;

    double operator() (double f) const noexcept
    {
        const double currentA = law.current (c.supplyVoltage - f * c.loadResistance, gridA, kA);
        const double currentB = law.current (c.supplyVoltage + f * c.loadResistance, gridB, kB);
        return currentA - currentB - f;
    }
};

/** The pair's excess falls with f at a slope of -1 or steeper when both tube currents are non-negative
    and move the usual way with the plate voltage; brackets are only trusted then. */
bool pairBracketsHold (const ModelCoefficients& c, double kA, double kB) noexcept
{
    return kA >= 0.0 && kB >= 0.0 && c.currentScale >= 0.0 && c.mu > 0.0 && c.softplusKnee > 0.0
           && c.plateKnee >= 0.0 && c.loadResistance > 0.0 && std::isfinite (c.supplyVoltage);
}

/** The grid's excess falls with a slope of -1 or steeper when grid current never flows backwards. */
bool gridBracketsHold (const ModelCoefficients& c) noexcept
{
    return c.gridCurrentScale >= 0.0 && c.sourceResistance >= 0.0 && std::isfinite (c.gridThreshold);
}

// Margins and narrow widths of the brackets. The grid excess (hundreds of volts) is computed to about
// 1e-13 V and the pair excess (currents up to about 10 A) to about 1e-14 A, so the margins lie a hundred
// times or more above the rounding noise.
constexpr double gridMarginVolts = 1e-11;
constexpr double gridNarrowWidthVolts = 4e-11;
constexpr double pairMarginAmps = 1e-12;
constexpr double pairNarrowWidthAmps = 4e-12;

double curvePoint (double gridA, double gridB, double kA, double kB, const ModelCoefficients& c) noexcept
{
    return pushPullBalance (gridA, gridB, kA, kB, c) * c.loadResistance / c.outputScale;
}

/** The bias voltage of bias point i (of 0..4): the offset falls linearly from c11 at 0 % to 0 at 25 %,
    then grows to c12 at 100 %, on top of the fixed -c6 / 45. */
double biasVoltage (int biasPoint, const ModelCoefficients& c) noexcept
{
    const double a = biasPoint / 4.0;
    const double offset = a <= 0.25 ? c.biasAtZero * (1.0 - 4.0 * a) : ((a - 0.25) / 0.75) * c.biasAtFull;
    return offset - c.supplyVoltage / 45.0;
}

/** The drive of grid point j; the drive of point 4096 - j is its exact negation. */
double gridDrive (int j, const ModelCoefficients& c) noexcept
{
    return ((2.0 * j / 4096.0) - 1.0) * CurveTableSet::span * c.gridDriveScale;
}
} // namespace

bool sameCoefficients (const ModelCoefficients& a, const ModelCoefficients& b) noexcept
{
    return std::memcmp (&a, &b, sizeof (ModelCoefficients)) == 0;
}

double gridLimit (double v, const ModelCoefficients& c) noexcept
{
    if (! (v > c.gridThreshold))
        return v;
    return bisect (c.gridThreshold, v, gridHalvings, GridExcess { c, v });
}

double pushPullBalance (double gridA, double gridB, double kA, double kB, const ModelCoefficients& c) noexcept
{
    const TubeLaw law (c);
    return bisect (-balanceLimitAmps, balanceLimitAmps, balanceHalvings, PairExcess { c, law, gridA, gridB, kA, kB });
}

void buildCurveSet (CurveTableSet& set, const ModelCoefficients& coefficients, bool coefficientsValid) noexcept
{
    constexpr int last = CurveTableSet::points - 1;
    constexpr auto at = [] (int j) { return static_cast<size_t> (j); };

    if (! coefficientsValid)
    {
        for (auto& biasCurves : set.curves)
            for (auto& curve : biasCurves)
                curve.fill (0.0);
        set.curveScale = 1.0;
        return;
    }

    set.coefficients = coefficients;
    const auto& c = set.coefficients;
    const TubeLaw law (c);

    // Tube B of point j sees the grid of tube A at point last - j, so one table of limited grid voltages
    // serves both tubes.
    std::array<double, CurveTableSet::points> grid;

    for (int i = 0; i < CurveTableSet::biasPoints; ++i)
    {
        const double bias = biasVoltage (i, c);
        BracketTracker gridTracker (gridBracketsHold (c), gridMarginVolts, gridNarrowWidthVolts);
        for (int j = 0; j <= last; ++j)
        {
            const double v = bias + gridDrive (j, c);
            if (v > c.gridThreshold)
            {
                grid[at (j)] = gridTracker.solve (c.gridThreshold, v, gridHalvings, GridExcess { c, v });
            }
            else
            {
                grid[at (j)] = v;
                gridTracker.restart();
            }
        }

        for (int f = 0; f < CurveTableSet::families; ++f)
        {
            const double kA = 1.0 + f * c.tubeMismatch;
            const double kB = 1.0 - f * c.tubeMismatch;
            auto& curve = set.curves[at (i)][at (f)];

            // A matched pair is symmetric: swapping its grids negates its output current, so the upper half
            // of its curve mirrors the lower half (exactly odd, where solving it would differ from the
            // mirror by the last bit or two that the bisection's final ties decide).
            const int solved = kA == kB ? CurveTableSet::centre : last;
            BracketTracker tracker (pairBracketsHold (c, kA, kB), pairMarginAmps, pairNarrowWidthAmps);
            for (int j = 0; j <= solved; ++j)
            {
                const PairExcess pair { c, law, grid[at (j)], grid[at (last - j)], kA, kB };
                const double current = tracker.solve (-balanceLimitAmps, balanceLimitAmps, balanceHalvings, pair);
                curve[at (j)] = current * c.loadResistance / c.outputScale;
            }
            for (int j = solved + 1; j <= last; ++j)
                curve[at (j)] = -curve[at (last - j)];

            const double atRest = curve[CurveTableSet::centre];
            for (auto& point : curve)
                point -= atRest;
        }
    }

    // Scale so that the matched curve of bias point 0 has unit slope at rest.
    const double restBias = c.biasAtZero - c.supplyVoltage / 45.0;
    const double nudge = 0.001 * c.gridDriveScale;
    const double up = gridLimit (restBias + nudge, c);
    const double down = gridLimit (restBias - nudge, c);
    const double slope = (curvePoint (up, down, 1.0, 1.0, c) - curvePoint (down, up, 1.0, 1.0, c)) / 0.002;
    set.curveScale = slope > 1e-12 ? 1.0 / slope : 1.0;

    for (auto& biasCurves : set.curves)
        for (auto& curve : biasCurves)
            for (auto& point : curve)
                point *= set.curveScale;
}

//==============================================================================
std::shared_ptr<const CurveTableSet> CurveSetCache::acquire (const ModelCoefficients& coefficients,
                                                             bool coefficientsValid)
{
    // Without valid coefficients every set comes out the same, whatever the record holds.
    const ModelCoefficients key = coefficientsValid ? coefficients : ModelCoefficients {};

    // Held through the build: a second caller with the same snapshot waits and then shares the result
    // instead of building it again. The build calls nothing that could come back here.
    const std::lock_guard<std::mutex> guard (lock);

    entries.erase (std::remove_if (entries.begin(), entries.end(), [] (const Entry& e) { return e.set.expired(); }),
                   entries.end());

    for (const auto& e : entries)
        if (e.valid == coefficientsValid && sameCoefficients (e.coefficients, key))
            if (auto held = e.set.lock()) // null if its last holder let go since the sweep above
                return held;

    entries.reserve (entries.size() + 1); // so that registering the built set cannot throw

    // Not make_shared: that puts the set and the reference counts in one allocation, which the cache's
    // weak reference would keep alive after the last holder let go.
    auto built = std::make_unique<CurveTableSet>();
    buildCurveSet (*built, key, coefficientsValid);
    built->valid = coefficientsValid;
    std::shared_ptr<const CurveTableSet> set (std::move (built));

    entries.push_back ({ key, coefficientsValid, set });
    return set;
}

std::size_t CurveSetCache::size() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return entries.size();
}

CurveSetCache& CurveSetCache::processWide()
{
    static CurveSetCache cache;
    return cache;
}

} // namespace j294::core
