#include "parameters/YValueDryWet.h"

#include "core/YFormat.h"
#include "core/YRounding.h"

#include <algorithm>
#include <cmath>

YValueDryWet::YValueDryWet(const YValueBinding& binding, double min, double max)
    : YValuePercent(binding, min, max, YString4())
{
    SetFormat(YString4(YString("{0}% wet, {1}% dry")));
}

void YValueDryWet::ConstructPrevDry(YValueDryWet& value) { value.SetFormat(YString4(YString("{0}% prev, {1}% dry"))); }

void YValueDryWet::ConstructOutPrev(YValueDryWet& value) { value.SetFormat(YString4(YString("{0}% out, {1}% prev"))); }

YString YValueDryWet::MixText(double x) const
{
    const int64_t a = int64_t(YRoundHalfEven(std::min(x, 1.0) * 100.0));
    const int64_t b = int64_t(YRoundHalfEven(std::min(2.0 - x, 1.0) * 100.0));
    YFormat format{YString(GetFormat())};
    format.AddInteger(a).AddInteger(b);
    return format.GetText();
}

YParameterDryWet::YParameterDryWet(double* variable)
    : YParameterDouble(std::make_unique<YValueDryWet>(YValueBinding{0.0, variable, uint8_t(variable ? 0 : 1)}, 0.0, 1.0))
{
    ResetTarget();
}

YParameterDryWet::~YParameterDryWet() = default;

void YParameterDryWet::SetRangeAndDefault(double min, double max, double defaultValue)
{
    m_Value->SetRange(min, max);
    m_Value->SetDefault(defaultValue);
    m_Value->Set(defaultValue);
    m_Value->Clamp();
    ResetTarget();
}
