// Analysis-only sibling of the overlap-add processor: cuts a stream into overlapping windowed
// blocks, transforms each and hands the spectrum to a hook, producing no output signal.
// YPitchTracker feeds every block to a pitch detector to follow the pitch of a signal.
//
// The frame size and overlap change only through Prepare; Process never allocates or plans.
#pragma once

#include "dsp/YAlignedArrayT.h"
#include "dsp/YFFT.h"
#include "dsp/YSignalWindow.h"
#include "pitch/YFrameOverlap.h"
#include "pitch/YPitchDetector.h"

class YBlockFFT
{
public:
    explicit YBlockFFT(double overlapRatio = 0.875);
    YBlockFFT(const YBlockFFT&) = delete;
    YBlockFFT& operator=(const YBlockFFT&) = delete;
    virtual ~YBlockFFT();

    // Set-up: applies a frame size N (a power of two) and an overlap ratio; keeps the buffered
    // input (limited to N).
    virtual void Prepare(int frameSize, double overlapRatio);
    // Restarts the analysis without reallocating.
    virtual void Clear();
    virtual void AnalyzeBlock(int n, float* block);
    virtual void ProcessFrame(int n, float* frame);
    virtual void ProcessSpectrum(int n, float* spectrum);

    void Process(const float* input, int n);

    int GetFrameSize() const { return m_Overlap.frameSize; }
    double GetOverlapRatio() const { return m_Overlap.overlapRatio; }
    int GetOverlapCount() const { return m_Overlap.overlapCount; }
    const YFrameOverlap& GetOverlap() const { return m_Overlap; }
    // Samples waiting for the next block.
    int GetInputFill() const { return m_InputFill; }

private:
    YFrameOverlap m_Overlap;
    YAlignedArrayT<float> m_InputBuffer;
    YAlignedArrayT<float> m_WorkBuffer;
    int m_InputFill = 0;
    YSignalWindow m_Window;
    YFFT m_FFT;
};

class YPitchTracker : public YBlockFFT
{
public:
    YPitchTracker();
    ~YPitchTracker() override;

    // YBlockFFT::Prepare, then, when the detector has a sample rate, its Initialize for these
    // frames and Clear.
    void Prepare(int frameSize, double overlapRatio) override;
    void AnalyzeBlock(int n, float* block) override;
    void ProcessSpectrum(int n, float* spectrum) override;

    YPitchDetector detector;
};
