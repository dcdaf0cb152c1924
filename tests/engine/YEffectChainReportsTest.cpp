// What the plug-in with an effect chain does for its hosted instances as a whole: their meter
// reports, their block limits, their names and latency changes.
#include "EngineTestSupport.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace YEffectChainReportsTest
{
using namespace engine_test;
using Cell = YAudioPluginModular::Cell;

// A module that reports to both meters and may accept only short blocks.
class ReportingModule : public YAudioPlugin
{
public:
    explicit ReportingModule(const YAudioPluginDescriptor& d) : YAudioPlugin(d) {}
    bool HasGainReductionMeter() const override { return true; }
    bool HasLevelDetectorMeter() const override { return true; }
    int32_t UpdateMaxBlockSize() override { return std::min(YAudioPlugin::UpdateMaxBlockSize(), Limit()); }
    static int32_t& Limit()
    {
        static int32_t limit = 1 << 20;
        return limit;
    }
};

class ReportEngine : public ProbeEngine
{
public:
    explicit ReportEngine(const YAudioPluginDescriptor& d) : ProbeEngine(d)
    {
        Registry().AddType(YString("Reporter"), YString(), YString(), YString("Test"),
                           [](const YAudioPluginDescriptor& x) -> std::unique_ptr<YAudioPlugin> { return std::make_unique<ReportingModule>(x); },
                           1, 1, false);
    }
};

struct NameList : YAutomationList
{
    std::vector<YString> ids;
    void AddAutomationParameter(YParameter& p, const YString&) override { ids.push_back(YString(p.GetId())); }
    bool Has(const char* id) const
    {
        for (const YString& s : ids)
            if (s.CompareNoCase(YString::FromCString(id)) == 0) return true;
        return false;
    }
};

class EffectChain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReportingModule::Limit() = 1 << 20;
        engine.Initialize();
        engine.SetSampleRate(48000.0);
        engine.SetChannelCount(2);
        engine.Setup();
    }
    YAudioPluginModular::Processor& Make(int32_t column)
    {
        auto& slot = engine.CreateProcessor(Cell{0, column}, engine.Type("Reporter"));
        engine.RebuildChainLocked();
        return slot;
    }
    ReportEngine engine{Descriptor()};
};

TEST_F(EffectChain, WithoutSlotsThereIsNoTailItsOwnLimitAndSleep)
{
    EXPECT_EQ(engine.GetSleepTail(), 0);
    EXPECT_TRUE(engine.CanSleep());
    const int32_t own = engine.GetConfiguredMaxBlockSize();
    EXPECT_EQ(engine.UpdateMaxBlockSize(), own);
}

TEST_F(EffectChain, AHostedLimitBoundsThePlugin)
{
    Make(0);
    for (auto [limit, expected] : {std::pair{256, 256}, std::pair{1, 1}, std::pair{0, 1}})
    {
        ReportingModule::Limit() = limit;
        EXPECT_EQ(engine.UpdateMaxBlockSize(), expected) << limit;
    }
}

TEST_F(EffectChain, ReportsReachTheReportingSlotsMeters)
{
    auto& first = Make(0);
    auto& second = Make(1);
    std::vector<float> a = {1.0f, 0.5f, 0.9f, 1.0f}, b = {0.8f, 1.0f, 0.25f, 0.75f};
    float* channels[2] = {a.data(), b.data()};
    AllocationCounter allocations;
    engine.ReportGainReduction(second.GetPlugin(), channels, 4, 2);
    engine.ReportLevelDetector(second.GetPlugin(), channels, 4, 2);
    EXPECT_EQ(allocations.Count(), 0);
    // Smallest gain 0.25 is -12.04 dB of reduction; largest magnitude 1.
    EXPECT_NEAR(second.GetMeter(YAudioPluginWithFX::Effect::kMeterGainReduction).Value().Get(), 20.0 * std::log10(0.25), 1e-6);
    EXPECT_NEAR(second.GetMeter(YAudioPluginWithFX::Effect::kMeterLevelDetector).Value().Get(), 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(first.GetMeter(YAudioPluginWithFX::Effect::kMeterGainReduction).Value().Get(), 0.0);
}

TEST_F(EffectChain, EmptyReportsFeedNoReductionAndNoLevel)
{
    auto& slot = Make(0);
    engine.ReportGainReduction(slot.GetPlugin(), nullptr, 64, 2);
    EXPECT_NEAR(slot.GetMeter(YAudioPluginWithFX::Effect::kMeterGainReduction).Value().Get(), 0.0, 1e-9);
    auto& level = slot.GetMeter(YAudioPluginWithFX::Effect::kMeterLevelDetector);
    level.Value().Set(0.0);
    engine.ReportLevelDetector(slot.GetPlugin(), nullptr, 0, 2);
    EXPECT_DOUBLE_EQ(level.Value().Get(), 0.0);
}

TEST_F(EffectChain, DeclaredMetersArePublished)
{
    Make(0);
    engine.SetEffectFlag(YAudioPluginWithFX::kMetersEnabled, true);
    NameList list;
    engine.BuildEffectAutomation(list);
    EXPECT_TRUE(list.Has("Meters - Gain reduction"));
    EXPECT_TRUE(list.Has("Meters - Level detector"));
    EXPECT_TRUE(list.Has("Meters - In"));
}

TEST_F(EffectChain, ARenamedHostedInstanceMarksItsSlot)
{
    auto& slot = Make(0);
    EXPECT_FALSE(slot.IsRenamed());
    slot.GetPlugin()->NotifyNameChanged();
    EXPECT_TRUE(slot.IsRenamed());
}

TEST_F(EffectChain, AHostedLatencyChangeMakesThePluginCheckItsOwn)
{
    auto& slot = Make(0);
    engine.CancelLatencyCheck();
    EXPECT_LT(engine.GetLatencyCheckCountdown(), 0);
    slot.GetPlugin()->FireInstanceEvent(YAudioPluginBase::kEventLatencyChanged, 0);
    EXPECT_EQ(engine.GetLatencyCheckCountdown(), 0);
}
}  // namespace YEffectChainReportsTest
