// Shared pieces of the meters' two looks: needle curves, strip cutting (the knob and switch looks cut
// their strips with it too), frame drawing, scale geometry and the injectable millisecond clock that
// holds, blinks, lamp times and fades read.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>

/** A needle curve: (value, needle angle in degrees 0..90) points sorted by value. */
using NeedleCurve = juce::Array<juce::Point<float>>;

/** A curve from its points, (value, degrees). */
NeedleCurve makeNeedleCurve (std::initializer_list<juce::Point<float>> points);

/** 0 for an empty curve; the end values outside the curve; linear interpolation inside it. */
float lookupCurve (const NeedleCurve& curve, float x);

/** The clock that time-dependent widget logic reads: a juce::Time::getMillisecondCounter stand-in. */
using MeterClock = std::function<juce::uint32()>;

namespace MeterLook
{
/** The clock widgets use unless a test or tool injects its own. */
MeterClock systemClock();

/** Cuts a vertical strip from top to bottom into frames of equal height, each the full width. An
    invalid image, or one whose height is not a multiple of the frame count, gives no frames. */
juce::Array<juce::Image> cutStrip (const juce::Image& strip, int frameCount);

/** An embedded PNG by its resource name ("J294_needle_SQ1_png"); invalid when it is not embedded. */
juce::Image embeddedImage (const char* resourceName);

/** The frame of a strip that shows an angle of 0..90 degrees: nearest of 0..frameCount - 1. */
int frameForAngle (float degrees, int frameCount);

/** The needle frame for a value: its angle on the curve, then the nearest frame. */
int needleFrame (const NeedleCurve& curve, float value, int frameCount);

/** Draws an image stretched over the rectangle at full opacity with high resampling quality. */
void drawFrame (juce::Graphics& g, const juce::Image& frame, juce::Rectangle<float> area);

/** The vector gauges' arc: u (0..1 along the scale, clamped) as degrees from straight up, -52..52. */
float scaleAngle (float u);

/** The point at radius r from the pivot at an angle in degrees, clockwise from straight up. */
juce::Point<float> polar (juce::Point<float> pivot, float radius, float degrees);

/** An arc about the pivot between two angles in degrees, stroked in the colour. */
void strokeArc (juce::Graphics& g, juce::Point<float> pivot, float radius, float fromDegrees,
                float toDegrees, float thickness, juce::Colour colour);

/** A radial line from radius r0 to r1 at the angle. */
void radialLine (juce::Graphics& g, juce::Point<float> pivot, float r0, float r1, float degrees,
                 float thickness);

/** A rectangle of the given size centred on the point. */
juce::Rectangle<float> boxAround (juce::Point<float> centre, float width, float height);
} // namespace MeterLook
