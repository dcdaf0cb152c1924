// The modulation block's last rendering step and the parameter that stands for a settings value.
#include "PluginTestFixtures.h"

#include "plugin/YParameterModulationBlock.h"
#include "plugin/YSettingsValueParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace plugin_test;

namespace
{
// A constant modulation signal.
class ConstantModulation : public YParameterModulationBlock
{
public:
    float signal = 0.0f;
    int32_t calls = 0;
    void ProcessBlock(void*, float* m, int32_t n) override
    {
        ++calls;
        std::fill(m, m + n, signal);
    }
};

std::vector<float> Modulate(ConstantModulation& block, std::vector<float> values)
{
    block.ModulateBlock(nullptr, values.data(), int32_t(values.size()));
    return values;
}
}  // namespace

TEST(YParameterModulationBlock, LogFrequencyModulationStaysWithin20HzAnd20kHz)
{
    ConstantModulation block;
    block.m_SourceCount = 1;
    block.m_Mode = YParameterModulationBlock::kModeLogFrequency;
    struct Case
    {
        float value, modulation;
        double expected;
    } cases[] = {
        {0.0f, 0.5f, std::log(5020.0 / 20.0) / std::log(1000.0)},  // 20 Hz + 5000 Hz, about 0.80
        {1.0f, 0.3f, 1.0},                                        // 20 kHz stays
        {0.0f, -0.2f, 0.0},                                       // 20 Hz stays
        {0.5f, 0.0f, 0.5},
    };
    for (const Case& c : cases)
    {
        block.signal = c.modulation;
        EXPECT_NEAR(Modulate(block, {c.value})[0], c.expected, 1e-6) << c.value << " " << c.modulation;
    }
}

TEST(YParameterModulationBlock, WrapOrClamp)
{
    ConstantModulation block;
    block.m_SourceCount = 1;
    block.signal = 0.25f;
    block.m_Wrap = true;
    EXPECT_EQ(Modulate(block, {1.0f, -0.5f}), (std::vector<float>{0.25f, 0.75f}));
    block.m_Wrap = false;
    EXPECT_EQ(Modulate(block, {1.0f, -0.5f}), (std::vector<float>{1.0f, 0.0f}));
}

TEST(YParameterModulationBlock, DisabledOrIdleBlocksLeaveTheValues)
{
    ConstantModulation block;
    block.signal = 0.5f;
    block.m_SourceCount = 1;
    block.m_Enabled = false;
    EXPECT_EQ(Modulate(block, {0.1f}), std::vector<float>{0.1f});
    // No source and no amount: idle.
    block.m_Enabled = true;
    block.m_SourceCount = 0;
    EXPECT_EQ(Modulate(block, {0.1f}), std::vector<float>{0.1f});
    EXPECT_EQ(block.calls, 0);
    // A long block is modulated throughout.
    block.m_SourceCount = 1;
    const std::vector<float> out = Modulate(block, std::vector<float>(1500, 0.1f));
    EXPECT_FLOAT_EQ(out.front(), 0.6f);
    EXPECT_FLOAT_EQ(out.back(), 0.6f);
}

TEST(YParameterModulationBlock, RenderingAParameterEndsInTheModulation)
{
    YParameterDouble p;
    auto block = std::make_unique<ConstantModulation>();
    block->m_SourceCount = 1;
    block->signal = 0.25f;
    p.EnableModulation(std::move(block));
    p.SetModulationActive(true);
    p.SetBlockValues(0.5, 0.5);
    float out[4] = {};
    p.RenderBlock(nullptr, 4, out);
    EXPECT_FLOAT_EQ(out[3], 0.75f);
}

namespace
{
class FakeSettings : public YSettingsValueSource
{
public:
    std::vector<int32_t> calls;  // the index of every call
    double values[3] = {0.1, 0.2, 0.3};
    int32_t GetValueType(int32_t i) const override { return i == 2 ? YParameterBase::kTypeSwitch : YParameterBase::kTypeContinuous; }
    void SetValueTarget(int32_t i, double x, int32_t) override
    {
        calls.push_back(i);
        values[i] = x;
    }
    bool SetValueNormalized(int32_t i, double x, int32_t) override
    {
        calls.push_back(i);
        const bool changed = values[i] != x;
        values[i] = x;
        return changed;
    }
    double GetValueNormalizedTarget(int32_t i) const override { return values[i]; }
    double GetValueNormalized(int32_t i) const override { return values[i]; }
    void ResetValueAutomation(int32_t i) override { calls.push_back(i); }
    void ResetValueRamp(int32_t i) override { calls.push_back(i); }
    YString GetValueId(int32_t i) const override { return i == 1 ? YString("Rate") : YString("Other"); }
    YString GetValueText(int32_t) const override { return YString("text"); }
    YString ValueNormalizedToText(int32_t, double x) const override { return YString::FromDouble(x, 2); }
    double ValueTextToNormalized(int32_t, const YString& t) const override { return t.ToDouble() / 2.0; }
};

struct Listener : YEventListener
{
    int32_t calls = 0;
    void On(const YEventValue&) { ++calls; }
};
}  // namespace

TEST(YSettingsValueParameter, EveryOperationGoesToItsSourceValue)
{
    FakeSettings settings;
    YAudioPluginDescriptor d;
    GainPlugin owner(d);
    YSettingsValueParameter p(&settings, 1);
    p.Register(&owner, YString("Rate"), YString("Rate"), YString());
    Listener listener;
    p.m_ValueChangedEvent.Connect(&listener, &Listener::On);

    EXPECT_EQ(p.GetType(), YParameterBase::kTypeContinuous);
    EXPECT_EQ(YSettingsValueParameter(&settings, 2).GetType(), YParameterBase::kTypeSwitch);
    EXPECT_EQ(p.GetName(false), YString("Rate"));
    EXPECT_TRUE(p.SetNormalized(0.6));
    EXPECT_FALSE(p.SetNormalized(0.6));
    EXPECT_EQ(p.GetNormalized(), 0.6);
    // A target change marks the owner (when asked) and tells the listeners at once.
    p.SetOption(YParameterBase::kOptionMarksOwner, true);
    p.SetAutomationTarget(0.4);
    EXPECT_EQ(settings.values[1], 0.4);
    EXPECT_TRUE(owner.IsParameterUpdatePending());
    EXPECT_EQ(listener.calls, 1);
    p.ResetTarget();
    p.ResetRamp();
    EXPECT_EQ(settings.calls, (std::vector<int32_t>{1, 1, 1, 1, 1}));
    EXPECT_EQ(p.NormalizedToText(0.5), YString("0.50"));
    EXPECT_EQ(p.TextToNormalized(YString("1")), 0.5);
    EXPECT_EQ(p.GetDefaultNormalized(), 0.5);
    EXPECT_EQ(p.GetStepCount(), 0);
    EXPECT_EQ(p.GetValueObject(), nullptr);
    listener.DisconnectAll();
}
