// The look of one panel knob: a frame of its rendered filmstrip, or a vector knob without the strip.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace LAFs
{
/** Knob geometry shared by the knob and toggle looks: the control's size and how its picture sits in it. */
struct KnobGeometry
{
    float imageWidth = 0.0f, imageHeight = 0.0f;
    float drawWidth = 0.0f, drawHeight = 0.0f;
    float pivotX = 0.0f, pivotY = 0.0f;

    /** Non-positive draw sizes fall back to the image size, non-positive pivots to its centre. */
    void set (float imageW, float imageH, float drawW, float drawH, float pivotXIn, float pivotYIn) noexcept;
};

class SliderLAF : public juce::LookAndFeel_V4
{
public:
    /** Frames of every knob strip; a strip whose height does not divide into them is not used. */
    static constexpr int framesPerStrip = 141;

    /** knobId 1..8 selects the filmstrip; any other id draws the vector knob. */
    explicit SliderLAF (int knobId);
    ~SliderLAF() override = default;

    /** The embedded file name of a knob id's filmstrip, or empty for an unknown id. */
    static juce::String filmstripFileName (int knobId);

    /** Frame shown at slider position p (0..1) for a strip of numFrames: nearest, ties to even. */
    static int frameIndexFor (double sliderPos, int numFrames) noexcept;

    void loadKnobFilmstrip();
    void setKnobGeometry (float imageWidth, float imageHeight, float drawWidth, float drawHeight,
                          float pivotX, float pivotY);

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    const int knobId;
    juce::Array<juce::Image> frames;
    KnobGeometry geometry;

private:
    void drawVectorKnob (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                         float startAngle, float endAngle, juce::Slider&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLAF)
};
} // namespace LAFs
