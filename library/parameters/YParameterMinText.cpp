#include "parameters/YParameterMinText.h"

#include "core/YValueText.h"

namespace
{
constexpr double kAtMinimum = 1e-10;
}

YValueMinText::YValueMinText(const YValueBinding& binding, double min, double max, const YString& minimumText)
    : YValuePercent(binding, min, max, YString4()), m_MinimumText(minimumText)
{
}

bool YValueMinText::IsMinimumText(const YString& text) const
{
    YString trimmed = text;
    trimmed.TrimLeft();
    trimmed.TrimRight();
    return !m_MinimumText.IsEmpty() && trimmed.CompareNoCase(m_MinimumText) == 0;
}

YString YValueMinText::FormatValue() const
{
    return Get() <= m_Min + kAtMinimum ? m_MinimumText : FormatPercent(Get());
}

bool YValueMinText::ParseText(const YString& text)
{
    if (!IsMinimumText(text)) return YValuePercent::ParseText(text);
    const double old = Get();
    Set(m_Min);
    return Get() != old;
}

YString YValueMinText::NormalizedToText(double x) const
{
    return x <= kAtMinimum ? m_MinimumText : FormatPercent(NormalizedToValue(x));
}

double YValueMinText::TextToNormalized(const YString& text) const
{
    // The minimum's own text stands for the minimum, not for the number 0 (which, for a range
    // below 0, lies above it).
    if (IsMinimumText(text)) return 0.0;
    return YValuePercent::TextToNormalized(text);
}

std::unique_ptr<YParameterMinText> YParameterMinText::Mono(double* variable)
{
    return std::make_unique<YParameterMinText>(-1.0, 2.0, YString("Mono"), variable);
}
