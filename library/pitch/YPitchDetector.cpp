#include "pitch/YPitchDetector.h"

#include "core/YPowerOfTwo.h"
#include "core/YRounding.h"
#include "platform/ipp/Ipp.h"
#include "simd/YSimdLayoutKernels.h"
#include "simd/YSimdSpectralKernels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

int MaxIndex(const float* p, int n, float* value = nullptr)
{
    Ipp32f m = 0.0f;
    int index = 0;
    ippsMaxIndx_32f(p, n, &m, &index);
    if (value)
        *value = m;
    return index;
}

}  // namespace

void YPitchDetector::Initialize(double ratio, double rate, int N)
{
    m_Overlap = YFrameOverlap::For(N, ratio);
    sampleRate = rate;
    periodBin = -1;
    expectedAdvance = 2.0 * kPi - (N > 0 ? 2.0 * kPi * m_Overlap.overlapCount / N : 0.0);
    binWidth = N > 0 ? rate / N : 0.0;
    binsPerHertz = rate > 0.0 ? N / rate : 0.0;
    const int half = N / 2;
    magnitudes.SetCount(half);
    phases.SetCount(half);
    workSpectrum.SetCount(half);
    binFrequencies.SetCount(half);
    previousPhases.SetCount(half);
    previousPhases.Zero();
    pitchBin = -1;
    pitch = -1.0;
    candidateFrequency = 0.0;
    stabilizationCounter = 0;
    m_HarmonicList.SetCount(half + 1);
    PrepareAutocorrelation(N);
    if (sampleRate >= 1.0)
    {
        UpdateFrameRate();
        UpdateSmoothing();
        UpdateSearchRange();
    }
}

void YPitchDetector::PrepareAutocorrelation(int n)
{
    if (n < 2)
        return;
    const int T = YNextPowerOfTwo(2 * n);
    if (m_Autocorrelation.GetCount() < T)
        m_Autocorrelation.SetCount(T);
    m_FFT.SetSize(T);
}

void YPitchDetector::UpdateFrameRate()
{
    if (sampleRate >= 1.0 && GetFrameSize() != 0)
        stabilizationFrames = YRoundToInt32(sampleRate * stabilizationTime / HopSize());
}

void YPitchDetector::UpdateSmoothing()
{
    if (sampleRate < 1.0)
        return;
    if (smoothing + 1e-10 < 1.0)
    {
        const double s2 = smoothing * smoothing;
        smoothingLimit = HopSize() * (20.0 * s2 * s2 + 0.01) / sampleRate;
        if (stabilizationFrames > 0)
            smoothingLimit *= stabilizationFrames;
        smoothingActive = true;
    }
    else
        smoothingActive = false;
}

void YPitchDetector::UpdateSearchRange()
{
    if (sampleRate < 1.0)
        return;
    const int top = std::max(GetFrameSize() / 2 - 1, 0);
    firstBin = int(std::clamp(std::floor(minFrequency * GetFrameSize() / sampleRate), 0.0, double(top)));
    const double last = std::ceil(GetFrameSize() * maxFrequency / sampleRate);
    lastBin = int(std::clamp(last, double(firstBin), double(top)));
}

void YPitchDetector::ComputeBinFrequencies(const float* spectrum, int start, int end)
{
    const int half = GetFrameSize() / 2;
    if (half < 1)
        return;
    const auto* pairs = reinterpret_cast<const Ipp32fc*>(spectrum);
    ippsPhase_32fc(pairs, phases.GetData(), half);
    const int stop = std::min(end, half);
    YSimdKernelTable::VecBinFrequencies(binFrequencies.GetData(), previousPhases.GetData(), phases.GetData(),
        std::max(start, 0), stop, expectedAdvance, binWidth);
    ippsMagnitude_32fc(pairs, magnitudes.GetData(), half);
    ippsMax_32f(magnitudes.GetData(), half, &level);

    // Spectral folding: each pass multiplies a bin by the sum of the two bins at twice its index
    // and renormalises to the frame's level.
    float* m = magnitudes.GetData();
    for (int r = 1; r <= foldCount; ++r)
    {
        const int len = half >> r;
        if (len <= 0)
            break;
        for (int k = 0; k < len; ++k)
            m[k] = (m[2 * k] + m[2 * k + 1]) * m[k];
        float top = 0.0f;
        ippsMax_32f(m, len, &top);
        ippsMulC_32f_I(float(level / std::max(double(top), 1e-10)), m, len);
    }
    if (foldCount > 0)
    {
        const int from = foldCount >= 31 ? 0 : (half >> foldCount);
        ippsZero_32f(m + from, half - from);
    }
}

int YPitchDetector::EstimatePeriod(int n, const float* block)
{
    if (n < 2)
    {
        periodBin = -1;
        return -1;
    }
    const int T = YNextPowerOfTwo(2 * n);
    if (m_FFT.GetSize() != T || m_Autocorrelation.GetCount() < T)
        PrepareAutocorrelation(n);  // only when handed another length than the frame's
    float* r = m_Autocorrelation.GetData();
    ippsCopy_32f(block, r, n);
    ippsZero_32f(r + n, T - n);

    // Power spectrum: the two real values of pair 0 squared, every other pair times its conjugate.
    m_FFT.Forward(r);
    r[0] *= r[0];
    r[1] *= r[1];
    YSimdKernelTable::VecComplexMultiplyConjugate(r + 2, r + 2, r + 2, T / 2 - 1);
    m_FFT.Inverse(r);

    if (r[0] <= 1e-5f)
    {
        periodBin = -1;
        return -1;
    }
    // Skip the first positive lobe and the first negative lobe.
    int i = 1;
    while (i < n && r[i] >= 0.0f)
        ++i;
    while (i < n && r[i] <= 0.0f)
        ++i;
    const int s = i >= 4 ? i : 3;
    int idx = -1;
    if (n > s)
    {
        Ipp32f lowest = 0.0f, highest = 0.0f;
        int lowIndex = 0, highIndex = 0;
        ippsMinIndx_32f(r + s, n - s, &lowest, &lowIndex);
        ippsMaxIndx_32f(r + s, n - s, &highest, &highIndex);
        idx = std::fabs(lowest) < std::fabs(highest) ? highIndex : lowIndex;
    }
    const int lag = s + idx;
    periodBin = n / lag;
    return lag;
}

int YPitchDetector::ClimbPeak(int i, int lo, int hi) const
{
    if (!(lo < i && i < hi))
        return i;
    const float* m = magnitudes.GetData();
    for (;;)
    {
        const float L = m[i - 1], C = m[i], R = m[i + 1];
        if (L >= R)
        {
            if (C >= L)
                break;
            --i;
            if (i <= lo)
                break;
        }
        else
        {
            if (C >= R)
                break;
            ++i;
        }
        if (i >= hi)
            break;
    }
    return i;
}

int YPitchDetector::RefineFromPeriod(int lo, int hi)
{
    const int half = GetFrameSize() / 2;
    const int top = std::min(hi, half - 1);
    int i = std::clamp(ClimbPeak(periodBin, lo, top), lo, top);
    // Octave check: a bin more than 30 dB below its double is a sub-harmonic artefact.
    if (i < half / 2 && binFrequencies[i] >= 500.0 && magnitudes[i] < 0.0316f * magnitudes[2 * i])
        i = std::clamp(ClimbPeak(2 * i, lo, top), lo, top);
    periodBin = i;
    return std::clamp(i, lo, top);
}

int YPitchDetector::DetectHarmonic()
{
    const int half = GetFrameSize() / 2;
    if (GetFrameSize() < 2)
        return -1;
    float* work = workSpectrum.GetData();
    const float* mag = magnitudes.GetData();
    ippsCopy_32f(mag, work, half);
    float largest = 0.0f;
    ippsMax_32f(work, half, &largest);
    if (largest < 1.0f)
        return -1;

    int S = firstBin;
    if (lastBin > firstBin)
    {
        const int P = firstBin + MaxIndex(work + firstBin, lastBin - firstBin);
        const int below = P - firstBin - 1;
        float belowMax = 0.0f;
        if (below > 0)
            ippsMax_32f(work + firstBin, below, &belowMax);
        if (P > firstBin && below > 0 && belowMax >= 0.01f * work[P])
        {
            // Content within 40 dB below the strongest peak: harmonic product from the lowest
            // such bin up.
            ippsCopy_32f(mag, work, half);
            const float limit = 0.01f * work[P];
            int d = P;
            for (int k = P - 1; k >= firstBin; --k)
            {
                if (work[k] < limit)
                    work[k] = 0.0f;
                else
                    d = k;
            }
            for (int k = d; 2 * k < half - 2; ++k)
                work[k] *= mag[2 * k] + mag[2 * k + 1];
            int k = d;
            for (; 3 * k < half - 3; ++k)
                work[k] *= mag[3 * k] + mag[3 * k + 1] + mag[3 * k + 2];
            if (k < half)
                ippsZero_32f(work + k, half - k);
            S = d;
        }
    }
    const int E = lastBin > S ? S + MaxIndex(work + S, lastBin - S) : S - 1;
    int result;
    if (E <= firstBin)
        result = -1;
    else if (E < 4)
        result = E;
    else
    {
        // Sub-harmonic check: a bin at E/2, E/3 or E/4 holding a tenth of the peak is the
        // fundamental; a later divisor overrides an earlier one.
        const float F = 0.1f * work[E];
        result = E;
        for (int q = 2; q <= 4; ++q)
        {
            if ((q == 3 && E < 6) || (q == 4 && E < 8))
                continue;
            const int b = E / q;
            for (int c : {b, b + 1, b - 1})
            {
                if (work[c] >= F)
                {
                    result = c;
                    break;
                }
            }
        }
    }
    periodBin = result;
    return result;
}

void YPitchDetector::DetectPitch()
{
    const int half = GetFrameSize() / 2;
    if (half < 1)
        return;
    if (threshold > 1e-20 && threshold * half > level)
        return;
    int bin;
    switch (mode)
    {
    case kRobust:
        bin = periodValid ? RefineFromPeriod(firstBin, lastBin) : DetectHarmonic();
        break;
    case kSpectrum:
        bin = DetectHarmonic();
        break;
    case kLoudestFrequency:
        bin = lastBin > firstBin ? firstBin + MaxIndex(magnitudes.GetData() + firstBin, lastBin - firstBin)
                                 : firstBin - 1;
        break;
    default:
        return;
    }
    if (bin <= 0 || bin >= half)
        return;
    const double f = binFrequencies[bin];
    if (f < minFrequency || f > maxFrequency)
        return;
    if (stabilizationFrames <= 0)
    {
        AcceptPitch(bin);
        return;
    }
    if (f < 0.8 * candidateFrequency || f > 1.25 * candidateFrequency)
    {
        candidateFrequency = f;
        stabilizationCounter = stabilizationFrames;
        return;
    }
    const int before = stabilizationCounter--;
    if (before >= 2)
    {
        candidateFrequency = f;
        return;
    }
    AcceptPitch(bin);
    candidateFrequency = f;
    stabilizationCounter = stabilizationFrames;
}

void YPitchDetector::AcceptPitch(int bin)
{
    const int half = GetFrameSize() / 2;
    double b = binFrequencies[bin];
    if (b >= 1.0 && harmonicCount > 0)
    {
        // Median of the fundamentals implied by the strong harmonics that agree within 10 %.
        double* list = m_HarmonicList.GetData();
        int count = 0;
        list[count++] = b;
        const float limit = 0.1f * magnitudes[bin];
        for (long long h = 2; h <= (long long)harmonicCount + 1 && h * bin < half - 4; ++h)
        {
            const int k = int(h * bin);
            if (magnitudes[k] >= limit)
            {
                const double f = binFrequencies[k] / double(h);
                if (std::fabs(f / b - 1.0) < 0.1 && count < m_HarmonicList.GetCount())
                    list[count++] = f;
            }
        }
        if (count > 2)
        {
            // Stable insertion sort: the list is short and this path must not allocate.
            for (int i = 1; i < count; ++i)
            {
                const double v = list[i];
                int j = i;
                for (; j > 0 && list[j - 1] > v; --j)
                    list[j] = list[j - 1];
                list[j] = v;
            }
            b = list[count / 2];
        }
    }
    pitchBin = bin;
    if (smoothingActive && pitch >= 1.0)
    {
        if (b < 1.0)
            return;
        const double lp = std::log10(pitch);
        b = std::pow(10.0, std::clamp(std::log10(b), lp - smoothingLimit, lp + smoothingLimit));
    }
    pitch = b;
}

void YPitchDetector::FreeBuffers()
{
    magnitudes.Free();
    phases.Free();
    workSpectrum.Free();
    binFrequencies.Free();
    previousPhases.Free();
    m_Autocorrelation.Free();
    m_HarmonicList.Free();
    m_FFT.Free();
}
