// Point parameters of an envelope: when they exist, how X, Y, curvature and smoothness map onto
// a point (neighbour gap, fixed and locked points), the split between automation (published
// copies only) and value changes (stored points), texts, and the real-time path.
#include "parameters/YEnvelopePointParameters.h"

#include "core/YString.h"
#include "envelope/YEnvelope.h"
#include "parameters/YAssignAllOption.h"
#include "core/YLockWait.h"
#include "core/YReadWriteLock.h"
#include "support/AllocationCounter.h"
#include "support/HeldElsewhere.h"
#include "support/LockWaitCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace envelope_point_parameters_test
{
namespace
{
// The texts here are ASCII.
std::string Text(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}

// An envelope over 0..1 in X and Y with free points at the given X (Y = X), published.
void FillPoints(YEnvelope& e, const std::vector<double>& xs)
{
    for (double x : xs)
    {
        auto p = std::make_unique<YEnvelopePoint>();
        p->Init(x, x, 0.0);
        e.AppendPoint(std::move(p));
    }
    e.Publish();
}

struct AcmScope
{
    explicit AcmScope(bool on) { YAssignAllOption::Set(on); }
    ~AcmScope() { YAssignAllOption::Set(false); }
};

struct Recorder : YParameterAutomationList
{
    void AddAutomationParameter(YParameter& parameter, const YString& group) override
    {
        names.push_back(Text(parameter.GetName(false)));
        groups.push_back(Text(group));
    }
    std::vector<std::string> names;
    std::vector<std::string> groups;
};

struct TargetsFrom : YParameterTargetQuery
{
    explicit TargetsFrom(int32_t index) : target(index) {}
    bool IsParameterTarget(const YParameter& parameter) const override
    {
        return static_cast<const YEnvelopePointParameter&>(parameter).GetIndex() == target;
    }
    int32_t target;
};

class PointParameters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillPoints(envelope, {0.0, 0.25, 0.5, 1.0});
        // A fresh counter is random and may be negative, where a bump restarts it at 0.
        envelope.SetChangeCounter(7);
        object.m_Automatable = true;
        object.Bind(envelope, YString("Custom shape"));
    }
    static int32_t Index(int32_t point, int32_t field) { return point * YSettingsObject::kFieldCount + field; }

    YEnvelope envelope;
    YSettingsObject object;
};
}  // namespace

TEST(EnvelopePointParametersExistence, FollowAssignableAndTheGlobalOption)
{
    struct Case
    {
        bool assignable;
        bool acm;
        int32_t count;
        bool result;
    };
    for (const Case& c : {Case{true, false, 128, true}, Case{false, true, 128, true}, Case{false, false, 0, false}})
    {
        AcmScope acm(c.acm);
        YEnvelope e;
        FillPoints(e, {0.0, 1.0});
        e.SetAssignable(c.assignable);
        YSettingsObject object;
        object.Bind(e, YString("x"));
        EXPECT_EQ(object.GetParameterCount(), c.count) << c.assignable << c.acm;
        EXPECT_EQ(object.UpdateParameters(), c.result);
    }
    // Clearing the flag deletes them all at the next update; setting "ACM" brings them back.
    YEnvelope e;
    FillPoints(e, {0.0, 1.0});
    YSettingsObject object;
    object.Bind(e, YString("x"));
    e.SetAssignable(false);
    EXPECT_TRUE(object.UpdateParameters());
    EXPECT_EQ(object.GetParameterCount(), 0);
    EXPECT_FALSE(object.UpdateParameters());
    AcmScope acm(true);
    EXPECT_TRUE(object.UpdateParameters());
    EXPECT_EQ(object.GetParameterCount(), 128);
}

TEST(EnvelopePointParametersExistence, FortyPointsExposeThirtyTwoAndOnlyTheFirstFiveAreAutomatable)
{
    YEnvelope e;
    std::vector<double> xs;
    for (int i = 0; i < 40; ++i) xs.push_back(i / 39.0);
    FillPoints(e, xs);
    YSettingsObject object;
    object.m_Automatable = true;
    object.m_VersionTag = 90000;
    object.Bind(e, YString("Shape"));
    ASSERT_EQ(object.GetParameterCount(), 128);
    for (int32_t i = 0; i < 128; ++i)
    {
        EXPECT_EQ(object.GetParameter(i).HasOption(YParameterBase::kOptionAutomatable), i < 20) << i;
        EXPECT_EQ(object.GetParameter(i).GetTag(), 90000);
    }
    EXPECT_EQ(Text(object.GetParameter(0).GetName(false)), "Point 1 X");
    EXPECT_EQ(Text(object.GetParameter(127).GetName(false)), "Point 32 smoothness");

    Recorder list;
    object.RegisterAutomation(list);
    EXPECT_EQ(list.names.size(), 128u);
    EXPECT_EQ(list.groups.front(), "Shape");
    EXPECT_TRUE(e.HasOption(YEnvelope::UsePublished));

    // The change event for point 35 has no parameters to refresh but still republishes.
    e.GetPoint(3).m_Y = 0.9;
    YEventValue args;
    args.m_Value = 35;
    e.SetOptions(uint8_t(e.GetOptions() & ~YEnvelope::DeferPublish));
    const int32_t before = e.GetChangeCounter();
    e.OnChange().ExecuteImmediately(args);
    EXPECT_DOUBLE_EQ(e.GetPublishedPoint(3).m_Y, 0.9);
    EXPECT_NE(e.GetChangeCounter(), before);
}

TEST_F(PointParameters, XStopsJustBeforeItsNeighbours)
{
    struct Case
    {
        int32_t point;
        double v;
        double x;
    };
    // Points at 0, 0.25, 0.5, 1: the first has no lower neighbour, the last no upper one.
    for (const Case& c : {Case{1, 1.0, 0.5 - 1e-10}, Case{1, 0.0, 0.0 + 1e-10}, Case{0, 1.0, 0.25 - 1e-10},
                          Case{0, 0.0, 0.0}, Case{3, 0.0, 0.5 + 1e-10}, Case{3, 1.0, 1.0}, Case{2, 0.75, 0.75}})
    {
        YEnvelope e;
        FillPoints(e, {0.0, 0.25, 0.5, 1.0});
        YSettingsObject o;
        o.Bind(e, YString("x"));
        ASSERT_TRUE(o.SetPointValue(Index(c.point, YSettingsObject::kFieldX), c.v));
        EXPECT_EQ(e.GetPoint(c.point).m_X, c.x) << c.point << " " << c.v;
    }
}

TEST_F(PointParameters, FixedAndLockedPointsIgnoreTheirFields)
{
    struct Case
    {
        uint32_t flag;
        bool xMoves, yMoves, shapeMoves;
    };
    for (const Case& c : {Case{YEnvelopePoint::Locked, false, false, false}, Case{YEnvelopePoint::FixedX, false, true, true},
                          Case{YEnvelopePoint::FixedY, true, false, true}})
    {
        YEnvelope e;
        FillPoints(e, {0.0, 0.25, 0.5, 1.0});
        e.GetPoint(2).m_Flags |= c.flag;
        YSettingsObject o;
        o.Bind(e, YString("x"));
        for (int32_t f = 0; f < YSettingsObject::kFieldCount; ++f) o.SetPointValue(Index(2, f), 0.6);
        const YEnvelopePoint& p = e.GetPoint(2);
        EXPECT_EQ(p.m_X != 0.5, c.xMoves) << c.flag;
        EXPECT_EQ(p.m_Y != 0.5, c.yMoves) << c.flag;
        EXPECT_EQ(p.m_Curvature != 0.0, c.shapeMoves) << c.flag;
        EXPECT_EQ(p.m_SmoothX1 == 0.6 && p.m_SmoothX2 == 0.6, c.shapeMoves) << c.flag;
    }
}

TEST_F(PointParameters, CurvatureMapsAndReadsBackWithItsTexts)
{
    const int32_t i = Index(1, YSettingsObject::kFieldCurvature);
    YEnvelopePointParameter& parameter = object.GetParameter(i);
    EXPECT_TRUE(parameter.SetNormalized(0.75));
    EXPECT_DOUBLE_EQ(envelope.GetPoint(1).m_Curvature, 0.5);
    EXPECT_DOUBLE_EQ(parameter.GetNormalized(), 0.75);
    EXPECT_EQ(Text(parameter.GetValueText()), "50.0%");
    EXPECT_EQ(Text(parameter.NormalizedToText(0.75)), "50.0%");
    EXPECT_DOUBLE_EQ(parameter.TextToNormalized(YString("50")), 0.75);
    EXPECT_DOUBLE_EQ(parameter.TextToNormalized(YString("-100")), 0.0);
    // The other fields read and type plain percent of the normalised value (decimal comma too).
    YEnvelopePointParameter& y = object.GetParameter(Index(1, YSettingsObject::kFieldY));
    EXPECT_EQ(Text(y.GetValueText()), "25.0%");
    EXPECT_DOUBLE_EQ(y.TextToNormalized(YString("12,5")), 0.125);
}

TEST_F(PointParameters, AutomationMovesOnlyThePublishedCopyUntilReset)
{
    const int32_t i = Index(2, YSettingsObject::kFieldY);
    const int32_t before = envelope.GetChangeCounter();
    object.GetParameter(i).SetTargetNormalized(0.9);
    EXPECT_DOUBLE_EQ(envelope.GetPublishedPoint(2).m_Y, 0.9);
    EXPECT_DOUBLE_EQ(envelope.GetPoint(2).m_Y, 0.5);
    EXPECT_DOUBLE_EQ(object.GetParameter(i).GetTargetNormalized(), 0.9);
    EXPECT_DOUBLE_EQ(object.GetParameter(i).GetNormalized(), 0.5);
    EXPECT_EQ(envelope.GetChangeCounter(), before + 1);

    object.GetParameter(i).ResetTarget();
    EXPECT_DOUBLE_EQ(envelope.GetPublishedPoint(2).m_Y, 0.5);
    EXPECT_EQ(envelope.GetChangeCounter(), before + 1);
}

TEST_F(PointParameters, ValueChangesRepublishUnlessDeferred)
{
    const int32_t i = Index(2, YSettingsObject::kFieldY);
    // A fresh envelope defers: the stored point moves, the copy waits for the change event.
    ASSERT_TRUE(envelope.HasOption(YEnvelope::DeferPublish));
    object.GetParameter(i).SetNormalized(0.8);
    EXPECT_DOUBLE_EQ(envelope.GetPoint(2).m_Y, 0.8);
    EXPECT_DOUBLE_EQ(envelope.GetPublishedPoint(2).m_Y, 0.5);

    envelope.SetOptions(uint8_t(envelope.GetOptions() & ~YEnvelope::DeferPublish));
    const int32_t before = envelope.GetChangeCounter();
    object.GetParameter(i).SetNormalized(0.3);
    EXPECT_DOUBLE_EQ(envelope.GetPublishedPoint(2).m_Y, 0.3);
    EXPECT_EQ(envelope.GetChangeCounter(), before + 1);
}

TEST_F(PointParameters, AValueChangeQueuesOneChangeEventThatRefreshesThePoint)
{
    YEventQueue queue;
    YParameterGUI::SetUpdateQueue(&queue);
    const int32_t i = Index(2, YSettingsObject::kFieldY);
    object.GetParameter(i).SetNormalized(0.8);
    object.GetParameter(i).SetNormalized(0.7);
    EXPECT_EQ(envelope.OnChange().GetPendingCount(), 1);
    // Deferred: the copy still shows the old point until the event runs on the GUI thread,
    // where the point's parameters take the stored values again.
    EXPECT_DOUBLE_EQ(envelope.GetPublishedPoint(2).m_Y, 0.5);
    queue.ExecutePending();
    EXPECT_EQ(envelope.OnChange().GetPendingCount(), 0);
    EXPECT_DOUBLE_EQ(envelope.GetPublishedPoint(2).m_Y, 0.7);
    YParameterGUI::SetUpdateQueue(nullptr);
}

TEST_F(PointParameters, ParametersOfMissingPointsDoNothing)
{
    // Four points: point 5's parameters exist but address nothing.
    const int32_t i = Index(4, YSettingsObject::kFieldY);
    ASSERT_LT(i, object.GetParameterCount());
    const int32_t before = envelope.GetChangeCounter();
    EXPECT_FALSE(object.GetParameter(i).SetNormalized(0.5));
    object.GetParameter(i).SetTargetNormalized(0.5);
    EXPECT_EQ(envelope.GetChangeCounter(), before);
    EXPECT_EQ(object.GetParameter(i).GetNormalized(), 0.0);
    EXPECT_TRUE(object.GetParameter(i).GetValueText().IsEmpty());
    EXPECT_EQ(Text(object.GetParameter(i).GetName(false)), "Point 5 Y");
}

TEST_F(PointParameters, InUseOnlyWhileAssignableAndTargeted)
{
    EXPECT_TRUE(object.CheckInUse(TargetsFrom(77)));
    EXPECT_FALSE(object.CheckInUse(TargetsFrom(-1)));
    envelope.SetAssignable(false);
    EXPECT_FALSE(object.CheckInUse(TargetsFrom(77)));
}

TEST_F(PointParameters, AutomationAllocatesNothing)
{
    YEnvelopePointParameter& x = object.GetParameter(Index(1, YSettingsObject::kFieldX));
    x.SetTargetNormalized(0.1);
    AllocationCounter counter;
    for (int k = 0; k < 100; ++k)
    {
        x.SetTargetNormalized(k / 100.0);
        (void)x.GetTargetNormalized();
    }
    EXPECT_EQ(counter.Count(), 0);
}
TEST_F(PointParameters, RealTimeAutomationSkipsABusyLockWithoutWaiting)
{
    YReadWriteLock lock;
    envelope.SetOwnerLock(&lock);
    YEnvelopePointParameter& y = object.GetParameter(Index(1, YSettingsObject::kFieldY));
    {
        HeldElsewhere editor(&lock);
        YRealTimeScope audio;
        LockWaitCounter waits;
        y.SetTargetNormalized(0.9);
        EXPECT_EQ(waits.Count(), 0);
        EXPECT_DOUBLE_EQ(envelope.GetPublishedPoint(1).m_Y, 0.25);
    }
    YRealTimeScope audio;
    y.SetTargetNormalized(0.9);
    EXPECT_DOUBLE_EQ(envelope.GetPublishedPoint(1).m_Y, 0.9);
    EXPECT_EQ(lock.GetExclusiveCount(), 0);
    envelope.SetOwnerLock(nullptr);
}
}  // namespace envelope_point_parameters_test
