#include "pitch/YOverlapAddFFT.h"

#include "platform/ipp/Ipp.h"

#include <algorithm>
#include <cassert>
#include <cmath>

int YOverlapCount(double overlapRatio, int frameSize)
{
    const double raw = overlapRatio * frameSize;
    int o = raw >= 2147483647.0 ? 2147483647 : (raw <= 0.0 || !(raw == raw)) ? 0 : int(raw);
    return std::clamp(o, 0, std::max(frameSize - 1, 0));
}

YFrameOverlap YFrameOverlap::For(int frameSize, double overlapRatio)
{
    YFrameOverlap f;
    f.frameSize = frameSize;
    f.overlapRatio = overlapRatio;
    f.overlapCount = YOverlapCount(overlapRatio, frameSize);
    f.overlapFraction = frameSize > 0 ? double(f.overlapCount) / frameSize : 0.0;
    f.hopFraction = 1.0 - overlapRatio;
    return f;
}

// The window starts as an empty Hann window with 170 dB Kaiser attenuation (its defaults).
YOverlapFrame::YOverlapFrame(double overlapRatio) : m_Overlap{.overlapRatio = overlapRatio} {}

YOverlapFrame::~YOverlapFrame() = default;

void YOverlapFrame::UpdateOverlap(int frameSize, double overlapRatio)
{
    const int oldOverlap = m_Overlap.overlapCount;
    m_Overlap = YFrameOverlap::For(frameSize, overlapRatio);
    if (frameSize == 0)
        return;
    if (m_Window.size != frameSize)
    {
        m_Window.Set(frameSize, YSignalWindow::kHann, true);
        Prepare();
        return;
    }
    if (m_Overlap.overlapCount != oldOverlap)
        Prepare();
}

void YOverlapFrame::Prepare()
{
    if (m_Overlap.frameSize == 0)
        return;
    m_InputFill = m_Overlap.overlapCount;
    m_OutputPosition = 0;
}

YOverlapAddFFT::YOverlapAddFFT(double overlapRatio) : YOverlapFrame(overlapRatio) {}

YOverlapAddFFT::~YOverlapAddFFT() = default;

void YOverlapAddFFT::Prepare()
{
    const int N = GetFrameSize();
    if (N == 0)
        return;
    YOverlapFrame::Prepare();
    m_InputBuffer.SetCount(N);
    m_Accumulator.SetCount(2 * N);
    m_WorkBuffer.SetCount(N);
    m_InputBuffer.Zero();
    m_Accumulator.Zero();
    m_WorkBuffer.Zero();
    // Not normalised: the output scale carries N.
    m_FFT.SetSize(N, false);
}

void YOverlapAddFFT::AnalyzeBlock(int, float*) {}
void YOverlapAddFFT::ProcessFrame(int, float*) {}
void YOverlapAddFFT::ProcessSpectrum(int, float*) {}
void YOverlapAddFFT::ProcessExtra(int, float*) {}

float YOverlapFrame::OutputScale() const
{
    const double w = synthesisWindow ? m_Window.sumOfSquares : m_Window.sum;
    return float(GetOverlap().hopFraction / w);
}

void YOverlapAddFFT::Process(const float* input, float* output, int n)
{
    if (n <= 0)
        return;
    const int N = GetFrameSize();
    if (N <= 0)
    {
        ippsZero_32f(output, n);
        return;
    }
    // Everything was sized for N by the set-up call.
    assert(m_InputBuffer.GetCount() == N && m_WorkBuffer.GetCount() == N && m_Accumulator.GetCount() == 2 * N);
    assert(m_Window.GetCount() == N && m_FFT.GetSize() == N && !m_FFT.DividesInverse());
    const int o = GetOverlapCount();
    const int hop = N - o;
    float* const in = m_InputBuffer.GetData();
    float* const acc = m_Accumulator.GetData();
    float* const work = m_WorkBuffer.GetData();
    const float* const win = m_Window.GetTable();
    const float s = OutputScale();

    int inLeft = n;
    int outLeft = n;
    int m = std::min(inLeft, N - m_InputFill);
    ippsCopy_32f(input, in + m_InputFill, m);
    m_InputFill += m;
    input += m;
    inLeft -= m;

    while (m_InputFill >= N)
    {
        AnalyzeBlock(N, in);
        ippsMul_32f(in, win, work, N);
        ProcessFrame(N, work);
        m_FFT.Forward(work);
        ProcessSpectrum(N, work);
        m_FFT.Inverse(work);
        if (std::fabs(s - 1.0f) >= 1e-10f)
            ippsMulC_32f_I(s, work, N);
        if (synthesisWindow)
            ippsMul_32f_I(win, work, N);
        ippsAdd_32f_I(work, acc + (N - o), N);

        const int k = std::min(hop, outLeft);
        ippsCopy_32f(acc + m_OutputPosition, output, k);
        output += k;
        outLeft -= k;
        m_OutputPosition += k - hop;

        ippsMove_32f(acc + hop, acc, N + o);
        ippsZero_32f(acc + N + o, hop);
        ippsMove_32f(in + hop, in, o);
        m_InputFill = o;

        m = std::min(inLeft, hop);
        ippsCopy_32f(input, in + o, m);
        input += m;
        inLeft -= m;
        m_InputFill += m;
    }
    if (outLeft > 0)
    {
        ippsCopy_32f(acc + m_OutputPosition, output, outLeft);
        m_OutputPosition += outLeft;
    }
}
