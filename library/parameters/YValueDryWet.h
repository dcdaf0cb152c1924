// The two-stage mix value 0..2: from 0 to 1 the first-named signal (wet) rises to 100 % while
// the second (dry) stays at 100 %, from 1 to 2 the second falls to 0 % while the first stays at
// 100 %. Its text shows both percentages ("{0}% wet, {1}% dry"); typed texts are read as the
// percent of the value (the first number only).
#pragma once

#include "parameters/YParameterDouble.h"

class YValueDryWet : public YValuePercent
{
public:
    // Over min..max with the bound number as default (clamped into the range); "{0}% wet, {1}% dry".
    YValueDryWet(const YValueBinding& binding, double min, double max);
    // The reverb generators' forms: "{0}% prev, {1}% dry" and "{0}% out, {1}% prev".
    static void ConstructPrevDry(YValueDryWet& value);
    static void ConstructOutPrev(YValueDryWet& value);

    YString FormatValue() const override { return MixText(Get()); }
    YString NormalizedToText(double x) const override { return MixText(NormalizedToValue(x)); }

    // The text of a value: the nearest integers (ties to even) of min(x, 1) 100 and
    // min(2 - x, 1) 100.
    YString MixText(double x) const;
};

class YParameterDryWet : public YParameterDouble
{
public:
    // Built over 0..1 with the variable (or its own number) at 0; owners widen the range to 0..2
    // and set the default when they register it.
    explicit YParameterDryWet(double* variable = nullptr);
    ~YParameterDryWet() override;

    YValueDryWet& DryWet() { return static_cast<YValueDryWet&>(*m_Value); }
    // Sets range and default together, the value at the default.
    void SetRangeAndDefault(double min, double max, double defaultValue);
};
