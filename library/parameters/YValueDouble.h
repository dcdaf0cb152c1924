// Continuous value objects: YValueDouble, the root of every continuous value, and the kinds that
// change its curve and texts (percent, time, frequency, volume, ratio, quartic with a maximum
// text, quality factor). The curve maps a normalized position to a fraction of the range.
#pragma once

#include "parameters/YValue.h"

// Whether a text captured by a format scanner starts with a number (blanks, a sign and a decimal
// point may come first).
bool YFieldHoldsNumber(const YString& field);

class YValueDouble : public YValue
{
public:
    // Own storage 0, range 0..1, default 0, steps 0.00025 and 0.0025, format "{0.2}".
    YValueDouble();
    // Bound as binding records are; default = the bound number, clamped into min..max;
    // fine = (max - min) * 0.00025 (1 when not above 0), coarse = 10 fine.
    YValueDouble(const YValueBinding& binding, double min, double max, const YString4& format);
    // The decibel value: format "{+0.2} dB".
    static void ConstructDecibel(YValueDouble& value, const YValueBinding& binding, double min, double max);
    // Format "{0.4}", the range given; default the bound number.
    static void ConstructFormat4(YValueDouble& value, const YValueBinding& binding, double min, double max);
    // A plain ranged value as module constructors build it in place: name "value", continuous,
    // origin 0; the default is the bound number as it was, the current value clamped into
    // min..max (max first); fine step (max - min) * 0.00025 (1 when not above 0), coarse 10
    // fine; format "{0.2}".
    static void ConstructRanged(YValueDouble& value, const YValueBinding& binding, double min, double max);

    YString ToText() const override;
    void FromText(const YString& text) override;
    bool ResetToDefault() override;
    bool IsDefault() const override;
    void Store(const YStoreContext& context) override;
    void LoadDefinition(YDataTreeNode& node) override;
    const Kind* GetKind() const override { return &kDoubleKind; }
    YString FormatValue() const override { return FormatNumber(Get()); }
    bool ParseText(const YString& text) override;
    void Clamp() override;
    bool Step(int32_t n, int32_t shift) override;
    bool StepWheel(int32_t delta) override;
    double ValueToNormalized(double value) const override;
    double GetNormalized() const override;
    double GetNormalizedQuantized() const override;
    bool SetNormalized(double x) override;
    YString NormalizedToText(double x) const override { return FormatNumber(NormalizedToValue(x)); }
    double TextToNormalized(const YString& text) const override;
    double GetOriginNormalized() const override { return InverseCurve(m_Origin); }
    int32_t GetStepCount() const override { return 0; }
    virtual void UpdateSteps();
    virtual double NormalizedToValue(double x) const;
    // Normalized positions to values in place: the curve, then p * (max - min) + min.
    virtual void NormalizedToValueArray(double* p, int32_t n) const;
    virtual void NormalizedToValueArrayFloat(float* p, int32_t n) const;

    // The number as the format shows it (4 decimals without a format).
    YString FormatNumber(double value) const;
    // Reads a number through the format (or plainly); false when the format does not match.
    bool ReadNumber(const YString& text, double& value) const;

    double Get() const { return *m_Value; }
    void Set(double value) { *m_Value = value; m_Changed = 1; }
    double* GetPointer() const { return m_Value; }
    void Bind(const YValueBinding& binding);
    double GetMin() const { return m_Min; }
    double GetMax() const { return m_Max; }
    double GetDefault() const { return m_Default; }
    void SetRange(double min, double max);
    void SetDefault(double value) { m_Default = value; }
    void SetFormat(const YString4& format) { m_Format = format; }
    const YString4& GetFormat() const { return m_Format; }

    double m_Own = 0.0;
    double* m_Value;
    uint8_t m_Changed = 0;
    double m_Min = 0.0, m_Max = 1.0;
    double m_Fine = 0.00025, m_Coarse = 0.0025;
    double m_Default = 0.0;
    int32_t m_StepCount = 0;
    double m_Origin = 0.0;
    YString4 m_Format;
};

// Fractions shown in percent; typed numbers are percent.
class YValuePercent : public YValueDouble
{
public:
    using YValueDouble::YValueDouble;
    YString FormatValue() const override;
    bool ParseText(const YString& text) override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
};

// Seconds shown in milliseconds; x^4 curve (x^2 for the square form, x for the linear form of
// signed offsets). Below the minimum plus 1e-10 the minimum text shows when the value has one.
class YValueTime : public YValueDouble
{
public:
    enum class Shape { kQuartic, kSquare, kLinear };
    YValueTime() = default;
    YValueTime(const YValueBinding& binding, double min, double max, Shape shape = Shape::kQuartic);

    YString FormatValue() const override;
    bool ParseText(const YString& text) override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
    bool StepWheel(int32_t delta) override;
    bool SetFromDuration(double seconds) override;
    double Curve(double x) const override;
    double InverseCurve(double fraction) const override;
    void CurveArray(double* p, int32_t n) const override;
    void CurveArrayFloat(float* p, int32_t n) const override;

    // The minimum text ("Off", "Peak"); empty: none.
    void SetMinimumText(const YString& text) { m_MinimumText = text; }
    const YString& GetMinimumText() const { return m_MinimumText; }
    void SetShape(Shape shape) { m_Shape = shape; }

private:
    YString TimeText(double seconds) const;
    Shape m_Shape = Shape::kQuartic;
    YString m_MinimumText;
};

// The base of values stepped by the wheel in normalized space.
class YValueLogBase : public YValueDouble
{
public:
    using YValueDouble::YValueDouble;
    bool StepWheel(int32_t delta) override;
};

// Hertz on a logarithmic curve, shown through FormatFrequency; optional minimum or maximum text.
class YValueFrequency : public YValueLogBase
{
public:
    YValueFrequency();
    YValueFrequency(const YValueBinding& binding, double min, double max);

    YString FormatValue() const override;
    bool ParseText(const YString& text) override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
    bool SetFromDuration(double seconds) override;
    double ValueToNormalized(double value) const override;
    double NormalizedToValue(double x) const override;
    void NormalizedToValueArray(double* p, int32_t n) const override;
    void NormalizedToValueArrayFloat(float* p, int32_t n) const override;
    void UpdateSteps() override;

    void SetMinimumText(const YString& text) { m_MinimumText = text; }
    void SetMaximumText(const YString& text) { m_MaximumText = text; }
    const YString& GetMinimumText() const { return m_MinimumText; }
    const YString& GetMaximumText() const { return m_MaximumText; }
    double GetLogMin() const { return m_LogMin; }
    double GetLogMax() const { return m_LogMax; }

private:
    double m_LogMin = 0.0, m_LogMax = 0.0;
    YString m_MinimumText, m_MaximumText;
};

// The square root of a linear gain, shown in decibels of its square.
class YValueVolume : public YValueDouble
{
public:
    using YValueDouble::YValueDouble;
    YString FormatValue() const override;
    bool ParseText(const YString& text) override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
};

// A compression ratio; 20 means infinity. x^2 curve.
class YValueRatio : public YValueDouble
{
public:
    using YValueDouble::YValueDouble;
    YString FormatValue() const override { return NormalizedToText(GetNormalized()); }
    bool ParseText(const YString& text) override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
    double Curve(double x) const override { return x * x; }
    double InverseCurve(double fraction) const override;
    void CurveArray(double* p, int32_t n) const override;
    void CurveArrayFloat(float* p, int32_t n) const override;

    // "Infinity" at 20, "{0.2} : 1" from 1 up, "1 : {0.2}" of 2 - b below.
    static YString RatioText(double b);
    // "1 : {0}" gives 2 - that number; otherwise the plain number.
    static double ReadRatio(const YString& text);
};

// x^4 curve; the maximum text at the top, else the format.
class YValueQuarticMaxText : public YValueDouble
{
public:
    using YValueDouble::YValueDouble;
    YString FormatValue() const override;
    YString NormalizedToText(double x) const override;
    double Curve(double x) const override { return (x * x) * (x * x); }
    double InverseCurve(double fraction) const override;
    void CurveArray(double* p, int32_t n) const override;
    void CurveArrayFloat(float* p, int32_t n) const override;
    void SetMaximumText(const YString& text) { m_MaximumText = text; }

private:
    YString m_MaximumText;
};

// The normalized position x of a quality factor q = 20 - 19.95 x^0.25 (range 0..1).
class YValueQ : public YValueDouble
{
public:
    using YValueDouble::YValueDouble;
    YString FormatValue() const override { return FormatQ(Get()); }
    YString NormalizedToText(double x) const override { return FormatQ(x); }
    double TextToNormalized(const YString& text) const override;
    static double QOf(double x);
    static YString FormatQ(double x);

    int64_t m_Reserved = 0;
};
