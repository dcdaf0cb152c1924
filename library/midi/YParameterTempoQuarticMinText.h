// Tempo values in beats per minute: the plain tempo, the tempo whose minimum shows a word, and
// that one on a fourth-power curve; and the parameter that carries the last (the arpeggiator's
// own tempo, "Off" at the minimum).
#pragma once

#include "parameters/YParameterDouble.h"
#include "parameters/YValueDouble.h"

class YValueTempo : public YValueDouble
{
public:
    // Format "{0} bpm"; the bound number, clamped into the range, is the default.
    YValueTempo(const YValueBinding& binding, double min, double max);
    // A period of p seconds is 60 / max(p, 1) beats per minute.
    bool SetFromDuration(double seconds) override;
};

class YValueTempoMinText : public YValueTempo
{
public:
    using YValueTempo::YValueTempo;
    YString FormatValue() const override;
    YString NormalizedToText(double x) const override;
    void SetMinimumText(const YString& text) { m_MinimumText = text; }
    const YString& GetMinimumText() const { return m_MinimumText; }

private:
    YString m_MinimumText;
};

class YValueTempoQuarticMinText : public YValueTempoMinText
{
public:
    using YValueTempoMinText::YValueTempoMinText;
    double Curve(double x) const override { return (x * x) * (x * x); }
    double InverseCurve(double fraction) const override;
    void CurveArray(double* p, int32_t n) const override;
    void CurveArrayFloat(float* p, int32_t n) const override;
    // A step of k moves the normalized position by k × 0.00025, within 0..1.
    bool Step(int32_t n, int32_t shift) override;
};

class YParameterTempoQuarticMinText : public YParameterDouble
{
public:
    YParameterTempoQuarticMinText(double min, double max, const YString& minimumText);
    YString NormalizedToText(double x) const override;
    YValueTempoQuarticMinText& Tempo() { return static_cast<YValueTempoQuarticMinText&>(*m_Value); }
    const YValueTempoQuarticMinText& Tempo() const { return static_cast<const YValueTempoQuarticMinText&>(*m_Value); }
};
