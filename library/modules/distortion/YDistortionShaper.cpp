#include "modules/distortion/YDistortionShaper.h"

#include "dsp/YMovingAverage.h"

#include <algorithm>
#include <cmath>

int YDistortionCurve::SegmentOf(double s)
{
    if (s <= -1.0)
        return 0;
    if (s >= 1.0)
        return kSegments - 1;
    return int(3.0 * s + 4.0);
}

void BuildShaperCurve(YDistortionCurve& curve, double harshness, double bias, double imperfection, double s1, double s2)
{
    constexpr int kKnots = 7;
    // pi / 2 - 1e-10, so that k stays above 0 and reaches pi / 2 at full harshness.
    const double k = 1.5707963266948965 * harshness * harshness + 1e-10;
    double x[kKnots], y[kKnots], d[kKnots];
    for (int i = 0; i < kKnots; ++i)
    {
        x[i] = double(i - 3) / 3.0;
        y[i] = std::sin(k * x[i]) / k;
        d[i] = std::cos(k * x[i]);
    }
    x[0] = -1.0;
    x[6] = 1.0;
    y[3] = 0.0;
    d[3] = 1.0;
    // The bias flattens the negative half (B > 0) or the positive one.
    if (std::fabs(bias) >= 1e-10)
    {
        const double factor = std::max(1.0 - std::fabs(bias), 0.0) * 0.9 + 0.1;
        const int from = bias > 0.0 ? 0 : 4;
        for (int i = from; i < from + 3; ++i)
        {
            y[i] *= factor;
            d[i] *= factor;
        }
    }
    curve.makeUp = std::pow(10.0, (6.0 * std::fabs(bias) + 4.0 * harshness * harshness) / 20.0);
    if (std::fabs(imperfection) >= 1e-10)
    {
        const double K = 0.1 * imperfection, L = 0.05 * imperfection * s1, J = 0.05 * imperfection * s2;
        y[2] += K;
        y[1] -= K;
        y[4] -= K;
        y[5] += K;
        d[0] += 0.01 * L;
        d[1] += J;
        d[2] -= L;
        d[3] = 1.0 + L - J;
        d[4] -= J;
        d[5] += L;
        d[6] += 0.01 * J;
    }
    for (int s = 1; s < kKnots; ++s)
        FitCubicSegment(curve.c[s], x[s - 1], y[s - 1], d[s - 1], x[s], y[s], d[s]);
    // Straight beyond the ends, with the end knots' slopes.
    curve.c[0][0] = curve.c[0][1] = 0.0;
    curve.c[0][2] = d[0];
    curve.c[0][3] = y[0] + d[0];
    curve.c[7][0] = curve.c[7][1] = 0.0;
    curve.c[7][2] = d[6];
    curve.c[7][3] = y[6] - d[6];
}
