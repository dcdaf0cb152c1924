// Analysis-only sibling of the overlap-add processor: cuts a stream into overlapping windowed
// blocks, transforms each and hands the spectrum to a hook, producing no output signal.
// YPitchTracker feeds every block to a pitch detector to follow the pitch of a signal.
#pragma once

#include "dsp/YSignalWindow.h"
#include "dsp/YAlignedArrayT.h"
#include "dsp/YFFT.h"
#include "pitch/YPitchDetector.h"

class YBlockFFT
{
public:
    YBlockFFT();
    YBlockFFT(const YBlockFFT&) = delete;
    YBlockFFT& operator=(const YBlockFFT&) = delete;
    virtual ~YBlockFFT();

    // Applies frameSize and overlapRatio; keeps the buffered input (limited to N). Set-up only.
    virtual void Prepare();
    // Restarts the analysis without reallocating.
    virtual void Clear();
    virtual void AnalyzeBlock(int n, float* block);
    virtual void ProcessFrame(int n, float* frame);
    virtual void ProcessSpectrum(int n, float* spectrum);

    void Process(const float* input, int n);

    int frameSize = 0;
    double overlapRatio = 0.875;
    double overlapFraction = 0.0;
    double hopFraction = 0.0;
    int overlapCount = 0;
    YAlignedArrayT<float> inputBuffer;
    YAlignedArrayT<float> workBuffer;
    int inputFill = 0;
    YSignalWindow window;
    YFFT fft;
};

class YPitchTracker : public YBlockFFT
{
public:
    YPitchTracker();
    ~YPitchTracker() override;

    void Prepare() override;
    void AnalyzeBlock(int n, float* block) override;
    void ProcessSpectrum(int n, float* spectrum) override;

    YPitchDetector detector;
};
