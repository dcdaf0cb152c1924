// How played notes, generated notes and the sustain pedal travel between the instance, its
// arpeggiator, its attached MIDI processors and its MIDI-learn assignments.
#include "ArpTestFixture.h"

#include "core/YException.h"
#include "dsp/YMIDIProcessorBase.h"
#include "plugin/YHostParameterTable.h"

namespace arp_routing_test
{
using midi_test::ArpFixture;
using midi_test::LearnInstance;

namespace
{
constexpr int64_t kStep = 6000;

// An attached processor that records what reaches it.
class RecordingProcessor : public YMIDIProcessorBase
{
public:
    struct Seen
    {
        int32_t note;
        int32_t kind;
        int32_t channel;
    };
    RecordingProcessor()
    {
        notes.reserve(1024);
        pedals.reserve(64);
    }
    void ProcessNotePerform(YMIDINoteEvent& event, bool perform) override
    {
        notes.push_back({event.m_Note, event.m_Kind, event.m_Channel});
        YMIDIProcessorBase::ProcessNotePerform(event, perform);
    }
    void ProcessSustainPedal(int32_t offset, double time, int32_t channel, bool pressed, double value) override
    {
        pedals.push_back(pressed);
        YMIDIProcessorBase::ProcessSustainPedal(offset, time, channel, pressed, value);
    }
    void ResetAll() override
    {
        ++resets;
        YMIDIProcessorBase::ResetAll();
    }
    std::vector<Seen> notes;
    std::vector<bool> pedals;
    int32_t resets = 0;
};

class ArpRouting : public ArpFixture
{
protected:
    ArpRouting()
    {
        instance.AddChild(&child);
        arp.GetRateParameter().Value().Set(4);
    }
    ~ArpRouting() override { instance.RemoveChild(&child); }
    std::vector<int32_t> ChildNoteOns(int32_t channel) const
    {
        std::vector<int32_t> result;
        for (const auto& s : child.notes)
            if (s.kind == YMIDINoteEvent::kNoteOn && s.channel == channel) result.push_back(s.note);
        return result;
    }
    RecordingProcessor child;
};
}  // namespace

TEST_F(ArpRouting, WithChannelOffOnlyGeneratedNotesReachTheInstance)
{
    // A note-index assignment on Mix follows the notes that reach the instance's note handling.
    instance.Assign(0, "Mix", YMIDIController::kNoteIndexOn);
    PlayChord({48, 52}, 100);
    Queue(0, 0x90, 55, 100);
    RunBlock(256);
    // The played chord is not forwarded; the first generated note is.
    EXPECT_EQ(ChildNoteOns(0), (std::vector<int32_t>{48}));
    EXPECT_NEAR(instance.mix.GetNormalized(), 48.0 / 127.0, 1e-12);
    Advance(kStep, 256);
    EXPECT_EQ(ChildNoteOns(0), (std::vector<int32_t>{48, 52}));
    EXPECT_NEAR(instance.mix.GetNormalized(), 52.0 / 127.0, 1e-12);
    // The instance's own note core counts the generated notes only.
    EXPECT_EQ(instance.GetSoundingCount(0, 55), 0);
}

TEST_F(ArpRouting, WithAChannelPlayedNotesPassAndGeneratedOnesUseIt)
{
    arp.GetChannelParameter().Value().Set(2);
    PlayChord({48, 52});
    RunBlock(256);
    EXPECT_EQ(ChildNoteOns(0), (std::vector<int32_t>{48, 52}));
    EXPECT_EQ(ChildNoteOns(1), (std::vector<int32_t>{48}));
    // The played notes are held by the instance as well as by the arpeggiator.
    EXPECT_EQ(instance.GetSoundingCount(0, 52), 1);
    EXPECT_EQ(arp.GetHeldCount(52), 1);
}

TEST_F(ArpRouting, ADisabledArpeggiatorLeavesPlayedNotesAlone)
{
    arp.GetEnabledParameter().SetNormalized(0.0);
    PlayChord({48, 52});
    Advance(2 * kStep, 256);
    EXPECT_EQ(ChildNoteOns(0), (std::vector<int32_t>{48, 52}));
    EXPECT_EQ(arp.GetHeldCount(48), 0);
    EXPECT_TRUE(instance.host.messages.empty());
}

TEST_F(ArpRouting, NoteControllersFollowTheGeneratedNotes)
{
    YMIDINoteController& n = instance.AssignNote(0, "Level", YMIDINoteController::kKey);
    n.m_NoteMin = 0;
    n.m_NoteMax = 127;
    PlayChord({60, 67});
    RunBlock(256);
    EXPECT_NEAR(instance.level.GetNormalized(), 60.0 / 127.0, 1e-12);
    // One generated note is on (the other ended); the played ones were never counted.
    EXPECT_EQ(instance.learn.m_HeldNotes, 1);
    Advance(kStep, 256);
    EXPECT_NEAR(instance.level.GetNormalized(), 67.0 / 127.0, 1e-12);
}

TEST_F(ArpRouting, SustainWithChannelOffHoldsTheArpeggiatorNotTheAttachedProcessors)
{
    Queue(0, 0xB0, 64, 127);
    RunBlock(64);
    // The attached processors read controller 64 themselves as well; the instance's pedal
    // forwarding tells them it is up, and that is what they keep.
    ASSERT_FALSE(child.pedals.empty());
    EXPECT_FALSE(child.pedals.back());
    EXPECT_FALSE(child.IsSustainDown());
    EXPECT_TRUE(arp.IsSustainDown());
    EXPECT_TRUE(instance.IsSustainDown());
    // Held keys stay in the arpeggiator's set while the pedal is down.
    PlayChord({60});
    Queue(10, 0x80, 60, 0);
    RunBlock(64);
    EXPECT_EQ(arp.GetHeldCount(60), 1);
    Queue(0, 0xB0, 64, 0);
    RunBlock(64);
    EXPECT_EQ(arp.GetHeldCount(60), 0);
}

TEST_F(ArpRouting, SustainWithAChannelReachesEveryone)
{
    arp.GetChannelParameter().Value().Set(1);
    Queue(0, 0xB0, 64, 127);
    RunBlock(64);
    ASSERT_FALSE(child.pedals.empty());
    EXPECT_TRUE(child.pedals.back());
    EXPECT_TRUE(child.IsSustainDown());
    EXPECT_TRUE(arp.IsSustainDown());
    EXPECT_TRUE(instance.IsSustainDown());
}

TEST_F(ArpRouting, SwitchingTheArpeggiatorResetsTheInstancesMIDIStateOnce)
{
    const int32_t before = child.resets;
    arp.GetEnabledParameter().SetNormalized(0.0);
    EXPECT_EQ(child.resets, before + 1);
    arp.GetEnabledParameter().SetNormalized(0.0);
    EXPECT_EQ(child.resets, before + 1);
    arp.GetEnabledParameter().SetNormalized(1.0);
    EXPECT_EQ(child.resets, before + 2);
}

TEST_F(ArpRouting, AnInstanceResetRestartsTheArpeggiator)
{
    PlayChord({48});
    Advance(3 * kStep, 500);
    ASSERT_GT(arp.GetStepIndex(), 0);
    instance.Setup();
    EXPECT_EQ(arp.GetStepIndex(), 0);
    EXPECT_EQ(arp.GetHeldCount(48), 0);
    EXPECT_EQ(arp.GetPendingNoteOffCount(), 0);
}

// ---- the model ------------------------------------------------------------------------------------

TEST(ArpModel, NewArpeggiatorDefaults)
{
    LearnInstance instance(true);
    YArp& arp = *instance.midi.GetArp();
    EXPECT_FALSE(arp.IsOn());
    EXPECT_EQ(arp.GetStepsParameter().Value().Get(), 8);
    EXPECT_TRUE(arp.GetRateParameter().GetValueText() == YString("1/8x"));
    EXPECT_EQ(arp.GetOctavesParameter().Value().Get(), 1);
    EXPECT_EQ(arp.GetSequenceLengthParameter().Value().Get(), 32);
    EXPECT_TRUE(arp.HasBank(1));
    for (int32_t b = 2; b <= YArp::kBankCount; ++b) EXPECT_FALSE(arp.HasBank(b));
    EXPECT_TRUE(YArpBank::IsDefaultMatrix(arp.GetBank(1)->m_Matrix));
    EXPECT_EQ(arp.GetRandomState(), 235342u);
    EXPECT_TRUE(arp.GetName() == YString("ARP"));
    EXPECT_EQ(arp.GetLock(), nullptr);
    EXPECT_GE(arp.GetPendingNoteOffCount(), 0);
}

TEST(ArpModel, ParameterTexts)
{
    LearnInstance instance(true);
    YArp& arp = *instance.midi.GetArp();
    YParameterTempoQuarticMinText& tempo = arp.GetTempoParameter();
    EXPECT_TRUE(tempo.NormalizedToText(0.0) == YString("Off"));
    EXPECT_TRUE(tempo.GetValueText() == YString("Off"));
    EXPECT_NEAR(tempo.Tempo().NormalizedToValue(0.5), 209.375, 1e-9);
    const YString top = tempo.NormalizedToText(1.0);
    EXPECT_TRUE(top.Left(4) == YString("3200"));
    EXPECT_TRUE(top.Mid(top.GetLength() - 4, 4) == YString(" bpm"));
    EXPECT_NEAR(tempo.Tempo().ValueToNormalized(209.375), 0.5, 1e-12);
    EXPECT_TRUE(arp.GetChannelParameter().NormalizedToText(0.0) == YString("Off"));
    EXPECT_TRUE(arp.GetChannelParameter().NormalizedToText(1.0) == YString("16"));
    const char* rates[YArp::kRateCount] = {"1/4x",  "1/4x T",  "1/8x",  "1/8x T",  "1/16x",
                                           "1/16x T", "1/32x", "1/32x T", "1/64x", "1/64x T"};
    const double steps[YArp::kRateCount] = {1, 1.5, 2, 3, 4, 6, 8, 12, 16, 24};
    for (int32_t i = 0; i < YArp::kRateCount; ++i)
    {
        EXPECT_TRUE(arp.GetRateParameter().Value().GetItemText(i) == YString::FromCString(rates[i])) << i;
        EXPECT_EQ(YArp::StepsPerBeat(i), steps[i]) << i;
    }
    EXPECT_TRUE(YString(arp.GetNoteLengthParameter().GetId()) == YString("Note length"));
    EXPECT_TRUE(YString(arp.GetSequenceLengthParameter().GetId()) == YString("Sequence length"));
    EXPECT_TRUE(arp.GetEnabledParameter().GetHelpText().IsEmpty());
    EXPECT_FALSE(arp.GetHoldParameter().GetHelpText().IsEmpty());
}

TEST(ArpModel, TempoStepsMoveAlongTheCurve)
{
    LearnInstance instance(true);
    YValueTempoQuarticMinText& tempo = instance.midi.GetArp()->GetTempoParameter().Tempo();
    tempo.SetNormalized(0.5);
    tempo.Step(400, 0);
    EXPECT_NEAR(tempo.GetNormalized(), 0.6, 1e-12);
    tempo.Step(-100000, 0);
    EXPECT_EQ(tempo.Get(), 10.0);
    tempo.SetFromDuration(0.25);  // a period below one second counts as one
    EXPECT_EQ(tempo.Get(), 60.0);
    tempo.SetFromDuration(2.0);
    EXPECT_EQ(tempo.Get(), 30.0);
}

TEST(ArpModel, PublicationKeepsTheLargerVersionTags)
{
    LearnInstance instance(true);
    YArp& arp = *instance.midi.GetArp();
    YHostParameterTable table;
    table.Rebuild([&](YHostParameterTable& t) { instance.midi.RegisterParameters(t, 91100); }, true);
    ASSERT_EQ(table.GetRowCount(), YArp::kParameterCount);
    EXPECT_TRUE(table.GetAutomationParameterId(0) == YString("Arpeggiator - Enabled"));
    EXPECT_TRUE(table.GetAutomationParameterId(4) == YString("Arpeggiator - Note length"));
    EXPECT_EQ(arp.GetStepsParameter().GetTag(), 91100);
    EXPECT_EQ(arp.GetChannelParameter().GetTag(), 140000);
    EXPECT_EQ(arp.GetBankParameter().GetTag(), 140300);
    const bool automatable[YArp::kParameterCount] = {true, true, true, true, true, true, true, true, false, false, false};
    for (int32_t i = 0; i < YArp::kParameterCount; ++i)
        EXPECT_EQ(arp.GetParameter(i).HasOption(YParameterBase::kOptionAutomatable), automatable[i]) << i;
}

TEST(ArpModel, PendingArrayRemoval)
{
    YMIDINoteEventArray a;
    EXPECT_THROW(a.RemoveAt(0, false), YException);
    for (int32_t i = 0; i < 5; ++i)
    {
        YMIDINoteEvent e;
        e.m_Note = uint8_t(i);
        ASSERT_TRUE(a.TryAppend(e));
    }
    EXPECT_EQ(a.GetCapacity(), 8);
    EXPECT_THROW(a.RemoveAt(5, false), YException);
    EXPECT_THROW(a.RemoveAt(-1, false), YException);
    a.RemoveAt(1, false);
    EXPECT_EQ(a.GetCount(), 4);
    EXPECT_EQ(a[1].m_Note, 2);
    EXPECT_EQ(a.GetCapacity(), 8);
    a.RemoveAt(0, true);
    EXPECT_EQ(a.GetCapacity(), 4);
    a.RemoveAt(0, true);
    a.RemoveAt(0, true);
    EXPECT_EQ(a.GetCapacity(), 1);
    EXPECT_EQ(a[0].m_Note, 4);
    a.RemoveAt(0, true);
    EXPECT_EQ(a.GetCapacity(), 0);
}

TEST_F(ArpRouting, TheArpeggiatorKeepsRunningWhileTheInstanceSleeps)
{
    instance.SetSleepOnSilence(true);
    instance.Setup();
    arp.GetEnabledParameter().SetNormalized(1.0);
    PlayChord({48, 52, 55});
    Advance(40 * kStep, 512);  // silent input for five seconds
    ASSERT_TRUE(instance.IsSleeping());
    const size_t before = Notes().size();
    Advance(6 * kStep, 512);
    EXPECT_GE(Notes().size(), before + 5);
}

TEST_F(ArpRouting, TheProcessorStateResetLeavesTheSequenceAlone)
{
    PlayChord({48, 52});
    Advance(2 * kStep, 500);
    const int32_t step = arp.GetStepIndex();
    arp.Reset();  // the MIDI processor's own reset (pedals, note counts)
    EXPECT_EQ(arp.GetHeldCount(48), 1);
    EXPECT_EQ(arp.GetStepIndex(), step);
}
}  // namespace arp_routing_test
