// Two small value objects of the editor's own state: YValueByte, an 8-bit value for on/off
// switches (the A and B buttons of the A/B comparison), and YValuePowerOfTwo, an integer that
// holds an exponent and shows the power of two (the oversampling factor).
#pragma once

#include "parameters/YValue.h"

#include <cstdint>

class YValueByte : public YValue
{
public:
    // Own storage 0, range 0..1, default 0, steps 1 and 10.
    YValueByte();

    YString ToText() const override { return YString::FromInteger(Get()); }
    // An empty text or one starting with '0' gives 0, any other text 1; then clamped.
    void FromText(const YString& text) override;
    bool ResetToDefault() override;
    // A switch compares on/off: value and default both zero or both non-zero.
    bool IsDefault() const override { return (Get() == 0) == (m_Default == 0); }
    void LoadDefinition(YDataTreeNode& node) override;
    const Kind* GetKind() const override { return &kIntKind; }
    YString FormatValue() const override;
    bool ParseText(const YString& text) override;
    void Clamp() override;
    bool Step(int32_t n, int32_t shift) override;
    bool StepWheel(int32_t delta) override;
    double ValueToNormalized(double value) const override;
    double GetNormalized() const override { return ValueToNormalized(Get()); }
    bool SetNormalized(double x) override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
    int32_t GetStepCount() const override { return int32_t(m_Max) - int32_t(m_Min) + 1; }
    // Clamps, then step = max(1, trunc((max - min) * 0.00025)) and large step = 10 * step.
    void UpdateSteps();
    // Sets x * (max - min) + min over a block in place.
    void NormalizedToValues(double* block, int32_t n) const;
    void NormalizedToValues(float* block, int32_t n) const;

    int8_t Get() const { return *m_Value; }
    void Set(int8_t value) { *m_Value = value, m_Changed = 1; }
    void SetRange(int8_t min, int8_t max);
    void SetDefault(int8_t value) { m_Default = value; }
    int8_t GetDefault() const { return m_Default; }
    int8_t GetMin() const { return m_Min; }
    int8_t GetMax() const { return m_Max; }
    int8_t GetFine() const { return m_Fine; }
    int8_t GetCoarse() const { return m_Coarse; }
    bool IsChanged() const { return m_Changed != 0; }
    void ClearChanged() { m_Changed = 0; }
    void SetFormat(const YString4& format) { m_Format = format; }

private:
    YString FormatByte(int32_t value) const;
    int8_t NormalizedToValue(double x) const;

    int8_t m_Own = 0;
    int8_t* m_Value = &m_Own;
    uint8_t m_Changed = 0;
    int8_t m_Min = 0, m_Max = 1, m_Fine = 1, m_Coarse = 10, m_Default = 0;
    YString4 m_Format;
};

class YValuePowerOfTwo : public YValueInt
{
public:
    // 2^(n mod 32) in decimal, or through the format.
    YString FormatValue() const override { return FormatPower(Get()); }
    // An optional '-' and decimal digits; v >= 2 gives floor(log2 v), anything smaller 0.
    bool ParseText(const YString& text) override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;

    // The exponent a text names (see ParseText).
    static int32_t ExponentOf(const YString& text);

private:
    YString FormatPower(int32_t exponent) const;
};
