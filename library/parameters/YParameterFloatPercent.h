// Settings that processing reads as 32-bit floats (the signal generator's harmonic levels and
// phases): the value object over a referenced float and the percent parameter that holds one.
// Every stored quantity is single precision; computations run in double and narrow on storing.
#pragma once

#include "parameters/YParameter.h"
#include "parameters/YValue.h"

class YValueFloat : public YValue
{
public:
    // Over the owner's float (own storage when null); range 0..1, steps from the range.
    explicit YValueFloat(float* variable = nullptr, float min = 0.0f, float max = 1.0f);

    YString ToText() const override;
    void FromText(const YString& text) override;
    bool ResetToDefault() override;
    bool IsDefault() const override;
    void LoadDefinition(YDataTreeNode& node) override;
    const Kind* GetKind() const override { return &kDoubleKind; }
    YString FormatValue() const override { return FormatNumber(double(Get())); }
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
    int32_t GetStepCount() const override { return 0; }
    void UpdateSteps();
    double NormalizedToValue(double x) const;
    void NormalizedToValueArray(double* p, int32_t n) const;
    void NormalizedToValueArrayFloat(float* p, int32_t n) const;

    float Get() const { return *m_Value; }
    void Set(float value) { *m_Value = value, m_Changed = 1; }
    YString FormatNumber(double value) const;

    float m_Own = 0.0f;
    float* m_Value;
    uint8_t m_Changed = 0;
    float m_Min, m_Max;
    float m_Fine = 0.00025f, m_Coarse = 0.0025f;
    float m_Default = 0.0f;
    int32_t m_StepCount = 0;
    YString m_Format;
};

class YParameterFloatPercent : public YParameterWithValue
{
public:
    // Value and target over the owner's floats (own storage when null).
    explicit YParameterFloatPercent(float* value = nullptr, float* target = nullptr);

    YValue* GetValueObject() override { return &m_Value; }
    const YValue& GetValue() const override { return m_Value; }
    YValueFloat& Value() { return m_Value; }
    double GetRangeMin() const override { return m_Value.m_Min; }
    double GetRangeMax() const override { return m_Value.m_Max; }

    void SetTargetNormalized(double x) override;
    bool SetNormalized(double x) override;
    double GetTargetNormalized() const override;
    double GetNormalized() const override { return m_Value.GetNormalized(); }
    void ResetTarget() override;
    void ResetRamp() override { m_Previous = m_Value.Get(); }
    double GetDefaultNormalized() const override;
    void Clamp() override { m_Value.Clamp(); }
    YString GetValueText() const override { return NormalizedToText(GetNormalized()); }
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
    void Store(const YStoreContext& context, bool generic) override;

    float GetTarget() const { return *m_Target; }
    float GetPrevious() const { return m_Previous; }

private:
    YValueFloat m_Value;
    float m_Previous = 0.0f;
    float m_TargetOwn = 0.0f;
    float* m_Target;
    uint8_t m_TargetChanged = 0;
};
