// A continuous parameter that keeps an outside number equal to its own value: every change of the
// value writes min + (max - min) * normalized into the target and raises the target's changed
// flag, which the target's owner clears. Parameter links (their base, high and width values),
// MIDI controller assignments and some editor buttons use it.
//
// Its texts go through guarded conversions: a conversion that is asked for again while one is
// running (another thread, or a converter that asks back) is refused at once instead of waiting.
// With a converter (for a link, the target parameter's own formatting) the converter makes the
// texts; without one the value is shown as a percentage of its plain value.
#pragma once

#include "core/YCriticalSection.h"
#include "parameters/YParameterDouble.h"

#include <atomic>
#include <cstdint>

class YLinkedValue;

class YLinkedValueParameter : public YParameterDouble
{
public:
    // A plain value min..max with the default; target may be null (nothing is kept then).
    YLinkedValueParameter(double min, double max, double defaultValue, double* target);
    ~YLinkedValueParameter() override;

    // The value object: its block conversions go to the value it is linked to, if any.
    YLinkedValue& GetLinkedValue();

    void SetTargetVariable(double* target) { m_Target = target; }
    double* GetTargetVariable() const { return m_Target; }
    bool IsTargetChanged() const { return m_TargetChanged.load(std::memory_order_acquire) != 0; }
    void ClearTargetChanged() { m_TargetChanged.store(0, std::memory_order_release); }
    double GetPreviousValue() const { return m_PreviousValue; }

    // The parameter that formats and reads the texts; null for the percentage form.
    void SetConverter(const YParameterBase* converter) { m_Converter = converter; }
    // The converter in force (the link form answers its target parameter).
    virtual const YParameterBase* GetConverter() const { return m_Converter; }

    // The value changed: the target follows, then the change is announced.
    void OnValueChanged();
    // The target as a normalized number: (target - min) / (max - min), limited to 0..1, through
    // the value's curve.
    double GetNormalizedTarget() const;

    bool SetNormalized(double x) override;
    void SetTargetNormalized(double x) override;
    // Reset of the automation: target = value (flag raised), previous value = value.
    void ResetTarget() override;
    void ResetRamp() override { m_PreviousValue = Value().Get(); }
    YString NormalizedToText(double x) const override { return ToTextGuarded(x); }
    double TextToNormalized(const YString& text) const override { return FromTextGuarded(text); }
    // As the continuous parameter's store; a load also writes the value to the target.
    void Store(const YStoreContext& context, bool generic) override;

    // The guarded conversions: an empty text, respectively 0.0, while another runs.
    YString ToTextGuarded(double x) const;
    double FromTextGuarded(const YString& text) const;

private:
    void WriteTarget();

    double* m_Target = nullptr;
    std::atomic<uint8_t> m_TargetChanged{0};
    double m_PreviousValue = 0.0;
    const YParameterBase* m_Converter = nullptr;
    mutable std::atomic<int32_t> m_ConversionBusy{0};
    mutable YCriticalSection m_ConversionLock;
};
