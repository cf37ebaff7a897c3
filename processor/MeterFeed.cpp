// What the audio thread publishes for the editor's meters: levels, peaks, match level, scope ring.
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
// Smoothing times of the published levels.
constexpr double rmsSeconds = 0.05;   // RMS meters
// Exponential smoothing times in seconds; publishLevels turns each into a per-chunk coefficient
// exp(-n / (seconds * rate)).
constexpr double powerSeconds = 0.4;  // powers behind the match level
constexpr double matchSeconds = 1.5;  // the match level itself
constexpr double fallbackRate = 48000.0; // before the host has told a rate
// Both smoothed powers must exceed this before the match level moves, so a log10 of zero or of a
// ratio against silence never reaches matchDb.
constexpr double silentPower = 1.0e-10;

// The value stored in scopeMode and returned by getScopeMode, naming which signals form each scope
// pair.
enum ScopeLayouts
{
    stereoOutput = 0, // (output left, output right)
    dryVersusOutputMid = 1,
    monoDryVersusOutput = 2
};
} // namespace

void PluginProcessor::settleScopeLayout (bool mono) noexcept
{
    // Mono always uses the dry-versus-output layout. Otherwise a scopeView of 1 picks the mid
    // pairs, and any other view is plain stereo.
    const auto layout = mono ? monoDryVersusOutput : (scopeView.load() == 1 ? dryVersusOutputMid : stereoOutput);
    if (layout == scopeLayout)
        return;

    // A reader never mixes pairs of two layouts: the count restarts before the mode changes.
    scopeLayout = layout;
    // Count is cleared before the mode is stored. A reader that loads the mode first therefore
    // never pairs the new mode with a count of old-layout points.
    scopeFill = 0;
    scopeCount.store (0);
    scopeMode.store (layout);
}

void PluginProcessor::storeScopePoint (double dryL, double dryR, double outL, double outR) noexcept
{
    double x = outL, y = outR;
    if (scopeLayout == monoDryVersusOutput)
    {
        x = dryL;
        y = outL;
    }
    else if (scopeLayout == dryVersusOutputMid)
    {
        x = (dryL + dryR) * 0.5;
        y = (outL + outR) * 0.5;
    }

    const auto index = scopeWriteIndex.load (std::memory_order_relaxed);
    auto& point = scopeRing[static_cast<size_t> (index)];
    point.x.store (static_cast<float> (x), std::memory_order_relaxed);
    point.y.store (static_cast<float> (y), std::memory_order_relaxed);
    // The ring size is a power of two, so the mask wraps 4095 to 0. The release store publishes
    // the point's stores to a reader that acquires the index.
    scopeWriteIndex.store ((index + 1) & (scopeRingSize - 1), std::memory_order_release);

    // scopeFill climbs to 4096 and then stays, so scopeCount tops out at the ring size.
    if (scopeFill <= scopeRingSize - 1)
        scopeCount.store (++scopeFill);
}

void PluginProcessor::publishLevels (int numSamples, double sumIn, double peakInChunk, double sumOut, double peakOutChunk) noexcept
{
    const auto n = static_cast<double> (numSamples);
    // Both sums are divided by 2 * n, giving the mean square per channel sample over the two
    // channels.
    const double meanSquare[2] = { sumIn / (2.0 * n), sumOut / (2.0 * n) };
    const auto r = getSampleRate();
    const auto rate = r > 0.0 ? r : fallbackRate;

    // For example, 512 samples at 48 kHz give a = exp(-512 / 2400), about 0.81, so each chunk
    // moves the RMS about 19 % toward the new mean square.
    const auto a = std::exp (-n / (rmsSeconds * rate));
    for (size_t side = 0; side < 2; ++side)
        meterMeanSquare[side] += (meanSquare[side] - meterMeanSquare[side]) * (1.0 - a);
    rmsIn.store (static_cast<float> (std::sqrt (meterMeanSquare[0])));
    rmsOut.store (static_cast<float> (std::sqrt (meterMeanSquare[1])));

    // Peaks are held until the editor takes them with an exchange.
    if (static_cast<float> (peakInChunk) > peakIn.load())
        peakIn.store (static_cast<float> (peakInChunk));
    if (static_cast<float> (peakOutChunk) > peakOut.load())
        peakOut.store (static_cast<float> (peakOutChunk));

    const auto b = std::exp (-n / (powerSeconds * rate));
    for (size_t side = 0; side < 2; ++side)
        meterPower[side] += (meanSquare[side] - meterPower[side]) * (1.0 - b);

    // A reset request from the editor is taken once and restarts the smoothed match level from 0
    // dB.
    if (matchResetRequest.exchange (false))
    {
        matchSmoothed = 0.0;
        matchDb.store (0.0f);
    }

    if (meterPower[0] > silentPower && meterPower[1] > silentPower)
    {
        const auto c = std::exp (-n / (matchSeconds * rate));
        // Positive when the input is louder than the output: input power twice the output gives
        // about +3.01 dB as the target.
        matchSmoothed += (10.0 * std::log10 (meterPower[0] / meterPower[1]) - matchSmoothed) * (1.0 - c);
        matchDb.store (static_cast<float> (matchSmoothed));
    }
}

// The destination must hold 2 * 4096 floats. The index is loaded after the copy, so pairs written
// during the copy may already be newer than it suggests.
int PluginProcessor::copyScopeRing (float* destination) const noexcept
{
    for (size_t i = 0; i < scopeRing.size(); ++i)
    {
        destination[2 * i] = scopeRing[i].x.load (std::memory_order_relaxed);
        destination[2 * i + 1] = scopeRing[i].y.load (std::memory_order_relaxed);
    }
    return scopeWriteIndex.load (std::memory_order_acquire);
}

int PluginProcessor::getScopeMode (int& count) const noexcept
{
    // Mode is read before count, the reverse of the order settleScopeLayout writes them in.
    const auto mode = scopeMode.load();
    count = scopeCount.load();
    return mode;
}
