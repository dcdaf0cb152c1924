#include "pitch/YOverlapAddFFT.h"

#include "platform/ipp/Ipp.h"

#include <algorithm>
#include <cmath>

int YOverlapCount(double overlapRatio, int frameSize)
{
    const double raw = overlapRatio * frameSize;
    int o = raw >= 2147483647.0 ? 2147483647 : (raw <= 0.0 || !(raw == raw)) ? 0 : int(raw);
    return std::clamp(o, 0, std::max(frameSize - 1, 0));
}

YOverlapFrame::YOverlapFrame()
{
    window.type = 2;
    window.size = 0;
    window.kaiserAttenuation = 170.0;
    fft.divideInverse = true;
    fft.outputScale = 1.0f;
}

YOverlapFrame::~YOverlapFrame() = default;

void YOverlapFrame::ComputeOverlap()
{
    overlapCount = YOverlapCount(overlapRatio, frameSize);
    overlapFraction = frameSize > 0 ? double(overlapCount) / frameSize : 0.0;
    hopFraction = 1.0 - overlapRatio;
}

void YOverlapFrame::UpdateOverlap()
{
    if (frameSize == 0)
        return;
    const int oldOverlap = overlapCount;
    ComputeOverlap();
    if (window.size != frameSize)
    {
        window.Set(frameSize, 2, true);
        Prepare();
        return;
    }
    if (overlapCount != oldOverlap)
        Prepare();
}

void YOverlapFrame::Prepare()
{
    if (frameSize == 0)
        return;
    ComputeOverlap();
    inputFill = overlapCount;
    outputPosition = 0;
}

YOverlapAddFFT::~YOverlapAddFFT()
{
    workBuffer.Free();
    accumulator.Free();
    inputBuffer.Free();
}

void YOverlapAddFFT::Prepare()
{
    if (frameSize == 0)
        return;
    YOverlapFrame::Prepare();
    inputBuffer.SetCount(frameSize);
    accumulator.SetCount(2 * frameSize);
    workBuffer.SetCount(frameSize);
    inputBuffer.Zero();
    accumulator.Zero();
    workBuffer.Zero();
    SetUpTransform();
}

void YOverlapAddFFT::AnalyzeBlock(int, float*) {}
void YOverlapAddFFT::ProcessFrame(int, float*) {}
void YOverlapAddFFT::ProcessSpectrum(int, float*) {}
void YOverlapAddFFT::ProcessExtra(int, float*) {}

float YOverlapAddFFT::OutputScale() const
{
    const double w = synthesisWindow ? window.sumOfSquares : window.sum;
    return float(hopFraction / w);
}

void YOverlapAddFFT::SetUpTransform()
{
    fft.divideInverse = false;
    fft.outputScale = OutputScale();
    fft.SetSize(frameSize);
}

void YOverlapAddFFT::Process(const float* input, float* output, int n)
{
    SetUpTransform();
    if (n <= 0)
        return;
    const int N = frameSize;
    const int o = overlapCount;
    const int hop = N - o;
    float* const in = inputBuffer.data;
    float* const acc = accumulator.data;
    float* const work = workBuffer.data;
    const float* const win = window.table;
    const float s = fft.outputScale;

    int inLeft = n;
    int outLeft = n;
    int m = std::min(inLeft, N - inputFill);
    ippsCopy_32f(input, in + inputFill, m);
    inputFill += m;
    input += m;
    inLeft -= m;

    while (inputFill >= N)
    {
        AnalyzeBlock(N, in);
        ippsMul_32f(in, win, work, N);
        ProcessFrame(N, work);
        fft.Forward(work);
        ProcessSpectrum(N, work);
        fft.Inverse(work);
        if (std::fabs(s - 1.0f) >= 1e-10f)
            ippsMulC_32f_I(s, work, fft.size);
        if (synthesisWindow)
            ippsMul_32f_I(win, work, N);
        ippsAdd_32f_I(work, acc + (N - o), N);

        const int k = std::min(hop, outLeft);
        ippsCopy_32f(acc + outputPosition, output, k);
        output += k;
        outLeft -= k;
        outputPosition += k - hop;

        ippsMove_32f(acc + hop, acc, N + o);
        ippsZero_32f(acc + N + o, hop);
        ippsMove_32f(in + hop, in, o);
        inputFill = o;

        m = std::min(inLeft, hop);
        ippsCopy_32f(input, in + o, m);
        input += m;
        inLeft -= m;
        inputFill += m;
    }
    if (outLeft > 0)
    {
        ippsCopy_32f(acc + outputPosition, output, outLeft);
        outputPosition += outLeft;
    }
}
