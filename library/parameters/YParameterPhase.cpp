#include "parameters/YParameterPhase.h"

#include "core/YValueText.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kLogHzToLn = 2.302585092994046;  // ln 10
constexpr double kDecibelToLn = 0.11512925464970228;  // ln(10) / 20
}  // namespace

// ---- phase ----------------------------------------------------------------------------------

YString YValuePhase::FormatValue() const { return FormatPhase(Get()); }

bool YValuePhase::ParseText(const YString& text)
{
    const double old = Get();
    Set(text.ToDouble() * 0.002777777777777778);
    Clamp();
    return Get() != old;
}

YString YValuePhase::NormalizedToText(double x) const { return FormatPhase(NormalizedToValue(x)); }

double YValuePhase::TextToNormalized(const YString& text) const
{
    return ValueToNormalized(text.ToDouble() * 0.002777777777777778);
}

YParameterPhase::YParameterPhase(double min, double max, double* variable)
    : YParameterDouble(std::make_unique<YValuePhase>(BindValue(variable, min), min, max, YString4()))
{
    ResetTarget();
}

// ---- linear gain ------------------------------------------------------------------------------

YString YValueLinearGain::FormatValue() const { return FormatDecibels(Get()); }

bool YValueLinearGain::ParseText(const YString& text)
{
    const double old = Get();
    Set(std::exp(text.ToDouble() * kDecibelToLn));
    Clamp();
    return Get() != old;
}

YString YValueLinearGain::NormalizedToText(double x) const { return FormatDecibels(NormalizedToValue(x)); }

double YValueLinearGain::TextToNormalized(const YString& text) const
{
    return ValueToNormalized(std::exp(text.ToDouble() * kDecibelToLn));
}

YParameterLinearGain::YParameterLinearGain(double min, double max, double* variable)
    : YParameterDouble(std::make_unique<YValueLinearGain>(BindValue(variable, max), min, max, YString4()))
{
    ResetTarget();
}

bool YParameterLinearGainRamped::ScaleByGain(double gain)
{
    double x = std::min(gain * m_Value->Get(), m_Value->GetMax());
    x = std::max(x, m_Value->GetMin());
    *m_Target = x;
    m_TargetChanged = 1;
    m_Value->Set(x);
    return true;
}

bool YParameterLinearGainRamped::GetGainRamp(int32_t n, double* start, double* step, double scale)
{
    const double target = *m_Target;
    if (std::fabs(target - m_Previous) >= 1e-10 && n > 0)
    {
        *start = m_Previous * scale;
        *step = scale * (target - m_Previous) / double(n);
        m_Previous = target;
        return true;
    }
    *start = target * scale;
    *step = 0.0;
    return false;
}

// ---- signed ---------------------------------------------------------------------------------

YValueSigned::YValueSigned(const YValueBinding& binding, double min, double max)
    : YValueDouble(binding, min, max, YString4("{0;+.02}"))
{
    m_Origin = 0.5;
}

YString YValueSigned::FormatValue() const
{
    return std::fabs(Get()) < 1e-10 ? YString("0") : FormatNumber(Get());
}

YString YValueSigned::NormalizedToText(double x) const
{
    const double v = NormalizedToValue(x);
    return std::fabs(v) < 1e-10 ? YString("0") : FormatNumber(v);
}

YParameterSigned::YParameterSigned(double min, double max, double* variable)
    : YParameterDouble(std::make_unique<YValueSigned>(BindValue(variable, 0.0), min, max))
{
    ResetTarget();
}

// ---- pan ------------------------------------------------------------------------------------

YString YValuePan::FormatValue() const { return FormatPanorama(Get()); }

YString YValuePan::NormalizedToText(double x) const { return FormatPanorama(double(float(NormalizedToValue(x)))); }

YParameterPan::YParameterPan(double min, double max, double* variable)
    : YParameterDouble(std::make_unique<YValuePan>(BindValue(variable, 0.0), min, max, YString4()))
{
    m_Value->m_Origin = 0.5;
    ResetTarget();
}

// ---- log frequency in hertz -------------------------------------------------------------------

YString YValueLogFrequencyHz::FormatValue() const { return FormatFrequency(std::exp(Get() * kLogHzToLn)); }

bool YValueLogFrequencyHz::ParseText(const YString& text)
{
    const double f = ParseFrequencyText(text);
    if (!(f > 0.0)) return false;
    const double old = Get();
    Set(std::log10(f));
    Clamp();
    return Get() != old;
}

bool YValueLogFrequencyHz::SetFromDuration(double seconds)
{
    if (!(seconds - 1e-10 > 0.0)) return false;
    Set(std::log10(1.0 / seconds));
    Clamp();
    return true;
}

YString YValueLogFrequencyHz::NormalizedToText(double x) const
{
    return FormatFrequency(std::exp(NormalizedToValue(x) * kLogHzToLn));
}

double YValueLogFrequencyHz::TextToNormalized(const YString& text) const
{
    const double f = ParseFrequencyText(text);
    return f > 0.0 ? ValueToNormalized(std::log10(f)) : 0.0;
}

// ---- integers -------------------------------------------------------------------------------

YString YValueIntMinText::FormatValue() const
{
    return m_Min < Get() ? FormatInteger(Get()) : m_MinimumText;
}

YString YValueIntMinText::NormalizedToText(double x) const
{
    return x > 1e-10 ? FormatInteger(NormalizedToValue(x)) : m_MinimumText;
}

YParameterIntMinText::YParameterIntMinText(int32_t min, int32_t max, const YString& minimumText)
    : YParameterInt(std::make_unique<YValueIntMinText>(YValueBindingT<int32_t>{min, nullptr, 1}, min, max))
{
    MinText().SetMinimumText(minimumText);
}

YString YParameterIntMinText::NormalizedToText(double x) const
{
    return x > 1e-10 ? YParameterInt::NormalizedToText(x) : static_cast<const YValueIntMinText&>(*m_Value).GetMinimumText();
}

YParameterPowerOfTwo::YParameterPowerOfTwo(int32_t minIndex, int32_t maxIndex)
    : YParameterInt(std::make_unique<YValueInt>(YValueBindingT<int32_t>{minIndex, nullptr, 1}, minIndex, maxIndex))
{
}

YString YParameterPowerOfTwo::NormalizedToText(double x) const
{
    const int32_t i = ValueOf(x);
    // Indices beyond 30 are used by no owner; the shift stays within 32 bits.
    const int64_t power = int64_t(1) << (uint32_t(i) % 32u);
    return m_Value->FormatInteger(int32_t(std::min<int64_t>(power, INT32_MAX)));
}

double YParameterPowerOfTwo::TextToNormalized(const YString& text) const
{
    int32_t at = 0;
    const bool negative = text.GetLength() > 0 && text[0] == u'-';
    if (negative) ++at;
    int64_t n = 0;
    for (; at < text.GetLength() && text[at] >= u'0' && text[at] <= u'9'; ++at)
        n = std::min<int64_t>(n * 10 + (text[at] - u'0'), int64_t(1) << 40);
    if (negative) n = -n;
    int32_t index = 0;
    // The number of halvings until the value is 3 or less: floor(log2 n).
    for (int64_t v = n; v > 3; v /= 2) ++index;
    if (n >= 2) ++index;
    if (n < 2) index = 0;
    return m_Value->ValueToNormalized(index);
}

// ---- tabs -----------------------------------------------------------------------------------

void YParameterTabs::Store(const YStoreContext& context, bool force)
{
    if (!MayStore(context)) return;
    if (m_Id.IsEmpty() || (m_Id.GetLength() == 1 && m_Id[0] == u'~')) return;
    YString key = GetReferenceText(context.IsStoring() || context.IsCurrentFormat(), false);
    key.Append(YString("Tab"));
    const YHashedKey hashed = YHashedKey::FromText(key);
    if (context.IsStoring())
    {
        if (!force && m_Tab < 1) return;
        YVariant value;
        value.SetInt(m_Tab);
        context.m_Node->SetAttribute(hashed, value);
        return;
    }
    m_Tab = context.m_Node->HasAttribute(hashed) ? context.m_Node->GetAttribute(hashed).AsInt() : 0;
}
