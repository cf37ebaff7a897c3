// The path of every host block: preparation, chunking, trims, the model, mix, bypass crossfade.
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
/** dB to linear gain; anything at or below -100 dB is silence. */
double gainFromDb (double db) noexcept
{
    // Example: 6 dB gives 10^0.3, about 1.995, and -6 dB about 0.501. At -100 dB or below the
    // result is exactly 0, so a fully lowered trim is silence rather than a tiny gain.
    return db > -100.0 ? std::pow (10.0, 0.05 * db) : 0.0;
}

/** Trims and mix glide for 80 ms over their full range, proportionally less for smaller moves,
    never under 5 ms: fast enough to follow automation, slow enough not to click. */
constexpr double longestGlideMs = 80.0;
constexpr double shortestGlideMs = 5.0;
// retargetTrim divides a move by this range. A 12 dB move is half of 24 dB, so it glides 40 ms,
// which is 1920 steps at 48 kHz. A 1 dB move would work out to 3.3 ms, so it takes the 5 ms floor
// instead.
constexpr double trimRangeDb = 24.0;

/** The bypass crossfade lasts 5 ms. */
constexpr double bypassFadeSeconds = 0.005;

/** One scope point per 1/6000 s whatever the host rate. */
constexpr double scopePointsPerSecond = 6000.0;
} // namespace

//==============================================================================
void PluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Each parameter's stored raw value goes through parameterChanged first, so the caches read
    // below agree with the state before the ramps are seeded from them.
    for (const auto& id : parameterIds)
        if (auto* raw = apvts.getRawParameterValue (id))
            parameterChanged (id, raw->load());

    // The mono flag comes from the input bus here. During playback runEngineBlock passes the
    // channel count of each chunk instead.
    updateSmoothingTargets (getTotalNumInputChannels() == 1);

    {
        const juce::ScopedLock lock (modelLock);
        engine.prepare (samplesPerBlock, sampleRate);
    }

    // Sized to the prepared block with avoidReallocating set, so the setSize calls in
    // processAudioBlock, whose length never exceeds this size after chunking, reuse this memory.
    workBuffer.setSize (2, samplesPerBlock, false, false, true);
    dryBuffer.setSize (2, samplesPerBlock, false, false, true);
    preparedBlockSize = samplesPerBlock;
    preparedSampleRate = sampleRate;

    // Halves round to even, the rounding mode in force.
    scopeStep = std::max (1, static_cast<int> (std::nearbyint (sampleRate / scopePointsPerSecond)));

    // Ramps restart at rest on the cached settings, so the first block after prepare plays the
    // stored trims and mix without a glide.
    inputTrimRamp = {};
    inputTrimRamp.current = inputTrimRamp.target = inputTrimCache.get();
    outputTrimRamp = {};
    outputTrimRamp.current = outputTrimRamp.target = outputTrimCache.get();
    inputGain = gainFromDb (inputTrimRamp.current);
    outputGain = gainFromDb (outputTrimRamp.current);
    wetRamp = {};
    // Mix is turned into the processed share. For example, mix 0 gives wet 1 (fully processed),
    // mix 25 gives 0.75, and mix 100 gives 0 (dry only).
    wetRamp.current = wetRamp.target = 1.0 - 0.01 * mixCache.get();

    // Example: 0.005 × 44100 is 220.5, floored to 220 samples, and 48 kHz gives 240. Below 200 Hz
    // the length is 0, and processAudioBlock then jumps to a new bypass state instead of fading.
    bypassRamp.length = static_cast<int> (std::floor (bypassFadeSeconds * sampleRate));
    bypassRamp.jumpTo (bypassCache.get() > 0.5f ? 1.0 : 0.0);
    justReset = true;

    // The dry path is delayed by exactly the engine's latency, and the same figure is reported to
    // the host. The ring holds at least one element so the vectors are never empty, but with zero
    // latency the swap loop never runs.
    dryDelayLength = engine.getLatencySamples();
    const auto lineLength = static_cast<size_t> (std::max (1, dryDelayLength));
    dryDelayLeft.assign (lineLength, 0.0);
    dryDelayRight.assign (lineLength, 0.0);
    dryDelayIndex = 0;

    setLatencySamples (dryDelayLength);
    // Read by the first processed chunk: processAudioBlock snaps the trims and mix, and
    // runEngineBlock snaps the smoothers and then clears it.
    justPrepared = true;
}

void PluginProcessor::reset()
{
    engine.reset();
    // Only the Bypass parameter counts here, because hostBypass is set only while
    // processBlockBypassed is running.
    bypassRamp.jumpTo (bypassCache.get() > 0.5f ? 1.0 : 0.0);
    justReset = true;
    meterMeanSquare = {};
    clearDryDelay();
}

void PluginProcessor::clearDryDelay() noexcept
{
    // Zeroes the rings in place without changing their length, so no allocation happens on the
    // audio thread.
    std::fill (dryDelayLeft.begin(), dryDelayLeft.end(), 0.0);
    std::fill (dryDelayRight.begin(), dryDelayRight.end(), 0.0);
    dryDelayIndex = 0;
}

void PluginProcessor::resetModelAndDryPath() noexcept
{
    engine.reset();
    // Runs from detectTransportJump inside processing, where hostBypass may be set. So the host's
    // bypass also decides where the fade rests.
    bypassRamp.jumpTo ((bypassCache.get() > 0.5f || hostBypass) ? 1.0 : 0.0);
    clearDryDelay();
}

//==============================================================================
template <typename Sample>
void PluginProcessor::processWholeBlock (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    // The whole host block, including the MIDI handling and the jump check, runs under the
    // processor's callback lock.
    const juce::ScopedLock lock (getCallbackLock());

    // Controller changes are applied before any audio, and a transport jump resets the model
    // before this block's samples reach it.
    midiMap.handleControlChanges (midi);
    detectTransportJump (buffer.getNumSamples());
    processInChunks (buffer);
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processWholeBlock (buffer, midi);
}

void PluginProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processWholeBlock (buffer, midi);
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Right after a prepare or reset the bypassed sound starts at once, without a crossfade.
    if (justReset)
        bypassRamp.jumpTo (1.0);
    // Set only for the length of the call. processAudioBlock folds it into bypassWanted, so the
    // fade targets the dry signal while the host bypasses.
    hostBypass = true;
    processBlock (buffer, midi);
    hostBypass = false;
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    if (justReset)
        bypassRamp.jumpTo (1.0);
    hostBypass = true;
    processBlock (buffer, midi);
    hostBypass = false;
}

template <typename Sample>
void PluginProcessor::processInChunks (juce::AudioBuffer<Sample>& buffer)
{
    const auto total = buffer.getNumSamples();
    // Unprepared (size 0) or a host block no longer than the prepared size: the block is processed
    // whole. Example: prepared 512 and a host block of 1200 gives chunks of 512, 512 and 176 at
    // offsets 0, 512 and 1024.
    if (preparedBlockSize <= 0 || preparedBlockSize >= total)
    {
        processAudioBlock (buffer);
        return;
    }

    // Longer host blocks are cut to the prepared size, so no buffer ever grows on this thread.
    for (int offset = 0; offset < total;)
    {
        const auto length = std::min (preparedBlockSize, total - offset);
        // The chunk refers into the host buffer's channels at the offset, so the processing writes
        // straight into the host's audio.
        juce::AudioBuffer<Sample> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), offset, length);
        // runEngineBlock adds this offset to the host time for the drift clock. It is set back to
        // 0 after the loop.
        chunkOffset = offset;
        processAudioBlock (chunk);
        offset += length;
    }
    chunkOffset = 0;
}

void PluginProcessor::retargetTrim (LinearRamp& ramp, double newTarget, double fullRange) const noexcept
{
    // A non-finite target is ignored and a running glide continues. The step is taken from the
    // current value, so a retarget during a glide continues from wherever the value is.
    if (newTarget == ramp.target || ! std::isfinite (newTarget))
        return;

    const auto share = std::min (1.0, std::abs (newTarget - ramp.target) / fullRange);
    const auto durationMs = std::max (shortestGlideMs, longestGlideMs * share);
    // At least one step, so a very low rate still reaches the target on the next sample.
    const auto steps = std::max (1, static_cast<int> (durationMs * 0.001 * preparedSampleRate));
    ramp.step = (newTarget - ramp.current) / steps;
    ramp.countdown = steps;
    ramp.target = newTarget;
}

template <typename Sample>
void PluginProcessor::processAudioBlock (juce::AudioBuffer<Sample>& chunk)
{
    const auto n = chunk.getNumSamples();
    const auto channels = chunk.getNumChannels();
    // An empty chunk changes nothing, not even justReset.
    if (n == 0 || channels <= 0)
        return;

    const auto mask = neutraliseMask.load();
    const auto bypassWanted = bypassCache.get() > 0.5f || hostBypass;
    // Cleared once real audio passes, so only the first block after a prepare or reset lets
    // processBlockBypassed jump straight to bypass.
    justReset = false;
    const auto mono = channels == 1;

    // Working channels in double precision (a mono input feeds both model channels).
    double* left = nullptr;
    double* right = nullptr;
    // Float audio is copied into the double work buffer. Double audio is processed in place in the
    // host buffer, and only a mono input borrows the work buffer for its right channel. Channels
    // past the second are left untouched.
    if constexpr (std::is_same_v<Sample, float>)
    {
        workBuffer.setSize (2, n, false, false, true);
        left = workBuffer.getWritePointer (0);
        right = workBuffer.getWritePointer (1);
        const auto* in0 = chunk.getReadPointer (0);
        const auto* in1 = mono ? in0 : chunk.getReadPointer (1);
        for (int i = 0; i < n; ++i)
        {
            left[i] = in0[i];
            right[i] = in1[i];
        }
    }
    else
    {
        left = chunk.getWritePointer (0);
        if (mono)
        {
            workBuffer.setSize (2, n, false, false, true);
            right = workBuffer.getWritePointer (1);
            std::copy (left, left + n, right);
        }
        else
        {
            right = chunk.getWritePointer (1);
        }
    }

    // Sanitising: x * 0 is finite exactly when x is, so one sum tells whether any sample is bad.
    double probe = 0.0;
    for (int i = 0; i < n; ++i)
        probe += left[i] * 0.0 + right[i] * 0.0;
    if (! std::isfinite (probe))
    {
        for (int i = 0; i < n; ++i)
        {
            if (! std::isfinite (left[i]))
                left[i] = 0.0;
            if (! std::isfinite (right[i]))
                right[i] = 0.0;
        }
    }

    // Input levels are taken after sanitising and before the input trim.
    double sumIn = 0.0, peakInChunk = 0.0;
    for (int i = 0; i < n; ++i)
    {
        sumIn += left[i] * left[i] + right[i] * right[i];
        peakInChunk = std::max ({ peakInChunk, std::abs (left[i]), std::abs (right[i]) });
    }

    // Dry copy, delayed by the model's latency so that it lines up with the processed signal.
    dryBuffer.setSize (2, n, false, false, true);
    auto* dryL = dryBuffer.getWritePointer (0);
    auto* dryR = dryBuffer.getWritePointer (1);
    std::copy (left, left + n, dryL);
    std::copy (right, right + n, dryR);
    // Each sample trades places with the one that entered the ring a latency ago, a run at a time.
    for (int i = 0; i < n && dryDelayLength > 0;)
    {
        // Example with latency 3 and an empty ring, on a 5-sample chunk: the first run swaps 3
        // samples, so the dry copy gets three zeros and the ring holds samples 0–2, then the index
        // wraps. The second run swaps 2, so dry samples 3 and 4 become input samples 0 and 1. The
        // dry signal comes out 3 samples late.
        const auto run = std::min (n - i, dryDelayLength - dryDelayIndex);
        std::swap_ranges (dryL + i, dryL + i + run, dryDelayLeft.begin() + dryDelayIndex);
        std::swap_ranges (dryR + i, dryR + i + run, dryDelayRight.begin() + dryDelayIndex);
        i += run;
        dryDelayIndex += run;
        if (dryDelayIndex == dryDelayLength)
            dryDelayIndex = 0;
    }

    // Each neutralise bit forces its neutral setting: 0 dB for either trim, and wet 1 for the mix,
    // so only processed sound is heard.
    const double inputTarget = (mask & neutraliseInputTrim) != 0 ? 0.0 : inputTrimCache.get();
    const double outputTarget = (mask & neutraliseOutputTrim) != 0 ? 0.0 : outputTrimCache.get();
    const double wetTarget = (mask & neutraliseMix) != 0 ? 1.0 : 1.0 - 0.01 * static_cast<double> (mixCache.get());
    retargetTrim (inputTrimRamp, inputTarget, trimRangeDb);
    retargetTrim (outputTrimRamp, outputTarget, trimRangeDb);
    retargetTrim (wetRamp, wetTarget, 1.0);

    const auto bypassTarget = bypassWanted ? 1.0 : 0.0;
    // The bypass fade restarts only when its target changes. It always takes the full length from
    // the current value, so a reversal halfway through a fade lasts a whole fade.
    if (bypassTarget != bypassRamp.target)
    {
        if (bypassRamp.length < 1)
            bypassRamp.jumpTo (bypassTarget);
        else
        {
            bypassRamp.target = bypassTarget;
            bypassRamp.countdown = bypassRamp.length;
            bypassRamp.step = (bypassTarget - bypassRamp.current) / bypassRamp.length;
        }
    }

    // After a prepare, the targets set just above are reached at once instead of gliding from the
    // values prepareToPlay seeded.
    if (justPrepared)
    {
        inputTrimRamp.jumpToTarget();
        outputTrimRamp.jumpToTarget();
        wetRamp.jumpToTarget();
        inputGain = gainFromDb (inputTrimRamp.target);
        outputGain = gainFromDb (outputTrimRamp.target);
    }

    // Input trim: a power function only while the ramp runs.
    int i = 0;
    // The gain is recomputed per sample only while the ramp runs. inputGain then keeps the last
    // value, which is carried into later chunks.
    for (; i < n && inputTrimRamp.countdown > 0; ++i)
    {
        inputTrimRamp.advance();
        inputGain = gainFromDb (inputTrimRamp.current);
        left[i] *= inputGain;
        right[i] *= inputGain;
    }
    for (const auto g = inputGain; i < n; ++i)
    {
        left[i] *= g;
        right[i] *= g;
    }

    runEngineBlock (left, right, n, mono);
    settleScopeLayout (mono);

    double sumOut = 0.0, peakOutChunk = 0.0;
    // Mix, output trim and bypass crossfade of one sample, with the output's level and the scope.
    auto finishSample = [&] (int k, double w, double g, double b) {
        const auto dl = dryL[k], dr = dryR[k];
        // The dry copy was taken before the input trim, so full bypass gives the delayed,
        // untrimmed input. Example: dry 0.2, processed 0.6 and w 0.75 gives 0.2 + 0.4 × 0.75 =
        // 0.5, which the output gain then scales.
        const auto oL = (dl + (left[k] - dl) * w) * g;
        const auto oR = (dr + (right[k] - dr) * w) * g;
        if (b <= 0.0)
        {
            left[k] = oL;
            right[k] = oR;
        }
        else if (b >= 1.0)
        {
            left[k] = dl;
            right[k] = dr;
        }
        else
        {
            left[k] = oL + (dl - oL) * b;
            right[k] = oR + (dr - oR) * b;
        }

        sumOut += left[k] * left[k] + right[k] * right[k];
        peakOutChunk = std::max ({ peakOutChunk, std::abs (left[k]), std::abs (right[k]) });
        writeScopePoint (dl, dr, left[k], right[k]);
    };

    if (wetRamp.countdown == 0 && outputTrimRamp.countdown == 0 && bypassRamp.countdown == 0)
    {
        // No ramp runs, as in most chunks: the mix lands on its target and the rest holds.
        wetRamp.advance();
        const auto w = wetRamp.current, g = outputGain, b = bypassRamp.target;
        for (int k = 0; k < n; ++k)
            finishSample (k, w, g, b);
    }
    else
    {
        for (int k = 0; k < n; ++k)
        {
            wetRamp.advance();
            // Like the input trim, outputGain keeps its last ramped value for the following
            // samples and chunks.
            if (outputTrimRamp.countdown > 0)
            {
                outputTrimRamp.advance();
                outputGain = gainFromDb (outputTrimRamp.current);
            }

            double b;
            if (bypassRamp.countdown > 0)
            {
                // The last step lands exactly on the target, so accumulated rounding in the step
                // never leaves the fade slightly off 0 or 1.
                bypassRamp.current = --bypassRamp.countdown == 0 ? bypassRamp.target
                                                                 : bypassRamp.current + bypassRamp.step;
                b = bypassRamp.current;
            }
            else
            {
                b = bypassRamp.target;
            }
            finishSample (k, wetRamp.current, outputGain, b);
        }
    }

    // A model that blew up is silenced for this chunk and starts again clean.
    if (! std::isfinite (sumOut))
    {
        std::fill (left, left + n, 0.0);
        std::fill (right, right + n, 0.0);
        engine.reset();
        clearDryDelay();
        for (auto& point : scopeRing)
        {
            point.x.store (0.0f, std::memory_order_relaxed);
            point.y.store (0.0f, std::memory_order_relaxed);
        }
        // The chunk's output is reported as silent, matching the zeroed samples.
        sumOut = 0.0;
        peakOutChunk = 0.0;
    }

    publishLevels (n, sumIn, peakInChunk, sumOut, peakOutChunk);

    // Only float needs copying back. The double path already wrote into the host buffer, and a
    // mono double input's right channel lives in the work buffer and is discarded.
    if constexpr (std::is_same_v<Sample, float>)
    {
        auto* out0 = chunk.getWritePointer (0);
        for (int k = 0; k < n; ++k)
            out0[k] = static_cast<float> (left[k]);
        if (! mono)
        {
            auto* out1 = chunk.getWritePointer (1);
            for (int k = 0; k < n; ++k)
                out1[k] = static_cast<float> (right[k]);
        }
    }
}

// Explicit instantiations emit the float and double versions from this file, so callers elsewhere
// can link to them.
template void PluginProcessor::processInChunks<float> (juce::AudioBuffer<float>&);
template void PluginProcessor::processInChunks<double> (juce::AudioBuffer<double>&);
template void PluginProcessor::processAudioBlock<float> (juce::AudioBuffer<float>&);
template void PluginProcessor::processAudioBlock<double> (juce::AudioBuffer<double>&);

//==============================================================================
void PluginProcessor::updateSmoothingTargets (bool mono)
{
    const auto mask = neutraliseMask.load();
    const auto pick = [mask] (int bit, float neutral, const juce::Atomic<float>& cache)
    { return static_cast<double> ((mask & bit) != 0 ? neutral : cache.get()); };

    // Neutralised, depth falls back to 0.95 and the other controls to 0. Sag, bias, mismatch and
    // the warning threshold are percentages handed on as fractions, so 40 becomes 0.4.
    const auto depth = pick (neutraliseDepth, 0.95f, depthCache);
    const auto drive = pick (neutraliseDrive, 0.0f, driveCache);
    const auto sag = pick (neutraliseSag, 0.0f, sagCache);
    const auto bias = pick (neutraliseBias, 0.0f, biasCache);
    const auto mismatch = pick (neutraliseMismatch, 0.0f, mismatchCache);

    engine.setDepthTarget (depth);
    engine.setChannelMode (mono);
    stage.setControlTargets (sag / 100.0, bias / 100.0, mismatch / 100.0,
                             static_cast<double> (negWarnThreshold.load()) / 100.0);
    engine.setDriveTarget (drive);
}

void PluginProcessor::runEngineBlock (double* left, double* right, int numSamples, bool mono)
{
    // Targets are refreshed on every chunk, so parameter changes reach the engine at chunk
    // granularity. The smoothers ease between them.
    updateSmoothingTargets (mono);

    // Snapping comes after the new targets are set, so the smoothers start on them.
    if (justPrepared)
    {
        engine.snapSmoothers();
        stage.snapSmoothers();
        justPrepared = false;
    }

    // The carrier drift follows the host's timeline when the host tells where it is.
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            if (const auto seconds = position->getTimeInSeconds())
            {
                const auto rate = getSampleRate();
                // The host time refers to the start of its block. Example: a chunk at offset 512
                // at 48 kHz adds about 0.0107 s.
                const auto offset = (chunkOffset > 0 && rate > 0.0) ? chunkOffset / rate : 0.0;
                stage.setDriftClock (*seconds + offset);
            }
        }
    }

    engine.process (left, right, left, right, numSamples);
}

void PluginProcessor::detectTransportJump (int numSamples)
{
    // Jumps are tracked only in offline rendering. In realtime all tracking is dropped, so the
    // first offline block finds nothing primed and resets the model at the end.
    if (! isNonRealtime())
    {
        havePpqPosition = false;
        transportPrimed = false;
        haveSamplePosition = false;
        return;
    }

    const auto wasPrimed = transportPrimed;
    juce::Optional<juce::AudioPlayHead::PositionInfo> position;
    if (auto* head = getPlayHead())
        position = head->getPosition();

    bool sampleTracking = false;
    bool ppqTracking = false;

    if (position.hasValue() && position->getTimeInSamples().hasValue())
    {
        const auto t = *position->getTimeInSamples();
        // Example: a 512-sample block at 1000 expects 1512 next. Arriving at 1512 continues the
        // tracking, but 2048 counts as a jump and resets. The expectation is updated either way.
        const auto jumped = haveSamplePosition && std::abs (t - expectedSamplePosition) > 1;
        expectedSamplePosition = t + numSamples;
        if (jumped)
        {
            havePpqPosition = false;
            transportPrimed = true;
            haveSamplePosition = true;
            resetModelAndDryPath();
            return;
        }
        sampleTracking = true;
    }
    else if (position.hasValue() && position->getPpqPosition().hasValue())
    {
        const auto p = *position->getPpqPosition();
        const auto tempo = position->getBpm().hasValue() ? *position->getBpm() : 120.0;
        if (tempo > 0.0)
        {
            // Used when the host gives no sample time, with 120 bpm assumed without a tempo.
            // Example: 512 samples at 48 kHz and 120 bpm advance 0.02133 beats, and a miss of more
            // than 0.001 beats is a jump. A tempo of 0 or less stops tracking.
            const auto expected = p + numSamples / std::max (getSampleRate(), 1.0) * tempo / 60.0;
            const auto jumped = havePpqPosition && std::abs (p - expectedPpqPosition) > 0.001;
            expectedPpqPosition = expected;
            if (jumped)
            {
                havePpqPosition = true;
                transportPrimed = true;
                haveSamplePosition = false;
                resetModelAndDryPath();
                return;
            }
            ppqTracking = true;
        }
    }

    // A block without a usable position clears both flags, so the next positioned block only
    // starts tracking and is never compared against stale expectations.
    haveSamplePosition = sampleTracking;
    havePpqPosition = ppqTracking;
    transportPrimed = true;
    if (! wasPrimed)
        resetModelAndDryPath();
}
