#include "pitch/YSpectralFrame.h"

#include "core/YPhase.h"
#include "core/YRounding.h"
#include "platform/ipp/Ipp.h"
#include "simd/YSimdSpectralKernels.h"

#include <algorithm>
#include <climits>
#include <cmath>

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
        for (int i = 1; i < count; ++i)
        {
            // The first minimum strictly between the two peaks bounds their regions.
            int at = peaks[i - 1] + 1;
            float lowest = m[at];
            for (int k = at + 1; k < peaks[i]; ++k)
                if (m[k] < lowest)
                {
                    lowest = m[k];
                    at = k;
                }
            regions[i] = at;
        }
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
}

void YSpectralFrame::FreeSpectra()
{
    regions.Free();
    peaks.Free();
    alternatePhases.Free();
    sines.Free();
    cosines.Free();
    outputMagnitudes.Free();
    envelope.Free();
}

template <bool Formants>
bool YSpectralFrame::PlacePeak(int i, double r, bool keep, double gain, double keepAmount, double formantScale,
    const double* previous, double* output)
{
    const int half = GetFrameSize() / 2;
    const int p = peaks[i];
    const int lo = regions[i];
    const int hi = regions[i + 1];
    const double f = binFrequencies[p];
    int t, from, to;
    double shifted;
    if (keep)
    {
        t = p;
        from = std::max(lo, 1);
        to = hi;
        shifted = f;
    }
    else
    {
        t = YRoundToInt32(p * r);
        if (hi + t - p > half)
            return false;
        if (hi + t - p <= 0)
            return true;
        shifted = f * r;
        if (f > shifted)
        {
            // Shifting down: narrow the region around the peak first so neighbours do not collide.
            const double D = shifted / std::max(f, 1.0);
            from = p + YRoundToInt32((lo - p) * D);
            to = p + YRoundToInt32((hi - p) * D);
        }
        else
        {
            from = lo;
            to = hi;
        }
    }
    const double A = YWrapPhase(((shifted - t * binWidth) * binsPerHertz + t) * expectedAdvance + previous[t]);
    const double offset = A - phases[p];
    // Output bins below 1 are skipped and the region ends at the top of the spectrum.
    const int shift = t - p;
    from = std::max(from, 1 - shift);
    to = std::min(to, half - shift);
    if (from < to)
        YSimdKernelTable::VecPlaceRegion(outputMagnitudes.GetData(), output, magnitudes.GetData(), phases.GetData(),
            Formants ? envelope.GetData() : nullptr, from, to, shift, gain, offset, keepAmount, formantScale, half - 1);
    return true;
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

    if (detectEnabled && (keepBelowPitch || killBelowPitch) && pitch >= 0.0)
    {
        for (int i = 0; i < peakCount; ++i)
        {
            const int p = peaks[i];
            if (p >= pitchBin)
            {
                if (p * r < 1.0 || !PlacePeak<Formants>(i, r, false, gain, keepAmount, formantScale, previous, output))
                    break;
            }
            else if (!killBelowPitch)
            {
                if (p < 1 || !PlacePeak<Formants>(i, 1.0, true, gain, keepAmount, formantScale, previous, output))
                    break;
            }
        }
    }
    else
    {
        for (int i = 0; i < peakCount; ++i)
        {
            if (peaks[i] * r < 1.0 || !PlacePeak<Formants>(i, r, false, gain, keepAmount, formantScale, previous, output))
                break;
        }
    }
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
    const double* m = outputMagnitudes.GetData();
    if (accumulate)
    {
        for (int k = 1; k < half; ++k)
        {
            spectrum[2 * k] += float(m[k] * cosines[k]);
            spectrum[2 * k + 1] += float(m[k] * sines[k]);
        }
    }
    else
    {
        for (int k = 1; k < half; ++k)
        {
            spectrum[2 * k] = float(m[k] * cosines[k]);
            spectrum[2 * k + 1] = float(m[k] * sines[k]);
        }
        spectrum[0] = 0.0f;
        spectrum[1] = 0.0f;
    }
}
