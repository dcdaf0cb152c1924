// The transfer-curve build into reserved envelopes: every shape the dynamics parameters allow
// fits the reserve, and rebuilding into reused point records gives the same points as a build
// into a fresh envelope, without allocating.
#include "dsp/YTransferCurve.h"
#include "envelope/YEnvelope.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace YTransferCurveTest
{
double Level(double db) { return std::pow(10.0, db / 20.0); }

// Segments over the parameters' corners: thresholds -80 .. 0 dB, ratios from the expanding 1/3
// to infinite, ranges 1 and 96 dB, compressing and expanding.
std::vector<YTransferSegment> SegmentChoices()
{
    std::vector<YTransferSegment> choices;
    for (double db : {-80.0, -30.0, 0.0})
        for (double ratio : {1.0 / 3.0, 0.5, 1.0, 4.0, 20.0})
            for (double range : {1.0, 96.0})
                for (bool above : {true, false})
                    choices.push_back({Level(db), ratio, 0.25, range, above});
    return choices;
}

bool SamePoints(const YEnvelope& a, const YEnvelope& b)
{
    if (a.GetPointCount() != b.GetPointCount()) return false;
    for (int32_t i = 0; i < a.GetPointCount(); ++i)
    {
        const YEnvelopePoint& p = a.GetPoint(i);
        const YEnvelopePoint& q = b.GetPoint(i);
        if (p.m_X != q.m_X || p.m_Y != q.m_Y || p.m_Flags != q.m_Flags || p.m_SmoothX1 != q.m_SmoothX1 ||
            p.m_SmoothX2 != q.m_SmoothX2 || p.m_Curvature != q.m_Curvature || p.m_Type != q.m_Type)
            return false;
    }
    return true;
}

TEST(YTransferCurve, EveryParameterShapeFitsTheReserveAndRebuildsInPlace)
{
    const std::vector<YTransferSegment> choices = SegmentChoices();
    const YTransferGate gates[] = {{Level(-80.0), 0.5, 24.0, 1e-4}, {Level(-20.0), 0.0, 0.0, 0.0}, {1.0, 1.0, 12.0, 1e-6}};
    YEnvelope reused;
    reused.ReservePoints(YTransferCurve::MaxPoints(2));
    int32_t builds = 0, allocated = 0, mismatches = 0, mostPoints = 0;
    for (const YTransferSegment& first : choices)
        for (const YTransferSegment& second : choices)
            for (int32_t gate = -1; gate < int32_t(std::size(gates)); ++gate)
                for (bool extend : {false, true})
                {
                    const YTransferSegment segments[2] = {first, second};
                    const YTransferGate* g = gate < 0 ? nullptr : &gates[gate];
                    YEnvelope fresh;
                    const double expected = YTransferCurve::Build(segments, 2, g, fresh, 0.0, extend);
                    double lowest;
                    {
                        AllocationCounter counter;
                        reused.ClearPoints();
                        lowest = YTransferCurve::Build(segments, 2, g, reused, 0.0, extend);
                        allocated += counter.Count() > 0;
                    }
                    mismatches += !SamePoints(fresh, reused) || lowest != expected;
                    mostPoints = std::max(mostPoints, fresh.GetPointCount());
                    ++builds;
                }
    EXPECT_LE(mostPoints, YTransferCurve::MaxPoints(2));
    EXPECT_EQ(allocated, 0) << "of " << builds << " builds";
    EXPECT_EQ(mismatches, 0) << "of " << builds << " builds";
}
}  // namespace YTransferCurveTest
