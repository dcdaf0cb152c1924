#include "pitch/YSpectralFrame.h"

#include "core/YPhase.h"
#include "core/YRounding.h"
#include "platform/ipp/Ipp.h"
#include "simd/YSimdSpectralKernels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {
// YRoundToInt32 (nearest, ties to even) without a branch on the fraction: the peaks' targets and
// region bounds land on random fractions, where a branch would be mispredicted half the time.
// Values outside the 32-bit range (and NaN) take YRoundToInt32 itself.
inline int32_t RoundToBin(double x)
{
    if (!(std::fabs(x) < 2147483647.0))
        return YRoundToInt32(x);
    const int64_t whole = int64_t(x);  // towards zero
    const double rest = x - double(whole);
    const int64_t odd = whole & 1;
    const int64_t up = int64_t(rest > 0.5) | (int64_t(rest == 0.5) & odd);
    const int64_t down = int64_t(rest < -0.5) | (int64_t(rest == -0.5) & odd);
    return int32_t(whole + up - down);
}

// YWrapPhase bit for bit, with the truncation and the halving done in integers: the processor
// level this library is built for has no instruction for either in doubles.
inline double WrapPhase(double d)
{
    constexpr double kPi = std::numbers::pi;
    const double x = std::fabs(d) / kPi;
    if (!(x < 4.0e18))
        return YWrapPhase(d);
    const int64_t q = int64_t(x);
    const double sign = d > 0.0 ? 1.0 : -1.0;
    return d - sign * 2.0 * kPi * double((q + 1) >> 1);
}
}  // namespace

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

bool YSpectralFrame::AddPeakRegion(int i, double r, bool keep, const double* previous)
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
        t = RoundToBin(p * r);
        if (hi + t - p > half)
            return false;
        if (hi + t - p <= 0)
            return true;
        shifted = f * r;
        if (f > shifted)
        {
            // Shifting down: narrow the region around the peak first so neighbours do not collide.
            const double D = shifted / std::max(f, 1.0);
            from = p + RoundToBin((lo - p) * D);
            to = p + RoundToBin((hi - p) * D);
        }
        else
        {
            from = lo;
            to = hi;
        }
    }
    const double A = WrapPhase(((shifted - t * binWidth) * binsPerHertz + t) * expectedAdvance + previous[t]);
    const double offset = A - phases[p];
    // Output bins below 1 are skipped and the region ends at the top of the spectrum.
    const int shift = t - p;
    from = std::max(from, 1 - shift);
    to = std::min(to, half - shift);
    if (from < to)
    {
        const int k = m_RegionCount++;
        m_RegionFrom[k] = from;
        m_RegionTo[k] = to;
        m_RegionShift[k] = shift;
        m_RegionOffset[k] = offset;
    }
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

    // The regions are collected first and placed in their order afterwards. The placing writes
    // output phases, which are the previous phases themselves when the ratio is 1 or more; yet no
    // region writes the target bin of a later peak: shifts round(p r) - p never decrease with p
    // then, and a region ends below the next peak. So collecting first reads the same previous
    // phases as placing peak by peak would.
    m_RegionCount = 0;
    if (detectEnabled && (keepBelowPitch || killBelowPitch) && pitch >= 0.0)
    {
        for (int i = 0; i < peakCount; ++i)
        {
            const int p = peaks[i];
            if (p >= pitchBin)
            {
                if (p * r < 1.0 || !AddPeakRegion(i, r, false, previous))
                    break;
            }
            else if (!killBelowPitch)
            {
                if (p < 1 || !AddPeakRegion(i, 1.0, true, previous))
                    break;
            }
        }
    }
    else
    {
        for (int i = 0; i < peakCount; ++i)
        {
            if (peaks[i] * r < 1.0 || !AddPeakRegion(i, r, false, previous))
                break;
        }
    }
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
