// Drawing of every image of the skin; each function returns the finished strip at its exact size.
#pragma once

#include "Geometry.h"

#include <juce_graphics/juce_graphics.h>

namespace skingen
{
juce::Image drawKnobStrip (const KnobSpec& knob);
juce::Image drawLampButton (bool powerRed);
juce::Image drawLed (int width, bool red);
juce::Image drawPeakStrip (bool output, bool hold);
juce::Image drawCorrelationStrip();
juce::Image drawGaugeNeedles (bool measuredFromRight);
juce::Image drawVuNeedles (bool output);
juce::Image drawWheel();
juce::Image drawIcon (const juce::String& fileName, int width, int frameHeight, int frames);
juce::Image drawBackground();

// Pieces the background shares with the strips.
void paintLampLens (juce::Graphics& g, juce::Point<float> centre, float lensRadius, float bezelWidth,
                    juce::Colour hue, bool lit);
void paintCorrelationFrame (juce::Graphics& g, int frame);
void paintPeakSegments (juce::Graphics& g, bool output, int litCount, bool holdOnly);
} // namespace skingen
