// The knob panel ("Product surface"): eight knobs, POWER, the hidden Dump Info switch, captions and
// the MATCH lamp over the skin's background, in an image layout or, without the skin, a vector layout.
#pragma once

#include "processor/PluginProcessor.h"
#include "ui/widgets/ButtonLAF.h"
#include "ui/widgets/J294Slider.h"
#include "ui/widgets/MToggleButton.h"
#include "ui/widgets/SliderLAF.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

/** The editor adds the panel as an ordinary child; it reaches the processor only through its parameter
    tree's attachments, and everything else (match level, trim link, timer steps) comes from the editor.
    Message thread only. */
class PluginGUI : public juce::AudioProcessorEditor
{
public:
    /** The knobs in the order the panel holds them. */
    enum Knob
    {
        depthKnob,
        mismatchKnob,
        driveKnob,
        sagKnob,
        biasKnob,
        mixKnob,
        inputTrimKnob,
        outputTrimKnob,
        numKnobs
    };

    /** Draws the MATCH lamp as its dark or lit picture and never its text. */
    class LampLAF : public juce::LookAndFeel_V4
    {
    public:
        LampLAF() = default;
        ~LampLAF() override = default;

        juce::Image dark;
        juce::Image lit;
        std::function<bool()> isLit;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LampLAF)
    };

    /** A text button whose hit area can be a circle about its centre. */
    class LampButton : public juce::TextButton
    {
    public:
        using juce::TextButton::TextButton;
        ~LampButton() override = default;

        /** Above 0, the hit area is a circle of this factor times half the smaller side. */
        float hitRadius = 0.0f;

        bool hitTest (int x, int y) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LampButton)
    };

    /** MATCH lamp levels in dB: it lights at or above the first and goes dark at or below the second. */
    static constexpr float matchLightDb = 0.35f;
    static constexpr float matchDarkDb = 0.25f;
    /** The click blink: lit and dark phases of this length, for this long in all. */
    static constexpr juce::uint32 matchBlinkPhaseMs = 150;
    static constexpr juce::uint32 matchBlinkMs = 600;
    /** The output trim's range, which a MATCH click never leaves. */
    static constexpr double outputTrimLimitDb = 12.0;

    /** The design canvas in units: the panel spans it whole, and the editor lays the window out on it. */
    static constexpr float designWidth = 910.0f;
    static constexpr float designHeight = 505.0f;

    explicit PluginGUI (PluginProcessor&);
    ~PluginGUI() override;

    //==============================================================================
    J294Slider& getKnob (Knob knob) noexcept { return knobs[static_cast<size_t> (knob)]->knob; }
    LAFs::SliderLAF& getKnobLook (Knob knob) noexcept { return knobs[static_cast<size_t> (knob)]->look; }
    /** The caption of a knob (shown in the vector layout only). */
    juce::Label& getCaption (Knob knob) noexcept;
    /** POWER (bound to Bypass), the hidden Dump Info switch and the MATCH lamp. */
    MToggleButton& getPowerButton() noexcept { return powerButton; }
    MToggleButton& getInfoDumpButton() noexcept { return infoDumpButton; }
    LampButton& getMatchButton() noexcept { return matchButton; }

    /** Whether the skin's background decoded; fixed for the panel's life. */
    bool usesImageLayout() const noexcept { return background.isValid(); }

    /** Bit of the first knob under the mouse (or held), tested Drive, Sag, Bias, Tube Mismatch,
        Input Trim, Output Trim, Mix, Depth (bits 1 to 128 in that order); 0 for none. */
    int hoveredKnobBit() const;

    /** Marks the neutralised knobs from a neutralise mask. Only Drive, Sag, Bias, Mix and the two
        trims show it; Depth and Tube Mismatch are neutralised in the audio path without an overlay. */
    void setNeutralisedKnobs (int mask);

    /** One fade step of every knob's value read-out; called by the editor's timer. */
    void updateValueLabels();
    void updateValueLabels (juce::uint32 nowMs);

    /** One step of the MATCH lamp: level hysteresis and the blink after a click. */
    void updateMatchLamp();
    void updateMatchLamp (juce::uint32 nowMs);

    /** The match level getter (dB by which the output lies below the input) and the notifier called
        after a MATCH click applied it; replaces earlier callbacks. */
    void setMatchCallbacks (std::function<float()> matchLevel, std::function<void()> onMatchApplied);

    /** Both trim knobs report every value change to onTrimChanged, and run onTrimsReset after their own
        reset when double-clicked with Shift. */
    void wireTrimGestures (std::function<void (juce::Slider*)> onTrimChanged, std::function<void()> onTrimsReset);

    /** The millisecond counter used for fades and the blink; tests replace it. */
    void setClock (std::function<juce::uint32()> newClock);

    /** The Mix legend box under a panel point: 0 (minimum), 1 (maximum) or -1; image layout only. */
    int mixLegendAt (juce::Point<int> position) const;

    bool isMatchLit() const noexcept { return matchLit; }
    bool isMatchBlinkOn() const noexcept { return matchBlinkOn; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct KnobGroup
    {
        KnobGroup (int lookId, const juce::String& parameterId) : look (lookId), knob (parameterId) {}

        LAFs::SliderLAF look;
        J294Slider knob;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    juce::Rectangle<int> toPixels (juce::Rectangle<float> design) const;
    void layoutImage();
    void layoutVector();
    void applyMatch();

    PluginProcessor& processorRef;
    juce::Image background;
    std::array<std::unique_ptr<KnobGroup>, numKnobs> knobs;
    LAFs::ButtonLAF powerLook { 1 };
    MToggleButton powerButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> powerAttachment;
    LAFs::ButtonLAF infoDumpLook { 0 };
    MToggleButton infoDumpButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> infoDumpAttachment;
    std::array<juce::Label, numKnobs> captions;
    LampLAF lampLook;
    bool matchBlinkOn = false;
    LampButton matchButton { "MATCH" };
    std::function<float()> matchLevel;
    std::function<void()> onMatchApplied;
    bool matchLit = false;
    juce::uint32 matchClickMs = 0;
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginGUI)
};
