#include "core/YCurveSegment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace curve_segment_test
{
namespace
{
double Cubic(const YCubicSegmentCoefficients& c, double x)
{
    return ((c.m_Cubic * x + c.m_Quadratic) * x + c.m_Slope) * x + c.m_Constant;
}

double Quartic(const YQuarticSegmentCoefficients& c, double x)
{
    const double u = x + c.m_Offset;
    return (((c.m_X4 * u + c.m_X3) * u + c.m_X2) * u + c.m_X1) * u + c.m_Constant;
}

// The Bezier's point at parameter t, straight from the control points.
YSegmentPoint Bezier(const YSegmentPoint& p0, const YSegmentPoint& p1, const YSegmentPoint& p2, double t)
{
    const double a = (1 - t) * (1 - t), b = 2 * (1 - t) * t, c = t * t;
    return {a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y};
}

// y of a fitted Bezier at x, as its owner evaluates it.
double BezierAt(const YBezierSegmentCoefficients& s, double x, double sign)
{
    if (s.m_Mode == YBezierSegmentCoefficients::kExplicit) return (s.m_A * x + s.m_B) * x + s.m_C;
    const double t = s.m_P + sign * std::sqrt(s.m_Q + s.m_G * x) * s.m_InvG;
    return (s.m_A * t + s.m_B) * t + s.m_C;
}
}  // namespace

TEST(YCurveSegment, FitLineSegment)
{
    YCubicSegmentCoefficients c{7, 7, 7, 7};
    FitLineSegment(c, {2.0, 5.0}, -1.5);
    EXPECT_EQ(c.m_Cubic, 0.0);
    EXPECT_EQ(c.m_Quadratic, 0.0);
    EXPECT_EQ(c.m_Slope, -1.5);
    EXPECT_EQ(c.m_Constant, 8.0);
    EXPECT_DOUBLE_EQ(Cubic(c, 2.0), 5.0);
    EXPECT_DOUBLE_EQ(Cubic(c, 4.0), 2.0);
}

TEST(YCurveSegment, FitQuadraticWithEvenlySpacedXIsExplicit)
{
    YBezierSegmentCoefficients s{};
    FitQuadraticSegment(s, {0, 0}, {1, 1}, {2, 0});
    EXPECT_EQ(s.m_Mode, YBezierSegmentCoefficients::kExplicit);
    EXPECT_DOUBLE_EQ(s.m_A, -0.5);
    EXPECT_DOUBLE_EQ(s.m_B, 1.0);
    EXPECT_DOUBLE_EQ(s.m_C, 0.0);
    EXPECT_DOUBLE_EQ(BezierAt(s, 1.0, 1), 0.5);

    // Away from the origin the fit is in absolute x: it passes through the curve's points.
    const YSegmentPoint p0{3, 2}, p1{4.5, -1}, p2{6, 5};
    FitQuadraticSegment(s, p0, p1, p2);
    ASSERT_EQ(s.m_Mode, YBezierSegmentCoefficients::kExplicit);
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0})
    {
        const YSegmentPoint p = Bezier(p0, p1, p2, t);
        EXPECT_NEAR(BezierAt(s, p.x, 1), p.y, 1e-12) << t;
    }
}

TEST(YCurveSegment, FitQuadraticParametric)
{
    const YSegmentPoint p0{0, 1}, p1{3, 4}, p2{4, 0};
    YBezierSegmentCoefficients s{};
    FitQuadraticSegment(s, p0, p1, p2);
    ASSERT_EQ(s.m_Mode, YBezierSegmentCoefficients::kParametric);
    // y over t: (y0 - 2y1 + y2) t^2 + 2 (y1 - y0) t + y0.
    EXPECT_DOUBLE_EQ(s.m_A, -7.0);
    EXPECT_DOUBLE_EQ(s.m_B, 6.0);
    EXPECT_DOUBLE_EQ(s.m_C, 1.0);
    EXPECT_DOUBLE_EQ(s.m_G, -2.0);
    EXPECT_DOUBLE_EQ(s.m_InvG, -0.5);
    EXPECT_DOUBLE_EQ(s.m_P, 1.5);
    EXPECT_DOUBLE_EQ(s.m_Q, 9.0);
    // With g < 0 the root that lies in 0..1 takes the plus sign here: t = 1.5 - sqrt(9 - 2x)/2.
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
    {
        const YSegmentPoint p = Bezier(p0, p1, p2, t);
        EXPECT_NEAR(BezierAt(s, p.x, 1), p.y, 1e-9) << t;
    }
}

TEST(YCurveSegment, FitQuadraticNearlyEvenSpacingCountsAsEven)
{
    YBezierSegmentCoefficients s{};
    FitQuadraticSegment(s, {0, 0}, {1 + 4e-11, 1}, {2, 0});  // |g| = 8e-11
    EXPECT_EQ(s.m_Mode, YBezierSegmentCoefficients::kExplicit);
    FitQuadraticSegment(s, {0, 0}, {1 - 1e-10, 1}, {2, 0});  // |g| = 2e-10
    EXPECT_EQ(s.m_Mode, YBezierSegmentCoefficients::kParametric);
}

TEST(YCurveSegment, ScaleQuarticSegmentMapsTheUnitSquare)
{
    // f(u) = u^4 - 2u^3 + 0.5u^2 + 1.5u on the unit square: f(0) = 0, f(1) = 1.
    const YQuarticSegmentCoefficients unit{0, 1, -2, 0.5, 1.5, 0};
    YQuarticSegmentCoefficients c = unit;
    YSegmentPoint p{2, 10}, q{6, 4};
    ScaleQuarticSegment(c, p, q);
    EXPECT_EQ(c.m_Offset, -2.0);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 10.0);
    EXPECT_EQ(q.x, 4.0);
    EXPECT_EQ(q.y, 4.0);
    for (double u : {0.0, 0.1, 0.5, 0.8, 1.0})
    {
        const double f = (((unit.m_X4 * u + unit.m_X3) * u + unit.m_X2) * u + unit.m_X1) * u;
        EXPECT_NEAR(Quartic(c, 2 + 4 * u), 10 + (4 - 10) * f, 1e-12) << u;
    }
}

TEST(YCurveSegment, ScaleQuarticSegmentWithZeroWidthUsesATinyWidth)
{
    YQuarticSegmentCoefficients c{0, 1, 1, 1, 1, 1};
    YSegmentPoint p{3, 0}, q{3, 2};
    ScaleQuarticSegment(c, p, q);
    EXPECT_DOUBLE_EQ(c.m_X1, 2 / 1e-5);
    EXPECT_DOUBLE_EQ(c.m_X2, 2 / 1e-10);
    EXPECT_DOUBLE_EQ(c.m_X4, 2 / 1e-20);
    EXPECT_EQ(c.m_Constant, 2.0);
    EXPECT_TRUE(std::isfinite(c.m_X4));
    EXPECT_EQ(q.x, 0.0);
}
}  // namespace curve_segment_test
