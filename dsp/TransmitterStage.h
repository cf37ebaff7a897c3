// The interface of a stage that reshapes the oversampled carrier between the AM-stereo encoder and decoder.
#pragma once

namespace j294::core
{

/** One block of the carrier, processed in place by a stage. */
struct StageBlock
{
    double* inPhase = nullptr;    ///< in-phase component, one value per sample; overwritten
    double* quadrature = nullptr; ///< quadrature component, same length; overwritten
    int numSamples = 0;           ///< 0 or less means none
    double sampleRate = 0.0;      ///< the oversampled rate the samples run at
};

/** A stage the engine drives once per block at the oversampled rate. */
class TransmitterStage
{
public:
    virtual ~TransmitterStage() = default;

    virtual void prepare (double sampleRate) = 0;
    virtual void reset() = 0;
    virtual void process (StageBlock& block) = 0;
    virtual int getLatencySamples() const = 0;
};

} // namespace j294::core
