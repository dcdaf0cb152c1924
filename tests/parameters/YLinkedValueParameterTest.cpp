// The linked value parameter: the outside number it keeps, its store, its guarded texts; and the
// clearing of a controller's targets.
#include "FakeMultiParameterHost.h"
#include "TestText.h"

#include "core/YHashedKey.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YLinkedValueParameter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace linked_value_parameter_test
{
namespace
{
// Answers texts by asking the parameter under test again, as a converter that asks back would.
class AskingBack : public YParameterDouble
{
public:
    YLinkedValueParameter* m_Parameter = nullptr;
    mutable YString m_Inner;
    mutable double m_InnerNumber = -1.0;
    YString NormalizedToText(double x) const override
    {
        m_Inner = m_Parameter->ToTextGuarded(x);
        return YString("outer");
    }
    double TextToNormalized(const YString& text) const override
    {
        m_InnerNumber = m_Parameter->FromTextGuarded(text);
        return 0.25;
    }
};
}  // namespace

TEST(YLinkedValueParameter, KeepsItsTargetAtTheValueAndRaisesTheFlag)
{
    double target = -1.0;
    YLinkedValueParameter p(-10.0, 10.0, 2.0, &target);
    EXPECT_EQ(target, 2.0);
    p.ClearTargetChanged();
    p.SetNormalized(0.75);
    EXPECT_NEAR(target, 5.0, 1e-12);
    EXPECT_TRUE(p.IsTargetChanged());
    EXPECT_NEAR(p.GetNormalizedTarget(), 0.75, 1e-12);
    target = 40.0;  // outside the range: the normalized target is limited
    EXPECT_EQ(p.GetNormalizedTarget(), 1.0);
    p.ClearTargetChanged();
    p.ResetTarget();
    EXPECT_NEAR(target, 5.0, 1e-12);
    EXPECT_TRUE(p.IsTargetChanged());
    EXPECT_NEAR(p.GetPreviousValue(), 5.0, 1e-12);
}

TEST(YLinkedValueParameter, RestoresItsDefaultIntoTheTargetWhenTheAttributeIsMissing)
{
    double target = 0.0;
    YLinkedValueParameter p(0.0, 4.0, 1.0, &target);
    p.Register(nullptr, YString("Depth"), YString("Depth"), YString());
    p.SetNormalized(1.0);
    ASSERT_EQ(target, 4.0);

    YDataTreeNode* node = YDataTreeNode::Create(YString("x"));
    p.ClearTargetChanged();
    p.Store(YStoreContext{YStoreContext::kCurrentKeys, node}, false);
    EXPECT_EQ(p.Value().Get(), 1.0);
    EXPECT_EQ(target, 1.0);
    EXPECT_TRUE(p.IsTargetChanged());

    YVariant stored;
    stored.SetDouble(9.0);  // out of range: clamped
    node->SetAttribute(YHashedKey::FromText(YString("#Depth")), stored);
    p.Store(YStoreContext{YStoreContext::kCurrentKeys, node}, false);
    EXPECT_EQ(p.Value().Get(), 4.0);
    EXPECT_EQ(target, 4.0);
    YDataTreeNode::Release(node);
}

TEST(YLinkedValueParameter, TextsArePercentagesWithoutAConverter)
{
    YLinkedValueParameter p(0.0, 1.0, 0.0, nullptr);
    EXPECT_EQ(Utf8(p.NormalizedToText(0.123)), "12.3%");
    EXPECT_NEAR(p.TextToNormalized(YString("50")), 0.5, 1e-12);
}

TEST(YLinkedValueParameter, AConversionAskedForAgainWhileRunningIsRefused)
{
    YLinkedValueParameter p(0.0, 1.0, 0.0, nullptr);
    AskingBack converter;
    converter.m_Parameter = &p;
    p.SetConverter(&converter);
    EXPECT_EQ(Utf8(p.NormalizedToText(0.5)), "outer");
    EXPECT_TRUE(converter.m_Inner.IsEmpty());
    EXPECT_EQ(p.TextToNormalized(YString("7")), 0.25);
    EXPECT_EQ(converter.m_InnerNumber, 0.0);
    // Once the outer one ended, conversions run again.
    p.SetConverter(nullptr);
    EXPECT_FALSE(p.NormalizedToText(0.5).IsEmpty());
}

TEST(YParameterController, ClearingNoTargetsTakesNoLockAndClearingSomeEmptiesTheList)
{
    FakeMultiParameterHost host(2, 1);
    YMultiParameter& mp = host.MP(0);
    std::promise<void> held, release;
    std::thread holder([&] {
        YLock lock(mp.GetTargetLock());
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    auto cleared = std::async(std::launch::async, [&] { mp.ClearTargets(); });
    EXPECT_EQ(cleared.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    release.set_value();
    holder.join();
    cleared.wait();

    mp.AddTarget();
    mp.AddTarget();
    mp.ClearTargets();
    EXPECT_EQ(mp.GetTargetCount(), 0);
}
}  // namespace linked_value_parameter_test
