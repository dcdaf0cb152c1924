// A percent parameter whose minimum shows a fixed text instead of a number ("Off", or "Mono" for
// a stereo widening), and its value class. Typing that text back gives the minimum.
#pragma once

#include "parameters/YParameterDouble.h"
#include "parameters/YValueDouble.h"

class YValueMinText : public YValuePercent
{
public:
    YValueMinText(const YValueBinding& binding, double min, double max, const YString& minimumText);

    // The minimum text at the minimum (within 1e-10), else the percentage.
    YString FormatValue() const override;
    // The minimum text typed back (any case) gives the minimum; any other text is a percentage.
    bool ParseText(const YString& text) override;
    // The minimum text at normalized positions up to 1e-10, else the percentage of the value.
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;

    const YString& GetMinimumText() const { return m_MinimumText; }
    void SetMinimumText(const YString& text) { m_MinimumText = text; }

private:
    bool IsMinimumText(const YString& text) const;

    YString m_MinimumText;
};

class YParameterMinText : public YParameterDouble
{
public:
    YParameterMinText(double min = 0.0, double max = 1.0, const YString& minimumText = YString("Off"),
                      double* variable = nullptr);
    // The widening form: range -1..2, minimum text "Mono".
    static std::unique_ptr<YParameterMinText> Mono(double* variable = nullptr);

    YValueMinText& MinText() { return static_cast<YValueMinText&>(*m_Value); }
};
