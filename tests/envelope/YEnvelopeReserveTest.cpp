// An envelope with reserved points, and an evaluator with reserved room: rebuilding within the
// reserve gives what a plain envelope gives and allocates nothing; beyond it, it still works.
#include "envelope/YEnvelope.h"
#include "envelope/YEnvelopeEvaluator.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>

namespace YEnvelopeReserveTest
{
constexpr int32_t kReserve = 40;

// n points on a rising curve, every third one selected and every other corner smoothed, with
// duplicates of the first few.
void Fill(YEnvelope& e, int32_t n)
{
    e.ClearPoints();
    for (int32_t k = 0; k < n; ++k)
    {
        const double x = k < 4 ? 0.0 : double(k) / n;
        YEnvelopePoint& p = e.AppendPoint(x, x * x);
        if (k % 3 == 0) p.m_Flags = YEnvelopePoint::Selected;
        if (k % 2) p.m_SmoothX1 = p.m_SmoothX2 = 0.4;
    }
}

std::vector<double> Coordinates(const YEnvelope& e)
{
    std::vector<double> xy;
    for (int32_t i = 0; i < e.GetPointCount(); ++i)
    {
        xy.push_back(e.GetPoint(i).m_X);
        xy.push_back(e.GetPoint(i).m_Y);
        xy.push_back(e.GetPoint(i).m_SmoothX1);
        xy.push_back(double(e.GetPoint(i).m_Flags));
    }
    return xy;
}

TEST(YEnvelopeReserve, RebuildsWithinTheReserveWithoutAllocatingAndAsAPlainEnvelope)
{
    YEnvelope source;
    Fill(source, kReserve);
    struct Case
    {
        const char* name;
        std::function<void(YEnvelope&)> rebuild;
    };
    const Case cases[] = {
        {"append", [](YEnvelope& e) { Fill(e, kReserve); }},
        {"assign", [&](YEnvelope& e) { e.Assign(source); }},
        {"assign points", [&](YEnvelope& e) { e.AssignPoints(source.GetPoints()); }},
        {"line", [](YEnvelope& e) { e.ResetToLine(0.25, 0.75); }},
        {"duplicates", [](YEnvelope& e) { Fill(e, kReserve), e.RemoveDuplicatePoints(); }},
        {"selected", [](YEnvelope& e) { Fill(e, kReserve), e.DeleteSelected(); }},
        {"remove", [](YEnvelope& e) { Fill(e, kReserve), e.RemovePoint(5, false, true); }},
        {"sort", [](YEnvelope& e) { Fill(e, kReserve), e.Offset(0.0, 0.0, false), e.GetPoint(7).m_X = 0.99, e.Update(); }},
    };
    YEnvelope reserved;
    reserved.ReservePoints(kReserve);
    for (const Case& c : cases)
    {
        YEnvelope plain;
        c.rebuild(plain);
        // Twice, so that the second round runs on the records the first one left.
        for (int32_t round = 0; round < 2; ++round)
        {
            AllocationCounter counter;
            c.rebuild(reserved);
            EXPECT_EQ(counter.Count(), 0) << c.name;
        }
        EXPECT_EQ(Coordinates(reserved), Coordinates(plain)) << c.name;
    }
}

TEST(YEnvelopeReserve, GrowsBeyondTheReserveAndKeepsAHandedOverRecord)
{
    YEnvelope e;
    e.ReservePoints(4);
    Fill(e, 12);
    EXPECT_EQ(e.GetPointCount(), 12);
    e.ClearPoints();
    Fill(e, 3);
    auto kept = e.RemovePoint(2, true, false);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->m_Y, 0.0);
    EXPECT_EQ(e.GetPointCount(), 2);
    EXPECT_EQ(e.GetReservedPoints(), 4);
}

TEST(YEnvelopeReserve, AReservedEvaluatorBuildsSmoothedCornersWithoutAllocating)
{
    YEnvelope e;
    Fill(e, kReserve);
    e.Update();
    YEnvelopeEvaluator reserved, plain;
    reserved.Reserve(kReserve);
    plain.Build(e, true, true);
    {
        AllocationCounter counter;
        reserved.Build(e, true, true);
        EXPECT_EQ(counter.Count(), 0);
    }
    ASSERT_EQ(reserved.GetSegmentCount(), plain.GetSegmentCount());
    for (double x : {0.0, 0.1, 0.33, 0.5, 0.77, 1.0}) EXPECT_EQ(reserved.ValueFromStart(x), plain.ValueFromStart(x)) << x;
}
}  // namespace YEnvelopeReserveTest
