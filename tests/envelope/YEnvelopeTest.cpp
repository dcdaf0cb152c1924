// The envelope model: construction, lines, validation and sorting, editing operations, the
// change counter and publication.
#include "envelope/YEnvelope.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace envelope_test
{
namespace
{
// An envelope with points at the given (x, y), each with the constructor's record flags (0x8C).
void SetPoints(YEnvelope& e, const std::vector<std::pair<double, double>>& xy, uint32_t flags = 0x8C)
{
    e.GetPoints().Clear();
    for (auto [x, y] : xy)
    {
        auto p = std::make_unique<YEnvelopePoint>();
        p->Init(x, y, 0.0);
        p->m_Flags = flags;
        e.AppendPoint(std::move(p));
    }
}

std::vector<double> Xs(const YEnvelope& e)
{
    std::vector<double> x;
    for (int32_t i = 0; i < e.GetPointCount(); ++i) x.push_back(e.GetPoint(i).m_X);
    return x;
}
}  // namespace

TEST(YEnvelope, NewEnvelopeDefaults)
{
    YEnvelope e;
    EXPECT_EQ(e.GetPointCount(), 0);
    EXPECT_EQ(e.GetMinX(), 0.0);
    EXPECT_EQ(e.GetMaxX(), 1.0);
    EXPECT_EQ(e.GetMinY(), 0.0);
    EXPECT_EQ(e.GetMaxY(), 1.0);
    EXPECT_EQ(e.GetOptions(), YEnvelope::OptionBit1 | YEnvelope::DeferPublish);
    EXPECT_TRUE(e.GetAssignable());
    EXPECT_NE(e.GetChangeCounter(), -1);
    EXPECT_EQ(e.GetPublishedPoint(31).m_Flags, 0x8Cu);
    EXPECT_EQ(e.GetPublishedPoint(0).m_Type, YEnvelopeCurveType::Mode2);
}

TEST(YEnvelope, ResetToLineMakesTwoFixedPointsAndBumpsTwice)
{
    YEnvelope e;
    e.SetChangeCounter(100);
    e.ResetToLine(0.0, 1.0);
    ASSERT_EQ(e.GetPointCount(), 2);
    EXPECT_EQ(e.GetPoint(0).m_X, 0.0);
    EXPECT_EQ(e.GetPoint(1).m_Y, 1.0);
    EXPECT_EQ(e.GetPoint(0).m_Flags, 0x8Du);
    EXPECT_EQ(e.GetPoint(1).m_Type, YEnvelopeCurveType::Mode2);
    EXPECT_EQ(e.GetChangeCounter(), 102);
    EXPECT_EQ(e.GetPublishedPoint(1).m_X, 1.0);
}

TEST(YEnvelope, ChangeCounterSkipsMinusOne)
{
    YEnvelope e;
    e.SetChangeCounter(-2);
    e.BumpChangeCounter();
    EXPECT_EQ(e.GetChangeCounter(), 0);
    e.SetChangeCounter(std::numeric_limits<int32_t>::max());
    e.BumpChangeCounter();
    EXPECT_EQ(e.GetChangeCounter(), std::numeric_limits<int32_t>::min());
    e.BumpChangeCounter();
    EXPECT_EQ(e.GetChangeCounter(), 0);
}

TEST(YEnvelope, GetValueOfEmptySingleAndLine)
{
    YEnvelope e;
    EXPECT_EQ(e.GetValue(0.3), 0.5);
    SetPoints(e, {{0.3, 0.7}});
    for (double x : {-5.0, 0.0, 0.3, 0.9, 7.0}) EXPECT_EQ(e.GetValue(x), 0.7) << x;
    SetPoints(e, {{0.2, 0.4}, {0.8, 0.1}});
    e.BumpChangeCounter();
    EXPECT_EQ(e.GetValue(-1.0), 0.4);
    EXPECT_EQ(e.GetValue(0.8), 0.1);
    EXPECT_EQ(e.GetValue(3.0), 0.1);
    EXPECT_NEAR(e.GetValue(0.5), 0.25, 1e-15);
}

TEST(YEnvelope, ValidateKeepsOrderAndRanges)
{
    YEnvelope e;
    SetPoints(e, {{0.2, 0.5}, {0.1, 0.5}});  // two movable points out of order
    e.Validate();
    EXPECT_EQ(Xs(e), (std::vector<double>{0.2, 0.2}));

    SetPoints(e, {{0.2, 0.5}, {0.1, 0.5}});
    e.GetPoint(1).m_Flags |= YEnvelopePoint::FixedX;
    YEnvelopePoint* fixed = &e.GetPoint(1);
    e.Validate();
    EXPECT_EQ(e.GetPoint(0).m_X, 0.1 - 1e-10);  // the movable point moves before the fixed one
    EXPECT_EQ(&e.GetPoint(1), fixed);

    SetPoints(e, {{std::nan(""), std::nan("")}, {3.0, -2.0}});
    e.Validate();
    EXPECT_EQ(e.GetPoint(0).m_X, 0.0);
    EXPECT_EQ(e.GetPoint(0).m_Y, 0.0);
    EXPECT_EQ(e.GetPoint(1).m_X, 1.0);
    EXPECT_EQ(e.GetPoint(1).m_Y, 0.0);
}

TEST(YEnvelope, ValidateSortsFixedPointsIntoOrder)
{
    YEnvelope e;
    SetPoints(e, {{0.9, 0.0}, {0.1, 0.0}, {0.5, 0.0}}, 0x8C | YEnvelopePoint::FixedX);
    e.Validate();
    EXPECT_EQ(Xs(e), (std::vector<double>{0.1, 0.5, 0.9}));
}

TEST(YEnvelope, SortPutsAFullyFixedPointFirstOnTies)
{
    YEnvelope e;
    SetPoints(e, {{0.5, 0.1}, {0.5, 0.2}});
    e.GetPoint(1).m_Flags |= YEnvelopePoint::FixedX | YEnvelopePoint::FixedY;
    e.SortPoints();
    EXPECT_EQ(e.GetPoint(0).m_Y, 0.2);
    SetPoints(e, {{0.5, 0.1}, {0.5, 0.2}, {0.5 + 5e-11, 0.3}, {0.25, 0.4}});
    e.SortPoints();
    EXPECT_EQ(e.GetPoint(0).m_Y, 0.4);
    EXPECT_EQ(e.GetPoint(1).m_Y, 0.1);
    EXPECT_EQ(e.GetPoint(2).m_Y, 0.2);
    EXPECT_EQ(e.GetPoint(3).m_Y, 0.3);
}

TEST(YEnvelope, SortsLongListsStably)
{
    YEnvelope e;
    std::vector<std::pair<double, double>> xy;
    for (int i = 0; i < 300; ++i) xy.push_back({double((i * 37) % 50) / 50.0, double(i)});
    SetPoints(e, xy);
    e.SortPoints();
    for (int i = 1; i < 300; ++i)
    {
        const auto& a = e.GetPoint(i - 1);
        const auto& b = e.GetPoint(i);
        ASSERT_TRUE(a.m_X < b.m_X || (a.m_X == b.m_X && a.m_Y < b.m_Y)) << i;
    }
}

TEST(YEnvelope, RemoveDuplicatesAndSelection)
{
    YEnvelope e;
    SetPoints(e, {{0, 0}, {0, 0}, {0, 0}, {1, 1}});
    e.RemoveDuplicatePoints();
    EXPECT_EQ(Xs(e), (std::vector<double>{0, 1}));

    SetPoints(e, {{0, 0}, {0.3, 0}, {0.6, 0}, {1, 0}});
    e.SelectAll();
    EXPECT_EQ(e.CountSelected(), 4);
    e.GetPoint(1).m_Flags |= YEnvelopePoint::FixedY;
    e.GetPoint(3).m_Flags |= YEnvelopePoint::FixedX;
    e.DeleteSelected();
    EXPECT_EQ(Xs(e), (std::vector<double>{0.3, 1}));
    e.DeselectAll();
    EXPECT_EQ(e.CountSelected(), 0);
}

TEST(YEnvelope, RemovePointChecksTheIndexAndCanHandTheRecordOver)
{
    YEnvelope e;
    SetPoints(e, {{0, 0}, {1, 1}});
    for (int32_t bad : {-1, 2})
    {
        try
        {
            e.RemovePoint(bad, false, false);
            ADD_FAILURE() << bad;
        }
        catch (const YException& x)
        {
            EXPECT_EQ(x.GetMessage(), YString("Index out of range."));
        }
    }
    EXPECT_EQ(e.GetPointCount(), 2);
    auto kept = e.RemovePoint(1, true, true);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->m_Y, 1.0);
    EXPECT_FALSE(e.RemovePoint(0, false, true));
    EXPECT_EQ(e.GetPoints().GetCapacity(), 0);
}

TEST(YEnvelope, FindSegment)
{
    YEnvelope e;
    EXPECT_EQ(e.FindSegment(0.5), 0);
    SetPoints(e, {{0, 0}, {1, 1}});
    EXPECT_EQ(e.FindSegment(-0.1), -1);
    EXPECT_EQ(e.FindSegment(0.0), 0);
    EXPECT_EQ(e.FindSegment(0.5), 0);
    EXPECT_EQ(e.FindSegment(1.0), 2);
    SetPoints(e, {{0, 0}, {0.25, 1}, {0.75, 0}, {1, 1}});
    EXPECT_EQ(e.FindSegment(0.25), 1);
    EXPECT_EQ(e.FindSegment(0.8), 2);
}

TEST(YEnvelope, NormalizeScaleOffsetAndConstant)
{
    YEnvelope e;
    EXPECT_TRUE(e.IsConstantY(0.3));
    SetPoints(e, {{0, 0.25}, {1, 0.5}});
    e.NormalizeY(false);
    EXPECT_EQ(e.GetPoint(0).m_Y, 0.0);
    EXPECT_EQ(e.GetPoint(1).m_Y, 1.0);
    SetPoints(e, {{0, 0.4}, {1, 0.4}});
    e.NormalizeY(false);
    EXPECT_EQ(e.GetPoint(1).m_Y, 0.4);
    EXPECT_TRUE(e.IsConstantY(0.4 + 5e-11));
    EXPECT_FALSE(e.IsConstantY(0.41));
    SetPoints(e, {{0, 0.4}, {0.5, 0.25}, {1, 0.5}});
    e.NormalizeY(true);
    EXPECT_EQ(e.GetPoint(0).m_Y, 0.4);
    EXPECT_EQ(e.GetPoint(1).m_Y, 0.0);
    EXPECT_EQ(e.GetPoint(2).m_Y, 1.0);

    e.SetChangeCounter(100);
    e.ScaleX(2.0, true);
    EXPECT_EQ(e.GetMaxX(), 2.0);
    EXPECT_EQ(e.GetPoint(2).m_X, 2.0);
    EXPECT_EQ(e.GetPublishedPoint(2).m_X, 2.0);
    e.ScaleY(0.5, false);
    EXPECT_EQ(e.GetMaxY(), 1.0);
    EXPECT_EQ(e.GetPoint(2).m_Y, 0.5);
    e.Offset(1.0, -0.5, true);
    EXPECT_EQ(e.GetMinX(), 1.0);
    EXPECT_EQ(e.GetMinY(), -0.5);
    EXPECT_EQ(e.GetPoint(0).m_X, 1.0);
    EXPECT_EQ(e.GetPublishedPoint(2).m_Y, 0.0);
    EXPECT_EQ(e.GetChangeCounter(), 103);
}

TEST(YEnvelope, AssignCopiesShapeButNotIdentity)
{
    YEnvelope source;
    source.SetRangeY(-1.0, 1.0);
    source.SetOptions(YEnvelope::UsePublished | YEnvelope::StoreRanges);
    source.SetAssignable(false);
    source.SetDrawingMode(true);
    SetPoints(source, {{0, -1}, {0.5, 1}, {1, 0}});
    source.Publish();
    YEnvelope e;
    e.Assign(source);
    EXPECT_EQ(e.GetPointCount(), 3);
    EXPECT_NE(&e.GetPoint(1), &source.GetPoint(1));
    EXPECT_EQ(e.GetPoint(1).m_Y, 1.0);
    EXPECT_EQ(e.GetMinY(), -1.0);
    EXPECT_EQ(e.GetOptions(), YEnvelope::StoreRanges);
    EXPECT_TRUE(e.GetAssignable());
    EXPECT_TRUE(e.GetDrawingMode());
    EXPECT_EQ(e.GetPublishedPoint(1).m_X, 0.5);
    EXPECT_NE(e.GetChangeCounter(), source.GetChangeCounter());
}

TEST(YEnvelope, PublishesAtMost32Points)
{
    YEnvelope e;
    std::vector<std::pair<double, double>> xy;
    for (int i = 0; i < 40; ++i) xy.push_back({i / 40.0, 0.5});
    SetPoints(e, xy);
    e.Update();
    EXPECT_EQ(e.GetPublishedPoint(31).m_X, 31 / 40.0);
    e.GetPoint(32).m_X = 0.9999;
    e.Update();
    EXPECT_EQ(e.GetPublishedPoint(31).m_X, 31 / 40.0);
}

TEST(YEnvelope, ValidateRepublishesOnlyWhenPublishedXMoved)
{
    YEnvelope e;
    e.SetOptions(YEnvelope::UsePublished);
    SetPoints(e, {{0.2, 0.5}, {0.6, 0.5}});
    e.Publish();
    e.GetPoint(0).m_Y = 0.9;  // a Y change alone is not republished
    e.Validate();
    EXPECT_EQ(e.GetPublishedPoint(0).m_Y, 0.5);
    e.GetPoint(1).m_X = 1.5;  // clamped to 1: an X changed
    e.Validate();
    EXPECT_EQ(e.GetPublishedPoint(1).m_X, 1.0);
    EXPECT_EQ(e.GetPublishedPoint(0).m_Y, 0.9);
}

TEST(YEnvelope, CopyKeepsIdentityAndLockButNoHandlers)
{
    struct Case
    {
        int32_t points, capacity;
    } cases[] = {{0, 0}, {1, 1}, {5, 5}, {8, 8}, {9, 16}, {17, 32}};
    for (const Case& c : cases)
    {
        YEnvelope source;
        std::vector<std::pair<double, double>> xy;
        for (int32_t i = 0; i < c.points; ++i) xy.push_back({0.1 * i, 0.05 * i});
        SetPoints(source, xy);
        source.SetRangeX(-1.0, 3.0);
        source.SetAssignable(false);
        source.Publish();
        YCriticalSection lock;
        source.SetOwnerLock(&lock);
        int calls = 0;
        struct Listener : YEventListener
        {
            int* calls;
            void On(const YEventValue&) { ++*calls; }
        } listener;
        listener.calls = &calls;
        source.OnChange().Connect(&listener, &Listener::On);

        YEnvelope copy(source);
        SCOPED_TRACE(c.points);
        EXPECT_EQ(copy.GetPointCount(), c.points);
        if (c.points > 0) EXPECT_EQ(copy.GetPoints().GetCapacity(), c.capacity);
        for (int32_t i = 0; i < c.points; ++i)
        {
            EXPECT_NE(&copy.GetPoint(i), &source.GetPoint(i));  // a record of its own
            EXPECT_EQ(copy.GetPoint(i).m_Y, source.GetPoint(i).m_Y);
        }
        EXPECT_EQ(copy.GetChangeCounter(), source.GetChangeCounter());
        EXPECT_EQ(copy.GetOwnerLock(), &lock);
        EXPECT_EQ(copy.GetMinX(), -1.0);
        EXPECT_FALSE(copy.GetAssignable());
        if (c.points > 1) EXPECT_EQ(copy.GetPublishedPoint(1).m_X, source.GetPublishedPoint(1).m_X);
        copy.OnChange().ExecuteImmediately(YEventValue{});
        EXPECT_EQ(calls, 0);
        // Assign, unlike the copy, draws a new identity.
        YEnvelope assigned;
        assigned.Assign(source);
        EXPECT_NE(assigned.GetChangeCounter(), source.GetChangeCounter());
    }
}
}  // namespace envelope_test
