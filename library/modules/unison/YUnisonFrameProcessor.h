// The short-time Fourier frame processor around the unison voices: it cuts every channel's audio
// into overlapping Hann-windowed frames of N samples, transforms them, hands the spectra of all
// channels to its owner once per hop, transforms the owner's spectra back and overlap-adds them.
// Stereo buses may be framed as mid/side instead of left/right. The output is the input delayed
// by exactly N samples, the latency the module reports.
//
// The frame keeps about the same duration at any rate: N is the power of two nearest to
// 2^exponent * rate / 48000. The hop is rate * resolution samples while that stays between
// N * 0.00001 and N / 4 (the overlap is held within 0.75 .. 0.99999).
//
// Threads: Configure is set-up (under the instance's locks, off the audio thread when N or the
// layout change): it sizes every buffer, plans the transform and restarts the stream. A Configure
// that keeps N and the layout and changes only the hop allocates nothing. ProcessBlock runs on the
// audio thread and never allocates.
#pragma once

#include "pitch/YSpectralState.h"

#include <cstdint>

class YUnisonFrameProcessor : public YSpectralState
{
public:
    // Receives every frame: the analysis spectra of all channels and the synthesis spectra to
    // fill, each N floats in the transform's packed layout (floats 0 and 1 the DC and Nyquist
    // values, then real and imaginary parts of bins 1 .. N/2 - 1). Audio thread.
    class Owner
    {
    public:
        virtual void ProcessSpectralFrame(float* const* analysis, float* const* synthesis, int32_t n) = 0;

    protected:
        ~Owner() = default;
    };

    // The range of the frame-size exponent ("Buffer size": 256 .. 16384 samples at 48 kHz).
    static constexpr int32_t kMinExponent = 8;
    static constexpr int32_t kMaxExponent = 14;
    // The overlap limits, which keep the hop between N * 0.00001 and N / 4.
    static constexpr double kMinOverlap = 0.75;
    static constexpr double kMaxOverlap = 0.99999;
    // The smallest frame any rate gives (a frame needs a few bins to carry a voice).
    static constexpr int32_t kMinFrameSize = 16;
    // Samples converted to mid/side at a time (the scratch the processor keeps per bus).
    static constexpr int32_t kMidSidePiece = 256;

    // The frame size for the exponent at the rate: the power of two nearest to
    // round(2^exponent * rate / 48000) (ties go to the smaller), at least kMinFrameSize.
    static int32_t FrameSizeFor(int32_t exponent, double sampleRate);
    // 1 - rate * resolution / N, held within kMinOverlap .. kMaxOverlap.
    static double OverlapFor(double sampleRate, double resolutionSeconds, int32_t frameSize);
    // Frames per second: rate / ((1 - overlap) N) rounded, at least 1.
    static double FrameRateFor(double sampleRate, double overlap, int32_t frameSize);

    explicit YUnisonFrameProcessor(Owner& owner);
    ~YUnisonFrameProcessor() override;

    // Set-up: the instance's layout (channels, channels per bus, input and output buses) and the
    // framing for the exponent, the resolution in seconds and the rate; restarts the stream.
    void Configure(int32_t channels, int32_t stride, int32_t inputs, int32_t outputs, int32_t exponent,
                   double resolutionSeconds, double sampleRate);

    // Audio thread: n samples of every channel (inputs[bus * stride + c]; inputs may be null for
    // silence) into the outputs. With midSide and at least two channels, channels 0 and 1 of every
    // bus are framed as mid = (left + right) / 2 and side = (left - right) / 2 and turned back into
    // left and right after the frames. Before the first Configure the outputs are silent.
    void ProcessBlock(float** inputs, float** outputs, int32_t n, bool midSide);

    // Samples between frames, and frames per second of the current framing.
    int32_t GetHop() const { return GetFrameSize() - GetOverlapCount(); }
    double GetFrameRate() const { return m_FrameRate; }
    // The output's delay against the input: N.
    int32_t GetLatency() const { return GetFrameSize(); }

    void ProcessSpectra(float* const* inputSpectra, float* const* outputSpectra, int n) override;

private:
    // One piece of at most kMidSidePiece samples starting at `at`.
    void ProcessPiece(float** inputs, float** outputs, int32_t at, int32_t n, bool midSide);

    Owner& m_Owner;
    double m_FrameRate = 1.0;
    int32_t m_BusStride = 1;                  // the instance's channels per bus
    YAlignedArrayT<float> m_MidSide;          // per input bus: mid, side (kMidSidePiece each)
    YAlignedArrayT<float> m_Silence;          // kMidSidePiece zeros for absent inputs
    YAlignedArrayT<const float*> m_InputTable;
    YAlignedArrayT<float*> m_OutputTable;
};
