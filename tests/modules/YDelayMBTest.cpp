// The multiband delay "DelayMB": six delay bands as the container's inner instances, its
// identity, and the registry's factory.
#include "modules/delay/YDelay.h"
#include "modules/delay/YDelayMB.h"

#include "ModuleTestHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace YDelayMBTest
{
using namespace module_test_host;

TEST(YDelayMB, RunsSixDelayBandsAsItsInnerInstances)
{
    ModuleInstance<YDelayMB> k(48000.0, 2, "YDelayMB");
    YDelayMB& mb = *k.module;
    EXPECT_EQ(Utf8(mb.GetIdentityText(1)), "YDelayMB");
    EXPECT_EQ(Utf8(mb.GetIdentityText(7)), "Delay");
    EXPECT_EQ(Utf8(mb.GetIdentityText(2)), "YMultiBandDelay");
    EXPECT_EQ(Utf8(mb.GetIdentityText(3)), "YMultiBandDelay");
    EXPECT_EQ(mb.OutputGainTag, 1);
    EXPECT_FALSE(mb.OffersOversampling());
    ASSERT_EQ(mb.GetBandProcessorCount(), 6);
    for (int32_t b = 0; b < 6; ++b)
    {
        SCOPED_TRACE(b);
        auto* band = dynamic_cast<YDelay*>(&mb.GetBandProcessor(b));
        ASSERT_NE(band, nullptr);
        EXPECT_TRUE(band->IsInner());
        EXPECT_EQ(band->GetOutermost(), &mb);
    }
    // Blocks through the container stay finite.
    Signals in(2, Signal(4096, 0.0f));
    for (size_t i = 0; i < 4096; ++i) in[0][i] = in[1][i] = float(0.3 * std::sin(0.05 * double(i)));
    const Signals out = k.Run(in);
    for (const Signal& s : out)
        for (float x : s) ASSERT_TRUE(std::isfinite(x));
}

TEST(YDelayMB, TheEngineCreatesItUnderItsTypeName)
{
    EXPECT_NE(dynamic_cast<YDelayMB*>(MakeFromRegistry("DelayMB").module.get()), nullptr);
}

// The bands start without dry signal whatever the container is called (the engine names it after
// its product), while a single delay keeps its dry signal: the container's own "Dry" carries it.
TEST(YDelayMB, ItsBandsStartWithoutDrySignal)
{
    for (const char* name : {"YDelayMB", "Sirelo"})
    {
        SCOPED_TRACE(name);
        ModuleInstance<YDelayMB> k(48000.0, 2, name);
        for (int32_t b = 0; b < k.module->GetBandProcessorCount(); ++b)
            EXPECT_EQ(static_cast<YDelay&>(k.module->GetBandProcessor(b)).m_Dry.Value().Get(), 0.0) << b;
    }
    ModuleInstance<YDelay> single(48000.0, 2, "Sirelo");
    EXPECT_EQ(single.module->m_Dry.Value().Get(), 1.0);
}
}  // namespace YDelayMBTest
