#include "parameters/YLinkedValueParameter.h"
#include "parameters/YLinkedValue.h"
#include "parameters/YReentryFlag.h"

#include "core/YValueText.h"
#include "io/YStoreContext.h"

#include <algorithm>
#include <memory>

YLinkedValueParameter::YLinkedValueParameter(double min, double max, double defaultValue, double* target)
    : YParameterDouble(std::make_unique<YLinkedValue>()), m_Target(target)
{
    Value().SetRange(min, max);
    Value().SetDefault(defaultValue);
    Value().Set(defaultValue);
    m_PreviousValue = defaultValue;
    WriteTarget();
}

YLinkedValueParameter::~YLinkedValueParameter() = default;

YLinkedValue& YLinkedValueParameter::GetLinkedValue() { return static_cast<YLinkedValue&>(Value()); }

void YLinkedValueParameter::WriteTarget()
{
    if (!m_Target) return;
    const YValueDouble& v = Value();
    *m_Target = v.GetMin() + (v.GetMax() - v.GetMin()) * v.GetNormalized();
    m_TargetChanged.store(1, std::memory_order_release);
}

void YLinkedValueParameter::OnValueChanged()
{
    WriteTarget();
    NotifyChanged();
}

double YLinkedValueParameter::GetNormalizedTarget() const
{
    if (!m_Target) return GetNormalized();
    const YValueDouble& v = Value();
    const double span = v.GetMax() - v.GetMin();
    const double linear = span != 0.0 ? std::clamp((*m_Target - v.GetMin()) / span, 0.0, 1.0) : 0.0;
    return v.InverseCurve(linear);
}

bool YLinkedValueParameter::SetNormalized(double x)
{
    const bool changed = YParameterDouble::SetNormalized(x);
    if (changed) WriteTarget();
    return changed;
}

void YLinkedValueParameter::SetTargetNormalized(double x)
{
    YParameterDouble::SetTargetNormalized(x);
    WriteTarget();
}

void YLinkedValueParameter::ResetTarget()
{
    YParameterDouble::ResetTarget();
    if (m_Target)
    {
        *m_Target = Value().Get();
        m_TargetChanged.store(1, std::memory_order_release);
    }
    m_PreviousValue = Value().Get();
}

void YLinkedValueParameter::Store(const YStoreContext& context, bool generic)
{
    YParameterDouble::Store(context, generic);
    if (!context.IsStoring() && MayStore(context)) WriteTarget();
}

YString YLinkedValueParameter::ToTextGuarded(double x) const
{
    YReentryFlag busy(m_ConversionBusy);
    if (!busy.Entered()) return YString();
    YLock lock(m_ConversionLock);
    if (const YParameterBase* converter = GetConverter()) return converter->NormalizedToText(x);
    return FormatPercent(Value().NormalizedToValue(x));
}

double YLinkedValueParameter::FromTextGuarded(const YString& text) const
{
    YReentryFlag busy(m_ConversionBusy);
    if (!busy.Entered()) return 0.0;
    YLock lock(m_ConversionLock);
    if (const YParameterBase* converter = GetConverter()) return converter->TextToNormalized(text);
    return Value().ValueToNormalized(text.ToDouble() * 0.01);
}
