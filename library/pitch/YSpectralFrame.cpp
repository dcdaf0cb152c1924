#include "pitch/YSpectralFrame.h"

#include "platform/ipp/Ipp.h"
#include "simd/YSimdSpectralKernels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

void YSpectrumBuffer::SetSize(int N)
{
    phases.SetCount(N / 2);
    phases.Zero();
    silent = false;
    useAlternate = false;
}

int FindSpectralPeaks(const float* m, int n, int* peaks, int* regions, int maxPeaks)
{
    if (n < 5)
    {
        if (regions)
            regions[0] = n;
        return 0;
    }
    const int count = YSimdKernelTable::VecFindPeaks(m, n, peaks, std::min(maxPeaks, n));
    if (regions)
    {
        regions[0] = 1;
        // The first minimum strictly between two peaks bounds their regions.
        YSimdKernelTable::VecPeakValleys(regions, m, peaks, count);
        regions[count] = n;
    }
    return count;
}

void SmoothSpectrumExp(const float* source, float* v, int n, double sampleRate)
{
    if (n <= 0)
        return;
    if (v != source)
        ippsCopy_32f(source, v, n);
    const double x = sampleRate * 0.021333333333333333 / n;
    const double rates[3] = {std::exp2(-0.5145731728297583 * x), std::exp2(-x), std::exp2(-1.7369655941662063 * x)};
    for (const double a : rates)
        YSimdKernelTable::VecExpSmoothPass(v, n, a);
}

void YSpectralFrame::SetupWithSpectra(double ratio, double rate, int N)
{
    Initialize(ratio, rate, N);
    const int half = N / 2;
    envelope.SetCount(half);
    outputMagnitudes.SetCount(half);
    cosines.SetCount(half);
    sines.SetCount(half);
    alternatePhases.SetCount(half);
    peaks.SetCount(half);
    // Region bounds take one entry more than the peaks; peaks are at least three bins apart,
    // so N/2 entries always suffice for frames of eight or more points.
    regions.SetCount(std::max(half, 1));
    m_RegionFrom.SetCount(half);
    m_RegionTo.SetCount(half);
    m_RegionShift.SetCount(half);
    m_RegionOffset.SetCount(half);
}

void YSpectralFrame::FreeSpectra()
{
    m_RegionOffset.Free();
    m_RegionShift.Free();
    m_RegionTo.Free();
    m_RegionFrom.Free();
    regions.Free();
    peaks.Free();
    alternatePhases.Free();
    sines.Free();
    cosines.Free();
    outputMagnitudes.Free();
    envelope.Free();
}

template <bool Formants>
void YSpectralFrame::Shift(double r, double gain, double keepAmount, double formantScale, YSpectrumBuffer& S,
    float* spectrum, bool accumulate)
{
    const int half = GetFrameSize() / 2;
    if (half < 1 || S.phases.GetCount() < half || outputMagnitudes.GetCount() < half)
        return;
    outputMagnitudes.Zero();
    S.useAlternate = r < 1.0;
    if (S.useAlternate)
        ippsCopy_64f(S.phases.GetData(), alternatePhases.GetData(), half);
    double* const output = S.useAlternate ? alternatePhases.GetData() : S.phases.GetData();
    const double* const previous = S.phases.GetData();
    if (level < 1.0f)
        S.silent = true;
    else if (S.silent)
    {
        // Phases restart after silence.
        S.silent = false;
        ippsZero_64f(S.phases.GetData(), half);
    }

    // Every peak's region is worked out first, then the loop below picks the regions in the
    // order and with the stops of the peak-by-peak rule (a region shifted beyond the top ends
    // the loop, one below bin 1 is skipped), and the chosen regions are placed in that order.
    // The placing writes output phases, which are the previous phases themselves when the ratio
    // is 1 or more; yet no region writes the target bin of a later peak: shifts round(p r) - p
    // never decrease with p then, and a region ends below the next peak. So working out first
    // reads the same previous phases as going peak by peak would.
    const bool aroundPitch = detectEnabled && (keepBelowPitch || killBelowPitch) && pitch >= 0.0;
    int32_t* const from = m_RegionFrom.GetData();
    int32_t* const to = m_RegionTo.GetData();
    int32_t* const shift = m_RegionShift.GetData();
    double* const offset = m_RegionOffset.GetData();
    YSimdKernelTable::VecPeakRegions(from, to, shift, offset, peaks.GetData(), regions.GetData(), peakCount, r,
        aroundPitch ? pitchBin : INT_MIN, binFrequencies.GetData(), phases.GetData(), previous, half, binWidth,
        binsPerHertz, expectedAdvance);
    int count = 0;
    for (int i = 0; i < peakCount; ++i)
    {
        const int p = peaks[i];
        if (aroundPitch && p < pitchBin)
        {
            // Below the pitch: kept in place (ratio 1), or removed.
            if (killBelowPitch)
                continue;
            if (p < 1)
                break;
        }
        else
        {
            if (p * r < 1.0)
                break;
            const int hi = regions[i + 1];
            if (hi + shift[i] > half)
                break;
            if (hi + shift[i] <= 0)
                continue;
        }
        if (from[i] < to[i])
        {
            // In place: count never passes i.
            from[count] = from[i];
            to[count] = to[i];
            shift[count] = shift[i];
            offset[count] = offset[i];
            ++count;
        }
    }
    m_RegionCount = count;
    YSimdKernelTable::VecPlaceRegions(outputMagnitudes.GetData(), output, magnitudes.GetData(), phases.GetData(),
        Formants ? envelope.GetData() : nullptr, m_RegionCount, m_RegionFrom.GetData(), m_RegionTo.GetData(),
        m_RegionShift.GetData(), m_RegionOffset.GetData(), gain, keepAmount, formantScale, half - 1);
    SynthesizeFrame(S, spectrum, accumulate);
}

void YSpectralFrame::ShiftFrame(double ratio, double gain, double keepAmount, double formantScale,
    YSpectrumBuffer& phaseState, float* spectrum, bool accumulate)
{
    Shift<false>(ratio, gain, keepAmount, formantScale, phaseState, spectrum, accumulate);
}

void YSpectralFrame::ShiftFrameWithFormants(double ratio, double gain, double keepAmount, double formantScale,
    YSpectrumBuffer& phaseState, float* spectrum, bool accumulate)
{
    Shift<true>(ratio, gain, keepAmount, formantScale, phaseState, spectrum, accumulate);
}

void YSpectralFrame::SynthesizeFrame(YSpectrumBuffer& S, float* spectrum, bool accumulate)
{
    const int half = GetFrameSize() / 2;
    if (half < 1 || S.phases.GetCount() < half)
        return;
    if (S.useAlternate)
        ippsCopy_64f(alternatePhases.GetData(), S.phases.GetData(), half);
    ippsSinCos_64f_A53(S.phases.GetData(), sines.GetData(), cosines.GetData(), half);
    YSimdKernelTable::VecPolarToPairs(spectrum + 2, outputMagnitudes.GetData() + 1, cosines.GetData() + 1,
        sines.GetData() + 1, half - 1, accumulate);
    if (!accumulate)
    {
        spectrum[0] = 0.0f;
        spectrum[1] = 0.0f;
    }
}
