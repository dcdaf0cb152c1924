#include "envelope/YEnvelopeSegment.h"

#include "core/YCurveSegment.h"
#include "platform/ipp/IppSignal.h"
#include "simd/YSimdSegmentKernels.h"

#include <cmath>
#include <cstring>
#include <new>

using namespace YSimdKernelTable;

namespace
{
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kLn2 = 0.6931471805599453;

// Every class has the slot's size, so any class can be built over any slot.
static_assert(sizeof(YEnvelopeSegmentConstant) == sizeof(YEnvelopeSegmentSlot));
static_assert(sizeof(YEnvelopeSegmentBezier) == sizeof(YEnvelopeSegmentSlot));
static_assert(sizeof(YEnvelopeSegmentDoublePower) == sizeof(YEnvelopeSegmentSlot));

double QuarticAt(const double* r, double x)
{
    const double u = x + r[0];
    const double u2 = u * u;
    return (r[4] * u + r[5]) + u2 * ((r[2] * u + r[3]) + u2 * r[1]);
}

double PowerAt(const double* r, double x)
{
    const double v = (x + r[0]) * r[1];
    const double inner = 1.0 - std::pow(v, r[4]);
    return (1.0 - std::pow(inner > 0.0 ? inner : 0.0, r[5])) * r[3] + r[2];
}

void FillPower(double* r, double x0, double y0, double x1, double y1, double e)
{
    r[0] = -x0;
    r[1] = 1.0 / (x1 - x0);
    r[2] = y0;
    r[3] = y1 - y0;
    r[4] = e;
    r[5] = 1.0 / e;
}

// How many leading values of a ramp lie on the side of a split segment where the ramp starts.
// Forward from before the split: those up to and including the split X. Backward from at or
// beyond it: those at or beyond the split X. Otherwise (or without a step) all of them.
int32_t LeadingCount(double x0, double dx, int32_t n, double split)
{
    double first;
    if (dx > 0.0 && x0 < split)
        first = std::trunc((split - x0) / dx) + 1.0;
    else if (dx < 0.0 && x0 >= split)
        first = std::floor((x0 - split) / -dx) + 1.0;
    else
        return n;
    return first < double(n) ? int32_t(first) : n;
}

// Runs the ramp of each half over its share: the start's half first, then the other.
template <class T, class Ramp>
void SplitRamp(const double* first, const double* second, double split, T* output, double x0, double dx, int32_t n,
               Ramp ramp)
{
    const int32_t m = LeadingCount(x0, dx, n, split);
    const double* lead = x0 < split ? first : second;
    const double* rest = x0 < split ? second : first;
    if (m > 0) ramp(lead, output, x0, dx, m);
    if (n > m) ramp(rest, output + m, x0 + double(m) * dx, dx, n - m);
}

int32_t TruncToInt(double v)
{
    // Truncation toward zero as the processor converts (out of range gives the lowest integer).
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return int32_t(v);
}
}  // namespace

YEnvelopeSegment& YEnvelopeSegmentSlot::Get() { return *std::launder(reinterpret_cast<YEnvelopeSegment*>(m_Bytes)); }
const YEnvelopeSegment& YEnvelopeSegmentSlot::Get() const
{
    return *std::launder(reinterpret_cast<const YEnvelopeSegment*>(m_Bytes));
}

double YEnvelopeSegment::SlopeLeft(double x) const { return (Value(x) - Value(x - 1e-10)) * 1e10; }
double YEnvelopeSegment::SlopeRight(double x) const { return (Value(x + 1e-10) - Value(x)) * 1e10; }

double EnvelopeRepetitionCount(double c, bool integral)
{
    const double n = c * c * 64.0;
    if (integral)
    {
        const double whole = std::floor(n + 0.5);
        return whole > 1.0 ? whole : 1.0;
    }
    return n > 0.5 ? n : 0.5;
}

// ---- constant ------------------------------------------------------------------------------

YEnvelopeSegmentConstant::YEnvelopeSegmentConstant(double endX, double value) : YEnvelopeSegment(endX)
{
    m_Record[1] = value;
}
double YEnvelopeSegmentConstant::Value(double) const { return m_Record[1]; }
void YEnvelopeSegmentConstant::RampFloat(float* output, double, double, int32_t n) const
{
    if (n > 0) ippsSet_32f(float(m_Record[1]), output, n);
}
void YEnvelopeSegmentConstant::RampDouble(double* output, double, double, int32_t n) const
{
    if (n > 0) ippsSet_64f(m_Record[1], output, n);
}
void YEnvelopeSegmentConstant::MapFloat(float* output, const float*, int32_t n) const
{
    if (n > 0) ippsSet_32f(float(m_Record[1]), output, n);
}
void YEnvelopeSegmentConstant::MapDouble(double* output, const double*, int32_t n) const
{
    if (n > 0) ippsSet_64f(m_Record[1], output, n);
}
double YEnvelopeSegmentConstant::SlopeLeft(double) const { return 0.0; }
double YEnvelopeSegmentConstant::SlopeRight(double) const { return 0.0; }

// ---- linear --------------------------------------------------------------------------------

YEnvelopeSegmentLinear::YEnvelopeSegmentLinear(double endX, double intercept, double slope) : YEnvelopeSegment(endX)
{
    m_Record[1] = intercept;
    m_Record[2] = slope;
}
YEnvelopeSegmentLinear YEnvelopeSegmentLinear::Through(double x0, double y0, double x1, double y1)
{
    const double slope = (y1 - y0) / (x1 - x0);
    return YEnvelopeSegmentLinear(x1, y0 - slope * x0, slope);
}
double YEnvelopeSegmentLinear::Value(double x) const { return m_Record[2] * x + m_Record[1]; }
void YEnvelopeSegmentLinear::RampFloat(float* output, double x0, double dx, int32_t n) const
{
    VecSegmentLinearRamp(m_Record, output, x0, dx, n);
}
void YEnvelopeSegmentLinear::RampDouble(double* output, double x0, double dx, int32_t n) const
{
    VecSegmentLinearRampDouble(m_Record, output, x0, dx, n);
}
void YEnvelopeSegmentLinear::MapFloat(float* output, const float* x, int32_t n) const
{
    VecSegmentLinearMap(m_Record, output, x, n);
}
void YEnvelopeSegmentLinear::MapDouble(double* output, const double* x, int32_t n) const
{
    VecSegmentLinearMapDouble(m_Record, output, x, n);
}
double YEnvelopeSegmentLinear::SlopeLeft(double) const { return m_Record[2]; }
double YEnvelopeSegmentLinear::SlopeRight(double) const { return m_Record[2]; }

// ---- quadratic (Mode1) ---------------------------------------------------------------------

YEnvelopeSegmentQuadratic::YEnvelopeSegmentQuadratic(double x0, double y0, double x1, double y1, double c)
    : YEnvelopeSegment(x1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double s = (1.0 - c) * dy / dx;
    const double a = (dy - s * dx) / (dx * dx);
    m_Record[1] = a;
    m_Record[2] = s - 2.0 * a * x0;
    m_Record[3] = y0 - (s - a * x0) * x0;
}
double YEnvelopeSegmentQuadratic::Value(double x) const { return (m_Record[1] * x + m_Record[2]) * x + m_Record[3]; }
void YEnvelopeSegmentQuadratic::RampFloat(float* output, double x0, double dx, int32_t n) const
{
    VecSegmentQuadraticRamp(m_Record + 1, output, x0, dx, n);
}
void YEnvelopeSegmentQuadratic::RampDouble(double* output, double x0, double dx, int32_t n) const
{
    VecSegmentQuadraticRampDouble(m_Record + 1, output, x0, dx, n);
}
void YEnvelopeSegmentQuadratic::MapFloat(float* output, const float* x, int32_t n) const
{
    VecSegmentQuadraticMap(m_Record + 1, output, x, n);
}
void YEnvelopeSegmentQuadratic::MapDouble(double* output, const double* x, int32_t n) const
{
    VecSegmentQuadraticMapDouble(m_Record + 1, output, x, n);
}
double YEnvelopeSegmentQuadratic::SlopeLeft(double x) const { return 2.0 * m_Record[1] * x + m_Record[2]; }
double YEnvelopeSegmentQuadratic::SlopeRight(double x) const { return 2.0 * m_Record[1] * x + m_Record[2]; }

// ---- quartic (Mode2) -----------------------------------------------------------------------

void YEnvelopeSegmentQuartic::Fill(double* record, double x0, double y0, double x1, double y1, double c)
{
    // The unit-square shape y = k u^4 + p u^3 + q u^2 + e u, moved onto the segment's rectangle.
    const double k = c;
    YQuarticSegmentCoefficients q{};
    q.m_X4 = k;
    if (k > 0.0)
        q.m_X1 = 1.0 - k;
    else
    {
        q.m_X3 = -4.0 * k;
        q.m_X2 = 6.0 * k;
        q.m_X1 = 1.0 - 3.0 * k;
    }
    YSegmentPoint p{x0, y0}, e{x1, y1};
    ScaleQuarticSegment(q, p, e);
    std::memcpy(record, &q, sizeof(q));
}
YEnvelopeSegmentQuartic::YEnvelopeSegmentQuartic(double x0, double y0, double x1, double y1, double c)
    : YEnvelopeSegment(x1)
{
    Fill(m_Record + 1, x0, y0, x1, y1, c);
}
double YEnvelopeSegmentQuartic::Value(double x) const { return QuarticAt(m_Record + 1, x); }
void YEnvelopeSegmentQuartic::RampFloat(float* output, double x0, double dx, int32_t n) const
{
    VecSegmentQuarticRamp(m_Record + 1, output, x0, dx, n);
}
void YEnvelopeSegmentQuartic::RampDouble(double* output, double x0, double dx, int32_t n) const
{
    VecSegmentQuarticRampDouble(m_Record + 1, output, x0, dx, n);
}
void YEnvelopeSegmentQuartic::MapFloat(float* output, const float* x, int32_t n) const
{
    VecSegmentQuarticMap(m_Record + 1, output, x, n);
}
void YEnvelopeSegmentQuartic::MapDouble(double* output, const double* x, int32_t n) const
{
    VecSegmentQuarticMapDouble(m_Record + 1, output, x, n);
}
double YEnvelopeSegmentQuartic::SlopeLeft(double x) const
{
    const double* r = m_Record + 1;
    const double t = x + r[0];
    return ((4.0 * r[1] * t + 3.0 * r[2]) * t + 2.0 * r[3]) * t + r[4];
}
double YEnvelopeSegmentQuartic::SlopeRight(double x) const { return SlopeLeft(x); }

// ---- double quartic (Double1) --------------------------------------------------------------

YEnvelopeSegmentDoubleQuartic::YEnvelopeSegmentDoubleQuartic(double x0, double y0, double x1, double y1, double c)
    : YEnvelopeSegment(x1)
{
    const double xm = (x0 + x1) * 0.5, ym = (y0 + y1) * 0.5;
    YEnvelopeSegmentQuartic::Fill(m_Record + 1, x0, y0, xm, ym, c);
    YEnvelopeSegmentQuartic::Fill(m_Record + 7, xm, ym, x1, y1, -c);
    m_Record[13] = xm;
}
double YEnvelopeSegmentDoubleQuartic::Value(double x) const
{
    return x >= m_Record[13] ? QuarticAt(m_Record + 7, x) : QuarticAt(m_Record + 1, x);
}
void YEnvelopeSegmentDoubleQuartic::RampFloat(float* output, double x0, double dx, int32_t n) const
{
    SplitRamp(m_Record + 1, m_Record + 7, m_Record[13], output, x0, dx, n,
              [](const double* r, float* o, double x, double d, int32_t k) { VecSegmentQuarticRamp(r, o, x, d, k); });
}
void YEnvelopeSegmentDoubleQuartic::RampDouble(double* output, double x0, double dx, int32_t n) const
{
    SplitRamp(m_Record + 1, m_Record + 7, m_Record[13], output, x0, dx, n,
              [](const double* r, double* o, double x, double d, int32_t k) { VecSegmentQuarticRampDouble(r, o, x, d, k); });
}
void YEnvelopeSegmentDoubleQuartic::MapFloat(float* output, const float* x, int32_t n) const
{
    VecSegmentQuarticSplitMap(m_Record + 1, output, x, n);
}
void YEnvelopeSegmentDoubleQuartic::MapDouble(double* output, const double* x, int32_t n) const
{
    VecSegmentQuarticSplitMapDouble(m_Record + 1, output, x, n);
}

// ---- power (Mode3) -------------------------------------------------------------------------

YEnvelopeSegmentPower::YEnvelopeSegmentPower(double x0, double y0, double x1, double y1, double c)
    : YEnvelopeSegment(x1)
{
    FillPower(m_Record + 1, x0, y0, x1, y1, std::exp(3.0 * c));
}
double YEnvelopeSegmentPower::Value(double x) const { return PowerAt(m_Record + 1, x); }
void YEnvelopeSegmentPower::RampFloat(float* output, double x0, double dx, int32_t n) const
{
    VecSegmentPowerRamp(m_Record + 1, output, x0, dx, n);
}
void YEnvelopeSegmentPower::RampDouble(double* output, double x0, double dx, int32_t n) const
{
    VecSegmentPowerRampDouble(m_Record + 1, output, x0, dx, n);
}
void YEnvelopeSegmentPower::MapFloat(float* output, const float* x, int32_t n) const
{
    VecSegmentPowerMap(m_Record + 1, output, x, n);
}
void YEnvelopeSegmentPower::MapDouble(double* output, const double* x, int32_t n) const
{
    VecSegmentPowerMapDouble(m_Record + 1, output, x, n);
}

// ---- double power (Double2) ----------------------------------------------------------------

YEnvelopeSegmentDoublePower::YEnvelopeSegmentDoublePower(double x0, double y0, double x1, double y1, double c)
    : YEnvelopeSegment(x1)
{
    const double xm = (x0 + x1) * 0.5, ym = (y0 + y1) * 0.5;
    const double g1 = (1.0 + c) * 0.5, g2 = (1.0 - c) * 0.5;
    const double e1 = kLn2 / std::fmax(std::log(1.0 / std::fmax(g1, 1e-10)), 1e-10);
    const double e2 = kLn2 / std::fmax(std::log(1.0 / std::fmax(g2, 1e-10)), 1e-10);
    FillPower(m_Record + 1, x0, y0, xm, ym, e1);
    FillPower(m_Record + 7, xm, ym, x1, y1, e2);
    m_Record[13] = xm;
}
double YEnvelopeSegmentDoublePower::Value(double x) const
{
    return x < m_Record[13] ? PowerAt(m_Record + 1, x) : PowerAt(m_Record + 7, x);
}
void YEnvelopeSegmentDoublePower::RampFloat(float* output, double x0, double dx, int32_t n) const
{
    SplitRamp(m_Record + 1, m_Record + 7, m_Record[13], output, x0, dx, n,
              [](const double* r, float* o, double x, double d, int32_t k) { VecSegmentPowerRamp(r, o, x, d, k); });
}
void YEnvelopeSegmentDoublePower::RampDouble(double* output, double x0, double dx, int32_t n) const
{
    SplitRamp(m_Record + 1, m_Record + 7, m_Record[13], output, x0, dx, n,
              [](const double* r, double* o, double x, double d, int32_t k) { VecSegmentPowerRampDouble(r, o, x, d, k); });
}
void YEnvelopeSegmentDoublePower::MapFloat(float* output, const float* x, int32_t n) const
{
    VecSegmentPowerSplitMap(m_Record + 1, output, x, n);
}
void YEnvelopeSegmentDoublePower::MapDouble(double* output, const double* x, int32_t n) const
{
    VecSegmentPowerSplitMapDouble(m_Record + 1, output, x, n);
}

// ---- Bezier (Free1 and the Mode1 corner) ---------------------------------------------------

YEnvelopeSegmentBezier::YEnvelopeSegmentBezier(double xa, double ya, double xc, double yc, double xb, double yb)
    : YEnvelopeSegment(xb)
{
    YBezierSegmentCoefficients b{};
    FitQuadraticSegment(b, YSegmentPoint{xa, ya}, YSegmentPoint{xc, yc}, YSegmentPoint{xb, yb});
    std::memcpy(m_Record + 1, &b, sizeof(b));
}
YEnvelopeSegmentBezier YEnvelopeSegmentBezier::Free(double x0, double y0, double x1, double y1, double c, double cx)
{
    const double xc = x0 + (cx * 0.5 + 0.5) * (x1 - x0);
    const double yc = y0 + (c + 1.0) * (y1 - y0) * 0.5;
    return YEnvelopeSegmentBezier(x0, y0, xc, yc, x1, y1);
}
bool YEnvelopeSegmentBezier::IsPolynomial() const
{
    int32_t flag;
    std::memcpy(&flag, m_Record + 4, sizeof(flag));
    return flag != YBezierSegmentCoefficients::kParametric;
}
double YEnvelopeSegmentBezier::Value(double x) const
{
    const double* r = m_Record + 1;
    if (IsPolynomial()) return (r[0] * x + r[1]) * x + r[2];
    const double arg = r[7] * x + r[6];
    const double t = std::sqrt(arg > 0.0 ? arg : 0.0) * r[8] + r[5];
    return (r[0] * t + r[1]) * t + r[2];
}
void YEnvelopeSegmentBezier::RampFloat(float* output, double x0, double dx, int32_t n) const
{
    if (IsPolynomial())
        VecSegmentQuadraticRamp(m_Record + 1, output, x0, dx, n);
    else
        VecSegmentSqrtQuadraticRamp(m_Record + 1, output, x0, dx, n);
}
void YEnvelopeSegmentBezier::RampDouble(double* output, double x0, double dx, int32_t n) const
{
    if (IsPolynomial())
        VecSegmentQuadraticRampDouble(m_Record + 1, output, x0, dx, n);
    else
        VecSegmentSqrtQuadraticRampDouble(m_Record + 1, output, x0, dx, n);
}
void YEnvelopeSegmentBezier::MapFloat(float* output, const float* x, int32_t n) const
{
    if (IsPolynomial())
        VecSegmentQuadraticMap(m_Record + 1, output, x, n);
    else
        VecSegmentSqrtQuadraticMap(m_Record + 1, output, x, n);
}
void YEnvelopeSegmentBezier::MapDouble(double* output, const double* x, int32_t n) const
{
    if (IsPolynomial())
        VecSegmentQuadraticMapDouble(m_Record + 1, output, x, n);
    else
        VecSegmentSqrtQuadraticMapDouble(m_Record + 1, output, x, n);
}

// ---- cubic (Smooth1, Smooth2, the Mode2 corner) --------------------------------------------

YEnvelopeSegmentCubic::YEnvelopeSegmentCubic(double xa, double ya, double m0, double xb, double yb, double m1)
    : YEnvelopeSegment(xb)
{
    const double d = xb - xa, e = yb - ya;
    const double k2 = (3.0 * e - (2.0 * m0 + m1) * d) / (d * d);
    const double k3 = (e - (k2 * d * d + m0 * d)) / (d * d * d);
    m_Record[1] = k3;
    m_Record[2] = k2 - 3.0 * k3 * xa;
    m_Record[3] = 3.0 * k3 * xa * xa - 2.0 * k2 * xa + m0;
    m_Record[4] = k2 * xa * xa + ya - (xa * xa * k3 + m0) * xa;
}
double YEnvelopeSegmentCubic::Value(double x) const
{
    return ((m_Record[1] * x + m_Record[2]) * x + m_Record[3]) * x + m_Record[4];
}
void YEnvelopeSegmentCubic::RampFloat(float* output, double x0, double dx, int32_t n) const
{
    VecSegmentCubicRamp(m_Record + 1, output, x0, dx, n);
}
void YEnvelopeSegmentCubic::RampDouble(double* output, double x0, double dx, int32_t n) const
{
    VecSegmentCubicRampDouble(m_Record + 1, output, x0, dx, n);
}
void YEnvelopeSegmentCubic::MapFloat(float* output, const float* x, int32_t n) const
{
    VecSegmentCubicMap(m_Record + 1, output, x, n);
}
void YEnvelopeSegmentCubic::MapDouble(double* output, const double* x, int32_t n) const
{
    VecSegmentCubicMapDouble(m_Record + 1, output, x, n);
}
double YEnvelopeSegmentCubic::SlopeLeft(double x) const
{
    return (3.0 * m_Record[1] * x + 2.0 * m_Record[2]) * x + m_Record[3];
}
double YEnvelopeSegmentCubic::SlopeRight(double x) const { return SlopeLeft(x); }

// ---- periodic shapes -----------------------------------------------------------------------

YEnvelopeSegmentStairs::YEnvelopeSegmentStairs(double x0, double y0, double x1, double y1, double count)
    : YEnvelopeSegment(x1)
{
    const double w = (x1 - x0) / count;
    m_Record[1] = x0;
    m_Record[2] = y0;
    m_Record[3] = w;
    m_Record[4] = 1.0 / w;
    m_Record[5] = (y1 - y0) / count;
}
double YEnvelopeSegmentStairs::Value(double x) const
{
    return m_Record[2] + double(TruncToInt((x - m_Record[1]) * m_Record[4])) * m_Record[5];
}
void YEnvelopeSegmentStairs::RampFloat(float* output, double x0, double dx, int32_t n) const
{
    VecSegmentStepsRamp(m_Record, output, x0, dx, n);
}
void YEnvelopeSegmentStairs::RampDouble(double* output, double x0, double dx, int32_t n) const
{
    VecSegmentStepsRampDouble(m_Record, output, x0, dx, n);
}
void YEnvelopeSegmentStairs::MapFloat(float* output, const float* x, int32_t n) const
{
    VecSegmentStepsMap(m_Record, output, x, n);
}
void YEnvelopeSegmentStairs::MapDouble(double* output, const double* x, int32_t n) const
{
    VecSegmentStepsMapDouble(m_Record, output, x, n);
}
double YEnvelopeSegmentStairs::SlopeLeft(double) const { return 0.0; }
double YEnvelopeSegmentStairs::SlopeRight(double) const { return 0.0; }

YEnvelopeSegmentPulses::YEnvelopeSegmentPulses(double x0, double y0, double x1, double y1, double count, double c)
    : YEnvelopeSegment(x1)
{
    const double w = (x1 - x0) / (2.0 * count);
    const bool swapped = c > 1e-10;
    m_Record[1] = x0;
    m_Record[2] = swapped ? y1 : y0;
    m_Record[3] = swapped ? y0 : y1;
    m_Record[4] = w;
    m_Record[5] = 1.0 / w;
}
double YEnvelopeSegmentPulses::Value(double x) const
{
    return (TruncToInt((x - m_Record[1]) * m_Record[5]) & 1) ? m_Record[3] : m_Record[2];
}
void YEnvelopeSegmentPulses::RampFloat(float* output, double x0, double dx, int32_t n) const
{
    VecSegmentSquareRamp(m_Record, output, x0, dx, n);
}
void YEnvelopeSegmentPulses::RampDouble(double* output, double x0, double dx, int32_t n) const
{
    VecSegmentSquareRampDouble(m_Record, output, x0, dx, n);
}
void YEnvelopeSegmentPulses::MapFloat(float* output, const float* x, int32_t n) const
{
    VecSegmentSquareMap(m_Record, output, x, n);
}
void YEnvelopeSegmentPulses::MapDouble(double* output, const double* x, int32_t n) const
{
    VecSegmentSquareMapDouble(m_Record, output, x, n);
}
double YEnvelopeSegmentPulses::SlopeLeft(double) const { return 0.0; }
double YEnvelopeSegmentPulses::SlopeRight(double) const { return 0.0; }

YEnvelopeSegmentSaw::YEnvelopeSegmentSaw(double x0, double y0, double x1, double y1, double count, double c)
    : YEnvelopeSegment(x1)
{
    const bool swapped = c < -1e-10;
    m_Record[1] = x0;
    m_Record[2] = swapped ? y1 : y0;
    m_Record[3] = swapped ? y0 - y1 : y1 - y0;
    m_Record[4] = count / (x1 - x0);
}
double YEnvelopeSegmentSaw::Value(double x) const
{
    const double t = (x - m_Record[1]) * m_Record[4];
    return (t - std::floor(t)) * m_Record[3] + m_Record[2];
}
void YEnvelopeSegmentSaw::RampFloat(float* output, double x0, double dx, int32_t n) const
{
    VecSegmentSawRamp(m_Record, output, x0, dx, n);
}
void YEnvelopeSegmentSaw::RampDouble(double* output, double x0, double dx, int32_t n) const
{
    VecSegmentSawRampDouble(m_Record, output, x0, dx, n);
}
void YEnvelopeSegmentSaw::MapFloat(float* output, const float* x, int32_t n) const
{
    VecSegmentSawMap(m_Record, output, x, n);
}
void YEnvelopeSegmentSaw::MapDouble(double* output, const double* x, int32_t n) const
{
    VecSegmentSawMapDouble(m_Record, output, x, n);
}

YEnvelopeSegmentTriangles::YEnvelopeSegmentTriangles(double x0, double y0, double x1, double y1, double count, double c)
    : YEnvelopeSegment(x1)
{
    const bool swapped = c < -1e-10;
    m_Record[1] = x0;
    m_Record[2] = swapped ? y1 : y0;
    m_Record[3] = swapped ? y0 - y1 : y1 - y0;
    m_Record[4] = 0.0;
    m_Record[5] = (count - 0.5) / (x1 - x0);
}
double YEnvelopeSegmentTriangles::Value(double x) const
{
    const double t = (x - m_Record[1]) * m_Record[5];
    const double f = t - std::floor(t);
    return (1.0 - std::fabs(2.0 * f - 1.0)) * m_Record[3] + m_Record[2];
}
void YEnvelopeSegmentTriangles::RampFloat(float* output, double x0, double dx, int32_t n) const
{
    VecSegmentTriangleRamp(m_Record, output, x0, dx, n);
}
void YEnvelopeSegmentTriangles::RampDouble(double* output, double x0, double dx, int32_t n) const
{
    VecSegmentTriangleRampDouble(m_Record, output, x0, dx, n);
}
void YEnvelopeSegmentTriangles::MapFloat(float* output, const float* x, int32_t n) const
{
    VecSegmentTriangleMap(m_Record, output, x, n);
}
void YEnvelopeSegmentTriangles::MapDouble(double* output, const double* x, int32_t n) const
{
    VecSegmentTriangleMapDouble(m_Record, output, x, n);
}

YEnvelopeSegmentSines::YEnvelopeSegmentSines(double x0, double y0, double x1, double y1, double count, double c)
    : YEnvelopeSegment(x1)
{
    const bool swapped = c < -1e-10;
    const double ya = swapped ? y1 : y0, yb = swapped ? y0 : y1;
    const double amplitude = (yb - ya) * 0.5;
    m_Record[1] = x0;
    m_Record[2] = ya + amplitude;
    m_Record[3] = amplitude;
    m_Record[4] = 0.0;
    m_Record[5] = (count * kTwoPi - kPi) / (x1 - x0);
}
double YEnvelopeSegmentSines::Value(double x) const
{
    return std::sin((x - m_Record[1]) * m_Record[5] - kHalfPi) * m_Record[3] + m_Record[2];
}
void YEnvelopeSegmentSines::RampFloat(float* output, double x0, double dx, int32_t n) const
{
    VecSegmentSineRamp(m_Record, output, x0, dx, n);
}
void YEnvelopeSegmentSines::RampDouble(double* output, double x0, double dx, int32_t n) const
{
    VecSegmentSineRampDouble(m_Record, output, x0, dx, n);
}
void YEnvelopeSegmentSines::MapFloat(float* output, const float* x, int32_t n) const
{
    VecSegmentSineMap(m_Record, output, x, n);
}
void YEnvelopeSegmentSines::MapDouble(double* output, const double* x, int32_t n) const
{
    VecSegmentSineMapDouble(m_Record, output, x, n);
}
