// Cost of one editor refresh per meter: the state step plus painting the meter into an image at the
// 1820 x 1010 window scale (two pixels per design unit), driven by a busy stereo programme.
#include "support/BenchMain.h"
#include "tools/metershots/BusySignal.h"
#include "tools/metershots/MeterSizes.h"
#include "tools/metershots/StandInSkin.h"
#include "ui/widgets/Goniometer.h"
#include "ui/widgets/LimitLamps.h"
#include "ui/widgets/ModulationMeter.h"
#include "ui/widgets/NeedleGauge.h"
#include "ui/widgets/SagMeter.h"
#include "ui/widgets/ToleranceFace.h"
#include "ui/widgets/VuBridge.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <utility>
#include <vector>

namespace
{
// Feed moves its clock on by this many milliseconds per tick, so the 300 recorded ticks span 9900
// ms of clock before the recording repeats.
constexpr juce::uint32 tickMs = 33;

/** Ten seconds of the busy programme's meter feed, recorded once and replayed in a loop, so that the
    benchmark measures the meters and not the signal generator. */
struct Recording
{
    // One tick's snapshot of everything a meter reads: a copy of the signal's ring (twice ringSize
    // floats) with its write index and count, the levels, the peaks and the four limit events.
    struct Tick
    {
        std::array<float, 2 * metershots::BusySignal::ringSize> ring;
        int writeIndex, count;
        float rmsIn, rmsOut, peakIn, peakOut, modulation, dip;
        std::array<bool, 4> events;
    };

    // Filled with exactly 300 ticks by the constructor; Feed wraps its index modulo this size.
    std::vector<Tick> ticks;

    // The signal advances once per tick and is then read; the peaks and events go through the
    // signal's take calls once per tick, so each tick stores exactly what was taken at that tick.
    Recording()
    {
        metershots::BusySignal signal;
        ticks.resize (300);
        for (auto& t : ticks)
        {
            signal.advance();
            t.writeIndex = signal.copyRing (t.ring.data());
            t.count = signal.count;
            t.rmsIn = signal.rmsIn;
            t.rmsOut = signal.rmsOut;
            t.peakIn = signal.takePeakIn();
            t.peakOut = signal.takePeakOut();
            t.modulation = signal.modulationPeak;
            t.dip = signal.supplyDip;
            t.events = { signal.takeEvent (signal.negWarn), signal.takeEvent (signal.negLimit),
                         signal.takeEvent (signal.over125), signal.takeEvent (signal.lrLimit) };
        }
    }

    // A function-local static, so the 300 signal steps run once per process, on the first call,
    // and every Feed in every benchmark shares the same recording.
    static const Recording& get()
    {
        static const Recording recording;
        return recording;
    }
};

/** The meter feed as the editor's getters would read it, stepping through the recording. */
struct Feed
{
    // This initialiser calls get(), so building the first Feed, in a benchmark's setup and outside
    // its timed loop, builds the recording.
    const Recording& recording = Recording::get();
    size_t index = 0;
    juce::uint32 now = 1000;
    // Events latch here across ticks until a lamp source reads and clears them, as the processor's
    // flags do.
    std::array<bool, 4> pendingEvents {};
    // The largest peak since the VU meter last took it; the take resets it to zero.
    float peakIn = 0.0f, peakOut = 0.0f;

    const Recording::Tick& tick() const { return recording.ticks[index]; }

    // The index moves before the tick is read, so a fresh Feed first serves tick 1, and tick 0
    // only after a wrap (index 299 becomes 0).
    void advance()
    {
        index = (index + 1) % recording.ticks.size();
        now += tickMs;
        // ORing keeps an event pending that an earlier tick raised and nobody has read yet.
        for (size_t i = 0; i < 4; ++i)
            pendingEvents[i] = pendingEvents[i] || tick().events[i];
        peakIn = juce::jmax (peakIn, tick().peakIn);
        peakOut = juce::jmax (peakOut, tick().peakOut);
    }

    // The clock captures this, so the Feed must stay where it is and outlive every meter holding
    // the clock; each benchmark keeps it on the stack for the whole loop.
    MeterClock clock()
    {
        return [this] { return now; };
    }
};

/** Paints a component the way a repaint of its area would: clear, then paint, into its own image. */
struct Canvas
{
    // Kept across iterations so that a steady size allocates only once.
    juce::Image image;

    void paint (juce::Component& c)
    {
        // A new cleared image is made only on the first paint or a size change; otherwise the old
        // one is cleared, so the previous frame's pixels never blend into the new one.
        if (image.getWidth() != c.getWidth() || image.getHeight() != c.getHeight())
            image = juce::Image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        image.clear (image.getBounds());
        juce::Graphics g (image);
        // Component::paint draws only this component, without children or effects, which is what
        // the benchmark times.
        c.paint (g);
    }
};

// The value of a benchmark's first argument, compared with imageLook to choose the look.
enum Look
{
    vectorLook = 0,
    imageLook = 1
};

// Cut into 141 frames once, on first use, and shared by every gauge with the white needle;
// sq2Frames does the same for the orange needle.
const juce::Array<juce::Image>& sq1Frames()
{
    static const auto frames = MeterLook::cutStrip (metershots::needleSquareStrip (juce::Colours::white), 141);
    return frames;
}

const juce::Array<juce::Image>& sq2Frames()
{
    static const auto frames = MeterLook::cutStrip (metershots::needleSquareStrip (juce::Colours::orange), 141);
    return frames;
}

// --- each meter wired to the feed and set up for a look, as the editor would --------------------

void setUpGauge (NeedleGauge& gauge, bool image, const juce::Array<juce::Image>& frames, NeedleCurve curve,
                 const metershots::MeterSizes& sizes)
{
    // Only the image look takes the frames and curve; in the vector look the curve is dropped and
    // the gauge keeps its own settings.
    if (image)
    {
        gauge.needleFrames = frames;
        gauge.needleCurve = std::move (curve);
    }
    // Called for both looks, with the look passed on.
    metershots::place (gauge, sizes, image);
}

/** Each event read clears it, as the processor's flags do. */
LimitLamps::Sources lampSources (Feed& feed)
{
    LimitLamps::Sources sources;
    // std::exchange returns the latched flag and clears it, so a second read within the same tick
    // returns false.
    sources.negWarnEvent = [&feed] { return std::exchange (feed.pendingEvents[0], false); };
    sources.negLimitEvent = [&feed] { return std::exchange (feed.pendingEvents[1], false); };
    sources.over125Event = [&feed] { return std::exchange (feed.pendingEvents[2], false); };
    sources.lrLimitEvent = [&feed] { return std::exchange (feed.pendingEvents[3], false); };
    return sources;
}

void setUpLamps (LimitLamps& lamps, Feed& feed, bool image)
{
    lamps.clock = feed.clock();
    if (image)
    {
        // These strips are cut on every call, which happens in setup and never inside the timed
        // loop.
        lamps.lampFrames = MeterLook::cutStrip (metershots::lampStrip (66, 65, juce::Colour (0xffe0584a)), 2);
        lamps.wheelFrames = MeterLook::cutStrip (metershots::wheelStrip(), 16);
    }
    metershots::place (lamps, metershots::limitLampsSizes, image);
}

/** calibration stands in for the calibration parameter; railLevel is the rail mark's fixed level. */
void setUpVu (VuBridge& vu, Feed& feed, float& calibration, float railLevel, bool image)
{
    // Every getter captures the feed or calibration by reference, so both must stay alive while
    // the meter reads them.
    vu.clock = feed.clock();
    vu.getInputLevel = [&feed] { return feed.tick().rmsIn; };
    vu.getOutputLevel = [&feed] { return feed.tick().rmsOut; };
    vu.getCalibration = [&calibration] { return calibration; };
    vu.setCalibration = [&calibration] (float c) { calibration = c; };
    // Taking a peak zeroes it, so Feed::advance starts the next maximum from the following tick's
    // peak.
    vu.takeInputPeak = [&feed] { return std::exchange (feed.peakIn, 0.0f); };
    vu.takeOutputPeak = [&feed] { return std::exchange (feed.peakOut, 0.0f); };
    vu.getRailLevel = [railLevel] { return railLevel; };
    if (image)
        vu.loadImages ([] (const char* name) { return metershots::vuStandIn (name); });
    metershots::place (vu, metershots::vuMeterSizes, image);
}

/** A scope reading the recorded ring, which always holds the stereo output layout. */
Goniometer makeScope (Feed& feed)
{
    // The first callback copies the whole ring into out, which must hold 2 * ringSize floats, and
    // returns the write index; the second reports the count and the layout.
    return Goniometer ([&feed] (float* out)
                       {
                           std::copy (feed.tick().ring.begin(), feed.tick().ring.end(), out);
                           return feed.tick().writeIndex;
                       },
                       [&feed] (int& count)
                       {
                           count = feed.tick().count;
                           // Always the stereo output layout, whichever view the scope shows.
                           return (int) Goniometer::stereoOutputLayout;
                       });
}

void setUpScope (Goniometer& scope, bool image)
{
    if (image)
        scope.correlationFrames = MeterLook::cutStrip (metershots::correlationStrip(), 20);
    metershots::place (scope, metershots::goniometerSizes, image);
}

// --- the gauges ---------------------------------------------------------------------------------

void BM_ToleranceFace (benchmark::State& state)
{
    Feed feed;
    float depth = 0.8f;
    // The face reads depth through a reference, so changing depth in the loop moves the needle
    // before followValue.
    auto face = ToleranceFace::makeDepthFace ([&depth] { return depth; });
    setUpGauge (face, state.range (0) == imageLook, sq1Frames(), ToleranceFace::depthNeedleCurve(),
                metershots::toleranceFaceSizes);
    Canvas canvas;
    // Each timed iteration covers the feed step, the meter's state step and the clear and paint.
    for (auto _ : state)
    {
        feed.advance();
        // Modulation 0 gives depth 0.5 and modulation 1 gives 0.95.
        depth = 0.5f + 0.45f * feed.tick().modulation; // keep the needle moving
        face.followValue();
        canvas.paint (face);
    }
}
BENCHMARK (BM_ToleranceFace)->Arg (vectorLook)->Arg (imageLook)->Unit (benchmark::kMicrosecond);

void BM_SagMeter (benchmark::State& state)
{
    Feed feed;
    SagMeter plate ([&feed] { return feed.tick().dip; });
    setUpGauge (plate, state.range (0) == imageLook, sq1Frames(), SagMeter::plateNeedleCurve(),
                metershots::sagMeterSizes);
    Canvas canvas;
    for (auto _ : state)
    {
        feed.advance();
        plate.followSupply();
        canvas.paint (plate);
    }
}
BENCHMARK (BM_SagMeter)->Arg (vectorLook)->Arg (imageLook)->Unit (benchmark::kMicrosecond);

void BM_ModulationMeter (benchmark::State& state)
{
    Feed feed;
    ModulationMeter meter ([&feed] { return feed.tick().modulation; });
    meter.clock = feed.clock();
    setUpGauge (meter, state.range (0) == imageLook, sq2Frames(), ModulationMeter::modulationNeedleCurve(),
                metershots::modulationMeterSizes);
    Canvas canvas;
    for (auto _ : state)
    {
        feed.advance();
        meter.followModulation();
        // Any slot whose stamp reads 0 is stamped again at once, so all four texts stay showing
        // however tickLampTexts treats them.
        for (int i = 0; i < 4; ++i) // every limit text showing: the worst case
            if (meter.lampStamps[(size_t) i] == 0)
                meter.stampLampText (i, feed.now);
        meter.tickLampTexts (feed.now);
        canvas.paint (meter);
    }
}
BENCHMARK (BM_ModulationMeter)->Arg (vectorLook)->Arg (imageLook)->Unit (benchmark::kMicrosecond);

// --- the limit lamps ----------------------------------------------------------------------------

void BM_LimitLamps (benchmark::State& state)
{
    Feed feed;
    LimitLamps lamps (lampSources (feed));
    setUpLamps (lamps, feed, state.range (0) == imageLook);
    Canvas canvas;
    for (auto _ : state)
    {
        feed.advance();
        lamps.pollLimitEvents (feed.now);
        canvas.paint (lamps);
    }
}
BENCHMARK (BM_LimitLamps)->Arg (vectorLook)->Arg (imageLook)->Unit (benchmark::kMicrosecond);

// --- the VU meter -------------------------------------------------------------------------------

void BM_VuBridge (benchmark::State& state)
{
    Feed feed;
    VuBridge vu;
    // Read and written through the VU meter's calibration callbacks.
    float cal = -18.0f;
    setUpVu (vu, feed, cal, -6.5f, state.range (0) == imageLook);
    Canvas canvas;
    for (auto _ : state)
    {
        feed.advance();
        vu.stepVuBallistics();
        canvas.paint (vu);
    }
}
BENCHMARK (BM_VuBridge)->Arg (vectorLook)->Arg (imageLook)->Unit (benchmark::kMicrosecond);

// --- the goniometer -----------------------------------------------------------------------------

void BM_Goniometer (benchmark::State& state)
{
    Feed feed;
    auto scope = makeScope (feed);
    // The second argument selects the view; only BM_Goniometer and BM_AllMeters register one.
    const auto view = (int) state.range (1);
    setUpScope (scope, state.range (0) == imageLook);
    Canvas canvas;
    for (auto _ : state)
    {
        feed.advance();
        // The ring layout of TRANSFER differs; the feed reports the stereo layout, so keep the points.
        scope.refreshFromRing (view == Goniometer::transferView ? Goniometer::xyDotsView : view);
        // The flag is set after the refresh, so the paint draws the transfer view from points
        // gathered as the dots view.
        scope.isTransfer = view == Goniometer::transferView;
        canvas.paint (scope);
    }
}
// The transfer view is registered for the vector look only, giving five runs.
BENCHMARK (BM_Goniometer)
    ->ArgNames ({ "look", "view" })
    ->Args ({ vectorLook, Goniometer::xyDotsView })
    ->Args ({ vectorLook, Goniometer::xyLineView })
    ->Args ({ vectorLook, Goniometer::transferView })
    ->Args ({ imageLook, Goniometer::xyDotsView })
    ->Args ({ imageLook, Goniometer::xyLineView })
    ->Unit (benchmark::kMicrosecond);
// --- everything the editor refreshes, in one tick ------------------------------------------------

void BM_AllMeters (benchmark::State& state)
{
    const auto image = state.range (0) == imageLook;
    const auto view = (int) state.range (1);
    Feed feed;
    // The meters' getters capture these locals by reference; the loop rewrites depth and mismatch
    // each tick.
    float depth = 0.8f, mismatch = 30.0f, cal = -18.0f;

    auto depthFace = ToleranceFace::makeDepthFace ([&depth] { return depth; });
    auto mismatchFace = ToleranceFace::makeMismatchFace ([&mismatch] { return mismatch; });
    SagMeter plate ([&feed] { return feed.tick().dip; });
    ModulationMeter modulation ([&feed] { return feed.tick().modulation; });
    LimitLamps lamps (lampSources (feed));
    VuBridge vu;
    auto scope = makeScope (feed);

    modulation.clock = feed.clock();
    // Lamp events reach the modulation meter here instead of through the forced stamping of
    // BM_ModulationMeter; the texts are ticked before the lamps are polled, so a text stamped
    // during a poll is first ticked on the next iteration.
    lamps.onLampEvent = [&] (int i) { modulation.stampLampText (i, feed.now); };

    setUpGauge (depthFace, image, sq1Frames(), ToleranceFace::depthNeedleCurve(), metershots::toleranceFaceSizes);
    setUpGauge (mismatchFace, image, sq2Frames(), ToleranceFace::mismatchNeedleCurve(), metershots::toleranceFaceSizes);
    setUpGauge (plate, image, sq1Frames(), SagMeter::plateNeedleCurve(), metershots::sagMeterSizes);
    setUpGauge (modulation, image, sq2Frames(), ModulationMeter::modulationNeedleCurve(),
                metershots::modulationMeterSizes);
    setUpLamps (lamps, feed, image);
    setUpVu (vu, feed, cal, -1.4f, image);
    setUpScope (scope, image);

    // One canvas per meter, so each image keeps its own size and is never reallocated between
    // meters.
    std::array<Canvas, 7> canvases;
    for (auto _ : state)
    {
        feed.advance();
        depth = 0.5f + 0.45f * feed.tick().modulation;
        // Modulation 0.3 gives a mismatch of 30, the starting value.
        mismatch = 100.0f * feed.tick().modulation;
        depthFace.followValue();
        mismatchFace.followValue();
        plate.followSupply();
        modulation.followModulation();
        modulation.tickLampTexts (feed.now);
        lamps.pollLimitEvents (feed.now);
        vu.stepVuBallistics();
        // The view registered here is never transferView, so isTransfer is left unset.
        scope.refreshFromRing (view);

        // Every meter repaints: the worst case (the real editor skips meters whose values held still).
        canvases[0].paint (depthFace);
        canvases[1].paint (mismatchFace);
        canvases[2].paint (plate);
        canvases[3].paint (modulation);
        canvases[4].paint (lamps);
        canvases[5].paint (vu);
        canvases[6].paint (scope);
    }
}
// Four runs: both looks with the dots and line views.
BENCHMARK (BM_AllMeters)
    ->ArgNames ({ "look", "view" })
    ->Args ({ vectorLook, Goniometer::xyDotsView })
    ->Args ({ vectorLook, Goniometer::xyLineView })
    ->Args ({ imageLook, Goniometer::xyDotsView })
    ->Args ({ imageLook, Goniometer::xyLineView })
    ->Unit (benchmark::kMicrosecond);
} // namespace

// No beforeRunning is given: the recording and the needle strips are built lazily by the first
// benchmark that uses them.
int main (int argc, char** argv)
{
    return j294bench::runWithJuce (argc, argv);
}
