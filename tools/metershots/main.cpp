// Renders every meter in its vector and image looks, at rest and driven by a busy stereo programme,
// plus the header buttons, as PNG files: metershots [output folder].
// The image looks use the embedded skin when it is there, else procedurally drawn stand-in strips.
#include "BusySignal.h"
#include "MeterSizes.h"
#include "StandInSkin.h"
#include "tools/support/ToolSupport.h"

#include "ui/widgets/Goniometer.h"
#include "ui/widgets/HamburgerButton.h"
#include "ui/widgets/LimitLamps.h"
#include "ui/widgets/MidiLearnButton.h"
#include "ui/widgets/ModulationMeter.h"
#include "ui/widgets/SagMeter.h"
#include "ui/widgets/ToleranceFace.h"
#include "ui/widgets/VuBridge.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>

namespace
{
const juce::Colour panelColour { 0xff3a342c }; // stands in for the editor's background picture

// Set by any loader that finds an embedded image. It persists across every look and state and
// decides the message printed at the end of main.
bool skinEmbedded = false;

/** A strip from the embedded skin, or the stand-in when the skin is not embedded. */
juce::Array<juce::Image> framesOf (const char* resourceName, int frameCount, const std::function<juce::Image()>& standIn)
{
    auto image = MeterLook::embeddedImage (resourceName);
    if (image.isValid())
        skinEmbedded = true;
    else
        image = standIn();
    return MeterLook::cutStrip (image, frameCount);
}

/** All meters with the editor's per-tick duties, fed by the busy programme. */
struct Rig
{
    // Declared before every meter, so it is constructed first. The meters reach it only through
    // callbacks that capture this.
    metershots::BusySignal signal;
    // The rig's own clock: every meter given the clock reads it, and each tick adds 33 ms.
    juce::uint32 now = 1000;
    bool mono = false;
    int scopeView = Goniometer::xyDotsView;
    // Values the callbacks report as parameters. calibration is also written back through the VU
    // meter's setter, and threshold through the lamps' setter.
    float depth = 0.85f, mismatch = 30.0f, threshold = 90.0f, calibration = -18.0f;

    ToleranceFace depthFace = ToleranceFace::makeDepthFace ([this] { return depth; });
    ToleranceFace mismatchFace = ToleranceFace::makeMismatchFace ([this] { return mismatch; });
    SagMeter plate { [this] { return signal.supplyDip; } };
    ModulationMeter modulation { [this] { return signal.modulationPeak; } };
    LimitLamps lamps { sources() };
    VuBridge vu;
    // The first callback copies the whole ring in the current layout and returns the write
    // position. The second reports the filled count and the layout.
    Goniometer scope { [this] (float* out) { return signal.copyRing (out, ringLayout()); },
                       [this] (int& count)
                       {
                           count = signal.count;
                           return ringLayout();
                       } };

    // Wires every meter's callbacks to the rig. With imageLook it also loads the image strips;
    // finally it sizes each meter for the chosen look.
    explicit Rig (bool imageLook)
    {
        const auto clock = [this] { return now; };
        modulation.clock = clock;
        lamps.clock = clock;
        vu.clock = clock;
        // A lamp event stamps the modulation meter's text for that lamp at the current rig time.
        lamps.onLampEvent = [this] (int i) { modulation.stampLampText (i, now); };

        vu.getInputLevel = [this] { return signal.rmsIn; };
        vu.getOutputLevel = [this] { return signal.rmsOut; };
        vu.getCalibration = [this] { return calibration; };
        vu.setCalibration = [this] (float c) { calibration = c; };
        vu.takeInputPeak = [this] { return signal.takePeakIn(); };
        vu.takeOutputPeak = [this] { return signal.takePeakOut(); };
        // -20 log10 (Depth) minus an input trim of 0 dB.
        vu.getRailLevel = [this] { return -20.0f * std::log10 (juce::jmax (depth, 0.01f)); };

        if (imageLook)
        {
            // Two needle strips of 141 frames are shared. The white one goes to the depth face and
            // plate gauge; the orange one to the modulation meter and mismatch face.
            const auto sq1 = framesOf ("J294_needle_SQ1_png", 141, [] { return metershots::needleSquareStrip (juce::Colours::white); });
            const auto sq2 = framesOf ("J294_needle_SQ2_png", 141, [] { return metershots::needleSquareStrip (juce::Colours::orange); });
            depthFace.needleFrames = sq1;
            depthFace.needleCurve = ToleranceFace::depthNeedleCurve();
            plate.needleFrames = sq1;
            plate.needleCurve = SagMeter::plateNeedleCurve();
            modulation.needleFrames = sq2;
            modulation.needleCurve = ModulationMeter::modulationNeedleCurve();
            mismatchFace.needleFrames = sq2;
            mismatchFace.needleCurve = ToleranceFace::mismatchNeedleCurve();
            vu.loadImages ([] (const char* name)
                           {
                               auto image = MeterLook::embeddedImage (name);
                               if (image.isValid())
                                   skinEmbedded = true;
                               return image.isValid() ? image : metershots::vuStandIn (name);
                           });
            lamps.lampFrames = framesOf ("J294_led_RED_png", 2, [] { return metershots::lampStrip (66, 65, juce::Colour (0xffe0584a)); });
            lamps.wheelFrames = framesOf ("J294_wheel_png", 16, [] { return metershots::wheelStrip(); });
            scope.correlationFrames = framesOf ("J294_meter_corellation_png", 20, [] { return metershots::correlationStrip(); });
        }

        using namespace metershots;
        // Sizes follow the look at two pixels per design unit. For example, the VU meter is 392 x
        // 228 in its vector look and 440 x 290 in its image look.
        place (depthFace, toleranceFaceSizes, imageLook);
        place (mismatchFace, toleranceFaceSizes, imageLook);
        place (plate, sagMeterSizes, imageLook);
        place (modulation, modulationMeterSizes, imageLook);
        place (lamps, limitLampsSizes, imageLook);
        place (vu, vuMeterSizes, imageLook);
        place (scope, goniometerSizes, imageLook);
    }

    // Mono overrides the view. Otherwise the transfer view gets the (dry mid, out mid) layout and
    // every other view gets the stereo one.
    int ringLayout() const
    {
        return mono ? metershots::BusySignal::monoLayout
                    : (scopeView == Goniometer::transferView ? metershots::BusySignal::transferLayout
                                                             : metershots::BusySignal::stereoLayout);
    }

    // The event callbacks read and clear the signal's sticky limit flags, so each flag raised
    // since the last poll is reported once.
    LimitLamps::Sources sources()
    {
        LimitLamps::Sources s;
        s.negWarnEvent = [this] { return signal.takeEvent (signal.negWarn); };
        s.negLimitEvent = [this] { return signal.takeEvent (signal.negLimit); };
        s.over125Event = [this] { return signal.takeEvent (signal.over125); };
        s.lrLimitEvent = [this] { return signal.takeEvent (signal.lrLimit); };
        s.getThreshold = [this] { return threshold; };
        s.setThreshold = [this] (float t) { threshold = t; };
        return s;
    }

    /** One 33 ms editor refresh, in the editor's order. */
    void tick (bool playing)
    {
        // The signal advances first, so every meter reads values from the same 1600 samples. The
        // clock moves before the lamps and lamp texts use it.
        signal.advance (playing);
        now += 33;
        depthFace.followValue();
        mismatchFace.followValue();
        plate.followSupply();
        modulation.followModulation();
        modulation.tickLampTexts (now);
        lamps.pollLimitEvents (now);
        vu.stepVuBallistics();
        scope.refreshFromRing (scopeView);
        lamps.setMonoMode (mono);
        scope.setMonoMode (mono);
    }
};

juce::Image render (juce::Component& c)
{
    // Fills the panel colour and calls only the component's own paint, so child components are not
    // drawn into the image.
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (panelColour);
    c.paint (g);
    return image;
}

bool write (const juce::File& folder, const juce::String& name, const juce::Image& image)
{
    const auto file = folder.getChildFile (name + ".png");
    return j294tools::writePngAndReport (image, file);
}

/** Every meter of one look in one state, each to its own file and side by side on one sheet. */
bool renderLook (const juce::File& folder, bool imageLook, bool busy)
{
    // A new rig per call, so each look and state starts from silence and an empty ring.
    Rig rig (imageLook);
    const auto look = juce::String (imageLook ? "image" : "vector");
    const auto state = juce::String (busy ? "busy" : "rest");
    // The loops below run 90 ticks, about 3 s. In the busy state they then run up to 150 more,
    // about 5 s, stopping early once negLimitLamp is lit.
    bool ok = true;

    // Three seconds of programme (or silence), then the X-Y DOTS view and the other views after.
    for (int i = 0; i < 90; ++i)
        rig.tick (busy);
    // Catch a moment when a limit lamp is lit, so that the lamps and the limit texts show.
    for (int i = 0; busy && i < 150 && ! rig.lamps.isLit (LimitLamps::negLimitLamp, rig.now); ++i)
        rig.tick (busy);

    struct Shot
    {
        juce::String name;
        juce::Image image;
    };
    std::vector<Shot> shots;
    shots.push_back ({ "depth-face", render (rig.depthFace) });
    shots.push_back ({ "mismatch-face", render (rig.mismatchFace) });
    shots.push_back ({ "plate-gauge", render (rig.plate) });
    shots.push_back ({ "modulation-meter", render (rig.modulation) });
    shots.push_back ({ "limit-lamps", render (rig.lamps) });
    shots.push_back ({ "vu-meter", render (rig.vu) });
    shots.push_back ({ "goniometer-dots", render (rig.scope) });
    for (const auto& [view, viewName] : { std::pair<int, const char*> { Goniometer::xyLineView, "goniometer-line" },
                                          { Goniometer::transferView, "goniometer-transfer" } })
    {
        // Eight ticks in each view, 264 ms, let the scope refresh in that view before its shot.
        rig.scopeView = view;
        for (int i = 0; i < 8; ++i)
            rig.tick (busy);
        shots.push_back ({ viewName, render (rig.scope) });
    }
    rig.scopeView = Goniometer::xyDotsView;
    // Mono switches the ring to the mono layout and puts the lamps and scope in mono mode on the
    // following ticks.
    rig.mono = true;
    for (int i = 0; i < 8; ++i)
        rig.tick (busy);
    shots.push_back ({ "goniometer-mono", render (rig.scope) });
    shots.push_back ({ "limit-lamps-mono", render (rig.lamps) });

    // The sheet is 16 px of margin plus each shot's width and a 16 px gap. Two shots 100 and 200
    // wide give 348.
    int sheetWidth = 16, sheetHeight = 0;
    for (const auto& shot : shots)
    {
        // Calling write before "&& ok" keeps every file written even after an earlier failure.
        ok = write (folder, shot.name + "-" + look + "-" + state, shot.image) && ok;
        sheetWidth += shot.image.getWidth() + 16;
        sheetHeight = juce::jmax (sheetHeight, shot.image.getHeight());
    }

    // Sixty extra rows: shots are drawn at y 40 under their labels, plus 20 rows below.
    juce::Image sheet (juce::Image::ARGB, sheetWidth, sheetHeight + 60, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff1c1915));
        int x = 16;
        g.setFont (14.0f);
        for (const auto& shot : shots)
        {
            g.drawImageAt (shot.image, x, 40);
            g.setColour (juce::Colours::white.withAlpha (0.7f));
            g.drawText (shot.name, x, 12, shot.image.getWidth(), 20, juce::Justification::centredLeft);
            x += shot.image.getWidth() + 16;
        }
    }
    return write (folder, "sheet-" + look + "-" + state, sheet) && ok;
}

bool renderHeader (const juce::File& folder)
{
    juce::Image sheet (juce::Image::ARGB, 420, 120, true);
    juce::Graphics g (sheet);
    g.fillAll (panelColour);

    HamburgerButton menu;
    menu.setSize (56, 40);
    // States 0, 1 and 2 paint the button normal, highlighted, and highlighted and down, 70 px
    // apart starting at x 16.
    for (int state = 0; state < 3; ++state)
    {
        juce::Graphics::ScopedSaveState s (g);
        g.setOrigin (16 + 70 * state, 16);
        menu.paintButton (g, state >= 1, state == 2);
    }

    MidiLearnButton learn;
    learn.setSize (64, 64);
    for (int armed = 0; armed < 2; ++armed)
    {
        // The toggle is set without notification. The button is painted unarmed at x 230 and armed
        // at x 320.
        learn.setToggleState (armed == 1, juce::dontSendNotification);
        juce::Graphics::ScopedSaveState s (g);
        g.setOrigin (230 + 90 * armed, 16);
        learn.paintButton (g, false, false);
    }
    return write (folder, "header-buttons", sheet);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The output folder is the first argument or "metershots-out", relative to the working
    // directory.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "metershots-out");
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    bool ok = true;
    // Four passes: vector at rest, vector busy, image at rest, image busy. Each failure is
    // remembered, but the remaining passes still run.
    for (const auto imageLook : { false, true })
        for (const auto busy : { false, true })
            ok = renderLook (folder, imageLook, busy) && ok;
    ok = renderHeader (folder) && ok;

    // Reports whether any image in any pass came from the embedded skin.
    std::cout << (skinEmbedded ? "image looks use the embedded skin\n"
                               : "the skin is not embedded: image looks use stand-in strips\n");
    return ok ? 0 : 1;
}
