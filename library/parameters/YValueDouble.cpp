#include "parameters/YValueDouble.h"

#include "parameters/YValueRangeDefinition.h"
#include "core/YFormat.h"
#include "core/YRounding.h"
#include "core/YValueText.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "simd/YSimdMixKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kLn10 = 2.302585092994046;

double Clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
}  // namespace

bool YFieldHoldsNumber(const YString& field)
{
    int32_t i = 0;
    while (i < field.GetLength() && field[i] <= 32) ++i;
    if (i < field.GetLength() && (field[i] == u'+' || field[i] == u'-')) ++i;
    if (i < field.GetLength() && (field[i] == u'.' || field[i] == u',')) ++i;
    return i < field.GetLength() && field[i] >= u'0' && field[i] <= u'9';
}

// ---- YValueDouble ---------------------------------------------------------------------------

YValueDouble::YValueDouble() : m_Value(&m_Own) { m_Format.SetLiteral("{0.2}"); }

YValueDouble::YValueDouble(const YValueBinding& binding, double min, double max, const YString4& format)
    : m_Value(&m_Own), m_Format(format)
{
    Bind(binding);
    m_Min = min;
    m_Max = max;
    m_Default = *m_Value;
    UpdateSteps();
}

void YValueDouble::Bind(const YValueBinding& binding)
{
    if (binding.m_Pointer && binding.m_Pointer != &binding.m_Storage)
        m_Value = binding.m_Pointer;
    else
    {
        m_Value = &m_Own;
        if (binding.m_Changed) m_Own = binding.m_Storage;
    }
}

void YValueDouble::ConstructDecibel(YValueDouble& value, const YValueBinding& binding, double min, double max)
{
    value.Bind(binding);
    value.m_Min = min;
    value.m_Max = max;
    value.m_Default = *value.m_Value;
    value.m_Format.SetLiteral("{+0.2} dB");
    value.UpdateSteps();
}

void YValueDouble::ConstructFormat4(YValueDouble& value, const YValueBinding& binding, double min, double max)
{
    value.Bind(binding);
    value.m_Min = min;
    value.m_Max = max;
    value.m_Default = *value.m_Value;
    value.m_Format.SetLiteral("{0.4}");
    value.UpdateSteps();
}

void YValueDouble::ConstructRanged(YValueDouble& value, const YValueBinding& binding, double min, double max)
{
    value.SetName(YString4(YString("value")));
    value.Bind(binding);
    value.m_StepCount = 0;
    value.m_Origin = 0.0;
    value.m_Min = min;
    value.m_Max = max;
    // The default is the number as the caller left it, before it is brought into the range.
    value.m_Default = *value.m_Value;
    value.UpdateSteps();
    value.m_Format.SetLiteral("{0.2}");
}

void YValueDouble::SetRange(double min, double max)
{
    m_Min = min;
    m_Max = max;
    UpdateSteps();
}

YString YValueDouble::ToText() const { return YString::FromDouble(Get(), 10); }

void YValueDouble::FromText(const YString& text)
{
    Set(text.ToDouble());
    Clamp();
}

bool YValueDouble::ResetToDefault()
{
    const double old = Get();
    Set(m_Default);
    Clamp();
    return Get() != old;
}

bool YValueDouble::IsDefault() const { return std::fabs(Get() - m_Default) < 1e-10; }

void YValueDouble::Store(const YStoreContext& context)
{
    YValue::Store(context);
    Clamp();
}

void YValueDouble::LoadDefinition(YDataTreeNode& node)
{
    LoadId(node);
    auto has = [&node](const char* name) { return node.HasAttribute(YHashedKey::FromLiteral(name)); };
    auto get = [&node](const char* name) { return node.GetAttribute(YHashedKey::FromLiteral(name)).AsDouble(); };
    LoadRangeDefinition(node, [](const YVariant& v) { return v.AsDouble(); }, m_Min, m_Max, m_Default, *this);
    if (has("inc")) m_Fine = get("inc");
    m_Coarse = has("maxinc") ? get("maxinc") : std::max(m_Fine, m_Coarse);
    LoadFormatDefinition(node, m_Format);
    // The steps follow the range (explicit steps of a definition do not outlast this).
    UpdateSteps();
}

YString YValueDouble::FormatNumber(double value) const
{
    if (m_Format.IsEmpty()) return YString::FromDouble(value, 4);
    YFormat format{YString(m_Format)};
    format.AddDouble(value);
    return format.GetText();
}

bool YValueDouble::ReadNumber(const YString& text, double& value) const
{
    if (m_Format.IsEmpty())
    {
        value = text.ToDouble();
        return true;
    }
    YFormatScanner scanner(YString(m_Format), text);
    double v = 0.0;
    scanner.ReadDouble(v);
    // A field that holds no number ("abc" against "{+0.2} dB") is no match either.
    if (scanner.GetFieldCount() != 1 || !YFieldHoldsNumber(scanner.m_Fields[0].m_Text)) return false;
    value = v;
    return true;
}

bool YValueDouble::ParseText(const YString& text)
{
    const double old = Get();
    double v = 0.0;
    if (!ReadNumber(text, v)) return false;
    Set(v);
    Clamp();
    return Get() != old;
}

void YValueDouble::Clamp()
{
    if (*m_Value > m_Max) *m_Value = m_Max, m_Changed = 1;
    if (*m_Value < m_Min) *m_Value = m_Min, m_Changed = 1;
}

bool YValueDouble::Step(int32_t n, int32_t shift)
{
    const double old = Get();
    Set(old + double(n) * std::min(std::ldexp(m_Fine, shift), m_Coarse));
    Clamp();
    return Get() != old;
}

bool YValueDouble::StepWheel(int32_t delta)
{
    const double old = Get();
    Set(old + double(delta) * m_Fine);
    Clamp();
    return Get() != old;
}

double YValueDouble::ValueToNormalized(double value) const
{
    return InverseCurve(Clamp01((value - m_Min) / (m_Max - m_Min)));
}

double YValueDouble::GetNormalized() const { return m_Max == m_Min ? 0.0 : ValueToNormalized(Get()); }

double YValueDouble::GetNormalizedQuantized() const
{
    const double x = GetNormalized();
    if (m_StepCount < 2) return x;
    const double d = double(m_StepCount - 1);
    return YRoundHalfEven(x * d) / d;
}

bool YValueDouble::SetNormalized(double x)
{
    const double old = Get();
    Set(NormalizedToValue(x));
    Clamp();
    return Get() != old;
}

double YValueDouble::TextToNormalized(const YString& text) const
{
    double v = 0.0;
    if (!ReadNumber(text, v)) return 0.0;
    return ValueToNormalized(v);
}

void YValueDouble::UpdateSteps()
{
    Clamp();
    const double fine = (m_Max - m_Min) * 0.00025;
    m_Fine = fine > 0.0 ? fine : 1.0;
    m_Coarse = 10.0 * m_Fine;
}

double YValueDouble::NormalizedToValue(double x) const { return m_Min + (m_Max - m_Min) * Curve(x); }

void YValueDouble::NormalizedToValueArray(double* p, int32_t n) const
{
    CurveArray(p, n);
    const double range = m_Max - m_Min;
    for (int32_t i = 0; i < n; ++i) p[i] = p[i] * range + m_Min;
}

void YValueDouble::NormalizedToValueArrayFloat(float* p, int32_t n) const
{
    CurveArrayFloat(p, n);
    YSimdKernelTable::VecMultiplyAdd(p, p, n, float(m_Max - m_Min), float(m_Min));
}

// ---- percent --------------------------------------------------------------------------------

YString YValuePercent::FormatValue() const { return FormatPercent(Get()); }

bool YValuePercent::ParseText(const YString& text)
{
    const double old = Get();
    Set(text.ToDouble() / 100.0);
    Clamp();
    return Get() != old;
}

YString YValuePercent::NormalizedToText(double x) const { return FormatPercent(NormalizedToValue(x)); }

double YValuePercent::TextToNormalized(const YString& text) const
{
    return ValueToNormalized(text.ToDouble() / 100.0);
}

// ---- time -----------------------------------------------------------------------------------

YValueTime::YValueTime(const YValueBinding& binding, double min, double max, Shape shape)
    : YValueDouble(binding, min, max, YString4()), m_Shape(shape)
{
}

YString YValueTime::TimeText(double seconds) const
{
    if (!m_MinimumText.IsEmpty() && seconds <= m_Min + 1e-10) return m_MinimumText;
    return FormatTimeMs(seconds);
}

YString YValueTime::FormatValue() const { return TimeText(Get()); }

bool YValueTime::ParseText(const YString& text)
{
    const double old = Get();
    Set(text.ToDouble() / 1000.0);
    Clamp();
    return Get() != old;
}

YString YValueTime::NormalizedToText(double x) const
{
    // The position decides here: on the quartic curve a position of 1e-9 is far above the
    // minimum's own threshold, and it shows milliseconds.
    if (!m_MinimumText.IsEmpty() && x <= 1e-10) return m_MinimumText;
    return FormatTimeMs(NormalizedToValue(x));
}

double YValueTime::TextToNormalized(const YString& text) const { return ValueToNormalized(text.ToDouble() / 1000.0); }

bool YValueTime::StepWheel(int32_t delta)
{
    const double old = Get();
    Set(NormalizedToValue(Clamp01(GetNormalized() + double(delta) * 0.00025)));
    Clamp();
    return Get() != old;
}

bool YValueTime::SetFromDuration(double seconds)
{
    Set(seconds);
    Clamp();
    return true;
}

double YValueTime::Curve(double x) const
{
    if (m_Shape == Shape::kLinear) return x;
    return m_Shape == Shape::kSquare ? x * x : (x * x) * (x * x);
}

double YValueTime::InverseCurve(double fraction) const
{
    const double f = std::max(fraction, 0.0);
    if (m_Shape == Shape::kLinear) return f;
    return m_Shape == Shape::kSquare ? std::sqrt(f) : std::sqrt(std::sqrt(f));
}

void YValueTime::CurveArray(double* p, int32_t n) const
{
    for (int32_t i = 0; i < n; ++i) p[i] = Curve(p[i]);
}

void YValueTime::CurveArrayFloat(float* p, int32_t n) const
{
    if (m_Shape == Shape::kQuartic)
        YSimdKernelTable::VecPow4(p, p, n);
    else if (m_Shape == Shape::kSquare)
        for (int32_t i = 0; i < n; ++i) p[i] *= p[i];
}

// ---- log base and frequency -------------------------------------------------------------------

bool YValueLogBase::StepWheel(int32_t delta)
{
    return SetNormalized(Clamp01(GetNormalized() + double(delta) * 0.00025));
}

YValueFrequency::YValueFrequency() : YValueFrequency(YValueBinding{1000.0, nullptr, 1}, 20.0, 20000.0) {}

YValueFrequency::YValueFrequency(const YValueBinding& binding, double min, double max)
    : YValueLogBase(binding, min, max, YString4())
{
    m_Default = *m_Value;
    UpdateSteps();
}

void YValueFrequency::UpdateSteps()
{
    YValueDouble::UpdateSteps();
    m_LogMin = std::log(m_Min);
    m_LogMax = std::log(m_Max);
}

YString YValueFrequency::FormatValue() const
{
    const double v = Get();
    if (!m_MinimumText.IsEmpty() && v <= m_Min + 1e-10) return m_MinimumText;
    if (!m_MaximumText.IsEmpty() && m_Max <= v + 1e-10) return m_MaximumText;
    return FormatFrequency(v);
}

bool YValueFrequency::ParseText(const YString& text)
{
    const double old = Get();
    Set(ParseFrequencyText(text));
    Clamp();
    return Get() != old;
}

YString YValueFrequency::NormalizedToText(double x) const
{
    if (!m_MinimumText.IsEmpty() && x <= 1e-10) return m_MinimumText;
    if (!m_MaximumText.IsEmpty() && x + 1e-10 >= 1.0) return m_MaximumText;
    return FormatFrequency(NormalizedToValue(x));
}

double YValueFrequency::TextToNormalized(const YString& text) const
{
    return ValueToNormalized(ParseFrequencyText(text));
}

bool YValueFrequency::SetFromDuration(double seconds)
{
    if (!(seconds > 1e-10)) return false;
    Set(1.0 / seconds);
    Clamp();
    return true;
}

double YValueFrequency::ValueToNormalized(double value) const
{
    return (std::log(std::max(value, m_Min)) - m_LogMin) / (m_LogMax - m_LogMin);
}

double YValueFrequency::NormalizedToValue(double x) const { return std::exp(m_LogMin + x * (m_LogMax - m_LogMin)); }

void YValueFrequency::NormalizedToValueArray(double* p, int32_t n) const
{
    for (int32_t i = 0; i < n; ++i) p[i] = std::exp(m_LogMin + p[i] * (m_LogMax - m_LogMin));
}

void YValueFrequency::NormalizedToValueArrayFloat(float* p, int32_t n) const
{
    YSimdKernelTable::VecMultiplyAdd(p, p, n, float(m_LogMax - m_LogMin), float(m_LogMin));
    for (int32_t i = 0; i < n; ++i) p[i] = std::exp(p[i]);
}

// ---- volume ---------------------------------------------------------------------------------

YString YValueVolume::FormatValue() const { return FormatDecibels(Get() * Get()); }

bool YValueVolume::ParseText(const YString& text)
{
    const double old = Get();
    Set(std::sqrt(std::exp(text.ToDouble() * kLn10 / 20.0)));
    Clamp();
    return Get() != old;
}

YString YValueVolume::NormalizedToText(double x) const
{
    const double v = NormalizedToValue(x);
    return FormatDecibels(v * v);
}

double YValueVolume::TextToNormalized(const YString& text) const
{
    return ValueToNormalized(std::sqrt(std::exp(text.ToDouble() * kLn10 / 20.0)));
}

// ---- ratio ----------------------------------------------------------------------------------

YString YValueRatio::RatioText(double b)
{
    if (std::fabs(b - 20.0) < 1e-10) return YString("Infinity");
    if (b + 1e-10 >= 1.0)
    {
        YFormat format{YString("{0.2} : 1")};
        format.AddDouble(b);
        return format.GetText();
    }
    YFormat format{YString("1 : {0.2}")};
    format.AddDouble(2.0 - b);
    return format.GetText();
}

double YValueRatio::ReadRatio(const YString& text)
{
    YFormatScanner scanner(YString("1 : {0}"), text);
    double v = 0.0;
    scanner.ReadDouble(v);
    if (scanner.GetFieldCount() == 1 && YFieldHoldsNumber(scanner.m_Fields[0].m_Text)) return 2.0 - v;
    return text.ToDouble();
}

bool YValueRatio::ParseText(const YString& text) { return SetNormalized(TextToNormalized(text)); }

YString YValueRatio::NormalizedToText(double x) const { return RatioText(NormalizedToValue(x)); }

double YValueRatio::TextToNormalized(const YString& text) const { return ValueToNormalized(ReadRatio(text)); }

double YValueRatio::InverseCurve(double fraction) const { return std::sqrt(std::max(fraction, 0.0)); }

void YValueRatio::CurveArray(double* p, int32_t n) const
{
    for (int32_t i = 0; i < n; ++i) p[i] *= p[i];
}

void YValueRatio::CurveArrayFloat(float* p, int32_t n) const
{
    for (int32_t i = 0; i < n; ++i) p[i] *= p[i];
}

// ---- quartic with a maximum text ------------------------------------------------------------

YString YValueQuarticMaxText::FormatValue() const
{
    if (!m_MaximumText.IsEmpty() && m_Max <= Get() + 1e-10) return m_MaximumText;
    return FormatNumber(Get());
}

YString YValueQuarticMaxText::NormalizedToText(double x) const
{
    if (!m_MaximumText.IsEmpty() && x + 1e-10 >= 1.0) return m_MaximumText;
    return FormatNumber(NormalizedToValue(x));
}

double YValueQuarticMaxText::InverseCurve(double fraction) const
{
    return std::sqrt(std::sqrt(std::max(fraction, 0.0)));
}

void YValueQuarticMaxText::CurveArray(double* p, int32_t n) const
{
    for (int32_t i = 0; i < n; ++i) p[i] = Curve(p[i]);
}

void YValueQuarticMaxText::CurveArrayFloat(float* p, int32_t n) const { YSimdKernelTable::VecPow4(p, p, n); }

// ---- quality factor ---------------------------------------------------------------------------

double YValueQ::QOf(double x) { return 20.0 - 19.95 * std::pow(std::max(x, 0.0), 0.25); }

YString YValueQ::FormatQ(double x)
{
    YFormat format{YString("{0;.2}")};
    format.AddDouble(QOf(x));
    return format.GetText();
}

double YValueQ::TextToNormalized(const YString& text) const
{
    const double r = (text.ToDouble() - 20.0) / 19.95;
    return Clamp01((r * r) * (r * r));
}
