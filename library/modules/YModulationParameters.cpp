#include "modules/YModulationParameters.h"

#include <algorithm>
#include <cmath>
#include <memory>

YString YValueLFOOverride::FormatValue() const
{
    if (Get() < kOffBelow) return m_OffText;
    return YValuePercent::FormatValue();
}

YString YValueLFOOverride::NormalizedToText(double x) const
{
    // The normalized position of -1 through the curve.
    const double range = GetMax() - GetMin();
    const double p = range > 0.0 ? std::clamp(InverseCurve((-1.0 - GetMin()) / range), 0.0, 1.0) : 0.0;
    if (x < p - 1e-10) return m_OffText;
    return YValuePercent::NormalizedToText(x);
}

YParameterLFOOverride::YParameterLFOOverride()
    : YParameterDouble(std::make_unique<YValueLFOOverride>(BindValue(nullptr, 0.0), 0.0, 1.0, YString4()))
{
    ResetTarget();
}

double YValueTimePower::Curve(double x) const
{
    double y = x;
    for (int32_t i = 1; i < m_Exponent; ++i) y *= x;
    return y;
}

double YValueTimePower::InverseCurve(double fraction) const
{
    const double f = std::clamp(fraction, 0.0, 1.0);
    return m_Exponent == 1 ? f : std::pow(f, 1.0 / m_Exponent);
}

void YValueTimePower::CurveArray(double* p, int32_t n) const
{
    for (int32_t i = 0; i < n; ++i) p[i] = Curve(p[i]);
}

void YValueTimePower::CurveArrayFloat(float* p, int32_t n) const
{
    for (int32_t i = 0; i < n; ++i) p[i] = float(Curve(p[i]));
}

YParameterTimePower::YParameterTimePower(double min, double max)
    : YParameterDouble(std::make_unique<YValueTimePower>(BindValue(nullptr, min), min, max))
{
    ResetTarget();
}
