// The multi-channel, multi-output form of the overlap-add frame processor: several channels are
// framed, windowed and transformed together, one hook receives every input spectrum at once and
// fills any number of output spectra per channel, and each output spectrum is transformed back
// and overlap-added into its own stream. Like the single-channel processor it delays every
// stream by exactly N samples.
//
// Tables are flat pointer arrays: entry i stride + c addresses channel c of input (or output) i;
// entries for channels from the channel count up to the stride stay null.
//
// Threads: SetLayout, UpdateOverlap and Prepare are set-up (they size every buffer and plan the
// transform); Process runs on the audio thread and never allocates.
#pragma once

#include "pitch/YOverlapAddFFT.h"

class YSpectralState : public YOverlapFrame
{
public:
    YSpectralState();
    ~YSpectralState() override;

    // The counts the next UpdateOverlap sizes for. With one input and one output the stride is
    // the channel count; otherwise it is at least the channel count.
    void SetLayout(int channels, int stride, int inputs, int outputs);

    // Applies N and the overlap like the frame processor, then sizes the four tables and the
    // four storage blocks for the current counts (also with N = 0) and points the tables into
    // them. A change of layout restarts the stream.
    void UpdateOverlap(int frameSize, double overlapRatio) override;
    // Restarts the stream: input blocks hold o zeros, accumulators are silent.
    void Prepare() override;

    // The hook: every input spectrum and every output spectrum (permuted layout, N floats).
    // Empty here.
    virtual void ProcessSpectra(float* const* inputSpectra, float* const* outputSpectra, int n);

    // Consumes n samples of every input channel (inputs[i stride + c]) and writes n samples of
    // every output (outputs[i stride + c]). With outputs null the outputs are computed by the
    // hook but not resynthesised, the accumulators keep their state and nothing is written; the
    // input framing still advances.
    void Process(const float* const* inputs, float* const* outputs, int n);

    int GetChannelCount() const { return m_ChannelCount; }
    int GetChannelStride() const { return m_ChannelStride; }
    int GetInputCount() const { return m_InputCount; }
    int GetOutputCount() const { return m_OutputCount; }
    float* const* GetInputSpectrumTable() const { return m_InputSpectrumTable.GetData(); }
    float* const* GetOutputSpectrumTable() const { return m_OutputSpectrumTable.GetData(); }
    // Floats held by each storage block (for tests of the layout).
    int GetInputStorageCount() const { return m_InputBlocks.GetCount(); }
    int GetOutputStorageCount() const { return m_OutputAccumulators.GetCount(); }

private:
    // Returns true when any block changed size.
    bool SizeStorage();

    YAlignedArrayT<float> m_InputBlocks;         // inputs x channels x N
    YAlignedArrayT<float> m_OutputAccumulators;  // outputs x channels x 2N
    YAlignedArrayT<float*> m_InputBlockTable;
    YAlignedArrayT<float*> m_OutputAccumulatorTable;
    YAlignedArrayT<float> m_InputSpectra;        // inputs x channels x N
    YAlignedArrayT<float> m_OutputSpectra;       // outputs x channels x N
    YAlignedArrayT<float*> m_InputSpectrumTable;
    YAlignedArrayT<float*> m_OutputSpectrumTable;
    int m_ChannelCount = 1;
    int m_ChannelStride = 1;
    int m_InputCount = 1;
    int m_OutputCount = 1;
};
