// The stereo scope: X-Y DOTS, X-Y LINE (a blurred, tone-mapped phosphor trace) and TRANSFER views of
// the last 4096 scope pairs, with the mid/side cross and the correlation bar.
#pragma once

#include "ui/widgets/MeterLook.h"

#include <array>
#include <vector>

/** Holds no processor. The editor hands it two getters and calls refreshFromRing and setMonoMode on
    every refresh tick; the goniometer works on its own copy of the ring. Takes no clicks (the
    editor's view stepping is the editor's) and no focus. */
class Goniometer : public juce::Component
{
public:
    static constexpr int ringSize = 4096;
    /** The looks' design widths: the skin's scope is 425 units across, the vector scope 200. */
    static constexpr float imageDesignWidth = 425.0f;
    static constexpr float vectorDesignWidth = 200.0f;
    /** scopeView values. */
    enum View
    {
        xyDotsView = 0,
        transferView = 1,
        xyLineView = 2
    };
    /** The ring layouts that getRingMode reports. */
    enum RingLayout
    {
        stereoOutputLayout = 0,
        midTransferLayout = 1,
        monoTransferLayout = 2
    };

    /** A circle in design units. */
    struct Circle
    {
        juce::Point<float> centre;
        float radius = 0.0f;
    };

    /** The values last handed to a repaint. */
    struct DrawnScope
    {
        int writeIndex = -1;
        int pointCount = -1;
        float gain = -1.0f;
        float correlation = 2.0f;
        float midLevel = -1.0f;
        float sideLevel = -1.0f;
    };

    /** Copies the 4096 (x, y) pairs of the scope ring into the buffer; returns the ring's write index. */
    using RingCopy = std::function<int (float*)>;
    /** Returns the ring's layout and stores the number of valid pairs through its argument. */
    using RingMode = std::function<int (int&)>;

    explicit Goniometer (RingCopy copyRingToUse = {}, RingMode getRingModeToUse = {});

    /** One refresh tick for a scopeView (0 DOTS, 1 TRANSFER, 2 LINE): view flags, ring copy, auto-gain,
        mid and side levels, correlation; repaints when anything drawn changed. Returns whether it did. */
    bool refreshFromRing (int scopeView);

    /** The view flags for a scopeView; the line view's buffers go when it is left. Returns whether a
        flag changed (the caller repaints). */
    bool setView (int scopeView);

    /** The processor's mono state; a change repaints. */
    void setMonoMode (bool mono);

    bool usesImageLook() const noexcept;
    /** The current look's design width; positions in its units are local pixels divided by
        getWidth() / designWidth(). */
    float designWidth() const noexcept;
    /** The scope's screen for the current look and view, in design units; the trace fills 0.94 of it. */
    Circle screenCircle() const noexcept;
    /** Whether a point in local pixels lies on the screen; nothing does on a scope of no width. */
    bool isOnScreen (juce::Point<float> local) const noexcept;
    /** Frame of the 20-frame correlation strip: 0..9 for 0..+1, 10..19 for 0..-1. */
    static int correlationFrameFor (float correlation, int frameCount);

    void paint (juce::Graphics& g) override;
    /** Renders the X-Y LINE trace into traceImage and draws it over the design space. */
    void renderScopeTrace (juce::Graphics& g, juce::Colour traceColour, juce::Point<float> centre, float radius,
                           float scale);

    DrawnScope drawnScope;
    /** "J294_meter_corellation.png" in 20 frames; empty in the vector look. */
    juce::Array<juce::Image> correlationFrames;
    RingCopy copyRing;
    RingMode getRingMode;
    int pointCount = ringSize;
    /** The ring copy: x0, y0, x1, y1, ... */
    std::array<float, 2 * ringSize> scopePoints {};
    int scopeWrite = 0;
    float midLevel = 0.0f;
    float sideLevel = 0.0f;
    bool isMono = false;
    bool isTransfer = false;
    bool isLine = false;

    // X-Y LINE buffers: they live while the line view is shown.
    std::vector<juce::Point<float>> tracePoints;
    std::vector<float> accumulation;
    std::vector<float> rowSums;
    std::vector<float> columnSums;
    juce::Image traceImage;
    juce::Rectangle<int> dirtyArea;

    // Dot-view layer: the dots' combined coverage, composited once instead of one fill per dot.
    std::vector<float> dotCoverage;
    juce::Image dotImage;
    juce::Rectangle<int> dotArea;

    std::array<juce::uint8, 1024> alphaCurve {};
    std::array<float, 1024> whiteCurve {};
    bool curvesReady = false;

    float scopeGain = 0.0f;
    float correlation = 0.0f;

private:
    /** Pair i of the ring, oldest first. */
    juce::Point<float> pair (int i) const noexcept;
    void releaseLineBuffers();
    void buildCurves();
    void paintFace (juce::Graphics& g, juce::Point<float> centre, float faceRadius, float radius) const;
    /** The dot layer's and the trace image's size: the design space at k pixels per unit, at least 4 x 4. */
    juce::Rectangle<int> layerBounds (float k) const;
    void paintDots (juce::Graphics& g, juce::Point<float> centre, float radius, float scale, bool rotate);
    void paintCorrelation (juce::Graphics& g, bool image) const;
    juce::Rectangle<int> depositTrace (float pixelRadius, juce::Point<float> pixelCentre);
    void blurAndToneMap (juce::Rectangle<int> area, int blurRadius, juce::Colour traceColour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Goniometer)
};
