// The text beside a segment's bend handle, by curve type.
#include "TestText.h"
#include "io/YEnvelopePoint.h"

#include <gtest/gtest.h>

#include <string>

namespace YEnvelopePointTextTest
{
TEST(EnvelopePointCurveText, ByCurveType)
{
    using T = YEnvelopeCurveType;
    const struct
    {
        T type;
        double curvature, curvatureX;
        bool integral;
        const char* text;
    } cases[] = {
        {T::Mode2, -0.25, 0.0, true, "-25%"},
        {T::Mode2, 0.0, 0.0, true, "0%"},
        {T::Mode1, 0.125, 0.0, true, "12%"},  // 12.5 to the even 12
        {T::Double2, 0.135, 0.0, true, "14%"},
        {T::Free1, -0.5, 0.3, true, "30% x -50%"},
        {T::Smooth1, 0.7, 0.0, true, ""},
        {T::Smooth2, -0.7, 0.0, false, ""},
        {T::Stairs, 0.5, 0.0, true, "16 stairs"},
        {T::Stairs, 0.1, 0.0, true, "1 stair"},
        {T::Stairs, 0.1, 0.0, false, "1 stair"},
        {T::Saw, 1.0, 0.0, true, "64 teeth"},
        {T::Pulses, 0.3644344934278313, 0.0, true, "9 pulses"},  // v exactly 8.5
        {T::Pulses, 0.3644344934278313, 0.0, false, "8 pulses"},
        {T::Triangles, 0.25, 0.0, true, "4 triangles"},
        {T::Sines, 0.0, 0.0, false, "1 wave"},
        {T(13), 0.5, 0.0, true, ""},
    };
    for (const auto& c : cases)
    {
        YEnvelopePoint p;
        p.m_Type = c.type;
        p.m_Curvature = c.curvature;
        p.m_CurvatureX = c.curvatureX;
        p.m_Flags = c.integral ? p.m_Flags | YEnvelopePoint::IntegralCurvature : p.m_Flags & ~YEnvelopePoint::IntegralCurvature;
        EXPECT_EQ(Utf8(p.GetCurveText()), c.text) << int(c.type) << " " << c.curvature;
    }
}
}  // namespace YEnvelopePointTextTest
