#include "dsp/YHarmonicsShaper.h"

#include "platform/ipp/Ipp.h"
#include "simd/YSimdArithmeticKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kSilent = 1e-8;
constexpr int32_t kPiece = 1024;
}  // namespace

void YHarmonicsShaper::Process(float* samples, int32_t frames) const
{
    if (frames <= 0)
        return;
    int32_t order = 0;
    for (int32_t k = 5; k >= 2 && order == 0; --k)
        if (std::fabs(amounts[k - 1]) > kSilent)
            order = k;
    if (order == 0)
        order = std::fabs(amounts[0]) > kSilent ? 1 : 0;
    if (order == 0)
    {
        ippsZero_32f(samples, frames);
        return;
    }
    if (order == 1)
    {
        ippsMulC_32f_I(float(amounts[0] * gain), samples, frames);
        return;
    }
    // x, the two previous polynomials, the next one and the sum.
    float x[kPiece], before[kPiece], last[kPiece], next[kPiece], out[kPiece];
    for (int32_t at = 0; at < frames; at += kPiece)
    {
        const int32_t n = std::min(kPiece, frames - at);
        float* s = samples + at;
        ippsMulC_32f(s, float(gain), x, n);
        YSimdKernelTable::VecClamp(x, x, n, -1.0f, 1.0f);
        ippsMulC_32f(x, float(amounts[0]), out, n);
        // T1 = x, T2 = 2 x^2 - 1; the even polynomials lose their value at 0 (-1, 1, ...).
        ippsCopy_32f(x, before, n);
        for (int32_t i = 0; i < n; ++i)
            last[i] = 2.0f * x[i] * x[i] - 1.0f;
        for (int32_t i = 0; i < n; ++i)
            out[i] += float(amounts[1]) * (last[i] + 1.0f);
        for (int32_t k = 3; k <= order; ++k)
        {
            for (int32_t i = 0; i < n; ++i)
                next[i] = 2.0f * x[i] * last[i] - before[i];
            const float a = float(amounts[k - 1]);
            if (k % 2 == 0)
                for (int32_t i = 0; i < n; ++i)
                    out[i] += a * (next[i] - 1.0f);
            else
                YSimdKernelTable::VecAddScaled(out, next, n, a);
            ippsCopy_32f(last, before, n);
            ippsCopy_32f(next, last, n);
        }
        ippsCopy_32f(out, s, n);
    }
}
