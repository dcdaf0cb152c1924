// The evaluator: segment lists, lazy rebuilds, jumps and the zero tail, corner smoothing,
// published points, invalid types, block evaluation against single values, and allocation.
#include "envelope/YEnvelopeEvaluator.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "envelope/YEnvelope.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

namespace envelope_evaluator_test
{
namespace
{
using T = YEnvelopeCurveType;

YEnvelopePoint& Add(YEnvelope& e, double x, double y, T type = T::Mode2, double c = 0.0)
{
    auto p = std::make_unique<YEnvelopePoint>();
    p->Init(x, y, c);
    p->m_Type = type;
    YEnvelopePoint& added = *p;
    e.AppendPoint(std::move(p));
    return added;
}

std::string Describe(const YEnvelopeEvaluator& ev, double x)
{
    int32_t k = 0;
    while (k + 1 < ev.GetSegmentCount() && x >= ev.GetSegment(k).GetEndX()) ++k;
    const auto& segment = ev.GetSegment(k);
    std::string s = std::string(" segment ") + typeid(segment).name();
    char buf[64];
    for (int i = 0; i < 14; ++i) { snprintf(buf, sizeof buf, " %.17g", ev.GetSegment(k).GetParameter(i)); s += buf; }
    return s;
}

double LargestParameter(const YEnvelopeEvaluator& ev, double x)
{
    int32_t k = 0;
    while (k + 1 < ev.GetSegmentCount() && x >= ev.GetSegment(k).GetEndX()) ++k;
    double largest = 0.0;
    for (int i = 1; i <= YEnvelopeSegment::kParameterCount; ++i)
        largest = std::fmax(largest, std::fabs(ev.GetSegment(k).GetParameter(i)));
    return largest;
}

template <class S>
bool Is(const YEnvelopeSegment& s)
{
    return dynamic_cast<const S*>(&s) != nullptr;
}

// A lockable that counts shared and exclusive takes, and can refuse.
class CountingLock : public YLockable
{
public:
    bool Lock(bool, int32_t mode, bool) override
    {
        if (refuse) return false;
        (mode ? exclusive : shared)++;
        return true;
    }
    void Unlock(int32_t) override { ++released; }
    int shared = 0, exclusive = 0, released = 0;
    bool refuse = false;
};
}  // namespace

TEST(YEnvelopeEvaluator, LineBuildsThreeSegments)
{
    YEnvelope e;
    Add(e, 0, 0);
    Add(e, 1, 1);
    YEnvelopeEvaluator ev;
    EXPECT_TRUE(ev.Build(e, false, false));
    ASSERT_EQ(ev.GetSegmentCount(), 3);
    EXPECT_TRUE(Is<YEnvelopeSegmentConstant>(ev.GetSegment(0)));
    EXPECT_EQ(ev.GetSegment(0).GetEndX(), 0.0);
    EXPECT_TRUE(Is<YEnvelopeSegmentLinear>(ev.GetSegment(1)));
    EXPECT_EQ(ev.GetSegment(2).GetEndX(), 1.7e308);
    EXPECT_EQ(ev.Value(-1), 0.0);
    EXPECT_EQ(ev.Value(0.25), 0.25);
    EXPECT_EQ(ev.Value(2), 1.0);
    EXPECT_EQ(ev.Value(0.5), 0.5);  // backwards after 2
}

TEST(YEnvelopeEvaluator, RebuildsOnlyAfterAChange)
{
    YEnvelope e;
    e.SetChangeCounter(7);
    Add(e, 0, 0);
    Add(e, 1, 1);
    YEnvelopeEvaluator ev;
    EXPECT_TRUE(ev.Build(e, false, false));
    ev.Value(0.9);
    EXPECT_FALSE(ev.Build(e, false, false));
    EXPECT_TRUE(ev.Build(e, false, true));  // forced
    e.GetPoint(1).m_Y = 0.5;
    EXPECT_FALSE(ev.Build(e, false, false));  // not seen until the counter moves
    e.Update();
    EXPECT_TRUE(ev.Build(e, false, false));
    EXPECT_EQ(ev.Value(1.0), 0.5);
    YEnvelope other;
    other.SetChangeCounter(e.GetChangeCounter());
    EXPECT_TRUE(ev.Build(other, false, false));  // another envelope with the same counter
    e.SetChangeCounter(0);
    EXPECT_TRUE(ev.Build(e, false, false));
    EXPECT_TRUE(ev.Build(e, false, false));  // counter 0 rebuilds every time
}

TEST(YEnvelopeEvaluator, TakesTheOwnerLockShared)
{
    YEnvelope e;
    CountingLock lock;
    e.SetOwnerLock(&lock);
    Add(e, 0, 0);
    YEnvelopeEvaluator ev;
    ev.Build(e, false, false);
    EXPECT_EQ(lock.shared, 1);
    EXPECT_EQ(lock.exclusive, 0);
    EXPECT_EQ(lock.released, 1);
    lock.refuse = true;
    e.BumpChangeCounter();
    EXPECT_THROW(ev.Build(e, false, false), YException);
}

TEST(YEnvelopeEvaluator, VerticalJumpAndZeroTail)
{
    YEnvelope e;
    Add(e, 0, 1);
    Add(e, 0.5, 1);
    Add(e, 0.5, 0);
    Add(e, 1, 0);
    YEnvelopeEvaluator ev;
    ev.Build(e, false, false);
    EXPECT_EQ(ev.Value(0.5), 0.0);  // from the segment that starts at the later point
    EXPECT_EQ(ev.Value(0.4999), 1.0);
    EXPECT_EQ(ev.GetZeroFromX(), 1.0);

    YEnvelope f;
    Add(f, 0, 1);
    Add(f, 0.5, 0);
    Add(f, 1, 0);
    ev.Build(f, false, false);
    EXPECT_EQ(ev.GetZeroFromX(), 0.5);
    YEnvelope g;
    Add(g, 0, 1);
    Add(g, 1, 0.2);
    ev.Build(g, false, false);
    EXPECT_EQ(ev.GetZeroFromX(), 1.7e308);
}

TEST(YEnvelopeEvaluator, SmoothedCornerIsTheBezierWhereTheTangentsMeet)
{
    // (0, 0) - (0.5, 1) - (1, 0): slopes 2 and -2 meet at the corner itself.
    YEnvelope e;
    Add(e, 0, 0);
    YEnvelopePoint& corner = Add(e, 0.5, 1);
    Add(e, 1, 0);
    corner.m_SmoothX1 = 0.5;
    corner.m_SmoothX2 = 0.5;
    YEnvelopeEvaluator ev;
    ev.Build(e, false, false);
    ASSERT_EQ(ev.GetSegmentCount(), 5);
    EXPECT_EQ(ev.GetSegment(1).GetEndX(), 0.375);
    const auto* bezier = dynamic_cast<const YEnvelopeSegmentBezier*>(&ev.GetSegment(2));
    ASSERT_NE(bezier, nullptr);
    EXPECT_EQ(bezier->GetEndX(), 0.625);
    // The Bezier from (0.375, 0.75) over (0.5, 1) to (0.625, 0.75), with t = (x - 0.375) / 0.25.
    for (double x : {0.375, 0.4, 0.45, 0.5, 0.55, 0.6})
    {
        const double t = (x - 0.375) / 0.25;
        const double want = (1 - t) * (1 - t) * 0.75 + 2 * t * (1 - t) * 1.0 + t * t * 0.75;
        EXPECT_NEAR(ev.Value(x), want, 1e-12) << x;
    }
    EXPECT_NEAR(ev.Value(0.3), 0.6, 1e-15);
    EXPECT_NEAR(ev.Value(0.7), 0.6, 1e-15);

    // Mode2 smoothing: the cubic with end slopes 2 and -2.
    corner.m_SmoothingType = YEnvelopeSmoothingType::Mode2;
    e.BumpChangeCounter();
    ev.Build(e, false, false);
    const YEnvelopeSegment& cubic = ev.GetSegment(2);
    ASSERT_TRUE(Is<YEnvelopeSegmentCubic>(cubic));
    EXPECT_NEAR(cubic.SlopeRight(0.375), 2.0, 1e-9);
    EXPECT_NEAR(cubic.SlopeLeft(0.625), -2.0, 1e-9);
    EXPECT_NEAR(cubic.Value(0.625), 0.75, 1e-12);
}

TEST(YEnvelopeEvaluator, AsymmetricCornerUsesTheTangentCrossing)
{
    // (0, 0) - (0.4, 0.8) - (1, 0.5), proportional smoothing 0.6: half distance 0.2 on both
    // sides, interval [0.28, 0.52]. Tangents: slope 2 from (0.28, 0.56), slope -0.5 toward
    // (0.52, 0.74); they meet at t = (0.56 - 0.74 + 0.24 * -0.5) / (-0.5 - 2) = 0.12.
    YEnvelope e;
    Add(e, 0, 0);
    YEnvelopePoint& p = Add(e, 0.4, 0.8);
    Add(e, 1, 0.5);
    p.m_SmoothX1 = 0.6;
    YEnvelopeEvaluator ev;
    ev.Build(e, false, false);
    ASSERT_EQ(ev.GetSegmentCount(), 5);
    ASSERT_TRUE(Is<YEnvelopeSegmentBezier>(ev.GetSegment(2)));
    // Independent check: the Bezier (0.28, 0.56), (0.40, 0.80), (0.52, 0.74) at its parameter 0.5
    // lies at x = 0.4 (control point halfway in X), y = 0.25 0.56 + 0.5 0.8 + 0.25 0.74.
    EXPECT_NEAR(ev.Value(0.4), 0.725, 1e-12);
    EXPECT_NEAR(ev.GetSegment(1).GetEndX(), 0.28, 1e-15);
    EXPECT_NEAR(ev.GetSegment(2).GetEndX(), 0.52, 1e-15);
}

TEST(YEnvelopeEvaluator, NothingToSmoothOnFlatOrStraightStretches)
{
    YEnvelope flat;
    Add(flat, 0, 0.3);
    Add(flat, 0.5, 0.3).m_SmoothX1 = 0.8;
    Add(flat, 1, 0.3);
    YEnvelopeEvaluator ev;
    ev.Build(flat, false, false);
    EXPECT_EQ(ev.GetSegmentCount(), 4);

    YEnvelope line;
    Add(line, 0, 0);
    Add(line, 0.5, 0.5).m_SmoothX1 = 0.8;
    Add(line, 1, 1);
    ev.Build(line, false, false);
    ASSERT_EQ(ev.GetSegmentCount(), 5);
    EXPECT_TRUE(Is<YEnvelopeSegmentCubic>(ev.GetSegment(2)));
    for (double x = 0.0; x <= 1.0; x += 0.05) EXPECT_NEAR(ev.Value(x), x, 1e-9) << x;
}

TEST(YEnvelopeEvaluator, ProcessingReadsPublishedPoints)
{
    YEnvelope e;
    Add(e, 0, 0);
    Add(e, 1, 1);
    e.Publish();
    e.SetOptions(e.GetOptions() | YEnvelope::UsePublished);
    e.GetPoint(1).m_Y = 0.2;  // moved since the last publication
    YEnvelopeEvaluator processing, editor;
    processing.Build(e, false, false);
    editor.Build(e, true, false);
    EXPECT_EQ(processing.Value(1.0), 1.0);
    EXPECT_EQ(editor.Value(1.0), 0.2);
    EXPECT_EQ(e.GetValue(1.0), 1.0);
}

TEST(YEnvelopeEvaluator, InvalidTypeFailsOnlyWithWidthAndLeavesItUnbuilt)
{
    YEnvelope e;
    e.SetChangeCounter(5);
    Add(e, 0, 0).m_Type = YEnvelopeCurveType(13);
    Add(e, 1, 1);
    YEnvelopeEvaluator ev;
    try
    {
        ev.Build(e, false, false);
        ADD_FAILURE();
    }
    catch (const YException& x)
    {
        EXPECT_EQ(x.GetMessage(), YString("Invalid control point type."));
    }
    // Not mistaken for built: the same call fails again instead of keeping a partial list.
    EXPECT_THROW(ev.Build(e, false, false), YException);
    e.GetPoint(1).m_X = 0.0;
    e.BumpChangeCounter();
    EXPECT_TRUE(ev.Build(e, false, false));
}

TEST(YEnvelopeEvaluator, ProcessRunsAndSegmentEnds)
{
    YEnvelope e;
    Add(e, 0, 0);
    Add(e, 0.5, 1);
    Add(e, 1, 0);
    YEnvelopeEvaluator ev;
    ev.Build(e, false, false);
    const std::vector<float> x = {0.1f, 0.2f, 0.7f, 0.8f, 0.3f, 0.5f, -1.0f, 2.0f};
    std::vector<float> out(x.size());
    ev.Process(out.data(), x.data(), int32_t(x.size()));
    const std::vector<float> want = {0.2f, 0.4f, 0.6f, 0.4f, 0.6f, 1.0f, 0.0f, 0.0f};
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(out[i], want[i], 1e-6) << i;
    std::vector<float> same(x);
    ev.Process(same.data(), same.data(), int32_t(same.size()));
    EXPECT_EQ(same, out);
}

TEST(YEnvelopeEvaluator, CopyFromAndClear)
{
    YEnvelope e;
    Add(e, 0, 0);
    Add(e, 1, 1, T::Mode2, 0.5);
    YEnvelopeEvaluator a, b;
    a.Build(e, false, false);
    b.CopyFrom(a);
    EXPECT_EQ(b.GetSegmentCount(), 3);
    EXPECT_EQ(b.Value(0.5), a.Value(0.5));
    EXPECT_TRUE(b.Build(e, false, false));  // copies rebuild at their next Build
    a.Clear();
    EXPECT_EQ(a.GetSegmentCount(), 0);
    EXPECT_TRUE(a.Build(e, false, false));
}

// Random envelopes of every curve type, with smoothing: ramps and maps over blocks equal Value.
TEST(YEnvelopeEvaluator, BlocksEqualSingleValuesOnRandomEnvelopes)
{
    std::mt19937 rng(20240611u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 500; ++round)
    {
        YEnvelope e;
        const int n = 2 + int(rng() % 9);
        std::vector<double> xs(static_cast<size_t>(n));
        for (auto& x : xs) x = unit(rng);
        std::sort(xs.begin(), xs.end());
        xs.front() = 0.0;
        if (round % 3 == 0) xs[size_t(n / 2)] = xs[size_t(n / 2 - 1 > 0 ? n / 2 - 1 : 0)];  // a jump now and then
        for (int i = 0; i < n; ++i)
        {
            YEnvelopePoint& p = Add(e, xs[size_t(i)], unit(rng), T(int(rng() % 13)), unit(rng) * 2 - 1);
            p.m_CurvatureX = unit(rng) * 2 - 1;
            if (rng() % 2) p.m_Flags &= ~YEnvelopePoint::IntegralCurvature;
            if (rng() % 2) p.m_Flags &= ~(YEnvelopePoint::LockSides | YEnvelopePoint::Proportional);
            if (rng() % 2)
            {
                p.m_SmoothX1 = unit(rng);
                p.m_SmoothX2 = unit(rng);
            }
            if (rng() % 2) p.m_SmoothingType = YEnvelopeSmoothingType::Mode2;
        }
        YEnvelopeEvaluator ev, single;
        ev.Build(e, false, false);
        single.Build(e, false, false);
        const std::string where = "round " + std::to_string(round);

        // Within `relative` of the single value at x or at a position at most d away: block forms
        // form their positions in their own order, and float forms may round them, which matters
        // on steep stretches and at jumps. Polynomials in absolute X cancel; their rounding grows
        // with the largest coefficient (huge where a corner takes a numeric slope across a jump).
        auto within = [&](double got, double x, double relative, double d) {
            const double v = single.Value(x);
            const double slack = relative * std::fmax(1.0, std::fabs(v)) + 1e-14 * LargestParameter(ev, x);
            if (std::fabs(got - v) <= slack) return true;
            double lo = v, hi = v;
            for (int k = -100; k <= 100; ++k)
            {
                const double s = single.Value(x + k * d / 100);
                lo = std::fmin(lo, s);
                hi = std::fmax(hi, s);
            }
            return got >= lo - slack && got <= hi + slack;
        };
        // Double ramps, forward across the whole envelope and backward over part of it.
        for (auto [x0, dx] : {std::pair{-0.1, 1.2 / 257}, std::pair{0.9, -0.7 / 64}})
        {
            std::vector<double> ramp(300);
            const int32_t count = dx > 0 ? 257 : 64;
            ev.Ramp(ramp.data(), x0, dx, count);
            for (int32_t i = 0; i < count; ++i)
            {
                const double x = x0 + double(i) * dx;
                ASSERT_TRUE(within(ramp[size_t(i)], x, 1e-9, 1e-14))
                    << where << " x=" << x << " got " << ramp[size_t(i)] << " want " << single.Value(x) << Describe(ev, x);
            }
        }
        // Float ramps and maps over random positions: the float kernels may round the position, so
        // the result may come from within a tiny distance of it.
        auto near = [&](double got, double x) { return within(got, x, 2e-5, 1e-6); };
        std::vector<float> rampF(200);
        ev.Ramp(rampF.data(), -0.05, 1.1 / 200, 200);
        for (int32_t i = 0; i < 200; ++i)
        {
            const double x = -0.05 + double(i) * (1.1 / 200);
            ASSERT_TRUE(near(rampF[size_t(i)], double(float(x))) || near(rampF[size_t(i)], x))
                << where << " x=" << x << " got " << rampF[size_t(i)] << " want " << single.Value(x) << Describe(ev, x);
        }
        std::vector<float> xs2(200), mapped(200);
        for (size_t i = 0; i < xs2.size(); ++i) xs2[i] = float(unit(rng) * 1.2 - 0.1);
        if (round % 2) std::sort(xs2.begin(), xs2.end());
        ev.Process(mapped.data(), xs2.data(), int32_t(xs2.size()));
        for (size_t i = 0; i < xs2.size(); ++i)
            ASSERT_TRUE(near(mapped[i], double(xs2[i]))) << where << " x=" << xs2[i] << " got " << mapped[i]
                                                         << " want " << single.Value(xs2[i]);
    }
}

TEST(YEnvelopeEvaluator, SevenPointsBuildWithoutAllocating)
{
    YEnvelope e;
    const T types[] = {T::Mode1, T::Free1, T::Smooth1, T::Double2, T::Sines, T::Smooth2, T::Stairs};
    for (int i = 0; i < 7; ++i) Add(e, i / 6.0, (i % 3) / 2.0, types[i], 0.4).m_CurvatureX = 0.3;
    YEnvelopeEvaluator ev;
    {
        AllocationCounter counter;
        EXPECT_TRUE(ev.Build(e, false, false));
        ev.Value(0.3);
        float out[16], x[16];
        for (int i = 0; i < 16; ++i) x[i] = float(i) / 15.0f;
        ev.Process(out, x, 16);
        double ramp[16];
        ev.Ramp(ramp, 0.0, 1.0 / 15, 16);
        EXPECT_EQ(counter.Count(), 0);
    }
    // The arrays themselves never left their inline room (the array heap is not operator new).
    EXPECT_EQ(ev.GetSegmentCount(), 8);
    EXPECT_TRUE(ev.IsInline());
    e.GetPoint(3).m_Y = 0.9;
    e.Update();
    {
        AllocationCounter counter;
        EXPECT_TRUE(ev.Build(e, false, false));
        EXPECT_EQ(counter.Count(), 0);
    }
    EXPECT_TRUE(ev.IsInline());
    // The temporary evaluator of GetValue does not allocate either.
    AllocationCounter counter;
    e.GetValue(0.5);
    EXPECT_EQ(counter.Count(), 0);
}
}  // namespace envelope_evaluator_test
