// The instance's own parts: the built-in parameters, the parameter list and the ramps that reach
// it, the bank of instance events and their forwarding from inner instances, bus names, the
// editor requests, the block accumulators, side outputs and auto gain.
#include "PluginTestFixtures.h"

#include "core/YCriticalSection.h"
#include "dsp/YAutoGainControl.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

namespace audio_plugin_instance_test
{
using namespace plugin_test;

namespace
{
double Rms(const std::vector<float>& v, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < v.size(); ++i) sum += double(v[i]) * v[i];
    return std::sqrt(sum / double(v.size() - from));
}
}  // namespace

// ---- built-in parameters --------------------------------------------------------------------

TEST_F(PluginFixture, BuiltInsAreParametersOutsideTheList)
{
    YAudioPlugin& p = *plugin;
    EXPECT_TRUE(p.GetOversamplingParameter().GetName(false) == YString("Oversampling (normal)"));
    EXPECT_TRUE(p.GetOfflineOversamplingParameter().GetName(false) == YString("Oversampling (offline)"));
    EXPECT_TRUE(p.GetHQOversamplingParameter().GetName(false) == YString("HQ oversampling"));
    EXPECT_TRUE(p.GetBypassParameter().GetName(false) == YString("Bypass"));
    for (YParameterMenu* menu : {&p.GetOversamplingParameter(), &p.GetOfflineOversamplingParameter()})
    {
        EXPECT_EQ(menu->GetStepCount(), 15);
        EXPECT_TRUE(menu->Value().GetItemText(0) == YString("1x"));
        EXPECT_TRUE(menu->Value().GetItemText(8) == YString("16x"));
        EXPECT_TRUE(menu->Value().GetItemText(14) == YString("1024x"));
        EXPECT_EQ(menu->Value().Get(), 0);
    }
    EXPECT_TRUE(p.GetHQOversamplingParameter().Get());
    EXPECT_TRUE(p.GetHQOversamplingParameter().GetDefault());
    EXPECT_FALSE(p.GetBypassParameter().Get());
    // Bypass reaches hosts through the adapters' own bypass, not as a host-visible row.
    EXPECT_FALSE(p.GetBypassParameter().HasOption(YParameterBase::kOptionAutomatable));
    // Only what the instance registered is in its list.
    ASSERT_EQ(p.GetParameterCount(), 1);
    EXPECT_EQ(p.GetParameter(0), &plugin->level);
    EXPECT_EQ(p.GetParameter(0)->GetOwner(), static_cast<YParameterOwner*>(&p));
}

TEST_F(PluginFixture, BuiltInParameterChangesDriveTheSetUp)
{
    plugin->useOversampler = true;
    plugin->oversamplerLatency = 12;
    Start();
    const size_t reports = adapter.latencies.size();
    // An edit of the menu's value, announced as the editor does.
    plugin->GetOversamplingParameter().SetNormalized(plugin->GetOversamplingParameter().Value().NormalizedOf(3));
    plugin->GetOversamplingParameter().SetChanged(true, false, false);
    EXPECT_EQ(plugin->GetOversamplingFactor(), 4);
    EXPECT_EQ(plugin->GetProcessingSampleRate(), 4 * 48000.0);
    ASSERT_GT(adapter.latencies.size(), reports);
    EXPECT_EQ(adapter.latencies.back(), 12);
    // The offline menu does not set up while rendering in real time.
    const size_t before = adapter.latencies.size();
    plugin->SetOfflineOversamplingIndex(9);
    EXPECT_EQ(adapter.latencies.size(), before);
    EXPECT_EQ(plugin->GetOversamplingFactor(), 4);
    // The HQ switch sets up again.
    plugin->GetHQOversamplingParameter().SetNormalized(0.0);
    EXPECT_FALSE(plugin->IsHQOversampling());
    EXPECT_GT(adapter.latencies.size(), before);
    // Bypass: the parameter and what the path reads agree.
    plugin->SetBypass(true);
    EXPECT_TRUE(plugin->GetBypassParameter().Get());
    EXPECT_TRUE(plugin->IsBypassed());
    plugin->GetBypassParameter().SetNormalized(0.0);
    EXPECT_FALSE(plugin->IsBypassed());
}

TEST_F(PluginFixture, FirstSetUpChoosesOversamplingOnceForHighRates)
{
    // The choice looks at the processing rate known before the set-up (a child's parent rate).
    YAudioPluginDescriptor d;
    GainPlugin parent(d), child(d);
    child.useOversampler = true;
    parent.SetSampleRate(96000.0);
    parent.Setup();
    child.Initialize();
    child.ChooseOversamplingAtFirstSetup();
    parent.CopySetupTo(&child, true);
    EXPECT_EQ(child.GetOversamplingIndex(), 1);
    EXPECT_EQ(child.GetOfflineOversamplingIndex(), 1);
    EXPECT_EQ(child.GetOversamplingFactor(), 2);
    // Later set-ups keep what the user chose.
    child.SetOversamplingIndex(0);
    child.Setup();
    EXPECT_EQ(child.GetOversamplingIndex(), 0);
}

TEST_F(PluginFixture, ARampReachesTheInstancesOwnParameter)
{
    plugin->SetSleepOnSilence(false);
    Start();
    YParameterEdit* ramp = plugin->GetParameterEdits().Add(&plugin->level, 0, false);
    ramp->AddPoint(0, 0.0);
    ramp->AddPoint(256, 1.0);
    const int32_t applied = plugin->applyCount;
    Block b(512);
    Run(b);
    EXPECT_EQ(plugin->pieces, (std::vector<int32_t>{256, 256}));
    EXPECT_NEAR(plugin->level.GetTargetNormalized(), 1.0, 1e-12);
    // The parameter marks its owner: the second piece recomputes the processing state.
    EXPECT_EQ(plugin->applyCount, applied + 1);
    EXPECT_FALSE(plugin->IsParameterUpdatePending());
}

// ---- instance events ------------------------------------------------------------------------

TEST_F(PluginFixture, InitializeRebuildsTheTableOnceWithNotification)
{
    EXPECT_EQ(plugin->rebuildCount, 2);
    EXPECT_EQ(plugin->notifiedRebuildCount, 1);
    EXPECT_EQ(plugin->GetBusy(), 0);
    EXPECT_EQ(plugin->GetConfigurationByte(2) & 0x01, 0x01);
}

TEST_F(PluginFixture, InstanceEventsRunTheirHandlers)
{
    Start();
    const int32_t resets = plugin->resetCount;
    EXPECT_TRUE(plugin->FireInstanceEvent(YAudioPluginBase::kEventParametersCleared));
    EXPECT_EQ(plugin->clearCount, 1);
    EXPECT_EQ(plugin->resetCount, resets + 1);
    plugin->FireInstanceEvent(YAudioPluginBase::kEventParameterListChanged);
    EXPECT_EQ(plugin->rebuildCount, 3);
    plugin->SetConfiguredMaxBlockSize(100);
    plugin->FireInstanceEvent(YAudioPluginBase::kEventBlockSizeChanged);
    EXPECT_EQ(plugin->GetEffectiveMaxBlockSize(), 100);
    plugin->FireInstanceEvent(YAudioPluginBase::kEventLatencyChanged, 1);
    EXPECT_EQ(plugin->GetLatencyCheckCountdown(), 12000);
    plugin->FireInstanceEvent(YAudioPluginBase::kEventLatencyChanged, 0);
    EXPECT_EQ(plugin->GetLatencyCheckCountdown(), 0);
    plugin->FireInstanceEvent(YAudioPluginBase::kEventCommand, 0x1234);
    EXPECT_EQ(plugin->commands, (std::vector<std::pair<int32_t, int32_t>>{{0x34, 0x12}}));
    // Events 7 and 9 have no handler of their own.
    EXPECT_FALSE(plugin->FireInstanceEvent(7));
}

TEST(YAudioPluginInner, InnerEventsReachTheOuter)
{
    YAudioPluginDescriptor d;
    GainPlugin outer(d), quiet(d), loud(d);
    outer.Initialize();
    outer.SetSampleRate(48000.0);
    outer.AttachInner(&quiet, false);
    outer.AttachInner(&loud, true);
    EXPECT_EQ(quiet.GetChannelMode(), YAudioPlugin::kModeSurround);

    const int32_t rebuilds = outer.rebuildCount;
    quiet.FireInstanceEvent(YAudioPluginBase::kEventParametersCleared);
    EXPECT_EQ(quiet.clearCount, 1);
    EXPECT_EQ(outer.clearCount, 1);
    quiet.FireInstanceEvent(YAudioPluginBase::kEventParameterListChanged);
    EXPECT_EQ(outer.rebuildCount, rebuilds + 1);
    outer.SetConfiguredMaxBlockSize(77);
    quiet.FireInstanceEvent(YAudioPluginBase::kEventBlockSizeChanged);
    EXPECT_EQ(outer.GetEffectiveMaxBlockSize(), 77);
    // Latency changes travel only where the attachment asked for it.
    quiet.FireInstanceEvent(YAudioPluginBase::kEventLatencyChanged, 1);
    EXPECT_EQ(outer.GetLatencyCheckCountdown(), -1);
    loud.FireInstanceEvent(YAudioPluginBase::kEventLatencyChanged, 1);
    EXPECT_EQ(outer.GetLatencyCheckCountdown(), 12000);
}

TEST(YAudioPluginInner, AttachmentFollowsTheOutersOptionBytes)
{
    YAudioPluginDescriptor d;
    struct Case
    {
        uint8_t outerOptionByte1;
        int32_t innerInputBuses;
        int32_t midiChildren;
    };
    // Bit 4: inner instances keep their sidechain bus; bit 3: their MIDI processors are children.
    for (const Case& c : {Case{0x1E, 2, 1}, Case{0x0E, 1, 1}, Case{0x16, 2, 0}, Case{0x06, 1, 0}})
    {
        GainPlugin outer(d), inner(d);
        outer.SetOptionByte(1, c.outerOptionByte1);
        outer.SetOptionByte(0, 0xA8);
        inner.SetOptionByte(0, 0x10);
        inner.SetBusCounts(2, 1);
        outer.AttachInner(&inner, false);
        EXPECT_EQ(inner.GetInputBusCount(), c.innerInputBuses) << int(c.outerOptionByte1);
        EXPECT_EQ(outer.GetChildCount(), c.midiChildren) << int(c.outerOptionByte1);
        // Bits 3, 5 and 7 come from the outer; bit 4 only where the inner had it (the outer's
        // is clear here).
        EXPECT_EQ(inner.GetOptionByte(0), 0xA8);
    }
}

// ---- small operations -----------------------------------------------------------------------

TEST(YAudioPluginNames, BusNames)
{
    YAudioPluginDescriptor d;
    GainPlugin p(d);
    struct Case
    {
        int32_t inputs, outputs, bus;
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{1, 1, 0, "In", "Out"}, Case{2, 1, 0, "In", "Out"}, Case{2, 1, 1, "Sidechain", "Out"},
                          Case{3, 2, 2, "In 3", "Out 3"}, Case{0, 3, 0, "In 1", "Out 1"}})
    {
        p.SetBusCounts(c.inputs, c.outputs);
        EXPECT_TRUE(p.GetInputBusName(c.bus) == YString::FromCString(c.in)) << c.in;
        EXPECT_TRUE(p.GetOutputBusName(c.bus) == YString::FromCString(c.out)) << c.out;
    }
}

TEST_F(PluginFixture, ARelayoutAbsorbsAPendingRefresh)
{
    plugin->RequestEditorRefresh();
    plugin->RequestEditorRelayout();
    plugin->ProcessUpdate();
    EXPECT_EQ(plugin->relayoutCount, 1);
    EXPECT_EQ(plugin->refreshCount, 0);
    plugin->RequestEditorRefresh();
    plugin->ProcessUpdate();
    plugin->ProcessUpdate();
    EXPECT_EQ(plugin->refreshCount, 1);
    // Without an editor the periodic entry does nothing.
    plugin->RequestEditorRefresh();
    plugin->UpdateEditorIfOpen();
    EXPECT_EQ(plugin->refreshCount, 1);
}

TEST_F(PluginFixture, BlockAccumulatorsAreResetBeforeEveryPiece)
{
    plugin->SetSleepOnSilence(false);
    Start();
    auto& groups = plugin->GetOptions().m_PhaseGroups;
    groups[0] = {true, 5, 1000, 3.0, 1.0, 2.0};
    groups[1] = {true, 5, 100, 3.0, 0.5, 2.0};
    Block b(512);
    Run(b);
    EXPECT_FALSE(groups[0].m_Reached);  // the piece was shorter than the limit
    EXPECT_TRUE(groups[1].m_Reached);
    for (const auto& g : groups)
    {
        EXPECT_EQ(g.m_Value, g.m_StartValue);
        EXPECT_EQ(g.m_Rate, 0.0);
        EXPECT_EQ(g.m_Count, 0);
    }
}

TEST(YAudioPluginInner, SideOutputsGoToTheOuterUnlessTheEditorHoldsTheInlineLock)
{
    YAudioPluginDescriptor d;
    GainPlugin outer(d), inner(d);
    inner.SetSideOutputFlags(YAudioPlugin::kSideOutputA);
    outer.AttachInner(&inner, false);
    inner.SetSampleRate(48000.0);
    inner.SetChannelCount(2);
    inner.Setup();
    ASSERT_EQ(inner.GetSideOutputCount(), 2);
    EXPECT_EQ(inner.GetSideOutputs()[1][100], 0.0f);
    Block b(256);
    b.Fill(0.5f);
    inner.ProcessAudio_Gate(b.inPointers.data(), b.outPointers.data(), 256, nullptr);
    EXPECT_EQ(inner.sideOutputs, (std::vector<std::pair<int32_t, int32_t>>{{2, 256}}));
    {
        HeldElsewhere editor(&inner.GetInlineLock());
        inner.ProcessAudio_Gate(b.inPointers.data(), b.outPointers.data(), 256, nullptr);
    }
    EXPECT_EQ(inner.sideOutputs.size(), 1u);
    EXPECT_EQ(b.out[0][10], 0.25f);
}

// ---- auto gain ------------------------------------------------------------------------------

TEST_F(PluginFixture, AutoGainMatchesTheOutputLoudnessToTheInput)
{
    plugin->SetSleepOnSilence(false);
    plugin->gain = 0.25f;
    plugin->SetAutoGainEnabled(true);
    Start();
    ASSERT_TRUE(plugin->IsAutoGainActive());
    Block b(480);
    std::vector<float> lastIn, lastOut;
    int64_t t = 0;
    for (int block = 0; block < 400; ++block)  // four seconds
    {
        for (int i = 0; i < 480; ++i, ++t)
            b.in[0][size_t(i)] = b.in[1][size_t(i)] = float(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * double(t) / 48000.0));
        Run(b);
        if (block >= 350)
        {
            lastIn.insert(lastIn.end(), b.in[0].begin(), b.in[0].end());
            lastOut.insert(lastOut.end(), b.out[0].begin(), b.out[0].end());
        }
    }
    EXPECT_NEAR(Rms(lastOut, 0) / Rms(lastIn, 0), 1.0, 0.05);
    EXPECT_NEAR(plugin->GetAutoGain()->GetGain(), 4.0, 0.2);
}

TEST_F(PluginFixture, AutoGainOffLeavesTheLevel)
{
    plugin->SetSleepOnSilence(false);
    Start();
    EXPECT_FALSE(plugin->IsAutoGainActive());
    EXPECT_EQ(plugin->GetAutoGain(), nullptr);
    Block b(256);
    b.Fill(0.5f);
    Run(b);
    EXPECT_EQ(b.out[0][255], 0.25f);
}
}  // namespace audio_plugin_instance_test
