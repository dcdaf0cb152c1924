// Parameter kinds of the modulation effects: the LFO override (a percent value whose values
// below -1 switch the override off and show "Off") and the time depth whose curve is a power
// x^e of the normalized position (e = 1 or 2), shown in milliseconds.
#pragma once

#include "parameters/YParameterDouble.h"

#include <cstdint>

class YValueLFOOverride : public YValuePercent
{
public:
    // Values below this switch the override off.
    static constexpr double kOffBelow = -1.0000000001;

    using YValuePercent::YValuePercent;
    YString FormatValue() const override;
    YString NormalizedToText(double x) const override;
    void SetOffText(const YString& text) { m_OffText = text; }
    const YString& GetOffText() const { return m_OffText; }

private:
    YString m_OffText = YString("Off");
};

class YParameterLFOOverride : public YParameterDouble
{
public:
    // Range 0..1, default 0 until registration gives -1.1 .. 1.
    YParameterLFOOverride();
    YValueLFOOverride& Override() { return static_cast<YValueLFOOverride&>(*m_Value); }
    YString NormalizedToText(double x) const override { return m_Value->NormalizedToText(x); }
};

class YValueTimePower : public YValueTime
{
public:
    using YValueTime::YValueTime;
    double Curve(double x) const override;
    double InverseCurve(double fraction) const override;
    void CurveArray(double* p, int32_t n) const override;
    void CurveArrayFloat(float* p, int32_t n) const override;
    int32_t GetExponent() const { return m_Exponent; }
    void SetExponent(int32_t e) { m_Exponent = e < 1 ? 1 : e; }

private:
    int32_t m_Exponent = 1;
};

// Seconds shown in milliseconds on the curve x^e.
class YParameterTimePower : public YParameterDouble
{
public:
    YParameterTimePower(double min = 0.0, double max = 1.0);
    YValueTimePower& Power() { return static_cast<YValueTimePower&>(*m_Value); }
};
