// A continuous value kind on a square-law curve: value = min + (max - min) x^2, so that the lower
// part of the range gets the finer control. Wraps any value class (number, percent, level) and
// keeps its texts.
#pragma once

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
