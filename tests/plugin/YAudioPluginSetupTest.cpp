#include "PluginTestFixtures.h"

#include "core/YLockWait.h"
#include "plugin/YPluginClock.h"
#include "support/AllocationCounter.h"
#include "support/LockWaitCounter.h"

#include <gtest/gtest.h>

namespace audio_plugin_setup_test
{
using namespace plugin_test;

TEST_F(PluginFixture, OversamplingFactorToIndex)
{
    Start();
    struct Case
    {
        int32_t factor, index;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 3}, Case{8, 7}, Case{9, 8}, Case{12, 8},
                          Case{16, 8}, Case{17, 9}, Case{33, 10}, Case{100, 11}, Case{256, 12}, Case{512, 13},
                          Case{1024, 14}, Case{2000, 0}, Case{0, 0}})
    {
        plugin->SetOversamplingFactor(c.factor);
        EXPECT_EQ(plugin->GetOversamplingIndex(), c.index) << c.factor;
    }
}

TEST_F(PluginFixture, OfflineOversamplingTakesTheLargerFactor)
{
    Start();
    plugin->SetOversamplingIndex(3);
    plugin->SetOfflineOversamplingIndex(8);
    EXPECT_EQ(plugin->UpdateOversamplingFactor(), 4);
    plugin->SetOffline(true);
    EXPECT_EQ(plugin->UpdateOversamplingFactor(), 16);
    plugin->SetOfflineOversamplingIndex(0);
    EXPECT_EQ(plugin->UpdateOversamplingFactor(), 4);
}

TEST_F(PluginFixture, LatencyAtFourTimesWithTheOversamplersOwnLatency)
{
    plugin->useOversampler = true;
    plugin->latency = 1000;
    Start();
    plugin->SetOversamplingIndex(3);  // 4x: set-up and latency report
    EXPECT_EQ(plugin->GetOversamplingFactor(), 4);
    EXPECT_DOUBLE_EQ(plugin->GetProcessingSampleRate(), 192000.0);
    EXPECT_EQ(plugin->GetTotalLatency(), 262);
    EXPECT_EQ(adapter.GetLatency(), 262);
    EXPECT_TRUE(adapter.IsLatencyPending());
    EXPECT_EQ(plugin->GetTotalTailLength(), -1);
    // With latency reporting off the host hears 0.
    plugin->SetLatencyReporting(false);
    adapter.UpdateSetup(false);
    EXPECT_EQ(adapter.GetLatency(), 0);
}

TEST_F(PluginFixture, OversampledBlockRunsAtTheHigherRateAndTheCeilingHolds)
{
    plugin->SetSleepOnSilence(false);
    plugin->useOversampler = true;
    Start();
    plugin->SetOversamplingIndex(1);
    plugin->gain = 2.0f;
    Block b(128);
    b.Fill(0.4f);
    Run(b);
    EXPECT_EQ(plugin->pieces.back(), 256);
    EXPECT_FLOAT_EQ(b.out[0][50], 0.8f);
    plugin->SetOutputCeiling(0.5);
    Run(b);
    EXPECT_FLOAT_EQ(b.out[0][50], 0.5f);
    // Without oversampling the ceiling does not apply.
    plugin->SetOversamplingIndex(0);
    Run(b);
    EXPECT_FLOAT_EQ(b.out[0][50], 0.8f);
}

TEST_F(PluginFixture, DefaultOversamplerRoundTripsDirectCurrent)
{
    plugin->SetSleepOnSilence(false);
    plugin->realOversampler = true;
    plugin->SetHQOversampling(false);
    Start(44100.0);
    plugin->SetOversamplingIndex(1);
    EXPECT_EQ(plugin->GetTotalLatency(), 0);  // the IIR filters add none
    Block b(256);
    b.Fill(1.0f);
    for (int i = 0; i < 40; ++i) Run(b);
    EXPECT_EQ(plugin->pieces.back(), 512);
    EXPECT_NEAR(b.out[0][255], 0.5f, 1e-3f);
    EXPECT_NEAR(b.out[1][100], 0.5f, 1e-3f);
    // Linear-phase filters at 44.1 kHz add 768 host samples, which reach the host.
    plugin->SetHQOversampling(true);
    EXPECT_EQ(plugin->GetTotalLatency(), 768);
    EXPECT_EQ(adapter.GetLatency(), 768);
}

TEST_F(PluginFixture, MusicalPositionMovesBackByTheLatency)
{
    plugin->SetSleepOnSilence(false);
    plugin->latency = 512;
    Start();
    YTransportInfo& t = adapter.GetTransport();
    t.m_Tempo = 120.0;
    t.m_MusicalPosition = 10.0;
    t.m_Numerator = 3;
    Block b(64);
    Run(b);
    EXPECT_NEAR(plugin->GetTransport().m_MusicalPosition, 10.0 - 512.0 * 120.0 / (60.0 * 48000.0), 1e-12);
    EXPECT_EQ(plugin->GetTransport().m_BarStart, 9.0);
    // The adapter's own transport is left as it was.
    EXPECT_EQ(t.m_MusicalPosition, 10.0);
}

TEST_F(PluginFixture, UnknownTransportAdvancesByTheBlock)
{
    plugin->SetSleepOnSilence(false);
    Start();
    Block b(480);
    Run(b);
    EXPECT_EQ(plugin->GetTransport().m_Tempo, 120.0);
    EXPECT_EQ(plugin->GetTransport().m_MusicalPosition, 0.0);
    Run(b);
    EXPECT_NEAR(plugin->GetTransport().m_MusicalPosition, 0.02, 1e-12);
    adapter.GetTransport().m_Tempo = 90.0;
    Run(b);
    adapter.GetTransport().m_Tempo = -1.0;
    Run(b);
    EXPECT_EQ(plugin->GetTransport().m_Tempo, 90.0);
    // A jump of more than two quarter notes is flagged for one block.
    adapter.GetTransport().m_MusicalPosition = 40.0;
    Run(b);
    EXPECT_TRUE(plugin->GetTransport().m_State & YTransportInfo::kPositionJumped);
    adapter.GetTransport().m_MusicalPosition = 40.01;
    Run(b);
    EXPECT_FALSE(plugin->GetTransport().m_State & YTransportInfo::kPositionJumped);
}

TEST(YAudioPluginLimits, BlockSizeCapTable)
{
    struct Case
    {
        int32_t configured, channels, effective;
    };
    YAudioPluginDescriptor d;
    GainPlugin p(d);
    p.SetMaximumChannelCount(64);
    p.Initialize();
    p.SetSampleRate(48000.0);
    p.SetChannelMode(12);
    for (const Case& c : {Case{4096, 8, 512}, Case{4096, 7, 4096}, Case{4096, 15, 512}, Case{4096, 16, 256},
                          Case{4096, 31, 256}, Case{4096, 32, 128}, Case{64, 40, 64}, Case{0, 1, 1}, Case{-5, 1, 1}})
    {
        p.SetConfiguredMaxBlockSize(c.configured);
        p.SetAmbisonicOrder(7, c.channels);
        p.SetChannelCount(c.channels);
        p.Setup();
        ASSERT_EQ(p.GetChannelCountInUse(), c.channels);
        EXPECT_EQ(p.GetEffectiveMaxBlockSize(), c.effective) << c.configured << " " << c.channels;
    }
}

TEST(YAudioPluginLimits, ChannelModesAndMinimum)
{
    YAudioPluginDescriptor d;
    GainPlugin p(d);
    p.SetMaximumChannelCount(64);
    p.Initialize();
    p.SetSampleRate(48000.0);
    // Ambisonics order index 2 on a 20-channel host: 16 channels processed.
    p.SetChannelMode(12);
    p.SetAmbisonicOrder(2, 10);
    p.SetChannelCount(20);
    p.Setup();
    EXPECT_EQ(p.GetChannelsProcessed(), 16);
    p.SetAmbisonicOrder(7, 10);
    p.Setup();
    EXPECT_EQ(p.GetChannelsProcessed(), 10);
    // A mono host in mode 0.
    p.SetChannelMode(0);
    p.SetChannelCount(1);
    p.Setup();
    EXPECT_EQ(p.GetProcessingChannelCount(), 1);
    EXPECT_EQ(p.GetChannelCountInUse(), 1);
    p.SetMinimumChannelCount(1);
    EXPECT_EQ(p.ClampChannelCount(0), 1);
    EXPECT_EQ(p.ClampChannelCount(6), 6);
}

TEST_F(PluginFixture, HostWithNoChannelsGetsTheMinimum)
{
    adapter.SetSampleRate(48000.0);
    adapter.SetChannelCounts(0, 0);
    adapter.UpdateSetup(false);
    EXPECT_EQ(plugin->GetChannelCount(), 1);
    EXPECT_EQ(plugin->GetProcessingChannelCount(), 1);
    EXPECT_EQ(plugin->GetChannelCountInUse(), 1);
}

TEST_F(PluginFixture, SampleRateAndSetUpGuards)
{
    EXPECT_TRUE(adapter.SetSampleRate(44100.0));
    EXPECT_FALSE(adapter.SetSampleRate(44100.0));
    EXPECT_TRUE(adapter.SetChannelCounts(2, 2));
    EXPECT_FALSE(adapter.SetChannelCounts(2, 2));
    // A rate below 1 never sets up.
    YAudioPluginDescriptor d;
    GainPlugin p(d);
    p.Setup();
    EXPECT_EQ(p.GetProcessingSampleRate(), 0.0);
}

TEST_F(PluginFixture, DeferredLatencyCheckReachesTheHost)
{
    plugin->SetSleepOnSilence(false);
    plugin->withEditor = true;
    ASSERT_NE(plugin->CreateEditor(), nullptr);
    plugin->SetEditorOpen(true);
    Start();
    EXPECT_EQ(adapter.GetLatency(), 0);
    plugin->latency = 256;
    plugin->OnLatencyChanged(true);  // a quarter second later
    Block b(4800);
    Run(b);
    Run(b);
    EXPECT_EQ(adapter.GetLatency(), 0);
    {
        // The audio thread only hands the work on: no wait, no allocation.
        LockWaitCounter waits;
        AllocationCounter allocations;
        Run(b);
        EXPECT_EQ(waits.Count(), 0);
        EXPECT_EQ(allocations.Count(), 0);
    }
    // The block that finds the quarter second past hands the re-check (new latency buffers) to the
    // instance's worker, and none is pending afterwards; the worker only flags the report.
    plugin->WaitForDeferredWork();
    EXPECT_EQ(plugin->GetStoredLatency(), 256);
    EXPECT_LT(plugin->GetLatencyCheckCountdown(), 0);
    EXPECT_EQ(adapter.GetLatency(), 0);
    EXPECT_TRUE(adapter.IsLatencyPending());

    // The UI thread's next tick (here: this thread) tells the host, once.
    const size_t before = adapter.latencies.size();
    adapter.OnTimer();
    adapter.OnTimer();
    EXPECT_EQ(adapter.GetLatency(), 256);
    ASSERT_EQ(adapter.latencies.size(), before + 1);
    EXPECT_EQ(adapter.latencies.back(), 256);
    EXPECT_EQ(adapter.latencyThreads.back(), std::this_thread::get_id());
    EXPECT_FALSE(adapter.IsLatencyPending());
}

// A set-up asked for on the audio thread waits for the worker, which runs it with the latency
// re-check; asked for elsewhere it runs at once.
TEST_F(PluginFixture, AnAskedSetUpLeavesTheAudioThread)
{
    plugin->SetSleepOnSilence(false);
    Start();
    Block b(480);
    Run(b);
    const int32_t before = plugin->resetCount;
    plugin->latencyAfterReset = 128;
    {
        YRealTimeScope audio;
        LockWaitCounter waits;
        AllocationCounter allocations;
        plugin->RequestSetup();
        EXPECT_EQ(waits.Count(), 0);
        EXPECT_EQ(allocations.Count(), 0);
        EXPECT_EQ(plugin->resetCount, before);
    }
    plugin->WaitForDeferredWork();
    EXPECT_EQ(plugin->resetCount, before + 1);
    // The latency-changed event armed the re-check, which the next block hands on.
    EXPECT_EQ(plugin->GetLatencyCheckCountdown(), 0);
    Run(b);
    plugin->WaitForDeferredWork();
    EXPECT_EQ(plugin->GetStoredLatency(), 128);

    EXPECT_LT(plugin->GetLatencyCheckCountdown(), 0);
    // At once off the audio thread; the latency stayed, so no re-check is armed.
    plugin->RequestSetup();
    EXPECT_EQ(plugin->resetCount, before + 2);
    EXPECT_LT(plugin->GetLatencyCheckCountdown(), 0);
}

// Without an open editor nothing ticks on the host's UI thread: the worker tells the host itself,
// so that the host never runs on with the old latency.
TEST_F(PluginFixture, WithoutAnEditorTheWorkerReportsTheLatency)
{
    plugin->SetSleepOnSilence(false);
    Start();
    plugin->latency = 256;
    plugin->OnLatencyChanged(false);
    Block b(4800);
    const size_t before = adapter.latencies.size();
    Run(b);
    plugin->WaitForDeferredWork();
    EXPECT_EQ(adapter.GetLatency(), 256);
    ASSERT_EQ(adapter.latencies.size(), before + 1);
    EXPECT_NE(adapter.latencyThreads.back(), std::this_thread::get_id());
    EXPECT_FALSE(adapter.IsLatencyPending());
    adapter.OnTimer();
    EXPECT_EQ(adapter.latencies.size(), before + 1);
}

namespace
{
uint64_t g_Now = 1000;
uint64_t FakeNow() { return g_Now; }
}  // namespace

TEST_F(PluginFixture, OpenGestureEndsAfterASecond)
{
    const YPluginClock::Source previous = YPluginClock::SetSource(&FakeNow);
    adapter.TouchAutomationKind(5, 0);
    adapter.TouchAutomationKind(5, 0);  // refreshes, does not begin again
    EXPECT_EQ(adapter.begun, (std::vector<int32_t>{5}));
    g_Now += 1000;
    adapter.OnTimer();
    EXPECT_EQ(adapter.GetOpenGestureCount(), 1);
    g_Now += 1;
    adapter.OnTimer();
    EXPECT_EQ(adapter.ended, (std::vector<int32_t>{5}));
    EXPECT_EQ(adapter.GetOpenGestureCount(), 0);
    YPluginClock::SetSource(previous);
}

TEST(YAudioPluginInner, InnerInstanceUsesReaderWriterLocksAndForwardsLatency)
{
    YAudioPluginDescriptor d;
    GainPlugin outer(d), inner(d);
    outer.SetSampleRate(48000.0);
    outer.Setup();
    YAudioPlugin::AttachInnerLocks(&inner);
    EXPECT_TRUE(inner.HasReadWriteLocks());
    outer.AttachInner(&inner, true);
    EXPECT_EQ(inner.GetOuter(), &outer);
    EXPECT_EQ(inner.GetProcessingOptions(), outer.GetProcessingOptions());
    EXPECT_EQ(outer.GetChildCount(), 1);
    inner.SetSampleRate(48000.0);
    inner.latency = 10;
    inner.SetupAndUpdateLatency();
    EXPECT_EQ(outer.GetLatencyCheckCountdown(), 0);
    // A child instance runs at its parent's processing rate.
    GainPlugin child(d);
    outer.CopySetupTo(&child, true);
    EXPECT_EQ(child.GetSampleRate(), 48000.0);
    EXPECT_EQ(child.GetProcessingSampleRate(), 48000.0);
    inner.Uninitialize();
    EXPECT_EQ(outer.GetChildCount(), 0);
}
}  // namespace audio_plugin_setup_test
