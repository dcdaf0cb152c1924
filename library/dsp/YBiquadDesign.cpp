// The section designer: the sixteen section types from type, gain, frequency, rate and quality.
// The record itself (simd/YBiquadDesign.h) is shared with the filter kernels.
#include "simd/YBiquadDesign.h"

#include "core/YException.h"
#include "core/YString.h"

#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPiSquared = 9.869604401089358;
constexpr double kDbToAmplitude = 0.05756462732485114;  // ln(10) / 40
constexpr double kEpsilon = 1e-8;

double RootOrZero(double x)
{
    return x > 0.0 ? std::sqrt(x) : 0.0;
}
}  // namespace

void YBiquadDesign::SetFilter(int32_t type, double gainDb, double frequency, double sampleRate, double q)
{
    Type = type;
    Frequency = frequency;
    SampleRate = sampleRate;
    Q = q;
    Omega = kTwoPi * frequency / sampleRate;
    const double w = Omega;
    switch (type)
    {
    case kLowPass6:
    case kHighPass6:
    case kAllPass1:
    case kLowPassZero:
    case kLowPassZeroComplement:
    case kLowPassBilinear:
    case kLowPassBilinearComplement:
    {
        Changed = 1;
        b2 = 0.0;
        a2n = 0.0;
        b1 = 0.0;
        const double p = std::exp(-w);
        switch (type)
        {
        case kLowPass6:
            b0 = 1.0 - p;
            a1n = p;
            break;
        case kHighPass6:
            b0 = (1.0 + p) / 2.0;
            b1 = -(1.0 + p) / 2.0;
            a1n = p;
            break;
        case kAllPass1:
            b0 = p;
            b1 = -1.0;
            a1n = p;
            break;
        case kLowPassZero:
        case kLowPassZeroComplement:
            // The zero at 0.13 keeps the gain at DC exactly 1: b0 (1 + 0.13...) = 1 - p.
            b0 = 0.8848307453347383 * (1.0 - p);
            b1 = 0.13015964383300485 * b0;
            a1n = p;
            if (type == kLowPassZeroComplement)
            {
                b0 = 0.11516925466526173 + 0.8848307453347383 * p;
                b1 = -(b1 + p);
            }
            break;
        default:  // the bilinear one-pole and its complement
        {
            const double s = std::sin(w), k = std::cos(w), m = 1.0 / (1.0 + s + k);
            b0 = s * m;
            b1 = s * m;
            a1n = (1.0 - s + k) * m;
            if (type == kLowPassBilinearComplement)
            {
                b0 = 1.0 - s * m;
                b1 = -(a1n + s * m);
            }
            break;
        }
        }
        return;
    }
    default:
        break;
    }
    GainDb = gainDb;
    CosOmega = std::cos(w);
    Alpha = std::sin(w) / (2.0 * q);
    SetGain(std::exp(gainDb * kDbToAmplitude));
}

void YBiquadDesign::SetGain(double a)
{
    Changed = 1;
    const double c = CosOmega, alpha = Alpha;
    double n0, n1, n2, d0, d1, d2;
    int32_t type = Type;
    if (type == kPeakAnalog && std::fabs(a - 1.0) <= 1e-5)
        type = kPeak;
    switch (type)
    {
    case kPeak:
        n0 = 1.0 + alpha * a;
        n1 = -2.0 * c;
        n2 = 1.0 - alpha * a;
        d0 = 1.0 + alpha / a;
        d1 = -2.0 * c;
        d2 = 1.0 - alpha / a;
        break;
    case kPeakAnalog:
    {
        // A peak whose gain at the Nyquist frequency matches the analogue prototype's.
        const double w = Omega, q = Q;
        const double G = a * a;
        const double w2 = w * w;
        const double u = (w2 - kPiSquared) * (w2 - kPiSquared);
        const double N = (u + kPiSquared * w2 * G / (q * q)) / (u + kPiSquared * w2 / (G * q * q));
        const double g1 = N > 0.0 ? std::sqrt(N) : 0.0;
        const double Np = N > 0.0 ? N : 0.0;
        const double GB = g1 * G > 0.0 ? g1 * G : 0.0;
        const double t2 = std::tan(w / 2.0);
        const double W = t2 * t2 * std::sqrt((std::fabs(G * G - Np) + kEpsilon) / (std::fabs(G * G - 1.0) + kEpsilon));
        const double ratio = (GB - G * G) / (1.0 - GB);
        const double s1 = ratio > 0.0 ? std::sqrt(ratio) : 0.0;
        const double s2 = RootOrZero((std::fabs(GB - 1.0) + kEpsilon) / (std::fabs(GB - Np) + kEpsilon));
        const double T = std::tan(s1 * w / (2.0 * q * a));
        const double Y = 1.0 + s2 * W;
        const double eBN = std::fabs(GB - Np) + kEpsilon;
        const double C = (T * Y) * (T * Y) * eBN +
                         2.0 * W * (RootOrZero(eBN * (std::fabs(GB - 1.0) + kEpsilon)) - (std::fabs(GB - g1) + kEpsilon));
        const double D = 2.0 * W *
                         ((std::fabs(G * G - g1) + kEpsilon) -
                          RootOrZero((std::fabs(G * G - 1.0) + kEpsilon) * (std::fabs(G * G - Np) + kEpsilon)));
        const double F = std::fabs(G * G - GB) + kEpsilon;
        const double Ap = RootOrZero((C + D) / F);
        const double Bp = RootOrZero((G * G * C + GB * D) / F);
        n0 = g1 + W + Bp;
        n1 = -2.0 * (g1 - W);
        n2 = g1 + W - Bp;
        d0 = 1.0 + W + Ap;
        d1 = -2.0 * (1.0 - W);
        d2 = 1.0 + W - Ap;
        break;
    }
    case kLowShelf:
    case kHighShelf:
    {
        const double s = 2.0 * std::sqrt(a) * alpha;
        if (type == kLowShelf)
        {
            n0 = a * ((a + 1.0) - (a - 1.0) * c + s);
            n1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * c);
            n2 = a * ((a + 1.0) - (a - 1.0) * c - s);
            d0 = (a + 1.0) + (a - 1.0) * c + s;
            d1 = -2.0 * ((a - 1.0) + (a + 1.0) * c);
            d2 = (a + 1.0) + (a - 1.0) * c - s;
        }
        else
        {
            n0 = a * ((a + 1.0) + (a - 1.0) * c + s);
            n1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * c);
            n2 = a * ((a + 1.0) + (a - 1.0) * c - s);
            d0 = (a + 1.0) - (a - 1.0) * c + s;
            d1 = 2.0 * ((a - 1.0) - (a + 1.0) * c);
            d2 = (a + 1.0) - (a - 1.0) * c - s;
        }
        break;
    }
    case kLowPass:
    case kHighPass:
    case kBandPass:
    case kNotch:
    case kAllPass:
        d0 = 1.0 + alpha;
        d1 = -2.0 * c;
        d2 = 1.0 - alpha;
        if (type == kLowPass)
        {
            n0 = (1.0 - c) / 2.0;
            n1 = 1.0 - c;
            n2 = (1.0 - c) / 2.0;
        }
        else if (type == kHighPass)
        {
            n0 = (1.0 + c) / 2.0;
            n1 = -(1.0 + c);
            n2 = (1.0 + c) / 2.0;
        }
        else if (type == kBandPass)
        {
            n0 = alpha;
            n1 = 0.0;
            n2 = -alpha;
        }
        else if (type == kNotch)
        {
            n0 = 1.0;
            n1 = -2.0 * c;
            n2 = 1.0;
        }
        else
        {
            n0 = 1.0 - alpha;
            n1 = -2.0 * c;
            n2 = 1.0 + alpha;
        }
        break;
    default:
        throw YException(YString("Invalid filter type."), YException::kInvalidArgument);
    }
    b0 = n0 / d0;
    a1n = -d1 / d0;
    b1 = n1 / d0;
    a2n = -d2 / d0;
    b2 = n2 / d0;
}
