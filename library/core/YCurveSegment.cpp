#include "core/YCurveSegment.h"

#include <algorithm>
#include <cmath>

void FitLineSegment(YCubicSegmentCoefficients& segment, const YSegmentPoint& point, double slope)
{
    segment.m_Cubic = 0.0;
    segment.m_Quadratic = 0.0;
    segment.m_Slope = slope;
    segment.m_Constant = point.y - slope * point.x;
}

void FitQuadraticSegment(YBezierSegmentCoefficients& segment, const YSegmentPoint& p0, const YSegmentPoint& p1,
                         const YSegmentPoint& p2)
{
    const double a = p0.y - 2.0 * p1.y + p2.y;
    const double b = 2.0 * (p1.y - p0.y);
    segment.m_A = a;
    segment.m_B = b;
    segment.m_C = p0.y;

    const double g = p0.x - 2.0 * p1.x + p2.x;
    if (std::fabs(g) >= 1e-10)
    {
        segment.m_Mode = YBezierSegmentCoefficients::kParametric;
        segment.m_P = (p0.x - p1.x) / g;
        segment.m_Q = p1.x * p1.x - p2.x * p0.x;
        segment.m_G = g;
        segment.m_InvG = 1.0 / g;
        return;
    }
    // x = x0 + (x2 - x0)*t, so t = k*(x - x0): substitute into y(t).
    segment.m_Mode = YBezierSegmentCoefficients::kExplicit;
    const double k = 1.0 / (p2.x - p0.x);
    const double A = k * k * a;
    const double kb = k * b;  // 2k(y1 - y0)
    segment.m_A = A;
    segment.m_B = -2.0 * p0.x * A + kb;
    segment.m_C = p0.y + A * p0.x * p0.x - kb * p0.x;
}

void ScaleQuarticSegment(YQuarticSegmentCoefficients& segment, YSegmentPoint& p, YSegmentPoint& q)
{
    const double w = std::max(q.x - p.x, 1e-5);
    const double h = q.y - p.y;
    segment.m_Offset = -p.x;
    segment.m_X4 = segment.m_X4 * h / (w * w * w * w);
    segment.m_X3 = segment.m_X3 * h / (w * w * w);
    segment.m_X2 = segment.m_X2 * h / (w * w);
    segment.m_X1 = segment.m_X1 * h / w;
    segment.m_Constant = segment.m_Constant * h + p.y;
    q.x = q.x - p.x;
    p.x = 0.0;
}
