// Band parameters: a burst of changes queues the model's change event once, target
// synchronisation reaches every band, and the width is shown and typed as the quality factor.
#include "dsp/YEqBandParameters.h"

#include "core/YEvent.h"
#include "dsp/YEqGraphModel.h"
#include "parameters/YParameter.h"

#include "TestText.h"
#include "core/YException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eq_band_parameters_test
{
namespace
{
class Listener : public YEventListener
{
public:
    ~Listener() override { DisconnectAll(); }
    void OnChange(const YEventValue3& args)
    {
        ++calls;
        sender = reinterpret_cast<void*>(intptr_t(args.m_Values[1]));
    }
    int calls = 0;
    void* sender = nullptr;
};

struct GuiQueue
{
    GuiQueue() { YParameterGUI::SetUpdateQueue(&queue); }
    ~GuiQueue() { YParameterGUI::SetUpdateQueue(nullptr); }
    YEventQueue queue;
};
}  // namespace

TEST(YEqBandParameters, ABurstOfChangesQueuesTheChangeEventOnce)
{
    GuiQueue gui;
    YEqGraphModel eq;
    eq.SetBandCount(6);
    eq.RegisterBandParameters(YString());
    eq.UpdateBands(false);
    Listener listener;
    eq.ChangeEvent().Connect(&listener, &Listener::OnChange);
    eq.Changed = false;

    YEqBandParameters& band = eq.BandParameters(2);
    EXPECT_TRUE(band.Gain.SetNormalized(0.6));
    EXPECT_TRUE(band.Gain.SetNormalized(0.7));
    EXPECT_TRUE(band.Gain.SetNormalized(0.8));
    EXPECT_TRUE(eq.Changed);
    EXPECT_EQ(eq.ChangeEvent().GetPendingCount(), 1);
    EXPECT_EQ(listener.calls, 0);
    gui.queue.ExecutePending();
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.sender, &band.Gain);
    EXPECT_NEAR(eq.Bands()[2].Y, -24.0 + 48.0 * 0.8, 1e-9);

    // The same value again reports no change but still marks and queues.
    eq.Changed = false;
    EXPECT_FALSE(band.Gain.SetNormalized(0.8));
    EXPECT_TRUE(eq.Changed);
    EXPECT_EQ(eq.ChangeEvent().GetPendingCount(), 1);
    // A switch and a menu notify as well.
    band.Enable.SetNormalized(0.0);
    band.Type.SetNormalized(0.95);
    EXPECT_EQ(eq.Bands()[2].Enabled, 0);
    EXPECT_EQ(eq.Bands()[2].Type, 9);
    EXPECT_EQ(eq.ChangeEvent().GetPendingCount(), 1);
    gui.queue.ExecutePending();
    EXPECT_EQ(listener.calls, 2);
}

TEST(YEqBandParameters, SynchronisingOneTargetSnapsEveryBand)
{
    YEqGraphModel eq;
    eq.SetBandCount(3);
    eq.RegisterBandParameters(YString());
    eq.UpdateBands(false);
    for (int32_t k = 0; k < 3; ++k) eq.Bands()[k].X = 2.0 + k * 0.5, eq.Bands()[k].Y = k;
    eq.BandParameters(1).Q.ResetTarget();
    for (int32_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(eq.Bands()[k].AppliedX, 2.0 + k * 0.5);
        EXPECT_EQ(eq.Bands()[k].AppliedY, k);
    }
}

TEST(YEqBandParameters, QualityTextsAndTypedValues)
{
    YEqBandParameterQuality q;
    EXPECT_EQ(Utf8(q.NormalizedToText(0.9)), "0.57");
    EXPECT_EQ(Utf8(q.NormalizedToText(0.8746168546108438)), "0.71");
    struct Case
    {
        const char* text;
        double position;
        double tolerance;
    } cases[] = {
        {"0.71", 0.8741, 1e-4},
        {"20", 0.0, 0.0},
        {"0.01", 1.0, 0.0},  // below 0.05: the widest band
        {"25", 0.0, 0.0},    // above 20: the narrowest band, not a mirrored Q of 15
        {"0.05", 1.0, 1e-12},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(q.TextToNormalized(YString::FromCString(c.text)), c.position, c.tolerance) << c.text;
        q.Value().Set(0.5);
        q.Value().ParseText(YString::FromCString(c.text));
        EXPECT_NEAR(q.Value().Get(), c.position, c.tolerance) << c.text;
    }
}

namespace
{
class AutomationList : public YParameterAutomationList
{
public:
    void AddAutomationParameter(YParameter& parameter, const YString& group) override
    {
        entries.push_back(Utf8(group) + ": " + Utf8(parameter.GetId()));
    }
    std::vector<std::string> entries;
};
}  // namespace

TEST(YEqBandParameters, AutomationListingNamesEachBand)
{
    for (const char* name : {"", "Side chain"})
    {
        YEqGraphModel eq;
        eq.SetBandCount(2);
        eq.RegisterBandParameters(YString::FromCString(name));
        eq.UpdateBands(false);
        AutomationList list;
        eq.AddAutomationParameters(list);
        ASSERT_EQ(list.entries.size(), 14u);
        const std::string prefix = *name ? std::string(name) + " - " : std::string();
        EXPECT_EQ(list.entries[0], prefix + "EQ 1: Enable 1");
        EXPECT_EQ(list.entries[13], prefix + "EQ 2: Harmonics semitones 2");
    }
}
}  // namespace eq_band_parameters_test
