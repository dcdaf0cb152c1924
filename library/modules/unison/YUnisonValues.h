// The value and parameter kinds of the unison module's panels: continuous values on a
// square-law curve (value = min + (max - min) x^2, finer control low in the range) as plain
// numbers, percentages and times, and the three variation parameters each panel shares.
#pragma once

#include "parameters/YParameterDouble.h"
#include "parameters/YValueDouble.h"

#include <cmath>
#include <cstdint>

template <class Base>
class YSquareLawValue : public Base
{
public:
    using Base::Base;
    double Curve(double x) const override { return x * x; }
    double InverseCurve(double fraction) const override { return std::sqrt(fraction > 0.0 ? fraction : 0.0); }
    void CurveArray(double* p, int32_t n) const override
    {
        for (int32_t i = 0; i < n; ++i) p[i] *= p[i];
    }
    void CurveArrayFloat(float* p, int32_t n) const override
    {
        for (int32_t i = 0; i < n; ++i) p[i] *= p[i];
    }
};

using YValueDoubleSquareLaw = YSquareLawValue<YValueDouble>;
using YValuePercentSquareLaw = YSquareLawValue<YValuePercent>;

// A plain number on the square-law curve, shown through the format.
class YParameterDoubleSquareLaw : public YParameterDouble
{
public:
    YParameterDoubleSquareLaw(double min, double max);
};

class YParameterPercentSquareLaw : public YParameterDouble
{
public:
    YParameterPercentSquareLaw(double min, double max);
};

// Seconds on the square-law curve, shown in milliseconds.
class YParameterTimeSquareLaw : public YParameterTime
{
public:
    YParameterTimeSquareLaw(double min, double max);
};

// The three parameters after each panel's depth: "Shape" (-1..1), "Variate" (0..1), "Speed"
// (0..1, the wander speed).
struct YUnisonVariation
{
    YUnisonVariation() : shape(0.0, 1.0) {}
    YParameterPercent shape;
    YParameterPercent variate;
    YParameterPercent speed;
};
