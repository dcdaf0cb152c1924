// The segment types, as the evaluator builds them for one segment from (0, 0) to (1, 1): every
// curve type and curvature sign at chosen X, against values worked out by hand or with a separate
// script from the curves' normalised forms (not from the absolute-X coefficients the code keeps).
#include "envelope/YEnvelope.h"
#include "envelope/YEnvelopeEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace envelope_segment_test
{
namespace
{
struct Case
{
    YEnvelopeCurveType type;
    double c;
    double cx;
    bool integral;
    double x;
    double want;
};

using T = YEnvelopeCurveType;

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        // Mode1: y = (1 - c) u + c u^2.
        {T::Mode1, 1, 0, true, 0.5, 0.25},
        {T::Mode1, -1, 0, true, 0.5, 0.75},
        {T::Mode1, 1, 0, true, 0.8, 0.64},
        {T::Mode1, -0.5, 0, true, 0.25, 0.34375},
        {T::Mode1, 0.5, 0, true, 0.8, 0.72},
        // Mode2: k u^4 + (1 - k) u for k > 0, (1 + k) u - k (1 - (1 - u)^4) otherwise.
        {T::Mode2, 1, 0, true, 0.5, 0.0625},
        {T::Mode2, -1, 0, true, 0.5, 0.9375},
        {T::Mode2, 0.5, 0, true, 0.25, 0.126953125},
        {T::Mode2, -0.5, 0, true, 0.8, 0.8992},
        {T::Mode2, 0, 0, true, 0.3, 0.3},
        // Mode3: 1 - (1 - u^e)^(1/e), e = exp(3c).
        {T::Mode3, 1, 0, true, 0.5, 4.474738357629349e-08},
        {T::Mode3, 1, 0, true, 0.8, 0.0005662025124131276},
        {T::Mode3, -0.5, 0, true, 0.25, 0.997352010373072},
        {T::Mode3, 0.5, 0, true, 0.5, 0.010165392365316994},
        {T::Mode3, 0, 0, true, 0.3, 0.3},
        // Free1: the Bezier over ((cx + 1) / 2, (c + 1) / 2), solved for t by bisection.
        {T::Free1, 1, 0, true, 0.5, 0.75},
        {T::Free1, -1, 0, true, 0.25, 0.0625},
        {T::Free1, -0.5, -0.6, true, 0.25, 0.27385830398724087},
        {T::Free1, -0.5, -0.6, true, 0.8, 0.8114195153035547},
        {T::Free1, 0.3, 0.8, true, 0.5, 0.3903809189505587},
        // Double1: two Mode2 halves, the second with -c.
        {T::Double1, 0.6, 0, true, 0.25, 0.11875},
        {T::Double1, 0.6, 0, true, 0.8, 0.91232},
        {T::Double1, -0.6, 0, true, 0.25, 0.38125},
        {T::Double1, -0.6, 0, true, 0.8, 0.65888},
        // Double2: two power halves with exponents ln 2 / ln(2 / (1 +- c)).
        {T::Double2, 0.6, 0, true, 0.25, 0.019479247407851286},
        {T::Double2, 0.6, 0, true, 0.8, 0.9884326460280501},
        {T::Double2, -0.6, 0, true, 0.25, 0.47846572741956434},
        {T::Double2, -0.6, 0, true, 0.8, 0.5355186710167033},
        // Smooth1 and Smooth2 alone: flat at both ends, 3u^2 - 2u^3.
        {T::Smooth1, 0, 0, true, 0.25, 0.15625},
        {T::Smooth2, 0.7, 0, true, 0.5, 0.5},
        // Stairs: N = 64 c^2 steps, the first at y0.
        {T::Stairs, 0.25, 0, true, 0.3, 0.25},
        {T::Stairs, 0.25, 0, true, 0.99, 0.75},
        {T::Stairs, -0.25, 0, true, 0.6, 0.5},
        {T::Stairs, 0.125, 0, true, 0.9, 0.0},  // N = 1: constant
        {T::Stairs, 0.3, 0, false, 0.5, 2 / 5.76},  // N = 5.76
        // Pulses: half period 1 / (2N); levels swapped for c > 0.
        {T::Pulses, 0, 0, true, 0.25, 0.0},
        {T::Pulses, 0, 0, true, 0.75, 1.0},
        {T::Pulses, 0.125, 0, true, 0.25, 1.0},
        {T::Pulses, 0.125, 0, true, 0.75, 0.0},
        {T::Pulses, -0.25, 0, true, 0.3, 0.0},
        {T::Pulses, -0.25, 0, true, 0.4, 1.0},
        // Saw: N teeth; falling from y1 for c < 0.
        {T::Saw, 0.25, 0, true, 0.3, 0.2},
        {T::Saw, -0.25, 0, true, 0.3, 0.8},
        // Triangles: N - 0.5 cycles, ending on a peak.
        {T::Triangles, 0.125, 0, true, 0.25, 0.25},
        {T::Triangles, 0.125, 0, true, 0.5, 0.5},
        {T::Triangles, 0.25, 0, true, 1.0 / 7.0, 1.0},
        {T::Triangles, -0.125, 0, true, 0.25, 0.75},
        // Sines: from ya to yb over N - 0.5 waves.
        {T::Sines, 0.125, 0, true, 0.25, 0.14644660940672624},
        {T::Sines, 0.125, 0, true, 0.5, 0.5},
        {T::Sines, -0.125, 0, true, 0.25, 0.8535533905932737},
        {T::Sines, 0.125, 0, true, 0.0, 0.0},
    };
    return cases;
}

// Two points (0, 0) and (1, 1); the first carries the segment's type and curvatures.
void MakeSegment(YEnvelope& e, T type, double c, double cx, bool integral)
{
    e.GetPoints().Clear();
    e.AppendPoint(0.0, 0.0);
    e.AppendPoint(1.0, 1.0);
    YEnvelopePoint& p = e.GetPoint(0);
    p.m_Type = type;
    p.m_Curvature = c;
    p.m_CurvatureX = cx;
    if (!integral) p.m_Flags &= ~YEnvelopePoint::IntegralCurvature;
    e.BumpChangeCounter();
}

std::string Name(const Case& c)
{
    return "type " + std::to_string(int(c.type)) + " c=" + std::to_string(c.c) + " cx=" + std::to_string(c.cx) +
           " x=" + std::to_string(c.x);
}
}  // namespace

TEST(YEnvelopeSegment, EveryTypeAndCurvatureSignAtTellingPoints)
{
    YEnvelope e;
    YEnvelopeEvaluator evaluator;
    for (const Case& c : Cases())
    {
        MakeSegment(e, c.type, c.c, c.cx, c.integral);
        evaluator.Build(e, true, false);
        EXPECT_NEAR(evaluator.Value(c.x), c.want, 1e-12) << Name(c);
        // The block forms agree with the single value.
        double d;
        evaluator.Ramp(&d, c.x, 0.0, 1);
        EXPECT_NEAR(d, c.want, 1e-12) << Name(c) << " ramp";
        float f;
        const float xf = float(c.x);
        evaluator.Process(&f, &xf, 1);
        EXPECT_NEAR(f, evaluator.Value(xf), 2e-6) << Name(c) << " map";
    }
}

TEST(YEnvelopeSegment, ClassesChosenByTypeAndCurvature)
{
    YEnvelope e;
    YEnvelopeEvaluator ev;
    auto middle = [&](T type, double c, double cx) -> const YEnvelopeSegment& {
        MakeSegment(e, type, c, cx, true);
        ev.Build(e, true, false);
        return ev.GetSegment(1);
    };
    EXPECT_NE(dynamic_cast<const YEnvelopeSegmentQuadratic*>(&middle(T::Mode1, 0.5, 0)), nullptr);
    EXPECT_NE(dynamic_cast<const YEnvelopeSegmentQuartic*>(&middle(T::Mode2, 0.5, 0)), nullptr);
    EXPECT_NE(dynamic_cast<const YEnvelopeSegmentLinear*>(&middle(T::Mode2, 0.0, 0)), nullptr);
    EXPECT_NE(dynamic_cast<const YEnvelopeSegmentLinear*>(&middle(T::Mode3, 0.0, 0)), nullptr);
    EXPECT_NE(dynamic_cast<const YEnvelopeSegmentPower*>(&middle(T::Mode3, -0.2, 0)), nullptr);
    EXPECT_NE(dynamic_cast<const YEnvelopeSegmentDoubleQuartic*>(&middle(T::Double1, 0.5, 0)), nullptr);
    EXPECT_NE(dynamic_cast<const YEnvelopeSegmentDoublePower*>(&middle(T::Double2, 0.5, 0)), nullptr);
    EXPECT_NE(dynamic_cast<const YEnvelopeSegmentCubic*>(&middle(T::Smooth1, 0.5, 0)), nullptr);
    EXPECT_NE(dynamic_cast<const YEnvelopeSegmentConstant*>(&middle(T::Stairs, 0.125, 0)), nullptr);
    EXPECT_NE(dynamic_cast<const YEnvelopeSegmentStairs*>(&middle(T::Stairs, 0.25, 0)), nullptr);
    // Free1 with cx = 0 puts the control point halfway in X: the plain quadratic form.
    const auto* bezier = dynamic_cast<const YEnvelopeSegmentBezier*>(&middle(T::Free1, 1.0, 0.0));
    ASSERT_NE(bezier, nullptr);
    EXPECT_TRUE(bezier->IsPolynomial());
    bezier = dynamic_cast<const YEnvelopeSegmentBezier*>(&middle(T::Free1, 1.0, 0.5));
    ASSERT_NE(bezier, nullptr);
    EXPECT_FALSE(bezier->IsPolynomial());
    // Free1 bends with cx alone as well.
    EXPECT_NE(dynamic_cast<const YEnvelopeSegmentBezier*>(&middle(T::Free1, 0.0, 0.5)), nullptr);
}

TEST(YEnvelopeSegment, DoubleRampsSplitAtTheMiddle)
{
    // Halves that differ at the split X show which half produced each value.
    const YEnvelopeSegmentDoubleQuartic q(0.0, 0.0, 1.0, 1.0, 0.8);
    std::vector<double> out(10);
    q.RampDouble(out.data(), 0.0, 0.1, 10);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(out[size_t(i)], q.Value(i * 0.1), 1e-12) << i;
    std::vector<float> outF(10);
    q.RampFloat(outF.data(), 0.55, -0.1, 10);  // backwards across the split
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(outF[size_t(i)], q.Value(0.55 - i * 0.1), 1e-6) << i;
    const YEnvelopeSegmentDoublePower p(0.0, 0.0, 1.0, 1.0, -0.4);
    p.RampDouble(out.data(), 0.05, 0.1, 10);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(out[size_t(i)], p.Value(0.05 + i * 0.1), 1e-12) << i;
}

TEST(YEnvelopeSegment, ConstantBlocksFillEverything)
{
    const YEnvelopeSegmentConstant c(0.5, 0.25);
    std::vector<float> f(5, 9.0f);
    c.RampFloat(f.data(), 10.0, 1.0, 5);
    for (float v : f) EXPECT_EQ(v, 0.25f);
    std::vector<double> d(3, 9.0), x = {-100.0, 0.5, 100.0};
    c.MapDouble(d.data(), x.data(), 3);
    for (double v : d) EXPECT_EQ(v, 0.25);
}

TEST(YEnvelopeSegment, RepetitionCount)
{
    EXPECT_EQ(EnvelopeRepetitionCount(0.0, true), 1.0);
    EXPECT_EQ(EnvelopeRepetitionCount(0.0, false), 0.5);
    EXPECT_EQ(EnvelopeRepetitionCount(-1.0, true), 64.0);
    EXPECT_EQ(EnvelopeRepetitionCount(0.3, false), 0.09 * 64);
    EXPECT_EQ(EnvelopeRepetitionCount(0.3, true), 6.0);
}
}  // namespace envelope_segment_test
