#include "dsp/YInterpolatingDelay.h"

#include "core/YPowerOfTwo.h"
#include "io/YSincKernel.h"

#include <algorithm>
#include <cmath>

bool YFloatBuffer::Resize(int32_t n)
{
    if (n == m_Length)
        return false;
    m_RequestedLength = n;
    const int32_t m = std::max(n, 1);
    m_Data.SetCount(m);
    m_Length = m;
    m_Position = 0;
    return true;
}

void YFloatBuffer::Free()
{
    m_Data.Free();
    m_Length = m_RequestedLength = m_Position = 0;
}

namespace
{
// The kernel at table distance t (in 1/128 samples), linear between entries.
inline double Weight(const double* k, double t)
{
    const int32_t i = int32_t(t);
    const double f = t - double(i);
    return f > 0.0 ? k[i] + (k[i + 1] - k[i]) * f : k[i];
}
}  // namespace

float YFloatBuffer::ReadSinc(int32_t position, double fraction) const
{
    using YSincKernel::kPhases;
    using YSincKernel::kTaps;
    const double* k = YSincKernel::Table();
    const int32_t L = m_Length;
    const int32_t mask = L - 1;
    const float* v = m_Data.GetData();
    const double s = kPhases * fraction;
    const double s2 = kPhases - s;
    const int32_t c = (position + L) & mask;
    double sum = double(v[c]) * Weight(k, s);
    if (L > 2 * kTaps && c >= kTaps && c + kTaps < L)
    {
        for (int32_t j = 1; j <= kTaps; ++j)
            sum += double(v[c - j]) * Weight(k, kPhases * (j - 1) + kPhases + s) +
                   double(v[c + j]) * Weight(k, kPhases * (j - 1) + s2);
    }
    else
    {
        for (int32_t j = 1; j <= kTaps; ++j)
            sum += double(v[(c - j) & mask]) * Weight(k, kPhases * (j - 1) + kPhases + s) +
                   double(v[(c + j) & mask]) * Weight(k, kPhases * (j - 1) + s2);
    }
    return float(sum);
}

void YInterpolatingDelay::Setup(int32_t span, bool quality, bool roomForSinc)
{
    m_Quality = quality;
    m_Length = quality ? kSincLength : kCubicLength;
    const int32_t need = std::max(span, 1) + (roomForSinc ? kSincLength : m_Length) - 1;
    // The smallest power of two above `need`.
    const int32_t size = YNextPowerOfTwo(need + 1);
    m_Buffer.Resize(size);
    m_Buffer.Zero();
    m_Size = size;
    m_SizeMinusLength = size - m_Length;
    m_SizeDouble = double(size);
    m_Base = m_Length / 2 + size - m_Length;
    m_WriteIndex = 0;
}

void YInterpolatingDelay::Clear()
{
    m_Buffer.Zero();
    m_WriteIndex = 0;
}

void YInterpolatingDelay::Release()
{
    m_WriteIndex = 0;
    m_Buffer.Free();
    m_Size = 1;
}

double YInterpolatingDelay::Limit(double x) const
{
    // Beyond the ring (a depth above its span) or a NaN: the oldest position it holds.
    if (!(x >= -double(m_SizeMinusLength)))
        return -double(m_SizeMinusLength);
    return x > 0.0 ? 0.0 : x;
}

float YInterpolatingDelay::ReadCubic(double x) const
{
    const double p = Limit(x) + m_Base;
    const int32_t i = int32_t(p);
    const float f = float(p - i);
    const int32_t mask = m_Size - 1;
    const float* buf = m_Buffer.GetData();
    const int32_t at = m_WriteIndex + m_Size + i;
    const float a = buf[(at - 1) & mask], b = buf[at & mask], c = buf[(at + 1) & mask], d = buf[(at + 2) & mask];
    return b + f * (0.5f * (c - a) + f * (a - 2.5f * b + 2.0f * c - 0.5f * d + f * (0.5f * (d - a) + 1.5f * (b - c))));
}

float YInterpolatingDelay::ReadSinc(double x) const
{
    const double p = Limit(x) + m_Base;
    const int32_t i = int32_t(p);
    return m_Buffer.ReadSinc(m_WriteIndex + m_Size + i, p - i);
}
