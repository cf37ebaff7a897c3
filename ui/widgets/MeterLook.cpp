// Shared pieces of the meters' two looks.
#include "ui/widgets/MeterLook.h"

#include "BinaryData.h"
#include "ui/widgets/SkinFrames.h"
#include "ui/widgets/SkinImages.h"

#include <cmath>

// Points are kept in the order given. lookupCurve expects them sorted by x, and nothing here sorts
// them.
NeedleCurve makeNeedleCurve (std::initializer_list<juce::Point<float>> points)
{
    NeedleCurve curve;
    for (const auto& p : points)
        curve.add (p);
    return curve;
}

float lookupCurve (const NeedleCurve& curve, float x)
{
    if (curve.isEmpty())
        return 0.0f;

    const auto& first = curve.getReference (0);
    const auto& last = curve.getReference (curve.size() - 1);
    // Values at or beyond either end take that end point's y, so the needle stops at the curve's
    // extremes.
    if (x <= first.x)
        return first.y;
    if (x >= last.x)
        return last.y;

    // A linear search finds the first point at or past x. For example, with (0,0), (10,45),
    // (20,90) and x = 5, the result is 0 + 45 * 5 / 10 = 22.5.
    for (int i = 1; i < curve.size(); ++i)
    {
        const auto& hi = curve.getReference (i);
        if (hi.x >= x)
        {
            const auto& lo = curve.getReference (i - 1);
            const auto span = hi.x - lo.x;
            // Two points with the same x would give a zero span, so the upper point's y is
            // returned instead of dividing by it.
            return span > 0.0f ? lo.y + (hi.y - lo.y) * (x - lo.x) / span : hi.y;
        }
    }
    return last.y;
}

namespace MeterLook
{
MeterClock systemClock()
{
    return [] { return juce::Time::getMillisecondCounter(); };
}

juce::Array<juce::Image> cutStrip (const juce::Image& strip, int frameCount)
{
    juce::Array<juce::Image> frames;
    // frameCount is checked before the modulo, so a count of 0 never reaches the division.
    if (! strip.isValid() || frameCount <= 0 || strip.getHeight() % frameCount != 0)
        return frames;

    const auto frameHeight = strip.getHeight() / frameCount;
    if (frameHeight <= 0)
        return frames;

    frames.ensureStorageAllocated (frameCount);
    for (int i = 0; i < frameCount; ++i)
        frames.add (strip.getClippedImage ({ 0, i * frameHeight, strip.getWidth(), frameHeight }));
    return frames;
}

juce::Image embeddedImage (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    return LAFs::embeddedPicture (data, size);
}

int frameForAngle (float degrees, int frameCount)
{
    if (frameCount <= 0)
        return 0;
    // For example, 45 degrees with 31 frames gives 45 / 90 * 30 = 15. Angles outside 0..90 are
    // clamped to the first or last frame.
    const auto index = std::lround (degrees / 90.0f * (float) (frameCount - 1));
    return (int) juce::jlimit (0L, (long) frameCount - 1, index);
}

int needleFrame (const NeedleCurve& curve, float value, int frameCount)
{
    return frameForAngle (lookupCurve (curve, value), frameCount);
}

void drawFrame (juce::Graphics& g, const juce::Image& frame, juce::Rectangle<float> area)
{
    // Resets any opacity left by earlier drawing so the frame is drawn at full opacity.
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    LAFs::drawSkinPicture (g, frame, area);
}

float scaleAngle (float u)
{
    // u = 0.5 points straight up at 0 degrees; u = 0 gives -52 and u = 1 gives 52.
    return 104.0f * juce::jlimit (0.0f, 1.0f, u) - 52.0f;
}

juce::Point<float> polar (juce::Point<float> pivot, float radius, float degrees)
{
    const auto a = juce::degreesToRadians (degrees);
    // Screen y grows downward, so subtracting the cosine puts 0 degrees straight up, and 90
    // degrees lands to the pivot's right.
    return { pivot.x + radius * std::sin (a), pivot.y - radius * std::cos (a) };
}

void strokeArc (juce::Graphics& g, juce::Point<float> pivot, float radius, float fromDegrees,
                float toDegrees, float thickness, juce::Colour colour)
{
    juce::Path arc;
    // addCentredArc also measures angles clockwise from straight up, which matches polar and
    // scaleAngle.
    arc.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, juce::degreesToRadians (fromDegrees),
                       juce::degreesToRadians (toDegrees), true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (thickness));
}

void radialLine (juce::Graphics& g, juce::Point<float> pivot, float r0, float r1, float degrees,
                 float thickness)
{
    g.drawLine ({ polar (pivot, r0, degrees), polar (pivot, r1, degrees) }, thickness);
}

juce::Rectangle<float> boxAround (juce::Point<float> centre, float width, float height)
{
    return juce::Rectangle<float> (width, height).withCentre (centre);
}
} // namespace MeterLook
