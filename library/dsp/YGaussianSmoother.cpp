#include "dsp/YGaussianSmoother.h"

#include "core/YPowerOfTwo.h"
#include "dsp/YFIRFilter.h"
#include "platform/ipp/IppSignal.h"
#include "simd/YSimdArithmeticKernels.h"

#include <algorithm>
#include <cmath>

YGaussianSmoother::YGaussianSmoother(int32_t width) { SetWidth(width, 0.0); }

void YGaussianSmoother::Grow(YAlignedArrayT<float>& array, int32_t n)
{
    if (array.GetCount() < n)
        array.SetCount(n);
}

void YGaussianSmoother::Reserve(int32_t maxHalfWidth, int32_t maxPoints)
{
    Grow(m_Taps, 2 * maxHalfWidth + 1);
    const int32_t extended = maxPoints + 2 * maxHalfWidth;
    const int32_t m = YNextPowerOfTwo(extended);
    Grow(m_Work, m);
    Grow(m_KernelSpectrum, m);
    m_FFT.SetSize(m, true);
}

void YGaussianSmoother::SetWidth(double width, double flatness)
{
    if (std::fabs(width - m_Width) < 1e-10 && std::fabs(flatness - m_Flatness) < 1e-10)
        return;
    m_Width = width;
    m_Flatness = flatness;
    const int32_t n = int32_t(std::ceil(width));
    if (n <= 0)
    {
        m_HalfWidth = 0;
        return;
    }
    m_HalfWidth = n;
    Grow(m_Taps, 2 * n + 1);
    m_FFTSize = 0;
    float* t = m_Taps.GetData();
    t[n] = 1.0f;
    for (int32_t k = 1; k <= n; ++k)
    {
        const double e = 2.0 * k / width;
        t[n - k] = float(std::exp(-e * e));
    }
    if (std::fabs(flatness) >= 1e-10)
        for (int32_t k = 0; k < n; ++k)
            t[k] = float(t[k] * (1.0 - flatness) + flatness);
    for (int32_t k = 1; k <= n; ++k)
        t[n + k] = t[n - k];
    double outer = 0.0;
    for (int32_t k = 0; k < n; ++k)
        outer += t[k];
    m_Total = 2.0 * outer + 1.0;
    const float scale = float(1.0 / m_Total);
    for (int32_t k = 0; k <= 2 * n; ++k)
        t[k] *= scale;
}

void YGaussianSmoother::Extend(const float* src, int32_t count, Extension extension)
{
    const int32_t n = m_HalfWidth;
    Grow(m_Work, count + 2 * n);
    float* w = m_Work.GetData();
    std::copy(src, src + count, w + n);
    for (int32_t k = 0; k < n; ++k)
    {
        if (extension == Extension::kCyclic)
        {
            // Wraps as often as needed when the kernel is wider than the input.
            w[n - 1 - k] = src[(count - 1 - (k % count) + count) % count];
            w[n + count + k] = src[k % count];
        }
        else
        {
            w[k] = src[0];
            w[n + count + k] = src[count - 1];
        }
    }
}

int32_t YGaussianSmoother::PrepareFFT(int32_t count, bool allowFFT)
{
    const int32_t n = m_HalfWidth;
    const int32_t extended = count + 2 * n;
    if (!allowFFT || n < kFFTHalfWidth)
        return extended;
    const int32_t m = YNextPowerOfTwo(extended);
    if (m != m_FFTSize)
    {
        m_FFT.SetSize(m, true);
        Grow(m_KernelSpectrum, m);
        float* k = m_KernelSpectrum.GetData();
        std::fill(k, k + m, 0.0f);
        std::copy(m_Taps.GetData(), m_Taps.GetData() + 2 * n + 1, k);
        m_FFT.Forward(k);
        m_FFTSize = m;
    }
    Grow(m_Work, m);
    return m;
}

bool YGaussianSmoother::CopiesThrough(const float* src, float* dst, int32_t count) const
{
    if (count <= 0)
        return true;
    if (m_HalfWidth > 1)
        return false;
    if (src != dst)
        std::copy(src, src + count, dst);
    return true;
}

void YGaussianSmoother::Smooth(const float* src, float* dst, int32_t count, bool allowFFT, Extension extension)
{
    if (CopiesThrough(src, dst, count))
        return;
    const int32_t n = m_HalfWidth;
    if (allowFFT && n >= kFFTHalfWidth)
    {
        const int32_t m = PrepareFFT(count, true);
        Extend(src, count, extension);
        float* w = m_Work.GetData();
        std::fill(w + count + 2 * n, w + m, 0.0f);
        m_FFT.Forward(w);
        MultiplyPermSpectra(w, m_KernelSpectrum.GetData(), m);
        m_FFT.Inverse(w);
        std::copy(w + 2 * n, w + 2 * n + count, dst);
        return;
    }
    Extend(src, count, extension);
    const float* w = m_Work.GetData();
    const float* t = m_Taps.GetData();
    ippsMulC_32f(w, t[0], dst, count);
    for (int32_t i = 1; i <= 2 * n; ++i)
        YSimdKernelTable::VecAddScaled(dst, w + i, count, t[i]);
}

void YGaussianSmoother::SmoothMax(const float* src, float* dst, int32_t count)
{
    if (CopiesThrough(src, dst, count))
        return;
    const int32_t n = m_HalfWidth;
    Extend(src, count, Extension::kEdge);
    const float* w = m_Work.GetData();
    const float* t = m_Taps.GetData();
    for (int32_t j = 0; j < count; ++j)
    {
        float best = t[0] * w[j];
        for (int32_t i = 1; i <= 2 * n; ++i)
            best = std::max(best, t[i] * w[j + i]);
        dst[j] = float(m_Total * best);
    }
}
