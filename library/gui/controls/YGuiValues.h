// Two value objects of GUI descriptions: the thread priority (type "threadpriority"), one of seven
// named priorities, and the percent value over a float fraction that the custom GUI builder's value
// parameters use.
//
// Threads: the GUI thread (as every value object an editor shows).
#pragma once

#include "parameters/YParameterFloatPercent.h"
#include "parameters/YValue.h"

#include <cstdint>

class YValueThreadPriority : public YValue
{
public:
    static constexpr int32_t kCount = 7;
    // "Normal": the priority of an empty or unknown name.
    static constexpr int32_t kNormal = 3;

    // Over the caller's variable (null: the value's own storage).
    explicit YValueThreadPriority(int32_t* variable = nullptr);

    // The index of a priority name, case and accents ignored; kNormal for an empty or unknown
    // name.
    static int32_t IndexOfName(const YString& text);
    static YString NameOf(int32_t index);

    // "id" names the value; "default" sets the default and the value; "value" sets the value
    // (and the default, without "default"); then Validate.
    void LoadDefinition(YDataTreeNode& node) override;
    YString ToText() const override { return FormatValue(); }
    void FromText(const YString& text) override { ParseText(text); }
    bool ResetToDefault() override;
    bool IsDefault() const override { return Get() == m_Default; }
    const Kind* GetKind() const override { return &kMenuKind; }
    // The name of the current index.
    YString FormatValue() const override { return NameOf(Get()); }
    // Takes the named index (kNormal for an unknown name); true when it changed.
    bool ParseText(const YString& text) override;
    // Validate: the index limited to 0..6.
    void Clamp() override;
    bool Step(int32_t n, int32_t shift) override;
    bool StepWheel(int32_t delta) override { return Step(delta, 0); }
    double ValueToNormalized(double value) const override;
    // The index times 1/6.
    double GetNormalized() const override { return ValueToNormalized(Get()); }
    // Index round(7 x - 0.5), ties to even, limited to 0..6.
    bool SetNormalized(double x) override;
    YString NormalizedToText(double x) const override { return NameOf(IndexOf(x)); }
    double TextToNormalized(const YString& text) const override { return ValueToNormalized(IndexOfName(text)); }
    // The index of the name as a number.
    double TextToValue(const YString& text) const { return IndexOfName(text); }
    int32_t GetStepCount() const override { return kCount; }
    // The label of priority i for a menu of choices.
    YImageRef StepLabel(int32_t i) const override;

    static int32_t IndexOf(double x);
    int32_t Get() const { return *m_Value; }
    int32_t GetDefault() const { return m_Default; }
    bool IsChanged() const { return m_Changed != 0; }

private:
    int32_t m_Own = kNormal;
    int32_t* m_Value;
    uint8_t m_Changed = 0;
    int32_t m_Default = kNormal;
};

// A fraction 0..1 in a float, shown and typed in percent (a decimal comma is accepted).
class YValuePercentFloat : public YValueFloat
{
public:
    explicit YValuePercentFloat(float* variable = nullptr);
    // FormatPercent of the fraction.
    YString FormatValue() const override;
    // The typed number / 100; true when the stored float changed (false when either is NaN).
    bool ParseText(const YString& text) override;
    YString NormalizedToText(double x) const override;
};
