// Short-time Fourier framework under the spectral processes of the pitch library: a signal is
// cut into overlapping frames of N samples (N a power of two), windowed, transformed, handed to
// hooks that may inspect or rewrite the spectrum, transformed back, optionally windowed again and
// overlap-added. The output is the input delayed by exactly N samples.
#pragma once

#include "dsp/YSignalWindow.h"
#include "dsp/YAlignedArrayT.h"
#include "dsp/YFFT.h"

// o = int(ratio * N) truncated, limited to 0 .. N - 1.
int YOverlapCount(double overlapRatio, int frameSize);

class YOverlapFrame
{
public:
    YOverlapFrame();
    YOverlapFrame(const YOverlapFrame&) = delete;
    YOverlapFrame& operator=(const YOverlapFrame&) = delete;
    virtual ~YOverlapFrame();

    // Applies a new frameSize or overlapRatio: regenerates the window when N changed and
    // re-prepares when N or the overlap count changed.
    virtual void UpdateOverlap();
    // Restarts the stream for the current N and overlap.
    virtual void Prepare();

    int frameSize = 0;
    double overlapRatio = 0.875;
    double overlapFraction = 0.0;
    double hopFraction = 0.0;
    int overlapCount = 0;
    int outputPosition = 0;
    int inputFill = 0;
    YFFT fft;
    YSignalWindow window;
    bool synthesisWindow = false;

protected:
    void ComputeOverlap();
};

class YOverlapAddFFT : public YOverlapFrame
{
public:
    YOverlapAddFFT() = default;
    ~YOverlapAddFFT() override;

    void Prepare() override;

    // The raw frame of N samples before windowing.
    virtual void AnalyzeBlock(int n, float* block);
    // The windowed frame before the forward transform.
    virtual void ProcessFrame(int n, float* frame);
    // The spectrum of the frame in the permuted layout; may be rewritten in place.
    virtual void ProcessSpectrum(int n, float* spectrum);
    // A hook the frame loop itself never calls.
    virtual void ProcessExtra(int n, float* data);

    // Consumes n input samples and writes n output samples (input and output may not overlap).
    void Process(const float* input, float* output, int n);
    // The latency in samples.
    int GetBlockSize() const { return frameSize; }

    YAlignedArrayT<float> inputBuffer;
    YAlignedArrayT<float> accumulator;
    YAlignedArrayT<float> workBuffer;

protected:
    float OutputScale() const;
    // Makes the FFT set-up for the frame loop (not normalised; the output scale carries N).
    void SetUpTransform();
};
