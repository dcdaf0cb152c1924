// The parameter that stands for a settings value.
#include "PluginTestFixtures.h"

#include "plugin/YSettingsValueParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace parameter_value_helpers_test
{
using namespace plugin_test;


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
}  // namespace parameter_value_helpers_test
