// The twin-needle VU meter: input and output needles on one scale, peak strips with holds, the peak
// numbers with the output's over blink, the CAL selector and the rail mark.
#pragma once

#include "ui/widgets/MeterLook.h"

#include <array>

/** A level the way the peak numbers show it: one decimal, rounded half away from zero, with "+"
    in front of zero (a rounded -0.0 included) and positive values: -0.04 -> "+0.0", -0.26 -> "-0.3". */
juce::String formatSignedOneDecimal (double value);

/** Holds no processor: the editor sets the seven getters and setters, calls stepVuBallistics on every
    refresh tick and, with the skin in use, loadImages. Clicks reset the peak holds and numbers and
    select the CAL reference. */
class VuBridge : public juce::Component
{
public:
    /** The CAL references, dBFS, in selection order. */
    static constexpr std::array<float, 4> calValues { -18.0f, -14.0f, -10.0f, -6.0f };
    /** The looks' design widths: the skin's bridge is 440 units across, the vector bridge 196. */
    static constexpr float imageDesignWidth = 440.0f;
    static constexpr float vectorDesignWidth = 196.0f;

    /** Order of drawnState. */
    enum DrawnValue
    {
        drawnNeedleIn = 0,
        drawnNeedleOut,
        drawnPeakBarIn,
        drawnPeakBarOut,
        drawnHoldIn,
        drawnHoldOut,
        drawnNumberIn,
        drawnNumberOut,
        drawnCalibration,
        drawnRail,
        drawnOverBlink,
        drawnValueCount
    };

    struct Needle
    {
        float position = 0.0f; // 0 = left stop, 1 = right stop
        float velocity = 0.0f; // positions per second
    };

    /** Loads images by resource name ("J294_needle_VU_IN_png"); an invalid image when it is missing. */
    using ImageSource = std::function<juce::Image (const char* resourceName)>;

    VuBridge();

    /** Loads and cuts the seven strips from the embedded images, then repaints. */
    void loadImages();
    /** The same from another image source (a test's synthetic strips, a render tool's stand-ins). */
    void loadImages (const ImageSource& imageNamed);

    /** Frames of a strip by resource name and frame count; none when it is missing. */
    using FrameSource = std::function<juce::Array<juce::Image> (const char* resourceName, int frameCount)>;
    /** Takes the seven strips' frames from the source (the skin's frames decoded on demand), then
        repaints. */
    void loadFrames (const FrameSource& framesNamed);

    /** One ballistics step of 1/30 s: needles, peak bars, holds, numbers, over blink and rail.
        Repaints only when a drawn value moved by more than 1e-4; returns whether it did. */
    bool stepVuBallistics();

    bool usesImageLook() const noexcept;
    /** The current look's design width; positions in its units are local pixels divided by
        getWidth() / designWidth(). */
    float designWidth() const noexcept;
    /** The CAL reference in use: getCalibration's value, -18 without it. */
    float calibration() const;

    /** Frame of an n-frame needle strip for a needle position. */
    static int needleFrameFor (float position, int frameCount);
    /** Frame of an n-frame peak strip for a level in dBFS: -20..0 dBFS over frames 0..19. */
    static int peakFrameFor (float levelDb, int frameCount);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::array<float, drawnValueCount> drawnState;

    juce::Array<juce::Image> needleInFrames;
    juce::Array<juce::Image> needleOutFrames;
    juce::Array<juce::Image> peakInFrames;
    juce::Array<juce::Image> peakOutFrames;
    juce::Array<juce::Image> holdInFrames;
    juce::Array<juce::Image> holdOutFrames;
    juce::Array<juce::Image> calLedFrames;

    /** Linear RMS of the input and the output. */
    std::function<float()> getInputLevel;
    std::function<float()> getOutputLevel;
    /** The CAL reference in dBFS: the input level that reads 0 VU. */
    std::function<float()> getCalibration;
    std::function<void (float)> setCalibration;
    /** Linear peaks since the previous call; the call clears them. */
    std::function<float()> takeInputPeak;
    std::function<float()> takeOutputPeak;
    /** The input level in dBFS at which the transmitter reaches full modulation. */
    std::function<float()> getRailLevel;

    Needle needleIn;
    Needle needleOut;
    float peakBarIn = -120.0f;
    float peakBarOut = -120.0f;
    float peakHoldIn = -120.0f;
    float peakHoldOut = -120.0f;
    float peakNumberIn = -120.0f;
    float peakNumberOut = -120.0f;
    juce::uint32 holdInTime = 0;
    juce::uint32 holdOutTime = 0;
    juce::uint32 numberInTime = 0;
    juce::uint32 numberOutTime = 0;

    /** What the ballistics, the blink and the clicks take as the current time. */
    MeterClock clock = MeterLook::systemClock();

private:
    juce::uint32 now() const;
    void resetInputPeaks();
    void resetOutputPeaks();
    void paintImage (juce::Graphics& g);
    void paintVector (juce::Graphics& g);
    void clickImage (juce::Point<float> p);
    void clickVector (juce::Point<float> p, bool rightButton);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuBridge)
};
