// The text beside a segment's bend handle: what the bend means for the segment's curve type.
#include "core/YFormat.h"
#include "core/YRounding.h"
#include "io/YEnvelopePoint.h"

#include <algorithm>
#include <cmath>

namespace
{
// The periodic curves repeat 64 c² times at full bend.
constexpr double kRepeatScale = 64.0;

YString PercentOf(double v) { return YString::FromInteger(int64_t(YRoundHalfEven(v * 100.0))); }

struct CountWords
{
    const char* m_One;
    const char* m_Many;
};

YString CountText(int64_t n, const CountWords& words)
{
    if (n < 2) return YString::FromCString(words.m_One);
    YString text = YString::FromInteger(n);
    text.Append(YString::FromCString(words.m_Many));
    return text;
}
}

YString YEnvelopePoint::GetCurveText() const
{
    switch (m_Type)
    {
    case YEnvelopeCurveType::Mode1:
    case YEnvelopeCurveType::Mode2:
    case YEnvelopeCurveType::Mode3:
    case YEnvelopeCurveType::Double1:
    case YEnvelopeCurveType::Double2:
    {
        YString text = PercentOf(m_Curvature);
        text.Append(u'%');
        return text;
    }
    case YEnvelopeCurveType::Free1:
        return YFormat(YString("{0}% x {1}%")).AddString(PercentOf(m_CurvatureX)).AddString(PercentOf(m_Curvature)).GetText();
    case YEnvelopeCurveType::Stairs:
    case YEnvelopeCurveType::Pulses:
    case YEnvelopeCurveType::Saw:
    case YEnvelopeCurveType::Triangles:
    case YEnvelopeCurveType::Sines:
    {
        static constexpr CountWords kWords[] = {
            {"1 stair", " stairs"}, {"1 pulse", " pulses"}, {"1 tooth", " teeth"}, {"1 triangle", " triangles"}, {"1 wave", " waves"},
        };
        const double v = kRepeatScale * m_Curvature * m_Curvature;
        const int64_t n = (m_Flags & IntegralCurvature) != 0 ? std::max<int64_t>(int64_t(std::floor(v + 0.5)), 1)
                                                             : int64_t(YRoundHalfEven(std::max(v, 0.5)));
        return CountText(n, kWords[int32_t(m_Type) - int32_t(YEnvelopeCurveType::Stairs)]);
    }
    default: return YString();
    }
}
