// Short-time Fourier framework under the spectral processes of the pitch library: a signal is
// cut into overlapping frames of N samples (N a power of two), windowed, transformed, handed to
// hooks that may inspect or rewrite the spectrum, transformed back, optionally windowed again and
// overlap-added. The output is the input delayed by exactly N samples.
//
// N and the overlap change only through UpdateOverlap, which sizes every buffer, the window and
// the transform; Process then only reads and writes them: it never allocates or plans.
#pragma once

#include "dsp/YAlignedArrayT.h"
#include "dsp/YFFT.h"
#include "dsp/YSignalWindow.h"
#include "pitch/YFrameOverlap.h"

class YOverlapFrame
{
public:
    explicit YOverlapFrame(double overlapRatio = 0.875);
    YOverlapFrame(const YOverlapFrame&) = delete;
    YOverlapFrame& operator=(const YOverlapFrame&) = delete;
    virtual ~YOverlapFrame();

    // Set-up: applies a frame size N (a power of two) and an overlap ratio. Regenerates the
    // window and prepares when N changed, prepares when only the overlap count changed, and keeps
    // the stream otherwise. N = 0 stores the settings and sizes nothing.
    virtual void UpdateOverlap(int frameSize, double overlapRatio);
    // Restarts the stream for the current N and overlap. Set-up only.
    virtual void Prepare();

    int GetFrameSize() const { return m_Overlap.frameSize; }
    double GetOverlapRatio() const { return m_Overlap.overlapRatio; }
    int GetOverlapCount() const { return m_Overlap.overlapCount; }
    const YFrameOverlap& GetOverlap() const { return m_Overlap; }
    const YSignalWindow& GetWindow() const { return m_Window; }

    // Windows the frames again after the inverse transform (the output is then normalised by
    // the window's sum of squares rather than its sum).
    bool synthesisWindow = false;

protected:
    // The factor after the inverse transform that makes unchanged frames add up to the input:
    // the hop fraction over the window's sum (of squares, with the synthesis window).
    float OutputScale() const;

    int m_OutputPosition = 0;
    int m_InputFill = 0;
    YFFT m_FFT;
    YSignalWindow m_Window;

private:
    YFrameOverlap m_Overlap;
};

class YOverlapAddFFT : public YOverlapFrame
{
public:
    explicit YOverlapAddFFT(double overlapRatio = 0.875);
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
    // Before a frame size is set up the output is silence.
    void Process(const float* input, float* output, int n);
    // The latency in samples.
    int GetBlockSize() const { return GetFrameSize(); }

private:
    YAlignedArrayT<float> m_InputBuffer;
    YAlignedArrayT<float> m_Accumulator;
    YAlignedArrayT<float> m_WorkBuffer;
};
