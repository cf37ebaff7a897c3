// The stereo scope with its three views, the mid/side cross and the correlation bar.
#include "ui/widgets/Goniometer.h"

#include "ui/widgets/PanelPalette.h"

#include <cmath>

namespace
{
// Centre of the image look's screen, in its design units.
const juce::Point<float> imageCentre { 212.0f, 207.0f };
// The trace fills 0.94 of the screen's radius in both looks; the image look's trace circle is given,
// its screen (which takes the view-stepping clicks) follows from it.
constexpr float imageRadius = 162.0f;
constexpr float traceFill = 0.94f;
// The image screen is a little larger than the trace circle: 162 / 0.94 ≈ 172.3. That screen is
// the area `isOnScreen` tests.
constexpr float imageScreenRadius = imageRadius / traceFill;
// The vector screen sits 8 units inside a face of 192 units, or of 172 in the stereo X-Y views, which
// leave room for the correlation bar under it.
constexpr float vectorFaceFull = 192.0f;
// Vector screen radius is face/2 − inset: 192 gives 88, and 172 gives 78 in the stereo X-Y views.
constexpr float vectorFaceStereo = 172.0f;
constexpr float vectorScreenInset = 8.0f;
const juce::Colour traceColour { 0xff6fe89a };
const juce::Colour crossColour { 0xffb9f7cf };
const juce::Colour faceFill { 0xff23201c };
const juce::Colour screenFill { 0xff141812 };

constexpr float rotation = 0.70710677f; // 1 / sqrt 2: left/right to mid/side
// Auto-gain: the loudest pair reaches 0.8 of the circle, within 0.8x..40x; falls fast, rises slowly.
constexpr float gainTargetFill = 0.8f;
constexpr float minimumGain = 0.8f;
constexpr float maximumGain = 40.0f;
// Applied once per refresh: the gain moves half way to a lower target but only 3% of the way to a
// higher one.
constexpr float gainFallRate = 0.5f;
constexpr float gainRiseRate = 0.03f;
// At or below this peak the gain is left as it is, so silence doesn't drive it to the maximum.
constexpr float silentPeak = 0.001f;
constexpr float correlationRate = 0.3f;
// The line view's weights and blur were tuned for a trace radius of 312 pixels.
constexpr float referenceRadiusPixels = 312.0f;
// Tone-map tables have 1024 entries covering accumulated levels from 0 to 8.
constexpr int curveSize = 1024;
constexpr float curveRange = 8.0f;

// Compares every field that affects the drawing; any difference forces a repaint even when the
// view is unchanged.
bool differs (const Goniometer::DrawnScope& a, const Goniometer::DrawnScope& b)
{
    return a.writeIndex != b.writeIndex || a.pointCount != b.pointCount || a.gain != b.gain
        || a.correlation != b.correlation || a.midLevel != b.midLevel || a.sideLevel != b.sideLevel;
}

/** Pulls a point lying outside the circle back onto it. */
juce::Point<float> ontoCircle (juce::Point<float> p, juce::Point<float> centre, float radius)
{
    const auto d = p - centre;
    const auto length = std::sqrt (d.x * d.x + d.y * d.y);
    // Example: with radius 10 and centre at the origin, (20, 0) becomes (10, 0), while (3, 4) is
    // returned unchanged.
    return length > radius ? centre + d * (radius / length) : p;
}
} // namespace

Goniometer::Goniometer (RingCopy copyRingToUse, RingMode getRingModeToUse)
    : copyRing (std::move (copyRingToUse)), getRingMode (std::move (getRingModeToUse))
{
    // The scope takes no clicks, so clicks pass to whatever lies behind it.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

// `i` counts from the oldest pair: 0 is the slot at the write index, and ringSize − 1 is the
// newest. The mask wraps the index, which only works while ringSize is a power of two.
juce::Point<float> Goniometer::pair (int i) const noexcept
{
    const auto index = (size_t) ((scopeWrite + i) & (ringSize - 1));
    return { scopePoints[2 * index], scopePoints[2 * index + 1] };
}

// Swapping with empty vectors frees their memory; `clear` would keep the capacity.
void Goniometer::releaseLineBuffers()
{
    traceImage = {};
    std::vector<juce::Point<float>>().swap (tracePoints);
    std::vector<float>().swap (accumulation);
    std::vector<float>().swap (rowSums);
    std::vector<float>().swap (columnSums);
    dirtyArea = {};
}

// Only the transfer and line flags matter, so every other view maps to neither. The function
// returns true only when a flag changed, and leaving the line view frees its buffers.
bool Goniometer::setView (int scopeView)
{
    const auto transfer = scopeView == transferView;
    const auto line = scopeView == xyLineView;
    if (transfer == isTransfer && line == isLine)
        return false;

    if (isLine && ! line)
        releaseLineBuffers();
    isTransfer = transfer;
    isLine = line;
    return true;
}

bool Goniometer::refreshFromRing (int scopeView)
{
    bool changed = setView (scopeView);

    if (copyRing)
    {
        pointCount = ringSize;
        if (getRingMode)
        {
            // When the ring's layout doesn't match what this mode displays, no points are used.
            // This keeps data laid out for another mode off the screen.
            const auto expected = isMono ? monoTransferLayout : (isTransfer ? midTransferLayout : stereoOutputLayout);
            int count = 0;
            const auto mode = getRingMode (count);
            pointCount = mode == expected ? juce::jlimit (0, ringSize, count) : 0;
        }
        // Masked, so that a stray index can never address outside the copy.
        scopeWrite = copyRing (scopePoints.data()) & (ringSize - 1);
        // Non-finite samples become 0, so the sums, the peak and the gain below stay finite.
        for (auto& v : scopePoints)
            if (! std::isfinite (v))
                v = 0.0f;
    }

    double peak = 0.0, sumMid = 0.0, sumSide = 0.0, sumXX = 0.0, sumYY = 0.0, sumXY = 0.0;
    // Only the newest `pointCount` pairs are measured, the same range that gets drawn.
    for (int i = ringSize - pointCount; i < ringSize; ++i)
    {
        const auto p = pair (i);
        const double x = p.x, y = p.y;
        peak = juce::jmax (peak, std::abs (x), std::abs (y));
        const auto mid = (x + y) * rotation;
        const auto side = (x - y) * rotation;
        sumMid += mid * mid;
        sumSide += side * side;
        sumXX += x * x;
        sumYY += y * y;
        sumXY += x * y;
    }

    // The target is roughly 0.8 / peak, because rotation × 1.4142 ≈ 1. A peak of 0.5 gives 1.6,
    // and a peak of 0.01 gives 80, clamped to 40. The first measurement sets the gain outright.
    // After that, a gain of 1.6 with a target of 0.8 becomes 1.2 on the next refresh.
    if (peak > silentPeak)
    {
        const auto target = juce::jlimit (minimumGain, maximumGain,
                                          gainTargetFill / juce::jmax (0.001f, (float) peak * rotation * 1.4142f));
        if (scopeGain <= 0.0f)
            scopeGain = target;
        else
            scopeGain += (target - scopeGain) * (target < scopeGain ? gainFallRate : gainRiseRate);
    }

    if (pointCount > 0)
    {
        // RMS of the mid and side signals, which drive the arms of the cross.
        midLevel = (float) std::sqrt (sumMid / pointCount);
        sideLevel = (float) std::sqrt (sumSide / pointCount);
        const auto root = std::sqrt (sumXX * sumYY);
        // The correlation is sum(xy) / sqrt(sum(xx) × sum(yy)) with no mean removed, then smoothed
        // by 0.3 per refresh. When either channel is near silent the previous value is kept.
        if (root > 1.0e-9)
            correlation += ((float) (sumXY / root) - correlation) * correlationRate;
    }
    else
    {
        midLevel = 0.0f;
        sideLevel = 0.0f;
    }

    // A repaint follows only when the view or one of these drawn values changed.
    const DrawnScope now { scopeWrite, pointCount, scopeGain, correlation, midLevel, sideLevel };
    if (differs (now, drawnScope))
    {
        drawnScope = now;
        changed = true;
    }

    if (changed)
        repaint();
    return changed;
}

// The ring layout expected in mono is only checked again at the next `refreshFromRing`.
void Goniometer::setMonoMode (bool mono)
{
    if (mono == isMono)
        return;
    isMono = mono;
    repaint();
}

bool Goniometer::usesImageLook() const noexcept
{
    // The image look is in use exactly when correlation frames are loaded.
    return ! correlationFrames.isEmpty();
}

float Goniometer::designWidth() const noexcept
{
    return usesImageLook() ? imageDesignWidth : vectorDesignWidth;
}

Goniometer::Circle Goniometer::screenCircle() const noexcept
{
    if (usesImageLook())
        return { imageCentre, imageScreenRadius };
    // Stereo X-Y in the vector look raises the centre to y = 90 and uses the smaller face, leaving
    // the bottom for the correlation bar.
    const auto stereoXY = ! isMono && ! isTransfer;
    const auto face = stereoXY ? vectorFaceStereo : vectorFaceFull;
    return { { 100.0f, stereoXY ? 90.0f : 100.0f }, face / 2.0f - vectorScreenInset };
}

bool Goniometer::isOnScreen (juce::Point<float> local) const noexcept
{
    // A zero width would divide by zero in the scale below.
    if (getWidth() < 1)
        return false;
    // The local point is converted to design units: a 400-pixel-wide component with a design width
    // of 200 has s = 2.
    const auto s = (float) getWidth() / designWidth();
    const auto screen = screenCircle();
    return std::hypot (local.x / s - screen.centre.x, local.y / s - screen.centre.y) <= screen.radius;
}

// Non-negative correlation picks frames 0 to 9 (+1 gives 9), and negative correlation picks 10 to
// 19 (−1 gives 19). For example, c = 0.5 gives lround(4.5) = 5, and c = −0.5 gives 15. The result
// is capped at the last frame.
int Goniometer::correlationFrameFor (float c, int frameCount)
{
    if (frameCount <= 0)
        return 0;
    const auto frame = c >= 0.0f ? juce::jlimit (0L, 9L, std::lround (9.0f * c))
                                 : 10L + juce::jlimit (0L, 9L, std::lround (-9.0f * c));
    return juce::jmin ((int) frame, frameCount - 1);
}

void Goniometer::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0 || ! copyRing)
        return;

    const auto image = usesImageLook();
    // From here on everything is drawn in design units, scaled to the component's width.
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / designWidth()));

    const auto stereoXY = ! isMono && ! isTransfer;
    const auto screen = screenCircle();
    const auto centre = screen.centre;
    // The image look's trace radius is fixed. The vector look's is 0.94 of its screen: 88 gives
    // 82.72.
    const auto radius = image ? imageRadius : traceFill * screen.radius;
    if (! image)
        paintFace (g, centre, screen.radius, radius);

    // A sample of amplitude 1 / gain lands on the edge of the circle. Before any gain is measured,
    // amplitude 1 does.
    const auto scale = scopeGain > 0.0f ? scopeGain * radius : radius;
    // The line view is drawn only in stereo X-Y; mono and transfer always show dots.
    if (isLine && stereoXY)
        renderScopeTrace (g, traceColour, centre, radius, scale);
    else
        paintDots (g, centre, radius, scale, stereoXY);

    if (stereoXY)
    {
        // Each arm is 1.6 × scale × RMS level, clamped to the trace radius.
        const auto vertical = juce::jlimit (0.0f, radius, 1.6f * scale * midLevel);
        const auto horizontal = juce::jlimit (0.0f, radius, 1.6f * scale * sideLevel);
        g.setColour (crossColour.withAlpha (0.35f));
        g.drawLine ({ centre.x, centre.y - vertical, centre.x, centre.y + vertical }, 2.2f);
        g.drawLine ({ centre.x - horizontal, centre.y, centre.x + horizontal, centre.y }, 2.2f);
        paintCorrelation (g, image);
    }
}

void Goniometer::paintFace (juce::Graphics& g, juce::Point<float> centre, float faceRadius, float radius) const
{
    g.setColour (faceFill);
    g.fillRoundedRectangle ({ 4.0f, 4.0f, 192.0f, 192.0f }, 8.0f);

    const auto screen = MeterLook::boxAround (centre, 2.0f * faceRadius, 2.0f * faceRadius);
    g.setColour (screenFill);
    g.fillEllipse (screen);
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.drawEllipse (screen, 1.5f);

    g.setColour (juce::Colours::white.withAlpha (0.13f));
    g.drawLine ({ centre.x, centre.y - radius, centre.x, centre.y + radius }, 1.0f);
    g.drawLine ({ centre.x - radius, centre.y, centre.x + radius, centre.y }, 1.0f);
    // The diagonals reach 0.7 of the radius, about where the 45° lines meet the circle.
    const auto d = 0.7f * radius;
    g.drawLine ({ centre.x - d, centre.y - d, centre.x + d, centre.y + d }, 0.5f);
    g.drawLine ({ centre.x - d, centre.y + d, centre.x + d, centre.y - d }, 0.5f);

    g.setColour (juce::Colours::white.withAlpha (0.08f));
    for (const auto f : { 0.25f, 0.5f, 0.75f })
        g.drawEllipse (MeterLook::boxAround (centre, 2.0f * f * radius, 2.0f * f * radius), 0.6f);
}

namespace
{
/** Adds a square of the given alpha over a coverage layer ("over" blending of one colour only
    accumulates coverage), with exact area coverage at its edges; grows the touched bounds. */
void splatSquare (float* coverage, int width, int height, juce::Point<float> centre, float half, float alpha,
                  juce::Rectangle<int>& touched)
{
    // Example: centre (10.5, 5.5) with half 0.9 spans x 9.6 to 11.4. Columns 9, 10 and 11 receive
    // 0.4, 1 and 0.4 of the alpha horizontally.
    const auto x0 = centre.x - half, x1 = centre.x + half;
    const auto y0 = centre.y - half, y1 = centre.y + half;
    const auto left = juce::jmax (0, (int) std::floor (x0));
    const auto right = juce::jmin (width, (int) std::ceil (x1));
    const auto top = juce::jmax (0, (int) std::floor (y0));
    const auto bottom = juce::jmin (height, (int) std::ceil (y1));
    if (left >= right || top >= bottom)
        return;

    for (int y = top; y < bottom; ++y)
    {
        const auto coverY = juce::jmin (y1, (float) (y + 1)) - juce::jmax (y0, (float) y);
        float* row = coverage + y * width;
        for (int x = left; x < right; ++x)
        {
            const auto coverX = juce::jmin (x1, (float) (x + 1)) - juce::jmax (x0, (float) x);
            auto& a = row[x];
            // Each new deposit covers only what is still uncovered, so coverage never exceeds 1.
            // Two deposits of 0.5 give 0.75.
            a += alpha * coverX * coverY * (1.0f - a);
        }
    }
    touched = touched.isEmpty() ? juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom)
                                : touched.getUnion (juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom));
}
} // namespace

// `k` already includes the scale added in `paint`, so design width × k is the component's physical
// width. The height follows the component's aspect ratio, and neither side drops below 4. For
// example, a design width of 200 on a 400×300 component at display scale 1 gives k = 2 and a
// 400×300 layer.
juce::Rectangle<int> Goniometer::layerBounds (float k) const
{
    const auto width = designWidth();
    const auto height = width * (float) getHeight() / (float) juce::jmax (getWidth(), 1);
    return { juce::jmax (4, juce::roundToInt (width * k)), juce::jmax (4, juce::roundToInt (height * k)) };
}

void Goniometer::paintDots (juce::Graphics& g, juce::Point<float> centre, float radius, float scale, bool rotate)
{
    // The layer has the component's physical pixel size, like the line view's trace image.
    const auto k = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto layer = layerBounds (k);
    const auto width = layer.getWidth(), height = layer.getHeight();
    if (! dotImage.isValid() || dotImage.getWidth() != width || dotImage.getHeight() != height)
    {
        dotImage = juce::Image (juce::Image::ARGB, width, height, true);
        dotCoverage.assign ((size_t) (width * height), 0.0f);
        dotArea = {};
    }

    // Only the area touched last frame is cleared; coverage elsewhere is already zero.
    for (int y = dotArea.getY(); y < dotArea.getBottom(); ++y)
        std::fill_n (dotCoverage.begin() + (y * width + dotArea.getX()), dotArea.getWidth(), 0.0f);

    juce::Rectangle<int> touched;
    juce::Point<float> previous;
    for (int i = ringSize - pointCount; i < ringSize; ++i)
    {
        const auto p = pair (i);
        // When rotated, side (L−R) runs along x and mid (L+R) up y. Mono and transfer plot the raw
        // pair.
        auto dot = rotate ? juce::Point<float> ((p.x - p.y) * rotation * scale, (p.x + p.y) * rotation * scale)
                          : juce::Point<float> (p.x * scale, p.y * scale);
        const auto length = dot.getDistanceFromOrigin();
        if (length > radius)
            dot *= radius / length;

        // Slow movement is bright, fast jumps are dim.
        const auto brightness = i == ringSize - pointCount
                                    ? 1.0f
                                    : juce::jlimit (0.25f, 1.0f, 1.0f / (dot.getDistanceFrom (previous) / (0.1f * radius) + 1.0f));
        previous = dot;

        // Age runs from 0 for the oldest pair to nearly 1 for the newest. Alpha grows with its
        // square: 0.85 for the newest, about 0.21 at half age.
        const auto age = (float) i / (float) ringSize;
        const auto alpha = 0.85f * age * age * brightness;
        // Y is flipped so positive values go up, and the point is scaled into layer pixels.
        const juce::Point<float> at { (centre.x + dot.x) * k, (centre.y - dot.y) * k };
        // Only the newest 30% of dots get a wider, faint halo.
        if (age > 0.7f)
            splatSquare (dotCoverage.data(), width, height, at, 2.0f * k, 0.22f * alpha, touched);
        splatSquare (dotCoverage.data(), width, height, at, 0.9f * k, alpha, touched);
    }

    // Only this frame's dots are composited, so only their pixels are rewritten; pixels left over from
    // earlier frames are never drawn before a later frame that covers them rewrites them.
    dotArea = touched;
    if (touched.isEmpty())
        return;

    const auto colour = traceColour.getPixelARGB();
    {
        juce::Image::BitmapData pixels (dotImage, touched.getX(), touched.getY(), touched.getWidth(),
                                        touched.getHeight(), juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < touched.getHeight(); ++y)
        {
            auto* out = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
            const float* in = dotCoverage.data() + (touched.getY() + y) * width + touched.getX();
            for (int x = 0; x < touched.getWidth(); ++x)
            {
                auto pixel = colour;
                // The colour is premultiplied by the rounded coverage, so coverage 0.5 gives alpha
                // 128.
                pixel.multiplyAlpha (juce::jlimit (0, 255, (int) (in[x] * 255.0f + 0.5f)));
                out[x] = pixel;
            }
        }
    }

    g.setOpacity (1.0f);
    // The clipped layer is drawn back in design units by dividing by `k`.
    g.drawImage (dotImage.getClippedImage (touched),
                 { (float) touched.getX() / k, (float) touched.getY() / k, (float) touched.getWidth() / k,
                   (float) touched.getHeight() / k });
}

void Goniometer::paintCorrelation (juce::Graphics& g, bool image) const
{
    if (image)
    {
        MeterLook::drawFrame (g, correlationFrames.getReference (correlationFrameFor (correlation, correlationFrames.size())),
                              correlationMeterArea);
        return;
    }

    g.setColour (screenFill);
    g.fillRoundedRectangle ({ 24.0f, 178.0f, 152.0f, 14.0f }, 3.0f);
    // The bar grows from x = 100 at 74 units per unit of correlation. For example, c = −0.5 fills
    // 63 to 100.
    const auto w = juce::jmin (74.0f, 74.0f * std::abs (correlation));
    g.setColour (traceColour.withAlpha (0.85f));
    g.fillRect (juce::Rectangle<float> (correlation >= 0.0f ? 100.0f : 100.0f - w, 180.0f, w, 10.0f));
    const auto legend = juce::Colours::white.withAlpha (0.5f);
    g.setColour (legend);
    g.drawLine ({ 100.0f, 179.0f, 100.0f, 191.0f }, 1.0f);
    g.setFont (8.0f);
    g.drawText ("-1", juce::Rectangle<float> (8.0f, 180.0f, 16.0f, 10.0f), juce::Justification::centredLeft, false);
    g.drawText ("+1", juce::Rectangle<float> (176.0f, 180.0f, 16.0f, 10.0f), juce::Justification::centredRight, false);
}

// Alpha is 1 − e^−v: v = 1 gives about 161. White starts above v = 1.2 and saturates near v =
// 4.06, so dense trace turns toward white.
void Goniometer::buildCurves()
{
    for (int i = 0; i < curveSize; ++i)
    {
        const auto v = curveRange * (float) i / (float) (curveSize - 1);
        alphaCurve[(size_t) i] = (juce::uint8) juce::roundToInt ((1.0f - std::exp (-v)) * 255.0f);
        whiteCurve[(size_t) i] = juce::jlimit (0.0f, 1.0f, (v - 1.2f) * 0.35f);
    }
    curvesReady = true;
}

void Goniometer::renderScopeTrace (juce::Graphics& g, juce::Colour colour, juce::Point<float> centre, float radius,
                                   float scale)
{
    const auto k = g.getInternalContext().getPhysicalPixelScaleFactor();

    // The trace image has the component's physical pixel size.
    const auto layer = layerBounds (k);
    const auto width = layer.getWidth(), height = layer.getHeight();
    if (! traceImage.isValid() || traceImage.getWidth() != width || traceImage.getHeight() != height)
    {
        traceImage = juce::Image (juce::Image::ARGB, width, height, true);
        accumulation.assign ((size_t) (width * height), 0.0f);
        rowSums.assign ((size_t) (width * height), 0.0f);
        columnSums.assign ((size_t) width, 0.0f);
        dirtyArea = {};
    }

    // Tone-map tables, built once.
    if (! curvesReady)
        buildCurves();

    // Only the previous frame's deposit is ever cleared: the buffer holds one frame.
    for (int y = dirtyArea.getY(); y < dirtyArea.getBottom(); ++y)
        std::fill_n (accumulation.begin() + (y * width + dirtyArea.getX()), dirtyArea.getWidth(), 0.0f);

    // Trace points in image pixels.
    tracePoints.resize ((size_t) ringSize);
    // All pairs are mapped, but `depositTrace` reads only the valid newest range.
    for (int i = 0; i < ringSize; ++i)
    {
        const auto p = pair (i);
        const auto point = ontoCircle ({ (p.x - p.y) * rotation * scale, (p.x + p.y) * rotation * scale }, {}, radius);
        tracePoints[(size_t) i] = { (centre.x + point.x) * k, (centre.y - point.y) * k };
    }

    // Blur radius in pixels.
    const auto pixelRadius = k * radius;
    // The blur is 9 pixels at a 312-pixel radius and scales with it: a radius of 624 gives 18, and
    // 104 gives 3.
    const auto blurRadius = juce::jmax (1, juce::roundToInt (9.0f * pixelRadius / referenceRadiusPixels));

    // Deposit; the area to render also covers the previous trace, so that it is wiped.
    const auto touched = depositTrace (pixelRadius, centre * k);
    // The blur spreads the deposit by its radius, so the area grows by that much, clipped to the
    // image.
    const auto newArea = touched.isEmpty() ? juce::Rectangle<int>()
                                           : touched.expanded (blurRadius).getIntersection ({ 0, 0, width, height });
    // Re-rendering last frame's area from the now-cleared accumulation turns its pixels
    // transparent, because `alphaCurve[0]` is 0.
    const auto renderArea = newArea.getUnion (dirtyArea);
    dirtyArea = newArea;

    if (! renderArea.isEmpty())
        blurAndToneMap (renderArea, blurRadius, colour);

    // Only the current area holds anything visible; the rest of the image is transparent.
    if (! dirtyArea.isEmpty())
    {
        g.setOpacity (1.0f);
        g.drawImage (traceImage.getClippedImage (dirtyArea),
                     { (float) dirtyArea.getX() / k, (float) dirtyArea.getY() / k, (float) dirtyArea.getWidth() / k,
                       (float) dirtyArea.getHeight() / k });
    }
}

// A Catmull-Rom segment needs four points. Fewer points deposit nothing.
juce::Rectangle<int> Goniometer::depositTrace (float pixelRadius, juce::Point<float> pixelCentre)
{
    if (pointCount < 4)
        return {};

    const auto width = traceImage.getWidth();
    const auto height = traceImage.getHeight();
    const auto maxSteps = 2 * (int) std::ceil (pixelRadius) + 2;
    const auto weightScale = 0.85f * (pixelRadius / referenceRadiusPixels);
    const auto radiusSquared = pixelRadius * pixelRadius;
    int left = width, top = height, right = -1, bottom = -1;
    float* const cells = accumulation.data();

    // The range keeps p0 through p3 inside the newest `pointCount` pairs: i − 1 ≥ ringSize −
    // pointCount, and i + 2 ≤ ringSize − 1.
    for (int i = juce::jmax (1, ringSize + 1 - pointCount); i <= ringSize - 3; ++i)
    {
        const auto p0 = tracePoints[(size_t) i - 1];
        const auto p1 = tracePoints[(size_t) i];
        const auto p2 = tracePoints[(size_t) i + 1];
        const auto p3 = tracePoints[(size_t) i + 2];
        // About one step per pixel of segment length, capped by the circle's diameter plus 2.
        const auto steps = juce::jmin (maxSteps, (int) std::floor (p1.getDistanceFrom (p2)) + 1);
        const auto age = (float) i / (float) ringSize;
        // Dividing by the step count gives each segment the same total weight whatever its length.
        // `weightScale` keeps the density the same at any radius.
        const auto weight = weightScale * age * age / (float) steps;

        // The Catmull-Rom spline through p1..p2 as a cubic in u, stepped by forward differences:
        // q(u) = a u^3 + b u^2 + c u + p1.
        const auto a = (p0 * -0.5f) + (p1 * 1.5f) + (p2 * -1.5f) + (p3 * 0.5f);
        const auto b = p0 + (p1 * -2.5f) + (p2 * 2.0f) + (p3 * -0.5f);
        const auto c = (p0 * -0.5f) + (p2 * 0.5f);
        const auto h = 1.0f / (float) steps;
        const auto h2 = h * h;
        const auto h3 = h2 * h;
        auto q = p1;
        // `d1`, `d2` and `d3` are the first, second and third forward differences of the cubic at
        // step h. Adding them each step gives q(jh) without evaluating the polynomial.
        auto d1 = a * h3 + b * h2 + c * h;
        auto d2 = a * (6.0f * h3) + b * (2.0f * h2);
        const auto d3 = a * (6.0f * h3);

        for (int j = 0; j < steps; ++j, q += d1, d1 += d2, d2 += d3)
        {
            auto qx = q.x;
            auto qy = q.y;

            // The spline may overshoot the circle between points that lie on it.
            const auto dx = qx - pixelCentre.x;
            const auto dy = qy - pixelCentre.y;
            const auto r2 = dx * dx + dy * dy;
            if (r2 > radiusSquared)
            {
                const auto pull = pixelRadius / std::sqrt (r2);
                qx = pixelCentre.x + dx * pull;
                qy = pixelCentre.y + dy * pull;
            }

            // Off the image (or not a number) nothing is deposited; on it, truncation is the floor,
            // without the rounding-mode work a floor costs on the baseline instruction set.
            if (! (qx >= 0.0f && qy >= 0.0f && qx < (float) (width - 1) && qy < (float) (height - 1)))
                continue;
            const auto ix = (int) qx;
            const auto iy = (int) qy;
            const auto fx = qx - (float) ix;
            const auto fy = qy - (float) iy;

            float* cell = cells + (iy * width + ix);
            // The four bilinear shares add up to `weight`.
            cell[0] += weight * (1.0f - fx) * (1.0f - fy);
            cell[1] += weight * fx * (1.0f - fy);
            cell[width] += weight * (1.0f - fx) * fy;
            cell[width + 1] += weight * fx * fy;

            left = juce::jmin (left, ix);
            right = juce::jmax (right, ix + 1);
            top = juce::jmin (top, iy);
            bottom = juce::jmax (bottom, iy + 1);
        }
    }

    if (right < 0)
        return {};
    // The extra 1 on the right and bottom covers the neighbour cells the bilinear split wrote.
    return juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

// This is a separable box blur made from running sums. Each pixel's level is 10 × its own deposit
// plus the mean over a (2n+1)² box.
void Goniometer::blurAndToneMap (juce::Rectangle<int> area, int blurRadius, juce::Colour colour)
{
    const auto width = traceImage.getWidth();
    const auto height = traceImage.getHeight();
    const auto x0 = area.getX(), x1 = area.getRight();
    const auto y0 = area.getY(), y1 = area.getBottom();
    const auto n = blurRadius;
    const float* const cells = accumulation.data();
    float* const rows = rowSums.data();

    // Horizontal running sums for the area's columns, over its rows grown by the blur radius.
    const auto rowTop = juce::jmax (0, y0 - n);
    const auto rowBottom = juce::jmin (height, y1 + n);
    for (int y = rowTop; y < rowBottom; ++y)
    {
        const float* line = cells + y * width;
        float* sums = rows + y * width;
        float sum = 0.0f;
        // Seed the window [x0 − n, x0 + n]. Each step then adds x + n + 1 and drops x − n, so the
        // window moves to x + 1.
        for (int x = juce::jmax (0, x0 - n); x <= juce::jmin (width - 1, x0 + n); ++x)
            sum += line[x];
        for (int x = x0; x < x1; ++x)
        {
            sums[x] = sum;
            if (x + n + 1 < width)
                sum += line[x + n + 1];
            if (x - n >= 0)
                sum -= line[x - n];
        }
    }

    // Vertical running sums of the row sums, walked top to bottom.
    float* const columns = columnSums.data();
    std::fill (columns + x0, columns + x1, 0.0f);
    // Seed the column sums with rows y0 − n to y0 + n, clamped to the image.
    for (int y = juce::jmax (0, y0 - n); y <= juce::jmin (height - 1, y0 + n); ++y)
        for (int x = x0; x < x1; ++x)
            columns[x] += rows[y * width + x];

    // The divisor is always the full box, so the blurred level falls off near the image edges.
    const auto boxArea = (float) ((2 * n + 1) * (2 * n + 1));
    constexpr float indexScale = (float) (curveSize - 1) / curveRange; // 127.875
    const auto red = colour.getFloatRed(), green = colour.getFloatGreen(), blue = colour.getFloatBlue();

    juce::Image::BitmapData pixels (traceImage, x0, y0, x1 - x0, y1 - y0, juce::Image::BitmapData::readWrite);
    for (int y = y0; y < y1; ++y)
    {
        auto* out = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y - y0));
        const float* line = cells + y * width;
        for (int x = x0; x < x1; ++x)
        {
            const auto level = 10.0f * line[x] + columns[x] / boxArea;
            // Level 1 maps to index 127, and levels of 8 and above map to the last entry.
            const auto index = juce::jlimit (0, curveSize - 1, (int) (indexScale * level));
            const auto alpha = alphaCurve[(size_t) index];
            const auto white = whiteCurve[(size_t) index];
            const auto a = (float) alpha;
            // Each channel is blended toward white (blue only toward 0.95), then premultiplied by
            // alpha.
            out[x - x0].setARGB (alpha, (juce::uint8) ((white * (1.0f - red) + red) * a),
                                 (juce::uint8) ((white * (1.0f - green) + green) * a),
                                 (juce::uint8) ((white * (0.95f - blue) + blue) * a));
        }

        // The last row stops here, so the column sums never read rows past the area's grown range.
        if (y + 1 == y1)
            break;
        // Slide the vertical window down one row: add the row entering below and drop the row
        // leaving above.
        if (y + n + 1 < height)
            for (int x = x0; x < x1; ++x)
                columns[x] += rows[(y + n + 1) * width + x];
        if (y - n >= 0)
            for (int x = x0; x < x1; ++x)
                columns[x] -= rows[(y - n) * width + x];
    }
}
