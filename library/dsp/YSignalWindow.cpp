#include "dsp/YSignalWindow.h"

#include "core/YException.h"
#include "platform/ipp/Ipp.h"

#include <cmath>
#include <new>
#include <numbers>

namespace
{
constexpr double kPi = std::numbers::pi;
}  // namespace

void YSignalWindow::Set(int32_t newSize, int32_t newType, bool complement)
{
    // A table left by a refused type is never taken as valid: asking for it again throws again.
    const bool knownType = type >= kRectangular && type <= kKaiser;
    if (newType != type || newSize != size || !knownType)
        Create(newSize, newType, complement);
}

void YSignalWindow::CreateKeepingStorage(int32_t newSize, int32_t newType, bool complement)
{
    m_Table.SetCountKeepingStorage(newSize);
    Fill(newSize, newType, complement);
}

void YSignalWindow::Create(int32_t newSize, int32_t newType, bool complement)
{
    m_Table.SetCount(newSize);
    Fill(newSize, newType, complement);
}

void YSignalWindow::Fill(int32_t newSize, int32_t newType, bool complement)
{
    sum = 0.0f;
    sumOfSquares = 0.0f;
    type = newType;
    size = newSize;
    const int32_t n = newSize;
    if (n < 1)
        return;
    if (newType < kRectangular || newType > kKaiser)
        throw YException(YString("Unknown signal window type."));

    // Positions relative to N - 1; a single weight is 1 for every type (the formulas would
    // divide by zero there).
    const double last = n > 1 ? double(n - 1) : 1.0;
    float* w = m_Table.GetData();
    switch (newType)
    {
    case kRectangular:
        for (int32_t i = 0; i < n; ++i)
            w[i] = 1.0f;
        break;
    case kHamming:
        for (int32_t i = 0; i < n; ++i)
            w[i] = float(0.53836 - 0.46164 * std::cos(2.0 * kPi * i / last));
        break;
    case kHann:
        for (int32_t i = 0; i < n; ++i)
            w[i] = float(0.5 - 0.5 * std::cos(2.0 * kPi * i / last));
        break;
    case kBlackman:
        for (int32_t i = 0; i < n; ++i)
            w[i] = float(0.42 - 0.5 * std::cos(2.0 * kPi * i / last) + 0.08 * std::cos(4.0 * kPi * i / last));
        break;
    case kSine:
        for (int32_t i = 0; i < n; ++i)
            w[i] = float(std::sin(kPi * i / last));
        break;
    case kSinc:
        for (int32_t i = 0; i < n; ++i)
        {
            const double x = 2.0 * i / last - 1.0;
            w[i] = std::fabs(x) < 1e-10 ? 1.0f : float(std::sin(x) / x);
        }
        break;
    case kBartlett:
        for (int32_t i = 0; i < n; ++i)
            w[i] = i <= last / 2.0 ? float(2.0 * i / last) : float(2.0 - 2.0 * i / last);
        break;
    case kGaussian:
        for (int32_t i = 0; i < n; ++i)
        {
            const double u = 5.0 * (i - last / 2.0) / last;
            w[i] = float(std::exp(-0.5 * u * u));
        }
        break;
    case kKaiser:
    {
        const double beta = kaiserAttenuation < 20.0 ? 0.0 : 0.1102 * kaiserAttenuation - 0.95874;
        const double norm = 1.0 / BesselI0(beta);
        // Centre N/2 (whole samples, so an odd length is symmetric about its middle weight) and
        // divisor N.
        const double centre = double(n / 2);
        const double nn = double(n) * double(n);
        for (int32_t i = 0; i < n; ++i)
        {
            const double d = i - centre;
            const double r = 1.0 - 4.0 * d * d / nn;
            w[i] = float(BesselI0(beta * std::sqrt(r > 0.0 ? r : 0.0)) * norm);
        }
        break;
    }
    }
    if (n == 1)
        w[0] = 1.0f;

    if (complement)
    {
        const int32_t half = n / 2;
        for (int32_t i = 0; i < half; ++i)
            w[i] = 1.0f - w[i + half];
    }

    ippsSum_32f(w, n, &sum, ippAlgHintAccurate);
    ippsDotProd_32f(w, w, n, &sumOfSquares);
}

double BesselI0(double x)
{
    const double h = x / 2.0;
    double term = h * h;  // k = 1
    double sum = 1.0 + term;
    double t = h;
    for (int k = 2; k <= 25; ++k)
    {
        if (1e-8 * sum > term)  // tested after the terms of k = 1 .. 24
            return sum;
        t *= h / k;
        term = t * t;
        sum += term;
    }
    return sum;
}
