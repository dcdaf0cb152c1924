#include "parameters/YParameterFloatPercent.h"

#include "parameters/YValueRangeDefinition.h"
#include "core/YFormat.h"
#include "core/YRounding.h"
#include "core/YValueText.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "parameters/YValueDouble.h"
#include "simd/YSimdMixKernels.h"

#include <algorithm>
#include <cmath>

// ---- YValueFloat ----------------------------------------------------------------------------

YValueFloat::YValueFloat(float* variable, float min, float max)
    : m_Value(variable ? variable : &m_Own), m_Min(min), m_Max(max)
{
    m_Default = *m_Value;
    UpdateSteps();
}

YString YValueFloat::ToText() const { return YString::FromDouble(double(Get()), 8); }

void YValueFloat::FromText(const YString& text)
{
    Set(float(text.ToDouble()));
    Clamp();
}

bool YValueFloat::ResetToDefault()
{
    const bool differed = Get() != m_Default;
    Set(m_Default);
    Clamp();
    return differed;
}

bool YValueFloat::IsDefault() const { return std::fabs(double(Get()) - double(m_Default)) < 1e-10; }

void YValueFloat::LoadDefinition(YDataTreeNode& node)
{
    LoadId(node);
    auto has = [&node](const char* name) { return node.HasAttribute(YHashedKey::FromLiteral(name)); };
    auto get = [&node](const char* name) { return node.GetAttribute(YHashedKey::FromLiteral(name)).AsDouble(); };
    LoadRangeDefinition(node, [](const YVariant& v) { return v.AsDouble(); }, m_Min, m_Max, m_Default, *this);
    if (has("inc")) m_Fine = float(get("inc"));
    m_Coarse = has("maxinc") ? float(get("maxinc")) : std::max(m_Coarse, m_Fine);
    if (has("format")) node.GetAttribute(YHashedKey::FromLiteral("format")).ToString(m_Format);
    UpdateSteps();
}

YString YValueFloat::FormatNumber(double value) const
{
    if (m_Format.IsEmpty()) return YString::FromDouble(value, 4);
    YFormat format{m_Format};
    format.AddDouble(value);
    return format.GetText();
}

bool YValueFloat::ParseText(const YString& text)
{
    const float old = Get();
    float v = 0.0f;
    if (!m_Format.IsEmpty())
    {
        YFormatScanner scanner(m_Format, text);
        scanner.ReadFloat(v);
        if (scanner.GetFieldCount() != 1 || !YFieldHoldsNumber(scanner.m_Fields[0].m_Text)) return false;
    }
    else
        v = float(text.ToDouble());
    Set(v);
    Clamp();
    return Get() != old;
}

void YValueFloat::Clamp()
{
    if (*m_Value > m_Max) *m_Value = m_Max, m_Changed = 1;
    if (*m_Value < m_Min) *m_Value = m_Min, m_Changed = 1;
}

bool YValueFloat::Step(int32_t n, int32_t shift)
{
    const float old = Get();
    Set(float(double(old) + double(n) * std::min(std::ldexp(double(m_Fine), shift), double(m_Coarse))));
    Clamp();
    return Get() != old;
}

bool YValueFloat::StepWheel(int32_t delta)
{
    const float old = Get();
    Set(float(double(old) + double(delta) * double(m_Fine)));
    Clamp();
    return Get() != old;
}

double YValueFloat::ValueToNormalized(double value) const
{
    return InverseCurve(std::clamp((value - m_Min) / (double(m_Max) - m_Min), 0.0, 1.0));
}

double YValueFloat::GetNormalized() const { return m_Max != m_Min ? ValueToNormalized(Get()) : 0.0; }

double YValueFloat::GetNormalizedQuantized() const
{
    const double x = GetNormalized();
    if (m_StepCount < 2) return x;
    const double d = double(m_StepCount - 1);
    return YRoundHalfEven(x * d) / d;
}

bool YValueFloat::SetNormalized(double x)
{
    const float old = Get();
    Set(float(NormalizedToValue(x)));
    Clamp();
    return Get() != old;
}

double YValueFloat::TextToNormalized(const YString& text) const
{
    double v = 0.0;
    if (!m_Format.IsEmpty())
    {
        YFormatScanner scanner(m_Format, text);
        float f = 0.0f;
        scanner.ReadFloat(f);
        if (scanner.GetFieldCount() != 1 || !YFieldHoldsNumber(scanner.m_Fields[0].m_Text)) return 0.0;
        v = f;
    }
    else
        v = text.ToDouble();
    return ValueToNormalized(v);
}

void YValueFloat::UpdateSteps()
{
    Clamp();
    const float fine = float((double(m_Max) - m_Min) * 0.00025);
    m_Fine = fine > 0.0f ? fine : 1.0f;
    m_Coarse = 10.0f * m_Fine;
}

double YValueFloat::NormalizedToValue(double x) const
{
    return double(float(m_Min + (double(m_Max) - m_Min) * Curve(x)));
}

void YValueFloat::NormalizedToValueArray(double* p, int32_t n) const
{
    CurveArray(p, n);
    for (int32_t i = 0; i < n; ++i) p[i] = p[i] * (double(m_Max) - m_Min) + m_Min;
}

void YValueFloat::NormalizedToValueArrayFloat(float* p, int32_t n) const
{
    CurveArrayFloat(p, n);
    YSimdKernelTable::VecMultiplyAdd(p, p, n, m_Max - m_Min, m_Min);
}

// ---- YParameterFloatPercent -----------------------------------------------------------------

YParameterFloatPercent::YParameterFloatPercent(float* value, float* target)
    : m_Value(value), m_Target(target ? target : &m_TargetOwn)
{
    m_Previous = m_Value.Get();
    *m_Target = m_Value.Get();
}

void YParameterFloatPercent::SetTargetNormalized(double x)
{
    *m_Target = m_Value.m_Min + float((double(m_Value.m_Max) - m_Value.m_Min) * m_Value.Curve(x));
    m_TargetChanged = 1;
    NotifyChanged();
}

bool YParameterFloatPercent::SetNormalized(double x)
{
    const float old = m_Value.Get();
    m_Value.Set(float(m_Value.NormalizedToValue(x)));
    m_Value.Clamp();
    PostGUIUpdate(x);
    return m_Value.Get() != old;
}

double YParameterFloatPercent::GetTargetNormalized() const { return m_Value.ValueToNormalized(*m_Target); }

void YParameterFloatPercent::ResetTarget()
{
    *m_Target = m_Value.Get();
    m_TargetChanged = 1;
    m_Previous = m_Value.Get();
}

double YParameterFloatPercent::GetDefaultNormalized() const { return m_Value.ValueToNormalized(m_Value.m_Default); }

YString YParameterFloatPercent::NormalizedToText(double x) const { return FormatPercent(m_Value.NormalizedToValue(x)); }

double YParameterFloatPercent::TextToNormalized(const YString& text) const
{
    return m_Value.ValueToNormalized(text.ToDouble() / 100.0);
}

void YParameterFloatPercent::Store(const YStoreContext& context, bool generic)
{
    if (!MayStore(context)) return;
    YDataTreeNode& node = *context.m_Node;
    if (context.IsStoring())
    {
        if (!generic && !(std::fabs(double(m_Value.Get()) - m_Value.m_Default) >= 1e-10)) return;
        YVariant value;
        value.SetDouble(double(m_Value.Get()));
        node.SetAttribute(YHashedKey::FromText(GetReferenceText(true, generic)), value);
        return;
    }
    const YHashedKey key = YHashedKey::FromText(GetReferenceText(context.IsCurrentFormat(), generic));
    double v = node.HasAttribute(key) ? node.GetAttribute(key).AsDouble() : double(m_Value.m_Default);
    v = std::max(std::min(v, double(m_Value.m_Max)), double(m_Value.m_Min));
    *m_Target = float(v);
    m_TargetChanged = 1;
    m_Value.Set(float(v));
}
