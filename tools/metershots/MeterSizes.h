// Each meter's size in design units in its vector and image looks, and its placing at the 1820 x 1010
// window. Shared by the meter render tool and the meter benchmark, so both draw what the editor shows.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace metershots
{
// 1820 / 910 design units: two pixels per design unit.
constexpr float windowScale = 2.0f;

struct DesignSize
{
    float width, height;
};

/** The vector look's own design space, and the size at which the image look draws the skin's frames. */
struct MeterSizes
{
    DesignSize vector, image;
};

// Every needle gauge draws the skin's needle strips at one frame size.
constexpr DesignSize needleFrameSize { 83.0f, 86.0f };

constexpr MeterSizes toleranceFaceSizes { { 96.0f, 68.0f }, needleFrameSize };
constexpr MeterSizes sagMeterSizes { { 146.0f, 118.0f }, needleFrameSize };
constexpr MeterSizes modulationMeterSizes { { 198.0f, 118.0f }, needleFrameSize };
constexpr MeterSizes limitLampsSizes { { 34.0f, 200.0f }, { 128.0f, 37.5f } };
constexpr MeterSizes vuMeterSizes { { 196.0f, 114.0f }, { 220.0f, 145.0f } };
constexpr MeterSizes goniometerSizes { { 200.0f, 200.0f }, { 212.5f, 232.5f } };

/** Sizes the meter for its look at the window's scale. */
inline void place (juce::Component& meter, const MeterSizes& sizes, bool imageLook)
{
    const auto size = imageLook ? sizes.image : sizes.vector;
    meter.setSize (juce::roundToInt (size.width * windowScale), juce::roundToInt (size.height * windowScale));
}
} // namespace metershots
