#include "pitch/YSpectralState.h"

#include "platform/ipp/Ipp.h"

#include <algorithm>
#include <cassert>
#include <cmath>

YSpectralState::YSpectralState() : YOverlapFrame(0.875) {}

YSpectralState::~YSpectralState() = default;

void YSpectralState::SetLayout(int channels, int stride, int inputs, int outputs)
{
    m_ChannelCount = std::max(channels, 0);
    m_InputCount = std::max(inputs, 0);
    m_OutputCount = std::max(outputs, 0);
    m_ChannelStride = (m_InputCount == 1 && m_OutputCount == 1) ? m_ChannelCount : std::max(stride, m_ChannelCount);
}

namespace
{
// Points entries (i stride + c) of a table at consecutive buffers of `length` floats.
void PointTable(YAlignedArrayT<float*>& table, YAlignedArrayT<float>& storage, int count, int channels, int stride,
                int length)
{
    table.Zero();
    if (storage.GetCount() == 0)
        return;
    float* at = storage.GetData();
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c, at += length)
            table[i * stride + c] = at;
}

bool SetCountChanged(YAlignedArrayT<float>& a, int n)
{
    const bool changed = a.GetCount() != n;
    a.SetCount(n);
    return changed;
}
}  // namespace

bool YSpectralState::SizeStorage()
{
    const int N = GetFrameSize();
    const int inputBuffers = m_InputCount * m_ChannelCount;
    const int outputBuffers = m_OutputCount * m_ChannelCount;
    bool changed = false;
    changed |= SetCountChanged(m_InputBlocks, inputBuffers * N);
    changed |= SetCountChanged(m_OutputAccumulators, outputBuffers * 2 * N);
    changed |= SetCountChanged(m_InputSpectra, inputBuffers * N);
    changed |= SetCountChanged(m_OutputSpectra, outputBuffers * N);
    m_InputBlockTable.SetCount(m_InputCount * m_ChannelStride);
    m_OutputAccumulatorTable.SetCount(m_OutputCount * m_ChannelStride);
    m_InputSpectrumTable.SetCount(m_InputCount * m_ChannelStride);
    m_OutputSpectrumTable.SetCount(m_OutputCount * m_ChannelStride);
    PointTable(m_InputBlockTable, m_InputBlocks, m_InputCount, m_ChannelCount, m_ChannelStride, N);
    PointTable(m_OutputAccumulatorTable, m_OutputAccumulators, m_OutputCount, m_ChannelCount, m_ChannelStride, 2 * N);
    PointTable(m_InputSpectrumTable, m_InputSpectra, m_InputCount, m_ChannelCount, m_ChannelStride, N);
    PointTable(m_OutputSpectrumTable, m_OutputSpectra, m_OutputCount, m_ChannelCount, m_ChannelStride, N);
    return changed;
}

void YSpectralState::UpdateOverlap(int frameSize, double overlapRatio)
{
    // The base regenerates the window and prepares when N or o changed; a new layout prepares
    // once more, so that no buffer keeps samples of another layout.
    YOverlapFrame::UpdateOverlap(frameSize, overlapRatio);
    if (SizeStorage() && frameSize != 0)
        Prepare();
}

void YSpectralState::Prepare()
{
    const int N = GetFrameSize();
    if (N == 0)
        return;
    YOverlapFrame::Prepare();
    m_InputBlocks.Zero();
    m_OutputAccumulators.Zero();
    // Not normalised: the output scale carries N.
    m_FFT.SetSize(N, false);
}

void YSpectralState::ProcessSpectra(float* const*, float* const*, int) {}

void YSpectralState::Process(const float* const* inputs, float* const* outputs, int n)
{
    if (n <= 0)
        return;
    const int N = GetFrameSize();
    const int stride = m_ChannelStride;
    if (N <= 0)
    {
        if (outputs != nullptr)
            for (int i = 0; i < m_OutputCount; ++i)
                for (int c = 0; c < m_ChannelCount; ++c)
                    ippsZero_32f(outputs[i * stride + c], n);
        return;
    }
    assert(m_InputBlocks.GetCount() == m_InputCount * m_ChannelCount * N);
    assert(m_FFT.GetSize() == N && !m_FFT.DividesInverse());
    const int o = GetOverlapCount();
    const int hop = N - o;
    const float* const win = m_Window.GetTable();
    const float s = OutputScale();
    float* const* const blocks = m_InputBlockTable.GetData();
    float* const* const accumulators = m_OutputAccumulatorTable.GetData();
    float* const* const inSpectra = m_InputSpectrumTable.GetData();
    float* const* const outSpectra = m_OutputSpectrumTable.GetData();

    int inDone = 0;   // input samples consumed
    int outDone = 0;  // output samples written
    while (inDone < n)
    {
        const int m = std::min(n - inDone, N - m_InputFill);
        for (int i = 0; i < m_InputCount; ++i)
            for (int c = 0; c < m_ChannelCount; ++c)
                ippsCopy_32f(inputs[i * stride + c] + inDone, blocks[i * stride + c] + m_InputFill, m);
        m_InputFill += m;
        inDone += m;
        if (m_InputFill < N)
            break;

        for (int i = 0; i < m_InputCount; ++i)
            for (int c = 0; c < m_ChannelCount; ++c)
            {
                float* spectrum = inSpectra[i * stride + c];
                ippsMul_32f(blocks[i * stride + c], win, spectrum, N);
                m_FFT.Forward(spectrum);
            }
        ProcessSpectra(inSpectra, outSpectra, N);

        const int k = std::min(hop, n - outDone);
        if (outputs != nullptr)
        {
            for (int i = 0; i < m_OutputCount; ++i)
                for (int c = 0; c < m_ChannelCount; ++c)
                {
                    float* spectrum = outSpectra[i * stride + c];
                    float* acc = accumulators[i * stride + c];
                    m_FFT.Inverse(spectrum);
                    if (std::fabs(s - 1.0f) >= 1e-10f)
                        ippsMulC_32f_I(s, spectrum, N);
                    if (synthesisWindow)
                        ippsMul_32f_I(win, spectrum, N);
                    ippsAdd_32f_I(spectrum, acc + (N - o), N);
                    ippsCopy_32f(acc + m_OutputPosition, outputs[i * stride + c] + outDone, k);
                    ippsMove_32f(acc + hop, acc, N + o);
                    ippsZero_32f(acc + N + o, hop);
                }
        }
        outDone += k;
        m_OutputPosition += k - hop;
        for (int i = 0; i < m_InputCount; ++i)
            for (int c = 0; c < m_ChannelCount; ++c)
            {
                float* block = blocks[i * stride + c];
                ippsMove_32f(block + hop, block, o);
            }
        m_InputFill = o;
    }
    const int owed = n - outDone;
    if (owed > 0)
    {
        if (outputs != nullptr)
            for (int i = 0; i < m_OutputCount; ++i)
                for (int c = 0; c < m_ChannelCount; ++c)
                    ippsCopy_32f(accumulators[i * stride + c] + m_OutputPosition, outputs[i * stride + c] + outDone,
                                 owed);
        m_OutputPosition += owed;
    }
}
