#include "pitch/YBlockFFT.h"

#include "pitch/YOverlapAddFFT.h"
#include "platform/ipp/Ipp.h"

#include <algorithm>

YBlockFFT::YBlockFFT()
{
    window.type = 2;
    window.size = 0;
    window.kaiserAttenuation = 170.0;
    fft.divideInverse = true;
    fft.outputScale = 1.0f;
}

YBlockFFT::~YBlockFFT() = default;

void YBlockFFT::Prepare()
{
    inputFill = std::min(inputFill, frameSize);
    window.Set(frameSize, 2, false);
    overlapCount = YOverlapCount(overlapRatio, frameSize);
    overlapFraction = frameSize > 0 ? double(overlapCount) / frameSize : 0.0;
    hopFraction = 1.0 - overlapRatio;
    inputBuffer.SetCount(frameSize);
    workBuffer.SetCount(frameSize);
    fft.SetSize(frameSize);
}

void YBlockFFT::Clear()
{
    if (frameSize == 0)
        return;
    inputFill = 0;
    inputBuffer.Zero();
    workBuffer.Zero();
}

void YBlockFFT::AnalyzeBlock(int, float*) {}
void YBlockFFT::ProcessFrame(int, float*) {}
void YBlockFFT::ProcessSpectrum(int, float*) {}

void YBlockFFT::Process(const float* input, int n)
{
    fft.SetSize(frameSize);
    const int N = frameSize;
    if (N <= 0 || inputBuffer.count < N)
        return;
    const int o = overlapCount;
    while (n > 0)
    {
        const int m = std::min(n, N - inputFill);
        ippsCopy_32f(input, inputBuffer.data + inputFill, m);
        inputFill += m;
        input += m;
        n -= m;
        if (inputFill >= N)
        {
            AnalyzeBlock(N, inputBuffer.data);
            ippsMul_32f(inputBuffer.data, window.table, workBuffer.data, N);
            ProcessFrame(N, workBuffer.data);
            fft.Forward(workBuffer.data);
            ProcessSpectrum(N, workBuffer.data);
            ippsMove_32f(inputBuffer.data + (N - o), inputBuffer.data, o);
            inputFill = o;
        }
    }
}

YPitchTracker::YPitchTracker()
{
    overlapRatio = 0.5;
    if (frameSize > 0)
        YBlockFFT::Prepare();
    if (detector.sampleRate >= 1.0)
    {
        detector.Initialize(0.5, detector.sampleRate, frameSize);
        Clear();
    }
}

YPitchTracker::~YPitchTracker()
{
    detector.FreeBuffers();
}

void YPitchTracker::Prepare()
{
    YBlockFFT::Prepare();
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
        if (d.periodBin > 0 && d.periodBin < d.binFrequencies.count && d.binFrequencies[d.periodBin] >= 500.0)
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
    const int end = d.harmonicCount >= 2 ? frameSize / 2 : d.lastBin + 1;
    d.ComputeBinFrequencies(spectrum, d.firstBin, end);
    d.DetectPitch();
}
