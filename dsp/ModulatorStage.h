// The push-pull tube modulator: reshapes the carrier's envelope through transfer curves of two triodes.
#pragma once

#include "dsp/CurveTables.h"
#include "dsp/LinearSmoother.h"
#include "dsp/TransmitterStage.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace j294::stage
{

/** The modulator the processor builds: a push-pull pair of large power triodes on a 12 kV plate supply,
    driving the modulation transformer of a high-power AM transmitter. */
inline constexpr core::ModelCoefficients pushPullTriodeCoefficients {
    45.0,    // mu: large transmitting triodes run at mu 20..50; 45 puts projected cut-off (12 kV / mu) exactly
             // at the stage's fixed bias of -12 kV / 45 = -267 V, so Bias 25 % is true class B
    3.0e-3,  // A / V^1.5 per tube: about 8.5 A at the peaks of full modulation, 15 A at 300 V effective grid
    5.0,     // volts: the cut-off tail of a tube whose cut-off lies near -267 V
    600.0,   // volts: the plate current falls away as the plate swings down toward the last kilovolt
    0.0,     // volts: grid current starts as the grid goes positive against the cathode
    3.5e-4,  // A / V^1.5: about 1 A of grid current at +200 V on the grid
    12000.0, // volts: the plate supply (the editor's plate gauge reads 12 kV at rest)
    1250.0,  // ohms per tube: a 5 kilohm plate-to-plate load, the modulated final's 12 kV / 9.6 A
    400.0,   // grid volts per unit of envelope deviation: full modulation swings the grid from cut-off
             // to slightly positive (class B2)
    1000.0,  // ohms: a driver stiff enough for the usual grid current, soft enough to flatten its peaks
    10000.0, // load volts per curve unit: about the plate swing at full modulation
    8.0,     // volts at Bias 0 %: class AB, with idle current through both tubes
    -12.0,   // volts at Bias 100 %: past cut-off, where the crossover gap opens
    0.2,     // a worn tube against a fresh one: currents 1.2 and 0.8 of nominal
};

/** The stage between the AM-stereo encoder and decoder: it reads the transfer curves once per sample and
    adds bias, tube mismatch, carrier drift with its regulator, a soft positive-peak limit, supply sag and
    the negative-modulation floor. The phase of the carrier is never changed, only its magnitude.

    Data members are public like the records they are: the owner switches `activeSet` after
    `rebuildCurveTables`, and the editor takes the flags and reads the two meter values.

    The tables are not the stage's own: every stage built from the same coefficients holds the same
    immutable set from `core::CurveSetCache::processWide()`. Only the calls that prepare (construction,
    `prepare`, `rebuildCurveTables`) and the destructor take or let go of a set; `process` reads through a
    pointer the stage already holds, so the audio thread never frees one. */
class ModulatorStage final : public core::TransmitterStage
{
public:
    /** A stage without coefficients: every curve stays 0, so the carrier passes at constant amplitude. */
    ModulatorStage();

    /** A stage whose tables are built (or found shared) from these coefficients at the first `prepare`. */
    explicit ModulatorStage (const core::ModelCoefficients& coefficients);

    void prepare (double sampleRate) override;
    void reset() override;
    void process (core::StageBlock& block) override;
    int getLatencySamples() const override { return 0; }

    void setModelCoefficients (const core::ModelCoefficients& coefficients) noexcept;

    /** Points the inactive table set at the set for the current coefficients, building it unless another
        stage already holds it; `activeSet` is left for the owner to switch under its audio lock. The set
        the switch retires stays held by the inactive slot until the next `prepare` or rebuild, so the
        audio thread never lets go of the last reference. */
    void rebuildCurveTables();

    void setControlTargets (double sag, double bias, double mismatch, double negWarn) noexcept;
    void snapSmoothers() noexcept;

    /** Moves the drift clock to a host position. A non-finite time leaves the clock running on; times are
        clamped to 0 .. `maximumDriftSeconds`. */
    void setDriftClock (double seconds) noexcept;

    /** Host positions beyond a day are taken as that day's end, so a bogus time costs no more than a real one. */
    static constexpr double maximumDriftSeconds = 24.0 * 3600.0;

    /** At most this many regulator tests run per block; a longer replay after a clock jump continues in
        the following blocks (about 17 minutes of host time replay at once, as ordinary positions do). */
    static constexpr int maximumRegulatorTestsPerBlock = 1024;

    /** True while a replay of the regulator after a clock jump is still being worked off. */
    bool regulatorReplayPending() const noexcept { return regulatorCursor <= lastRegulatorSecond; }

    //==============================================================================
    // Coefficients and tables
    core::ModelCoefficients modelCoefficients;
    bool coefficientsValid = false;
    /** Never null. `process` reads entry `activeSet`; the other is where a rebuild goes. */
    std::shared_ptr<const core::CurveTableSet> tableSets[2];
    int activeSet = 0;

    // Control ramps and their pending targets (fractions)
    core::LinearSmoother sagSmoother, biasSmoother, mismatchSmoother;
    double sagTarget = 0.0, biasTarget = 0.0, mismatchTarget = 0.0;
    double negWarnLevel = 0.95;

    // Envelope model state
    double sagFollower = 0.0;
    double sagAttack = 0.0, sagRelease = 0.0;
    double supplyDrop = 0.0;
    double asymmetryPositive = 0.318, asymmetryNegative = 0.282;
    double dcEstimate = 0.3;
    double asymmetryCoefficient = 0.0, dcCoefficient = 0.0;
    double peakState = 0.0;
    double peakDecay = 0.0;

    // Carrier drift and its regulator
    double driftRate = 48000.0;
    std::int64_t driftClock = 0;
    std::int64_t lastDriftStep = -1;
    std::int64_t lastRegulatorSecond = -1;
    double regulatorOffset = 0.0;
    double regulatorPrevious = 0.0;
    double regulatorStepTime = -1e9;
    double driftOffset = -0.0083;
    /** The next second whose regulator test has not run; tests for seconds from here up to
        `lastRegulatorSecond` (except `regulatorSkippedSecond`) are pending. */
    std::int64_t regulatorCursor = 0;
    /** The second a clock jump landed on: replays stop short of it. */
    std::int64_t regulatorSkippedSecond = -1;
    int regulatorBudget = maximumRegulatorTestsPerBlock;

    /** One cell of the transfer curves at one bias setting: each family's value at the cell's lower
        point and its step to the next point, blended between the two neighbouring bias points. */
    struct CurveCell
    {
        double matched, matchedStep, mismatched, mismatchedStep;
    };
    static constexpr int curveCells = core::CurveTableSet::points - 1;

    /** The curves blended for the bias setting the controls rested at last, kept while the setting and
        the table set stay: a resting setting then reads one cell per sample instead of four curves
        at two points each. Filled on the audio thread (a few microseconds) when either changes. A set
        is known again by its address, coefficients and validity, which fix the curves of every set
        the cache hands out. */
    struct BlendedCurves
    {
        using Cells = std::array<CurveCell, curveCells>;
        std::unique_ptr<Cells> cells = std::make_unique<Cells>();
        const core::CurveTableSet* set = nullptr; ///< with its coefficients and validity, to know it again
        core::ModelCoefficients coefficients;
        bool valid = false;
        int lowerPoint = -1;
        double fraction = 0.0;
    } blendedCurves;

    // Published for the editor: flags set here and taken by the reader with exchange (false)
    std::atomic<bool> negLimitFlag { false }, over125Flag { false }, negWarnFlag { false };
    std::atomic<float> modulationPeak { 0.0f }, supplyLevel { 0.0f };

private:
    /** The envelope model over a block, worked through in runs that never cross a drift step: the
        recursive followers sample by sample, the static parts (curves, limits, knee) as plain loops
        over the run. `Controls` is the stepping of the three controls and the curves they read. */
    template <typename Controls>
    void shapeEnvelope (core::StageBlock& block, const core::CurveTableSet& set, Controls& controls) noexcept;

    /** The cells of `blendedCurves` for a bias setting, blended first when the setting or the set changed. */
    const CurveCell* restingCurves (const core::CurveTableSet& set, int lowerPoint, double fraction) noexcept;

    void updateDrift (std::int64_t step) noexcept;
    void runPendingRegulatorTests() noexcept;
    void runRegulatorTest (std::int64_t second) noexcept;
    double regulatorValue (double t) const noexcept;
};

/** The carrier's slow wander at time t (seconds): five sinusoids with periods of 2820, 1140, 438, 97 and
    41 seconds. */
double carrierWander (double t) noexcept;

} // namespace j294::stage
