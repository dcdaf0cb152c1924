// The product state object and its two value classes.
#include "EngineTestSupport.h"

#include "core/YException.h"
#include "engine/YCustomPluginState.h"
#include "parameters/YValueByte.h"

#include <gtest/gtest.h>

namespace custom_plugin_state_test
{
using namespace engine_test;

namespace
{
class CountedDisplay : public YStateDisplay
{
public:
    explicit CountedDisplay(int& live) : m_Live(live) { ++m_Live; }
    ~CountedDisplay() override { --m_Live; }

private:
    int& m_Live;
};
}  // namespace

TEST(CustomPluginState, FreshObject)
{
    YCustomPluginState state;
    ASSERT_EQ(state.GetPresetIDCount(), 1);
    EXPECT_EQ(Utf8(state.GetPresetID(0)), "");
    for (int slot : {0, 1})
    {
        EXPECT_EQ(Utf8(state.CurrentFolder(slot, 0)), "");
        EXPECT_EQ(Utf8(state.CurrentName(slot, 0)), "INIT");
    }
    EXPECT_EQ(state.GetActiveSlot(), 0);
    EXPECT_FALSE(state.AreSlotsFilled());
    EXPECT_EQ(state.GetSlotValues(0).GetCount(), 0);
    EXPECT_EQ(state.GetSlotValues(1).GetCount(), 0);
    EXPECT_EQ(state.GetASwitch().GetMax(), 1);
    EXPECT_EQ(state.GetASwitch().GetFine(), 1);
    EXPECT_EQ(state.GetASwitch().GetCoarse(), 10);
    EXPECT_EQ(state.GetOversamplingChoice().m_Max, 3);
    EXPECT_EQ(state.GetGUIIndex(), 0);
    EXPECT_FALSE(state.AreDisplaysActive());
    for (int32_t source = 1; source <= YCustomPluginState::kDisplayCount; ++source)
    {
        EXPECT_EQ(state.GetAnalyzerDisplay(source), nullptr);
        EXPECT_EQ(state.GetTunerDisplay(source), nullptr);
    }
    EXPECT_TRUE(state.m_Name.IsEmpty());
    EXPECT_EQ(state.m_SubItems.m_Count, 0);
}

TEST(CustomPluginState, PresetManagers)
{
    YCustomPluginState state;
    state.AddPresetID(YString("Voice"));
    EXPECT_EQ(state.GetPresetIDCount(), 2);
    EXPECT_EQ(Utf8(state.CurrentName(1, 1)), "INIT");
    EXPECT_EQ(state.FindPresetID(YString("VOICE")), 1);
    EXPECT_EQ(state.FindPresetID(YString("")), 0);
    try
    {
        state.FindPresetID(YString("Drums"));
        FAIL() << "no exception";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(Utf8(e.GetMessage()), "Unknown preset ID.");
    }
}

TEST(CustomPluginState, OwnsItsDisplaysAndSwitches)
{
    int live = 0;
    {
        YCustomPluginState state;
        state.SetAnalyzerDisplay(1, std::make_unique<CountedDisplay>(live));
        state.SetTunerDisplay(16, std::make_unique<CountedDisplay>(live));
        EXPECT_THROW(state.SetAnalyzerDisplay(17, nullptr), YException);
        EXPECT_THROW(state.SetTunerDisplay(0, nullptr), YException);
        EXPECT_EQ(live, 2);
        state.SetActiveSlot(1);
        state.UpdateABSwitches();
        EXPECT_EQ(state.GetASwitch().Get(), 0);
        EXPECT_EQ(state.GetBSwitch().Get(), 1);
    }
    EXPECT_EQ(live, 0);
}

TEST(ValueByte, TextsAndDefaults)
{
    YValueByte v;
    v.SetRange(0, 1);
    struct Case
    {
        const char* text;
        int8_t value;
    } cases[] = {{"1", 1}, {"5", 1}, {"yes", 1}, {"0", 0}, {"00", 0}, {"", 0}};
    for (const Case& c : cases)
    {
        v.Set(c.value ? 0 : 1);
        v.ParseText(YString::FromCString(c.text));
        EXPECT_EQ(v.Get(), c.value) << c.text;
    }
    v.SetRange(0, 5);
    v.Set(1);
    v.SetDefault(2);
    EXPECT_TRUE(v.IsDefault());
    v.Set(0);
    EXPECT_FALSE(v.IsDefault());

    YValueByte wide;
    wide.SetRange(-100, 100);
    EXPECT_EQ(wide.GetFine(), 1);
    EXPECT_EQ(wide.GetCoarse(), 10);
    EXPECT_EQ(wide.GetStepCount(), 201);
    wide.Set(3);
    EXPECT_TRUE(wide.Step(2, 20));
    EXPECT_EQ(wide.Get(), 23);

    // A format whose scan captures two fields leaves the value and reports no change.
    YValueByte formatted;
    formatted.SetRange(0, 100);
    formatted.SetFormat(YString4("{0}-{1}"));
    formatted.Set(7);
    EXPECT_FALSE(formatted.ParseText(YString("3-4")));
    EXPECT_EQ(formatted.Get(), 7);
}

TEST(ValuePowerOfTwo, TextsAndExponents)
{
    YValuePowerOfTwo v;
    v.SetRange(0, 10);
    struct Case
    {
        const char* text;
        int32_t exponent;
    } cases[] = {{"8", 3}, {"6", 2}, {"1", 0}, {"-4", 0}, {"1024", 10}, {"3", 1}, {"x", 0}};
    for (const Case& c : cases)
    {
        v.ParseText(YString::FromCString(c.text));
        EXPECT_EQ(v.Get(), c.exponent) << c.text;
    }
    v.Set(3);
    EXPECT_EQ(Utf8(v.FormatValue()), "8");
    EXPECT_EQ(Utf8(v.NormalizedToText(0.5)), "32");
    EXPECT_DOUBLE_EQ(v.TextToNormalized(YString("32")), 0.5);
}
}  // namespace custom_plugin_state_test
