#include "dsp/YBandSplitters.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kSmallStep = 1e-10;
// 10^(dB / 20) as exp(dB x ln(10) / 20).
constexpr double kDecibelsToNepers = 0.11512925464970228;

int32_t ClampBands(int32_t n, int32_t most) { return n < 1 ? 1 : (n > most ? most : n); }
}  // namespace

// ---- YLevelSplitter -----------------------------------------------------------------------------

void YLevelSplitter::Setup(int32_t n, const double* thresholds, double s)
{
    bandCount = ClampBands(n, kMaxBands);
    slope = s < 1e-6 ? 1e-6 : s;
    const double edge = kEdge / slope;
    for (int32_t k = 0; k + 1 < bandCount; ++k)
    {
        // The band below the threshold falls from `edge` before it, the band above reaches full
        // gain `edge` after it.
        upper[k] = thresholds[k] - edge;
        lower[k] = thresholds[k] + edge;
    }
}

double YLevelSplitter::GainDecibels(int32_t b, double level) const
{
    double g = 0.0;
    for (int32_t k = 0; k < b && k + 1 < bandCount; ++k)
        g += std::min((level - lower[k]) * slope, 0.0);
    for (int32_t k = b; k + 1 < bandCount; ++k)
        g += std::min((upper[k] - level) * slope, 0.0);
    return g;
}

void YLevelSplitter::ProcessRamped(int32_t b, const float* source, float* destination, int32_t frames,
                                   const float* curve) const
{
    for (int32_t i = 0; i < frames; ++i)
    {
        const float g = float(GainDecibels(b, double(curve[i])));
        destination[i] = source[i] * float(std::exp(double(g) * kDecibelsToNepers));
    }
}

// ---- YPanoramaSplitter --------------------------------------------------------------------------

void YPanoramaSplitter::Setup(int32_t n, const double* p, bool ms)
{
    n = ClampBands(n, kMaxBands);
    const bool ramp = n == rampBandCount;
    if (ramp)
        for (int32_t i = 0; i < n; ++i)
        {
            previousA[i] = a[i];
            previousB[i] = b[i];
        }
    else
        for (int32_t i = 0; i < kMaxBands; ++i)
        {
            a[i] = b[i] = 0.0;
            changed[i] = false;
        }
    bandCount = n;
    rampBandCount = n;
    midSide = ms;
    double newA[kMaxBands], newB[kMaxBands];
    double sumA = 0.0, sumB = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        newA[i] = i == 0 ? 1.0 : 1.0 - p[i - 1];
        newB[i] = i == n - 1 ? 1.0 : p[i];
        sumA += newA[i];
        sumB += newB[i];
    }
    const double total = ms ? 0.5 : 1.0;
    for (int32_t i = 0; i < n; ++i)
    {
        a[i] = sumA > 0.0 ? newA[i] * total / sumA : 0.0;
        b[i] = sumB > 0.0 ? newB[i] * total / sumB : 0.0;
        if (ramp)
            changed[i] = true;
    }
}

void YPanoramaSplitter::Reset()
{
    rampBandCount = 0;
    for (bool& c : changed)
        c = false;
}

void YPanoramaSplitter::Process(int32_t band, const float* x, const float* y, float* xOut, float* yOut, int32_t frames)
{
    if (band < 0 || band >= bandCount || frames <= 0)
        return;
    double a0 = a[band], c0 = b[band], aStep = 0.0, cStep = 0.0;
    if (changed[band])
    {
        changed[band] = false;
        aStep = (a0 - previousA[band]) / frames;
        cStep = (c0 - previousB[band]) / frames;
        a0 = previousA[band];
        c0 = previousB[band];
        if (std::fabs(aStep) < kSmallStep)
        {
            a0 = a[band];
            aStep = 0.0;
        }
        if (std::fabs(cStep) < kSmallStep)
        {
            c0 = b[band];
            cStep = 0.0;
        }
    }
    for (int32_t i = 0; i < frames; ++i)
    {
        const double wa = a0 + aStep * i, wc = c0 + cStep * i;
        const float l = x[i], r = y[i];
        if (midSide)
        {
            const double mid = (double(l) + r) * wa, side = (double(l) - r) * wc;
            xOut[i] = float(mid + side);
            yOut[i] = float(mid - side);
        }
        else
        {
            xOut[i] = float(l * wa);
            yOut[i] = float(r * wc);
        }
    }
}
