#include "pitch/YBlockFFT.h"

#include "platform/ipp/Ipp.h"

#include <algorithm>
#include <cassert>

// The window starts as an empty Hann window with 170 dB Kaiser attenuation (its defaults).
YBlockFFT::YBlockFFT(double overlapRatio) : m_Overlap{.overlapRatio = overlapRatio} {}

YBlockFFT::~YBlockFFT() = default;

void YBlockFFT::Prepare(int frameSize, double overlapRatio)
{
    m_InputFill = std::min(m_InputFill, frameSize);
    m_Window.Set(frameSize, YSignalWindow::kHann, false);
    m_Overlap = YFrameOverlap::For(frameSize, overlapRatio);
    m_InputBuffer.SetCount(frameSize);
    m_WorkBuffer.SetCount(frameSize);
    m_FFT.SetSize(frameSize);
}

void YBlockFFT::Clear()
{
    if (GetFrameSize() == 0)
        return;
    m_InputFill = 0;
    m_InputBuffer.Zero();
    m_WorkBuffer.Zero();
}

void YBlockFFT::AnalyzeBlock(int, float*) {}
void YBlockFFT::ProcessFrame(int, float*) {}
void YBlockFFT::ProcessSpectrum(int, float*) {}

void YBlockFFT::Process(const float* input, int n)
{
    const int N = GetFrameSize();
    if (N <= 0)
        return;
    // Everything was sized for N by Prepare.
    assert(m_InputBuffer.GetCount() == N && m_WorkBuffer.GetCount() == N);
    assert(m_Window.GetCount() == N && m_FFT.GetSize() == N);
    const int o = GetOverlapCount();
    float* const in = m_InputBuffer.GetData();
    float* const work = m_WorkBuffer.GetData();
    while (n > 0)
    {
        const int m = std::min(n, N - m_InputFill);
        ippsCopy_32f(input, in + m_InputFill, m);
        m_InputFill += m;
        input += m;
        n -= m;
        if (m_InputFill >= N)
        {
            AnalyzeBlock(N, in);
            ippsMul_32f(in, m_Window.GetTable(), work, N);
            ProcessFrame(N, work);
            m_FFT.Forward(work);
            ProcessSpectrum(N, work);
            ippsMove_32f(in + (N - o), in, o);
            m_InputFill = o;
        }
    }
}

YPitchTracker::YPitchTracker() : YBlockFFT(0.5)
{
    // The detector has no sample rate yet: it is initialised by the first Prepare after its
    // rate was set.
}

YPitchTracker::~YPitchTracker() = default;

void YPitchTracker::Prepare(int frameSize, double overlapRatio)
{
    YBlockFFT::Prepare(frameSize, overlapRatio);
    if (detector.sampleRate >= 1.0)
    {
        detector.Initialize(overlapRatio, detector.sampleRate, frameSize);
        Clear();
    }
}

void YPitchTracker::AnalyzeBlock(int n, float* block)
{
    YPitchDetector& d = detector;
    if (d.maxFrequency < 5001.0)
    {
        const int lag = d.EstimatePeriod(n, block);
        if (d.periodBin > 0 && d.periodBin < d.binFrequencies.GetCount() && d.binFrequencies[d.periodBin] >= 500.0)
        {
            d.periodValid = false;
            d.periodBin = -1;
        }
        else
            d.periodValid = lag > 0;
    }
    else
        d.periodValid = false;
}

void YPitchTracker::ProcessSpectrum(int, float* spectrum)
{
    YPitchDetector& d = detector;
    // The search range's last bin is analysed too: the period refinement may end on it.
    const int end = d.harmonicCount >= 2 ? GetFrameSize() / 2 : d.lastBin + 1;
    d.ComputeBinFrequencies(spectrum, d.firstBin, end);
    d.DetectPitch();
}
