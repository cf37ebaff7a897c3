// The oversampled AM-stereo transmitter: up-sampling, encoder, modulator stage, decoder, down-sampling.
#pragma once

#include "dsp/EngineKernels.h"
#include "dsp/LinearSmoother.h"
#include "dsp/Polyphase.h"
#include "dsp/TransmitterStage.h"

#include <atomic>
#include <vector>

/** Runs the transmitter model on a stereo block at 4x below 50 kHz, 2x below 100 kHz, else at the host
    rate, with the fixed latency of its rate band. `prepare` sizes everything; `process` and `reset`
    allocate nothing. The data members are public like the records they are; the editor takes the two
    flags with an exchange. */
class TransmitterEngine
{
public:
    explicit TransmitterEngine (j294::core::TransmitterStage* stage = nullptr) noexcept : transmitterStage (stage) {}

    void prepare (int samplesPerBlock, double sampleRate);

    /** One chunk of host samples, in place when the inputs are the outputs. Chunks longer than the
        prepared block size are cut to it; the rest of the output arrays is left alone. */
    void process (const double* in0, const double* in1, double* out0, double* out1, int numSamples) noexcept;

    void reset() noexcept;
    int getLatencySamples() const noexcept { return latencySamples; }

    void setDepthTarget (double depth) noexcept;
    void setDriveTarget (double driveDb) noexcept;
    void setChannelMode (bool mono) noexcept;
    void snapSmoothers() noexcept;

    /** The per-sample core at the oversampled rate: drive and depth, AM-stereo encoder, the stage for the
        whole block, decoder. Inputs and outputs may be the same arrays. */
    void encodeStageDecode (const double* in0, const double* in1, double* out0, double* out1, int numSamples) noexcept;

    /** The carrier amplitude bent onto its floor of 1e-6 by a quadratic knee; flags amplitudes below it. */
    double carrierKnee (double amplitude) noexcept;

    /** The oversampling factor, 199-tap cutoff and latency of a host rate. */
    struct RateBand
    {
        int factor;
        double cutoffHz;
        int latency;
    };
    static RateBand rateBandFor (double sampleRate) noexcept;

    /** Runs the kernels of another instruction set (the CPU must support it); the fastest is the default. */
    void setVectorPath (j294::core::VectorPath path) noexcept;

    //==============================================================================
    PolyphaseInterpolator upsampler2x[2], upsampler4x[2];
    PolyphaseDecimator downsampler2x[2], downsampler4x[2];
    std::vector<double> oversampledLeft, oversampledRight;
    std::vector<double> twiceRateLeft, twiceRateRight; ///< between the two steps of the 4x band
    const j294::core::EngineKernels* kernels = &j294::core::kernelsFor (j294::core::fastestVectorPath());
    int oversamplingFactor = 1;
    int latencySamples = 0;

    double depthSetting = 0.9;
    bool pilotEnabled = true;
    bool stereoEncoder = false;
    double pilotIncrement = pilotRadiansPerSecond / 48000.0;
    double encoderPilotPhase = 0.0, decoderPilotPhase = 0.0;
    int stageLatency = 0;
    std::atomic<bool> encoderClipFlag { false }; ///< the carrier fell below its floor (NEG. LIMIT lamp)
    std::atomic<bool> overRangeFlag { false };   ///< the scaled difference exceeded 1 ("L-R LIMIT" lamp)
    j294::core::LinearSmoother depthSmoother;
    j294::core::LinearSmoother driveSmoother { 0.0, 0.0, 0.0, 480, 0, 48000.0, 0.0 };
    j294::core::TransmitterStage* transmitterStage = nullptr;
    std::vector<double> inPhase, quadrature;
    /** Depth and drive gain per sample for the encoder, then their reciprocals for the decoder. */
    std::vector<double> depthPerSample, gainPerSample;
    /** The encoder's pilot values of the block, reused by the decoder when its phase runs in step. */
    std::vector<double> pilotPerSample;
    double oversampledRate = 48000.0;

    static constexpr double pilotRadiansPerSecond = 157.07963267948966; // 2 pi x 25 Hz

private:
    void restartPilots() noexcept;
};
