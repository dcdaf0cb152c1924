// Forwarding parameters and the per-target range parameters of a multiparameter.
#include "FakeMultiParameterHost.h"
#include "TestText.h"
#include "parameters/YParameterForward.h"
#include "parameters/YParameterRangeForward.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace YParameterForwardTest
{
namespace
{
// A forwarder onto a fixed parameter.
class FixedForward : public YParameterForward
{
public:
    YParameterBase* target = nullptr;
    YParameterBase* GetForwardTarget() const override { return target; }
};

// A target whose SetNormalized calls back into the forwarder, and whose GetNormalized can be
// held open on another thread.
class CallingBack : public YParameterDouble
{
public:
    YParameterForward* forward = nullptr;
    mutable bool innerResult = true;
    std::atomic<bool> hold{false}, inside{false};
    bool SetNormalized(double x) override
    {
        innerResult = forward->SetNormalized(x);
        return YParameterDouble::SetNormalized(x);
    }
    double GetNormalized() const override
    {
        const_cast<std::atomic<bool>&>(inside) = true;
        while (hold) std::this_thread::yield();
        return YParameterDouble::GetNormalized();
    }
};
}  // namespace

TEST(ParameterForward, WithoutATargetEverythingIsNeutral)
{
    FixedForward f;
    f.SetOwnName(YString("Param 1 - Parameter 1 Value"));
    EXPECT_EQ(f.GetNormalized(), 0.0);
    EXPECT_EQ(f.GetDefaultNormalized(), 0.0);
    EXPECT_FALSE(f.SetNormalized(0.5));
    EXPECT_EQ(Utf8(f.NormalizedToText(0.5)), "");
    EXPECT_EQ(f.TextToNormalized(YString("50")), 0.0);
    EXPECT_EQ(Utf8(f.GetName(true)), "Param 1 - Parameter 1 Value");
    YDataTreeNode node{YString("n")};
    f.Store(YStoreContext{YStoreContext::kStore, &node}, false);
    EXPECT_EQ(node.m_Attributes.m_First, nullptr);
}

TEST(ParameterForward, OperationsReachTheTarget)
{
    YParameterPercent percent;
    FixedForward f;
    f.target = &percent;
    EXPECT_TRUE(f.SetNormalized(0.25));
    EXPECT_DOUBLE_EQ(percent.GetNormalized(), 0.25);
    EXPECT_DOUBLE_EQ(f.GetNormalized(), 0.25);
    EXPECT_EQ(Utf8(f.NormalizedToText(0.5)), Utf8(percent.NormalizedToText(0.5)));
    EXPECT_DOUBLE_EQ(f.TextToNormalized(YString("40")), 0.4);
    f.SetTargetNormalized(0.75);
    EXPECT_DOUBLE_EQ(percent.GetTargetNormalized(), 0.75);
}

TEST(ParameterForward, ATargetCallingBackGetsFalse)
{
    CallingBack target;
    FixedForward f;
    f.target = &target;
    target.forward = &f;
    EXPECT_TRUE(f.SetNormalized(0.3));
    EXPECT_FALSE(target.innerResult);
    EXPECT_DOUBLE_EQ(target.Value().Get(), 0.3);
    // The guard is free again.
    EXPECT_TRUE(f.SetNormalized(0.6));
}

// Texts use their own guard: they proceed while a value operation runs on another thread; a
// second value operation meanwhile returns the neutral 0 instead of waiting.
TEST(ParameterForward, TextsProceedWhileAValueOperationRuns)
{
    CallingBack target;
    target.Value().Set(0.8);
    FixedForward f;
    f.target = &target;
    target.hold = true;
    double first = -1.0;
    std::thread other([&] { first = f.GetNormalized(); });
    while (!target.inside) std::this_thread::yield();
    EXPECT_EQ(Utf8(f.NormalizedToText(0.5)), Utf8(target.NormalizedToText(0.5)));
    EXPECT_EQ(f.GetNormalized(), 0.0);
    target.hold = false;
    other.join();
    EXPECT_DOUBLE_EQ(first, 0.8);
}

TEST(ParameterRangeForward, RecordsFollowTheTargetList)
{
    FakeMultiParameterHost host;
    YMultiParameter& m = host.AddMultiParameter();
    for (int i = 0; i < 2; ++i)
    {
        YMultiParameterTarget* t = m.AddTarget();
        t->SetLow(0.1 + 0.1 * i);
        t->SetHigh(0.6 + 0.1 * i);
        t->SetWidth(0.5 + 0.25 * i);
    }
    YParameterRangeRecord records[YParameterRangeRecord::kRecordCount];
    for (int32_t r = 0; r < YParameterRangeRecord::kRecordCount; ++r)
        for (int32_t p = 0; p < YParameterRangeRecord::kPartCount; ++p) records[r].m_Parts[p].Attach(&m, r, p);
    const double expected[2][3] = {{0.1, 0.6, 0.5}, {0.2, 0.7, 0.75}};
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t p = 0; p < 3; ++p) EXPECT_DOUBLE_EQ(records[r].m_Parts[p].GetNormalized(), expected[r][p]) << r << p;
    for (int32_t r = 2; r < YParameterRangeRecord::kRecordCount; ++r)
        for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(records[r].m_Parts[p].GetNormalized(), 0.0) << r << p;
    // Moving a range parameter moves the link's own parameter.
    EXPECT_TRUE(records[1].m_Parts[YParameterRangeForward::kMaxValue].SetNormalized(0.9));
    EXPECT_DOUBLE_EQ(m.GetTarget(1)->GetHigh(), 0.9);

    // A load that leaves one target: record 1 has none, without being rebuilt.
    m.ClearTargets();
    m.AddTarget()->SetLow(0.3);
    EXPECT_DOUBLE_EQ(records[0].m_Parts[0].GetNormalized(), 0.3);
    EXPECT_EQ(records[1].m_Parts[0].GetNormalized(), 0.0);
    EXPECT_FALSE(records[1].m_Parts[1].SetNormalized(0.2));
    EXPECT_FALSE(records[0].m_Parts[0].HasOption(YParameterBase::kOptionKeepSecondLast));
}
}  // namespace YParameterForwardTest
