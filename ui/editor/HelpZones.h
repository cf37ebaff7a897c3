// The help line's texts for the parts of the four meters that explain zone by zone. Positions are in
// the meter's own design units (the mouse position divided by the meter's scale).
#pragma once

#include "ui/widgets/Goniometer.h"
#include "ui/widgets/LimitLamps.h"
#include "ui/widgets/ModulationMeter.h"
#include "ui/widgets/VuBridge.h"

#include <juce_graphics/juce_graphics.h>

namespace helpzones
{
/** The design widths the local mouse position is scaled to, per look: the meters' own. */
constexpr float modulationImageWidth = ModulationMeter::imageDesignWidth;
constexpr float modulationDrawnWidth = ModulationMeter::vectorDesignWidth;
constexpr float lampsImageWidth = LimitLamps::imageDesignWidth;
constexpr float lampsDrawnWidth = LimitLamps::vectorDesignWidth;
constexpr float vuImageWidth = VuBridge::imageDesignWidth;
constexpr float vuDrawnWidth = VuBridge::vectorDesignWidth;
constexpr float goniometerImageWidth = Goniometer::imageDesignWidth;
constexpr float goniometerDrawnWidth = Goniometer::vectorDesignWidth;

/** The mouse position in a meter's design units; unscaled for a meter of no width. */
juce::Point<float> toDesignUnits (juce::Point<int> mouseInEditor, juce::Rectangle<int> meterBounds, float designWidth);

/** angleAt85 and angleAt100: the image look's needle angles for 85 % and 100 % modulation. */
juce::String modulationMeterText (juce::Point<float> p, bool imageLook, float angleAt85, float angleAt100);

/** Empty over the parts of the lamps panel that no lamp explains; the L-R LIMIT lamp says nothing in mono. */
juce::String limitLampsText (juce::Point<float> p, bool imageLook, bool mono);

juce::String vuMeterText (juce::Point<float> p, bool imageLook);

/** The view flags are the goniometer's own. */
juce::String goniometerText (juce::Point<float> p, bool imageLook, bool mono, bool transfer, bool line);
} // namespace helpzones
