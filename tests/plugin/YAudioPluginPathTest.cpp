#include "PluginTestFixtures.h"

#include "core/YCriticalSection.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

namespace audio_plugin_path_test
{
using namespace plugin_test;

namespace
{
float MaxAbs(const std::vector<float>& v)
{
    float m = 0.0f;
    for (float x : v) m = std::max(m, std::fabs(x));
    return m;
}
}  // namespace

// ---- the gate -------------------------------------------------------------------------------

TEST_F(PluginFixture, GatePassesThroughWhileTheProcessingLockIsHeld)
{
    Start();
    Block b(256);
    for (int i = 0; i < 256; ++i) b.in[0][size_t(i)] = b.in[1][size_t(i)] = float(i) / 256.0f;
    Run(b);
    EXPECT_FLOAT_EQ(b.out[0][100], 0.5f * 100.0f / 256.0f);
    const size_t processed = plugin->pieces.size();
    {
        HeldElsewhere editor(plugin->GetProcessingLock());
        Run(b);
    }
    EXPECT_EQ(plugin->pieces.size(), processed);
    EXPECT_EQ(b.out[0], b.in[0]);
    EXPECT_EQ(b.out[1], b.in[1]);
}

TEST_F(PluginFixture, GateSilencesAnInstanceWithoutInputsWhileLocked)
{
    plugin->SetBusCounts(0, 1);
    Start();
    Block b(128);
    std::fill(b.out[0].begin(), b.out[0].end(), 3.0f);
    HeldElsewhere state(plugin->GetProcessingLock());
    Run(b);
    EXPECT_EQ(MaxAbs(b.out[0]), 0.0f);
}

TEST_F(PluginFixture, OutputsAreClampedAndHugeFirstSamplesSilenceTheChannel)
{
    plugin->SetSleepOnSilence(false);
    Start();
    plugin->gain = 1e6f;
    Block b(64);
    b.Fill(1.0f);
    Run(b);
    EXPECT_EQ(b.out[0][10], 100000.0f);
    EXPECT_EQ(b.out[1][63], 100000.0f);
    // A first sample beyond the limit silences that input channel for the block.
    plugin->gain = 1.0f;
    b.Fill(0.25f);
    b.in[1][0] = 200000.0f;
    Run(b);
    EXPECT_EQ(MaxAbs(b.in[1]), 0.0f);
    EXPECT_EQ(MaxAbs(b.out[1]), 0.0f);
    EXPECT_EQ(b.out[0][5], 0.25f);
}

// ---- channels -------------------------------------------------------------------------------

TEST_F(PluginFixture, MonoHostFeedsBothChannels)
{
    Start(48000.0, 1, 2);
    Block b(64);
    std::fill(b.in[0].begin(), b.in[0].end(), 0.5f);
    b.ResetPointers();
    b.inPointers[1] = nullptr;
    adapter.ProcessAudio(b.inPointers.data(), b.outPointers.data(), 64);
    EXPECT_EQ(b.inPointers[1], b.inPointers[0]);
    EXPECT_EQ(b.out[0][7], 0.25f);
    EXPECT_EQ(b.out[1][7], 0.25f);
}

TEST_F(PluginFixture, MissingChannelTakesItsNeighbour)
{
    Start(48000.0, 2, 2);
    Block b(64);
    std::fill(b.in[0].begin(), b.in[0].end(), 1.0f);
    b.ResetPointers();
    b.inPointers[1] = nullptr;
    b.outPointers[1] = nullptr;
    adapter.ProcessAudio(b.inPointers.data(), b.outPointers.data(), 64);
    EXPECT_EQ(b.inPointers[1], b.in[0].data());
    EXPECT_EQ(b.outPointers[1], b.out[0].data());
    // A missing first output gives the whole block up.
    b.ResetPointers();
    b.outPointers[0] = nullptr;
    const size_t before = plugin->pieces.size();
    adapter.ProcessAudio(b.inPointers.data(), b.outPointers.data(), 64);
    EXPECT_EQ(plugin->pieces.size(), before);
}

// ---- sleep on silence -----------------------------------------------------------------------

TEST_F(PluginFixture, SilenceAndTailPutTheInstanceToSleepAndATinySampleWakesIt)
{
    plugin->sleepTail = 4800;
    Start();
    Block b(480);
    b.Fill(0.1f);
    EXPECT_TRUE(plugin->IsSleeping());
    Run(b);
    EXPECT_FALSE(plugin->IsSleeping());
    b.Fill(0.0f);
    const int64_t start = plugin->processedSamples;
    for (int i = 0; i < 400 && !plugin->IsSleeping(); ++i) Run(b);
    ASSERT_TRUE(plugin->IsSleeping());
    // Two seconds of silence, then the tail; the block that ends the wait is the last one.
    EXPECT_EQ(plugin->processedSamples - start, 2 * 48000 + 4800);
    const int64_t asleep = plugin->processedSamples;
    Run(b);
    Run(b);
    EXPECT_EQ(plugin->processedSamples, asleep);
    b.in[0][300] = 1e-8f;
    Run(b);
    EXPECT_FALSE(plugin->IsSleeping());
    EXPECT_EQ(plugin->processedSamples, asleep + 480);
}

TEST_F(PluginFixture, QueuedMIDIWakesASleepingInstance)
{
    Start();
    Block b(256);
    ASSERT_TRUE(plugin->IsSleeping());
    const uint8_t on[4] = {0x90, 60, 100, 1};
    plugin->ScheduleMIDIEvent(0, on);
    Run(b);
    EXPECT_EQ(plugin->notes.size(), 1u);
}

// ---- event split ----------------------------------------------------------------------------

TEST_F(PluginFixture, EventsCutTheBlockAtTheirOffsets)
{
    plugin->SetSleepOnSilence(false);
    Start();
    Block b(512);
    const uint8_t a[4] = {0x90, 60, 100, 1}, c[4] = {0x90, 62, 100, 1}, e[4] = {0x90, 64, 100, 1};
    plugin->ScheduleMIDIEvent(0, a);
    plugin->ScheduleMIDIEvent(200, e);
    plugin->ScheduleMIDIEvent(0, c);
    Run(b);
    EXPECT_EQ(plugin->pieces, (std::vector<int32_t>{200, 312}));
    ASSERT_EQ(plugin->notes.size(), 3u);
    // Both events at 0 before the first piece, in queue order; the third before the second.
    EXPECT_EQ(plugin->notes[0].note, 60);
    EXPECT_EQ(plugin->notes[0].piece, 0);
    EXPECT_EQ(plugin->notes[1].note, 62);
    EXPECT_EQ(plugin->notes[1].piece, 0);
    EXPECT_EQ(plugin->notes[2].note, 64);
    EXPECT_EQ(plugin->notes[2].piece, 1);
}

TEST_F(PluginFixture, EventBeyondTheBlockStaysQueued)
{
    plugin->SetSleepOnSilence(false);
    Start();
    Block b(512);
    const uint8_t a[4] = {0x90, 60, 100, 1};
    plugin->ScheduleMIDIEvent(700, a);
    Run(b);
    EXPECT_EQ(plugin->pieces, (std::vector<int32_t>{512}));
    ASSERT_EQ(plugin->GetScheduledMIDIEventCount(), 1);
    EXPECT_EQ(plugin->GetScheduledMIDIEvent(0).m_Offset, 188);
    Run(b);
    EXPECT_EQ(plugin->pieces, (std::vector<int32_t>{512, 188, 324}));
    EXPECT_EQ(plugin->GetScheduledMIDIEventCount(), 0);
}

TEST_F(PluginFixture, SmoothRampRunsInModulationPieces)
{
    plugin->SetSleepOnSilence(false);
    plugin->GetOptions().m_ModulationBlockSize = 64;
    Start();
    RecordingTarget target;
    YParameterEdit* ramp = plugin->GetParameterEdits().Add(&target, 0, true);
    ramp->AddPoint(0, 0.0);
    ramp->AddPoint(256, 1.0);
    Block b(512);
    Run(b);
    EXPECT_EQ(plugin->pieces, std::vector<int32_t>(8, 64));
    ASSERT_GE(target.values.size(), 5u);
    EXPECT_EQ(std::vector<double>(target.values.begin(), target.values.begin() + 5),
              (std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0}));
    EXPECT_EQ(target.values.back(), 1.0);
    EXPECT_TRUE(plugin->GetParameterEdits().IsEmpty());
}

TEST_F(PluginFixture, PlainRampCutsTheBlockAtItsPoint)
{
    plugin->SetSleepOnSilence(false);
    Start();
    RecordingTarget target;
    YParameterEdit* ramp = plugin->GetParameterEdits().Add(&target, 0, false);
    ramp->AddPoint(0, 0.0);
    ramp->AddPoint(256, 1.0);
    Block b(512);
    Run(b);
    EXPECT_EQ(plugin->pieces, (std::vector<int32_t>{256, 256}));
    ASSERT_GE(target.values.size(), 2u);
    EXPECT_EQ(target.values[0], 0.0);
    EXPECT_EQ(target.values[1], 1.0);
}

TEST_F(PluginFixture, MIDISentDuringAPieceReachesTheHostAtItsBlockOffset)
{
    plugin->SetSleepOnSilence(false);
    Start();
    const uint8_t a[4] = {0x90, 60, 100, 1};
    plugin->ScheduleMIDIEvent(100, a);
    plugin->ScheduleMIDIEvent(300, a);
    plugin->sendInPiece = 2;  // the third piece starts at 300
    plugin->sendAtOffset = 5;
    Block b(512);
    Run(b);
    EXPECT_EQ(plugin->pieces, (std::vector<int32_t>{100, 200, 212}));
    EXPECT_EQ(adapter.midiOffsets, (std::vector<int32_t>{305}));
}

// ---- bypass and limiter ---------------------------------------------------------------------

TEST_F(PluginFixture, BypassCrossfadesOverFiftyMilliseconds)
{
    plugin->SetSleepOnSilence(false);
    Start();
    Block b(512);
    b.Fill(1.0f);
    Run(b);
    plugin->SetBypass(true);
    std::vector<float> out;
    for (int i = 0; i < 6; ++i)
    {
        Run(b);
        out.insert(out.end(), b.out[0].begin(), b.out[0].end());
    }
    // Wet 0.5 fades to dry 1.0: the weight reaches 0 after 2400 samples at 48 kHz.
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_LT(out[2398], 1.0f);
    EXPECT_FLOAT_EQ(out[2400], 1.0f);
    for (size_t i = 1; i < 2400; ++i) EXPECT_GE(out[i], out[i - 1]) << i;
    // Settled without latency: the instance no longer processes.
    const size_t pieces = plugin->pieces.size();
    Run(b);
    EXPECT_EQ(plugin->pieces.size(), pieces);
    EXPECT_EQ(b.out[0], b.in[0]);
    // And back.
    plugin->SetBypass(false);
    out.clear();
    for (int i = 0; i < 6; ++i)
    {
        Run(b);
        out.insert(out.end(), b.out[0].begin(), b.out[0].end());
    }
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[2400], 0.5f);
}

TEST_F(PluginFixture, BypassIsImmediateWithoutSmartBypass)
{
    plugin->SetSleepOnSilence(false);
    plugin->SetSmartBypass(false);
    Start();
    Block b(256);
    b.Fill(0.8f);
    Run(b);
    plugin->SetBypass(true);
    Run(b);
    EXPECT_EQ(b.out[0], b.in[0]);
    EXPECT_EQ(b.out[1], b.in[1]);
}

TEST_F(PluginFixture, BypassWithLatencyDelaysTheDrySignalAndKeepsProcessing)
{
    plugin->SetSleepOnSilence(false);
    plugin->latency = 64;
    Start();
    EXPECT_EQ(adapter.GetLatency(), 64);
    plugin->SetBypass(true);
    std::vector<float> in, out;
    Block b(500);
    for (int block = 0; block < 8; ++block)
    {
        for (int i = 0; i < 500; ++i) b.in[0][size_t(i)] = b.in[1][size_t(i)] = float(block * 500 + i + 1);
        in.insert(in.end(), b.in[0].begin(), b.in[0].end());
        const size_t pieces = plugin->pieces.size();
        Run(b);
        EXPECT_GT(plugin->pieces.size(), pieces);
        out.insert(out.end(), b.out[0].begin(), b.out[0].end());
    }
    // After the crossfade the output is the input delayed by the latency.
    for (size_t i = 2400; i < out.size(); ++i) ASSERT_EQ(out[i], in[i - 64]) << i;
}

TEST_F(PluginFixture, LimiterHoldsTheOutputBelowItsThreshold)
{
    plugin->SetSleepOnSilence(false);
    plugin->SetLimiterEnabled(true);
    Start();
    plugin->gain = 4.0f;
    Block b(480);
    float peak = 0.0f;
    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < 480; ++i)
            b.in[0][size_t(i)] = b.in[1][size_t(i)] =
                float(std::sin(2.0 * std::numbers::pi * 440.0 * (block * 480 + i) / 48000.0));
        Run(b);
        peak = std::max({peak, MaxAbs(b.out[0]), MaxAbs(b.out[1])});
    }
    EXPECT_LE(peak, float(YAudioPlugin::kLimiterThreshold));
    EXPECT_GT(peak, 0.99f);
    // A quiet signal passes unchanged once the envelope has fallen.
    plugin->gain = 0.5f;
    b.Fill(0.5f);
    for (int i = 0; i < 20; ++i) Run(b);
    EXPECT_EQ(b.out[0][479], 0.25f);
}

// ---- real-time rules ------------------------------------------------------------------------

TEST_F(PluginFixture, TheAudioRoadAllocatesNothingAfterSetUp)
{
    plugin->SetSleepOnSilence(false);
    plugin->latency = 64;
    plugin->SetLimiterEnabled(true);
    plugin->GetOptions().m_ModulationBlockSize = 64;
    Start();
    Block b(512);
    b.Fill(0.3f);
    RecordingTarget target;
    const uint8_t on[4] = {0x90, 60, 100, 1};
    AllocationCounter counter;
    for (int i = 0; i < 10; ++i)
    {
        plugin->ScheduleMIDIEvent(0, on);
        plugin->ScheduleMIDIEvent(100 + i, on);
        YParameterEdit* ramp = plugin->GetParameterEdits().Add(&target, 0, i % 2 == 0);
        ramp->AddPoint(0, 0.0);
        ramp->AddPoint(300, 1.0);
        if (i == 5) plugin->SetBypass(true);
        Run(b);
        // An in-place host.
        b.ResetPointers();
        adapter.ProcessAudio(b.outPointers.data(), b.outPointers.data(), 512);
    }
    EXPECT_EQ(counter.Count(), 0);
}

TEST_F(PluginFixture, TheOversampledRoadAllocatesNothingAfterSetUp)
{
    plugin->SetSleepOnSilence(false);
    plugin->realOversampler = true;
    Start();
    for (bool hq : {false, true})
    {
        plugin->SetHQOversampling(hq);
        plugin->SetOversamplingIndex(3);
        Block b(512);
        b.Fill(0.3f);
        AllocationCounter counter;
        for (int i = 0; i < 4; ++i) Run(b);
        EXPECT_EQ(counter.Count(), 0) << hq;
        plugin->SetOversamplingIndex(0);
    }
}

TEST_F(PluginFixture, TheAudioRoadDoesNotWaitForTheEditorsInlineLock)
{
    plugin->SetSleepOnSilence(false);
    Start();
    Block b(256);
    b.Fill(1.0f);
    HeldElsewhere editor(&plugin->GetInlineLock());
    const size_t pieces = plugin->pieces.size();
    Run(b);
    EXPECT_EQ(plugin->pieces.size(), pieces + 1);
    EXPECT_EQ(b.out[0][0], 0.5f);
}

TEST_F(PluginFixture, DenormalsAreFlushedOnEveryAudioCall)
{
    plugin->SetSleepOnSilence(false);
    Start();
    Block b(16);
    b.Fill(1e-39f);  // a denormal: read as zero
    plugin->gain = 1.0f;
    Run(b);
    EXPECT_EQ(b.out[0][0], 0.0f);
}
}  // namespace audio_plugin_path_test
