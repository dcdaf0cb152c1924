// Set-up helpers for the polynomial segments of envelope shapes and distortion curves.
//
// A segment keeps its coefficients as doubles in a fixed record; the helpers fill the records
// below, and evaluating a segment is its owner's business. The records are laid out as the
// parameter slots of the envelope segments (one double per slot), so those can hold them in place.
#pragma once

#include <cstddef>
#include <cstdint>

struct YSegmentPoint
{
    double x;
    double y;
};

// y = cubic*x^3 + quadratic*x^2 + slope*x + constant, in absolute x.
struct YCubicSegmentCoefficients
{
    double m_Cubic;
    double m_Quadratic;
    double m_Slope;
    double m_Constant;
};

// A quadratic Bezier. Parametric mode (m_Mode 0): y = m_A*t^2 + m_B*t + m_C over the curve
// parameter t, and the owner finds t for an x from x(t) = g*t^2 + 2*(x1 - x0)*t + x0:
//   t = m_P + sqrt(m_Q + m_G*x) * m_InvG   (or with the minus sign),
// with m_P = (x0 - x1)/g, m_Q = x1^2 - x2*x0, m_G = g = x0 - 2*x1 + x2 and m_InvG = 1/g.
// Explicit mode (m_Mode 1, x linear in t): y = m_A*x^2 + m_B*x + m_C directly; the parametric
// terms are not used.
struct YBezierSegmentCoefficients
{
    enum : int32_t { kParametric = 0, kExplicit = 1 };
    double m_A;
    double m_B;
    double m_C;
    int32_t m_Mode;
    double m_Reserved;  // keeps the parametric terms in the slots the envelope segment reads
    double m_P;
    double m_Q;
    double m_G;
    double m_InvG;
};

// y = x4*u^4 + x3*u^3 + x2*u^2 + x1*u + constant with u = x + m_Offset.
struct YQuarticSegmentCoefficients
{
    double m_Offset;
    double m_X4;
    double m_X3;
    double m_X2;
    double m_X1;
    double m_Constant;
};

static_assert(offsetof(YBezierSegmentCoefficients, m_P) == 5 * sizeof(double));
static_assert(sizeof(YQuarticSegmentCoefficients) == 6 * sizeof(double));

// The straight line through point with the given slope, as a cubic with no curvature.
void FitLineSegment(YCubicSegmentCoefficients& segment, const YSegmentPoint& point, double slope);

// The quadratic Bezier through control points p0, p1, p2. When the x control points are evenly
// spaced (|g| below 1e-10) x is linear in t and the segment becomes explicit in x.
void FitQuadraticSegment(YBezierSegmentCoefficients& segment, const YSegmentPoint& p0, const YSegmentPoint& p1,
                         const YSegmentPoint& p2);

// Moves a quartic drawn on the unit square onto the rectangle from p (lower left) to q (upper
// right); a width below 1e-5 counts as 1e-5. Afterwards p.x is 0 and q.x the width q.x - p.x.
void ScaleQuarticSegment(YQuarticSegmentCoefficients& segment, YSegmentPoint& p, YSegmentPoint& q);
