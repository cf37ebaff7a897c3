// The four limit lamps (NEG. WARN, NEG. LIMIT, 125% MOD, L-R LIMIT) and the NEG. WARN threshold box.
#pragma once

#include "ui/widgets/MeterLook.h"

#include <array>

/** The editor hands it the read-and-clear limit events and the threshold's getter and setter, polls
    the events on its refresh tick (pollLimitEvents) and pushes the mono state (setMonoMode). The
    threshold box is dragged up or down (4 pixels per percent) and double-clicked back to 95. */
class LimitLamps : public juce::Component
{
public:
    enum Lamp
    {
        negWarnLamp = 0,
        negLimitLamp,
        over125Lamp,
        lrLimitLamp,
        lampCount
    };

    struct Sources
    {
        /** Each returns true once per event since its last call; the call clears it. */
        std::function<bool()> negWarnEvent;
        std::function<bool()> negLimitEvent;
        std::function<bool()> over125Event;
        std::function<bool()> lrLimitEvent;
        /** The NEG. WARN threshold in percent. */
        std::function<float()> getThreshold;
        std::function<void (float)> setThreshold;
    };

    static constexpr int minimumThreshold = 80;
    static constexpr int maximumThreshold = 95;
    static constexpr int defaultThreshold = 95;
    /** An event keeps its lamp lit this long: three refresh ticks. */
    static constexpr juce::uint32 litMs = 93;

    /** The looks' design widths: the skin's strip is 256 units across, the vector strip 34. */
    static constexpr float imageDesignWidth = 256.0f;
    static constexpr float vectorDesignWidth = 34.0f;

    explicit LimitLamps (Sources sources);

    /** One refresh tick: polls the events (L-R LIMIT not while mono); an event lights its lamp until
        now + 93 ms and calls onLampEvent; a lamp whose time has come goes out. Repaints when a lamp
        changed; returns whether it did. */
    bool pollLimitEvents (juce::uint32 now);

    /** The processor's mono state: entering mono puts the L-R LIMIT lamp out. */
    void setMonoMode (bool isMono);

    bool isLit (int lamp, juce::uint32 now) const noexcept;
    bool usesImageLook() const noexcept;
    /** The current look's design width; positions in its units are local pixels divided by
        getWidth() / designWidth(). */
    float designWidth() const noexcept;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** Called by pollLimitEvents with the lamp index when an event arrives. */
    std::function<void (int)> onLampEvent;
    /** "J294_led_RED.png" in 2 frames (unlit, lit). */
    juce::Array<juce::Image> lampFrames;
    /** "J294_wheel.png" in 16 frames, one per threshold 80..95. */
    juce::Array<juce::Image> wheelFrames;
    std::function<bool()> negWarnEvent;
    std::function<bool()> negLimitEvent;
    std::function<bool()> over125Event;
    std::function<bool()> lrLimitEvent;
    std::function<float()> getThreshold;
    std::function<void (float)> setThreshold;
    /** Millisecond times until which each lamp is lit; 0 = off. */
    std::array<juce::uint32, lampCount> litUntil {};
    bool monoMode = false;
    int warnThreshold;
    int dragStartThreshold = defaultThreshold;
    /** What the painting takes as the current time. */
    MeterClock clock = MeterLook::systemClock();

private:
    bool insideThresholdBox (juce::Point<float> position) const;
    void paintImage (juce::Graphics& g, juce::uint32 now);
    void paintVector (juce::Graphics& g, juce::uint32 now);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LimitLamps)
};
