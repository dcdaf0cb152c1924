#include "midi/YParameterTempoQuarticMinText.h"

#include <algorithm>
#include <cmath>

namespace
{
YValueBinding OwnStorage(double initial)
{
    YValueBinding binding;
    binding.m_Storage = initial;
    binding.m_Changed = 1;
    return binding;
}
}  // namespace

YValueTempo::YValueTempo(const YValueBinding& binding, double min, double max)
    : YValueDouble(binding, min, max, YString4("{0} bpm"))
{
    Clamp();
    m_Default = Get();
}

bool YValueTempo::SetFromDuration(double seconds)
{
    const double old = Get();
    Set(60.0 / std::max(seconds, 1.0));
    Clamp();
    return Get() != old;
}

YString YValueTempoMinText::FormatValue() const
{
    return Get() <= m_Min + 1e-10 ? m_MinimumText : YValueTempo::FormatValue();
}

YString YValueTempoMinText::NormalizedToText(double x) const
{
    return x <= 1e-10 ? m_MinimumText : YValueTempo::NormalizedToText(x);
}

double YValueTempoQuarticMinText::InverseCurve(double fraction) const
{
    return std::sqrt(std::sqrt(std::max(fraction, 0.0)));
}

void YValueTempoQuarticMinText::CurveArray(double* p, int32_t n) const
{
    for (int32_t i = 0; i < n; ++i) p[i] = Curve(p[i]);
}

void YValueTempoQuarticMinText::CurveArrayFloat(float* p, int32_t n) const
{
    for (int32_t i = 0; i < n; ++i) p[i] = (p[i] * p[i]) * (p[i] * p[i]);
}

bool YValueTempoQuarticMinText::Step(int32_t n, int32_t)
{
    const double old = Get();
    SetNormalized(std::clamp(GetNormalized() + double(n) * 0.00025, 0.0, 1.0));
    return Get() != old;
}

YParameterTempoQuarticMinText::YParameterTempoQuarticMinText(double min, double max, const YString& minimumText)
    : YParameterDouble(std::make_unique<YValueTempoQuarticMinText>(OwnStorage(min), min, max))
{
    Tempo().SetMinimumText(minimumText);
    ResetTarget();
}

YString YParameterTempoQuarticMinText::NormalizedToText(double x) const
{
    return x <= 1e-10 ? Tempo().GetMinimumText() : Tempo().NormalizedToText(x);
}
