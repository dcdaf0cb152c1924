// Streaming pitch shifter: the overlap-add processor and the spectral frame joined. Per frame it
// estimates the period on the raw block, analyses the spectrum, detects the pitch when asked,
// finds peaks and envelope, lets the subclass prepare the output spectrum and shift the frame
// into it, and resynthesises by overlap-add. Latency: N samples.
//
// A frame computes only what its configured path reads: the period estimate when the robust
// detection runs, the envelope when the subclass reads it (ReadsEnvelope). What is skipped keeps
// its last value.
//
// The frame size lives in the frame processor: UpdateOverlap and Prepare set the analysis up for
// it, so the two never differ.
#pragma once

#include "pitch/YOverlapAddFFT.h"
#include "pitch/YSpectralFrame.h"

class YPitchShifterBase : public YOverlapAddFFT
{
public:
    explicit YPitchShifterBase(double overlapRatio = 0.875);
    ~YPitchShifterBase() override;

    void Prepare() override;
    void AnalyzeBlock(int n, float* block) override;
    void ProcessSpectrum(int n, float* spectrum) override;

    // Sets the analysis up for a new rate at the current frame size and overlap. Set-up only.
    virtual void SetSampleRate(double sampleRate);
    // Prepares the output spectrum before the shift.
    virtual void ModifySpectrum(int n, float* spectrum) = 0;
    // After the shift.
    virtual void FinishSpectrum(int n, float* spectrum);
    // Shifts the analysed frame into the spectrum.
    virtual void ShiftSpectrum(float* spectrum) = 0;
    // Whether this frame's ModifySpectrum or ShiftSpectrum reads analysis.envelope: the envelope
    // is smoothed only then (it is the costliest part of the analysis). True unless a subclass
    // knows better.
    virtual bool ReadsEnvelope() const;
    // Whether this frame's pitch detection reads the period estimate (only the robust mode
    // does): the estimate's autocorrelation is computed only then.
    bool ReadsPeriod() const;

    YSpectralFrame analysis;
};

// The generic shifter with its own ratio and formant settings.
class YPitchShifter : public YPitchShifterBase
{
public:
    YPitchShifter();
    ~YPitchShifter() override;

    void ModifySpectrum(int n, float* spectrum) override;
    void ShiftSpectrum(float* spectrum) override;
    // Only the formant form reads the envelope.
    bool ReadsEnvelope() const override;

    YSpectrumBuffer phaseState;
    double ratio = 1.0;
    double keepAmount = 0.0;
    double formantScale = 1.0;
};
