#include "ModulatorRig.h"
#include "support/AllocationCounter.h"
#include "support/HeldElsewhere.h"
#include "support/LockWaitCounter.h"

#include "core/YEvent.h"
#include "midi/YFollowerCore.h"
#include "midi/YModulatorGraph.h"
#include "pitch/YBlockFFT.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace YLFOSetupTest
{
using modulator_rig::kRate;
using modulator_rig::Rig;

// A graph that records what reaches each feed.
class RecordingGraph final : public YModulatorGraph
{
public:
    void Prepare(YLockable* lock, double rate) override
    {
        preparedLock = lock;
        preparedRate = rate;
        ++prepares;
    }
    bool IsFeedEnabled(int32_t) const override { return enabled; }
    bool ShouldProcess() const override { return shown; }
    bool ShouldProcessChannel(int32_t) const override { return false; }
    void AddValues(int32_t feed, const float* values, int32_t n) override
    {
        samples[feed] += n;
        longest = std::max(longest, n);
        last[feed] = values[n - 1];
    }
    void AddAudio(float* const*, int32_t n, int32_t channelCount) override
    {
        samples[kAudioFeed] += n;
        audioChannels = channelCount;
    }
    void UpdateActiveState() override { ++activeUpdates; }

    bool enabled = true, shown = true;
    YLockable* preparedLock = nullptr;
    double preparedRate = 0.0;
    int32_t prepares = 0, activeUpdates = 0, longest = 0, audioChannels = -1;
    int64_t samples[kFeedCount] = {};
    float last[kFeedCount] = {};
};

class ChangeListener : public YEventListener
{
public:
    void On(const YEventArgs&) { ++calls; }
    int calls = 0;
};

TEST(ModulatorSetup, OversampledInstanceRunsAtTheProcessingRate)
{
    Rig rig(1, 1, 3, 1);
    YLFO& lfo = rig.Lfo();
    rig.instance.Setup();
    ASSERT_EQ(rig.instance.GetOversamplingFactor(), 2);
    EXPECT_DOUBLE_EQ(lfo.m_Phase, 1.0);
    for (int32_t i = 0; i < 187; ++i) rig.Block(256);
    rig.Block(128);
    // One second of host time: one cycle at 1 Hz, whatever the processing rate.
    EXPECT_NEAR(lfo.m_Phase, 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(lfo.m_PhaseIncrement, 1.0 / (2.0 * kRate));
}

TEST(ModulatorSetup, StartsAtPhaseOneWithZeroOutputs)
{
    Rig rig(1, 1);
    YLFO& lfo = rig.Lfo();
    lfo.SetMode(YLFOMode::Follower);
    rig.instance.Setup();
    rig.Sine(0.5, 440.0, 20);
    EXPECT_GT(lfo.m_FollowerLevel, 0.0);
    rig.instance.Setup();
    EXPECT_DOUBLE_EQ(lfo.m_Phase, 1.0 + 0.0);  // the set-up run advances nothing
    EXPECT_EQ(lfo.m_FollowerLevel, 0.0);
    EXPECT_EQ(lfo.GetEnvelopeKind().GetOutput(), 0.0);
    EXPECT_EQ(lfo.GetRandomizerKind().GetOwnClock(), 0.0);
    EXPECT_EQ(lfo.GetPitchKind().GetLast(), 0.0);
    EXPECT_EQ(lfo.m_Generator.GetLock(), &rig.instance.midi.GetModulators().GetBlockLock());
    EXPECT_EQ(lfo.m_Envelope.m_ADSR.GetLock(), &rig.instance.midi.GetModulators().GetBlockLock());
    EXPECT_DOUBLE_EQ(lfo.m_Envelope.m_ADSR.SampleRate, kRate);
}

// With audio input set-up makes what the kind analyses with (the tracker at the frame size of
// the FFT size setting at once: 4096 at 48 kHz) and prepares the graphs; without, it touches none.
TEST(ModulatorSetup, MakesTheAnalysisAndPreparesTheGraphsOnlyWithAudioInput)
{
    for (int32_t inputs : {0, 1})
    {
        Rig rig(1, inputs);
        YLFO& lfo = rig.Lfo();
        RecordingGraph follower, envelope;
        lfo.AttachGraphs(&follower, &envelope);
        lfo.m_Mode = YLFOMode::Pitch;
        rig.instance.Setup();
        const YPitchTracker* tracker = lfo.GetPitchKind().GetTracker();
        EXPECT_EQ(lfo.GetFollowerCore() != nullptr, inputs == 1) << inputs;
        EXPECT_EQ(tracker != nullptr, inputs == 1) << inputs;
        EXPECT_EQ(follower.prepares, inputs);
        EXPECT_EQ(envelope.prepares, inputs);
        if (inputs == 0) continue;
        ASSERT_NE(tracker, nullptr);
        EXPECT_EQ(tracker->GetFrameSize(), 4096);
        EXPECT_EQ(follower.preparedRate, kRate);
        EXPECT_EQ(follower.preparedLock, &rig.instance.GetInlineLock());
    }
}

TEST(ModulatorEditorSide, UpdatesQueueOneShapeChangeAndRefreshTheGraphs)
{
    Rig rig;
    YLFO& lfo = rig.Lfo();
    RecordingGraph follower, envelope;
    lfo.AttachGraphs(&follower, &envelope);
    YEventQueue queue;
    ChangeListener listener;
    lfo.m_Generator.SetEventQueue(&queue);
    lfo.m_Generator.OnSettingsChanged().Connect(&listener, &ChangeListener::On);
    lfo.ProcessUpdate();
    lfo.ProcessUpdate();
    EXPECT_EQ(lfo.m_Generator.OnSettingsChanged().GetPendingCount(), 1);
    EXPECT_EQ(follower.activeUpdates, 2);
    EXPECT_EQ(envelope.activeUpdates, 2);
    queue.ExecutePending();
    EXPECT_EQ(listener.calls, 1);
}

// A hold or delay longer than set-up made room for is capped on the audio thread until the editor
// side makes a core with room for it.
TEST(ModulatorEditorSide, LongerHoldAndDelayAreMadeByTheEditorUpdate)
{
    Rig rig(1, 1);
    YLFO& lfo = rig.Lfo();
    lfo.m_Follower.m_Hold.Value().Set(0.02);
    lfo.m_Follower.m_Delay.Value().Set(0.0);
    lfo.SetMode(YLFOMode::Follower);
    rig.instance.Setup();
    rig.Sine(0.5, 440.0, 4);
    const YFollowerCore* before = lfo.GetFollowerCore();
    EXPECT_FALSE(lfo.AnalysisOutgrown());
    lfo.m_Follower.m_Hold.Value().Set(2.0);
    lfo.m_Follower.m_Delay.Value().Set(0.5);
    lfo.m_Follower.m_Hold.NotifyChanged();
    EXPECT_TRUE(lfo.AnalysisOutgrown());
    {
        AllocationCounter counter;
        rig.Sine(0.5, 440.0, 4);
        EXPECT_EQ(counter.Count(), 0);
    }
    EXPECT_EQ(lfo.GetFollowerCore(), before);
    lfo.ProcessUpdate();
    ASSERT_NE(lfo.GetFollowerCore(), before);
    EXPECT_TRUE(lfo.GetFollowerCore()->Fits(kRate, 2, 2.0, 0.5));
    EXPECT_EQ(lfo.GetFollowerCore()->Delay().GetLength(), int32_t(0.5 * kRate));
    EXPECT_FALSE(lfo.AnalysisOutgrown());
}

TEST(ModulatorEditorSide, GraphsReceiveLevelOutputAndAudio)
{
    Rig rig(1, 1);
    YLFO& lfo = rig.Lfo();
    RecordingGraph follower, envelope;
    lfo.AttachGraphs(&follower, &envelope);
    lfo.SetMode(YLFOMode::Follower);
    rig.instance.Setup();
    rig.Sine(0.5, 440.0, 10, 300);
    EXPECT_EQ(follower.samples[YModulatorGraph::kLevelFeed], 3000);
    EXPECT_EQ(follower.samples[YModulatorGraph::kOutputFeed], 3000);
    EXPECT_EQ(follower.samples[YModulatorGraph::kAudioFeed], 3000);
    EXPECT_EQ(follower.audioChannels, 1);
    EXPECT_LE(follower.longest, YModulatorGraph::kConstantPiece);
    EXPECT_NEAR(follower.last[YModulatorGraph::kOutputFeed], rig.Level(), 1e-6);
    EXPECT_EQ(envelope.samples[YModulatorGraph::kLevelFeed], 0);
    // The envelope with the audio gate: its detected levels per sample (near the sine's RMS),
    // square-rooted.
    lfo.SetMode(YLFOMode::Envelope);
    rig.Sine(0.5, 440.0, 10, 300);
    EXPECT_EQ(envelope.samples[YModulatorGraph::kLevelFeed], 3000);
    EXPECT_NEAR(envelope.last[YModulatorGraph::kLevelFeed], std::sqrt(0.5 / std::sqrt(2.0)), 0.02);
    EXPECT_EQ(envelope.samples[YModulatorGraph::kOutputFeed], 3000);
    // A hidden graph with disabled feeds gets nothing.
    envelope.enabled = false;
    rig.Sine(0.5, 440.0, 2, 300);
    EXPECT_EQ(envelope.samples[YModulatorGraph::kOutputFeed], 3000);
}

// ---- real time ---------------------------------------------------------------------------------

// Every kind on one instance with automated targets, while another thread switches kinds and runs
// the editor side: the audio thread allocates nothing and never waits for a lock.
//
// With reader/writer locks only the allocations are counted: the instance's own try-locks on them
// spin briefly on the lock's internal guard while another thread takes or releases it, which the
// wait counter reports too.
void RunEveryKindWhileAnotherThreadChangesModes(bool readerWriterLocks)
{
    Rig rig(6, 2, 8);
    if (readerWriterLocks) rig.instance.UseReaderWriterLocks();
    const YLFOMode kinds[] = {YLFOMode::Shape, YLFOMode::Follower, YLFOMode::Envelope, YLFOMode::Randomizer,
                              YLFOMode::Pitch, YLFOMode::Follower};
    for (int32_t i = 0; i < 6; ++i)
    {
        YLFO& lfo = rig.Lfo(i);
        if (i > 0)
        {
            rig.Target(lfo, i);
            rig.Enable(lfo);
        }
        rig.Target(lfo, 6 + i % 2);
        lfo.SetMode(kinds[i]);
    }
    rig.Lfo(3).m_Random.m_EachTargetDifferent = true;
    rig.Lfo(1).m_PitchModulation.Value().Set(0.5);
    rig.Lfo(1).m_TransientModulation.Value().Set(0.3);
    rig.Lfo(2).m_Envelope.m_ThresholdOn.Value().Set(-20.0);
    rig.instance.Setup();
    rig.Sine(0.4, 330.0, 8);

    std::atomic<bool> stop{false};
    std::thread editor([&] {
        const YLFOMode cycle[] = {YLFOMode::Pitch, YLFOMode::Envelope, YLFOMode::Follower, YLFOMode::Randomizer,
                                  YLFOMode::Shape};
        for (int32_t k = 0; !stop.load(); ++k)
        {
            rig.Lfo(5).SetMode(cycle[k % 5]);
            rig.instance.midi.GetModulators().ProcessUpdate();
            std::this_thread::yield();
        }
    });
    AllocationCounter allocations;
    LockWaitCounter waits;
    YTransportInfo t;
    t.m_Tempo = 120.0;
    for (int32_t block = 0; block < 400; ++block)
    {
        // Targets automated: range modes, values and the trigger move every block.
        rig.Lfo(block % 6).GetTarget(0)->SetRangeMode(block % 5);
        rig.Lfo(2).m_Envelope.m_Trigger.SetNormalized(double(block / 7 % 2));
        rig.Lfo(4).m_Pitch.m_Shift.m_Second.Value().Set(block % 5);
        rig.Lfo(0).m_Frequency.Value().Set(0.5 + block % 3);
        // The envelope's stages as automation moves them: the ADSR is rebuilt on the audio thread.
        YParameterDouble& attack = *rig.Lfo(2).m_Envelope.m_ADSRParameters.Members()[YADSRSettings::kAttack];
        attack.SetNormalized(0.1 * (block % 4));
        attack.SetTargetNormalized(0.1 * (block % 4));
        for (auto& channel : rig.in)
            for (int32_t i = 0; i < 300; ++i)
                channel[size_t(i)] = float(0.4 * std::sin(2.0 * M_PI * 330.0 * double(rig.sample + i) / kRate));
        rig.sample += 300;
        t.m_MusicalPosition = rig.sample / kRate * 2.0;
        rig.Block(300, t);
    }
    const int64_t allocated = allocations.Count(), waited = waits.Count();
    stop.store(true);
    editor.join();
    EXPECT_EQ(allocated, 0);
    if (!readerWriterLocks)
    {
        EXPECT_EQ(waited, 0);
    }
    // The automated attack reaches the envelope's stages with the next block that runs (blocks
    // pass while the other thread holds the locks).
    rig.Block(300, t);
    const YADSR& adsr = rig.Lfo(2).m_Envelope.m_ADSR;
    EXPECT_NEAR(adsr.TemplateVoice.AttackEnd, adsr.ActiveSettings.Attack * kRate, 1.0);
    EXPECT_NE(adsr.ActiveSettings.Attack, 0.02);
}

TEST(ModulatorRealTime, EveryKindWithAutomationAndModeChangesFromAnotherThread)
{
    RunEveryKindWhileAnotherThreadChangesModes(false);
}

TEST(ModulatorRealTime, TheSameWithReaderWriterLocks) { RunEveryKindWhileAnotherThreadChangesModes(true); }

// An editor that holds the block lock for long (a mode change, a preset load) makes blocks pass:
// the modulators wait for nothing and resume with the next block that gets the lock.
TEST(ModulatorRealTime, BlocksPassWhileTheEditorHoldsTheBlockLock)
{
    Rig rig(2, 1);
    rig.Lfo(1).SetMode(YLFOMode::Pitch);
    rig.Target(rig.Lfo(1), 1);
    rig.Enable(rig.Lfo(1));
    rig.instance.Setup();
    rig.Sine(0.5, 440.0, 4);
    const double phase = rig.Lfo(0).m_Phase;
    {
        HeldElsewhere editor(rig.instance.GetBlockLock());
        AllocationCounter allocations;
        LockWaitCounter waits;
        rig.Sine(0.5, 440.0, 16);
        EXPECT_EQ(allocations.Count(), 0);
        EXPECT_EQ(waits.Count(), 0);
        EXPECT_EQ(rig.Lfo(0).m_Phase, phase);
    }
    rig.Sine(0.5, 440.0, 1);
    EXPECT_NEAR(rig.Lfo(0).m_Phase, phase + 256.0 / kRate, 1e-12);
}
}  // namespace YLFOSetupTest
