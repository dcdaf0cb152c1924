#include "MIDITestInstance.h"
#include "support/AllocationCounter.h"

#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "midi/YInstanceModulators.h"
#include "midi/YLFO.h"
#include "midi/YModulatorDetector.h"
#include "parameters/YAssignAllOption.h"
#include "parameters/YParameterRangeForward.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace lfo_test
{
using midi_test::LearnInstance;

namespace
{
std::string Text(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}

// The id, or the display name for a parameter registered under its key.
std::string NameOf(const YParameter& p)
{
    const std::string display = Text(p.GetName(false));
    return display.empty() ? Text(YString(p.GetId())) : display;
}

struct Row
{
    std::string group, name;
    int32_t tag;
    YParameter* parameter;
};

struct Recorder : YParameterAutomationList
{
    void AddAutomationParameter(YParameter& parameter, const YString& group) override
    {
        rows.push_back({Text(group), NameOf(parameter), parameter.GetTag(), &parameter});
    }
    const Row* Find(const std::string& group, const std::string& name) const
    {
        for (const Row& r : rows)
            if (r.group == group && r.name == name) return &r;
        return nullptr;
    }
    bool HasGroup(const std::string& group) const
    {
        for (const Row& r : rows)
            if (r.group == group) return true;
        return false;
    }
    std::vector<Row> rows;
};

// An instance with its modulators, the given audio input and three parameters to target.
struct Modulated
{
    explicit Modulated(int32_t modulators, int32_t inputs = 1)
    {
        instance.SetBusCounts(inputs, 1);
        instance.midi.GetModulators().Setup(modulators);
    }
    YInstanceModulators& Modulators() { return instance.midi.GetModulators(); }
    YLFO& Lfo(int32_t i = 0) { return Modulators().Get(i); }
    // A target on the instance's parameter at row (its name resolved later by the store).
    YMultiParameterTarget& Target(YLFO& lfo, int32_t row)
    {
        YMultiParameterTarget& t = *lfo.AddTarget();
        t.SetTargetIndex(row);
        return t;
    }
    LearnInstance instance;
};

TEST(Modulators, CountZeroGivesNoModulatorAndNoActivity)
{
    Modulated m(0);
    EXPECT_EQ(m.Modulators().GetCount(), 0);
    m.Modulators().UpdateModulatorsActive();
    EXPECT_FALSE(m.Modulators().AreModulatorsActive());
    Recorder list;
    m.Modulators().RegisterParameters(list);
    EXPECT_TRUE(list.rows.empty());
}

TEST(Modulators, ActiveOnlyWhileAnEnabledModulatorHasATarget)
{
    Modulated m(2);
    YLFO& lfo = m.Lfo(1);
    lfo.m_Enabled.SetNormalized(1.0);
    lfo.m_Enabled.NotifyChanged();
    EXPECT_FALSE(m.Modulators().AreModulatorsActive());  // enabled, but nothing to move
    m.Target(lfo, 0);
    m.Modulators().UpdateModulatorsActive();
    EXPECT_TRUE(m.Modulators().AreModulatorsActive());
    lfo.m_Enabled.SetNormalized(0.0);
    lfo.m_Enabled.NotifyChanged();
    EXPECT_FALSE(m.Modulators().AreModulatorsActive());
    EXPECT_EQ(m.instance.GetChildCount(), 2);  // both restart settings hear the instance's notes
}

TEST(Modulators, RestoreWhenDisabledPutsEnabledTargetsBackWithoutAllocating)
{
    Modulated m(1);
    YLFO& lfo = m.Lfo();
    lfo.m_RestoreWhenDisabled = true;
    m.Target(lfo, 0);                              // "Level"
    YMultiParameterTarget& off = m.Target(lfo, 1);  // "Mix", switched off
    YMultiParameterTarget& gone = m.Target(lfo, 2);  // "Time", then an index past the list
    off.SetEnabled(false);
    m.instance.level.SetNormalized(0.3);
    m.instance.mix.SetNormalized(0.4);
    m.instance.time.SetNormalized(0.5);

    lfo.m_Enabled.SetNormalized(1.0);
    {
        AllocationCounter counter;
        lfo.m_Enabled.NotifyChanged();  // as host automation on the audio thread does
        EXPECT_EQ(counter.Count(), 0);
    }
    gone.SetTargetIndex(99);
    // The modulation moved the targets.
    m.instance.level.SetNormalized(0.9);
    m.instance.mix.SetNormalized(0.9);
    lfo.m_Enabled.SetNormalized(0.0);
    {
        AllocationCounter counter;
        lfo.m_Enabled.NotifyChanged();
        EXPECT_EQ(counter.Count(), 0);
    }
    EXPECT_NEAR(m.instance.level.GetNormalized(), 0.3, 1e-12);
    EXPECT_NEAR(m.instance.level.GetTargetNormalized(), 0.3, 1e-12);
    EXPECT_NEAR(m.instance.mix.GetNormalized(), 0.9, 1e-12);  // disabled target stays
    EXPECT_NEAR(m.instance.time.GetNormalized(), 0.5, 1e-12);
}

TEST(Modulators, EnabledSetToItsOwnValueRunsNeitherSaveNorRestore)
{
    Modulated m(1);
    YLFO& lfo = m.Lfo();
    lfo.m_RestoreWhenDisabled = true;
    YMultiParameterTarget& t = m.Target(lfo, 0);
    m.instance.level.SetNormalized(0.3);
    lfo.m_Enabled.NotifyChanged();  // still off
    EXPECT_LT(t.GetValueBackup(), 0.0);
    lfo.m_Enabled.SetNormalized(1.0);
    lfo.m_Enabled.NotifyChanged();
    EXPECT_NEAR(t.GetValueBackup(), 0.3, 1e-12);
    m.instance.level.SetNormalized(0.8);
    lfo.m_Enabled.NotifyChanged();  // on again: no second save
    EXPECT_NEAR(t.GetValueBackup(), 0.3, 1e-12);
}

TEST(Modulators, ResetGivesTheDocumentedValuesAndDropsTargets)
{
    Modulated m(1, 2);
    YLFO& lfo = m.Lfo();
    m.Target(lfo, 0);
    lfo.m_Pitch.m_FFTSize.SetNormalized(0.0);
    lfo.ResetSettings();
    EXPECT_EQ(lfo.GetTargetCount(), 0);
    EXPECT_EQ(Text(lfo.m_Pitch.m_FFTSize.GetValueText()), "4096");
    EXPECT_DOUBLE_EQ(lfo.m_Frequency.Value().Get(), 1.0);
    EXPECT_NEAR(std::pow(10.0, lfo.m_Pitch.m_MinRecognized.Value().Get()), 50.0, 1e-9);
    EXPECT_NEAR(std::pow(10.0, lfo.m_Pitch.m_MaxRecognized.Value().Get()), 1000.0, 1e-9);
    EXPECT_DOUBLE_EQ(lfo.m_Follower.m_Window.m_Phase.TextToNormalized(YString("90")), 0.25);
    EXPECT_NEAR(lfo.m_Follower.m_Threshold.TextToNormalized(YString("-20")), 0.1, 1e-12);
    EXPECT_EQ(lfo.m_Envelope.m_TriggerSource, 1);  // "Audio" with an input
    EXPECT_EQ(lfo.m_Follower.m_FollowerMode, 2);
    EXPECT_EQ(lfo.m_Envelope.m_ActionOff, 4);
    EXPECT_EQ(lfo.m_Pitch.m_DetectionMode.GetTag(), 160500);
    EXPECT_FALSE(lfo.m_Envelope.m_ADSR.ImmediateRelease);
}

TEST(Modulators, EnvelopeParametersStartAtTheModulatorsTimes)
{
    Modulated m(1);
    YADSRParameters& adsr = m.Lfo().m_Envelope.m_ADSRParameters;
    EXPECT_DOUBLE_EQ(adsr.Member(YADSRParameters::kAttack).Value().GetDefault(), 0.02);
    EXPECT_DOUBLE_EQ(adsr.Member(YADSRParameters::kRelease).Value().GetDefault(), 0.2);
    EXPECT_EQ(Text(adsr.Member(YADSRParameters::kTremoloRate).GetValueText()), "6.000 Hz");
    // Each member reads and writes the envelope's setting of its own name.
    YADSR& envelope = m.Lfo().m_Envelope.m_ADSR;
    YADSRSettings& s = envelope.PendingSettings;
    const struct
    {
        const char* name;
        double* field;
    } fields[] = {{"Delay", &s.Delay},         {"Attack", &s.Attack},
                  {"Hold", &s.Hold},           {"Decay", &s.Decay},
                  {"Release", &s.Release},     {"Tremolo fade-in", &s.TremoloFadeIn},
                  {"Sustain", &s.Sustain},     {"Smoothing", &s.Smoothing},
                  {"Hold level", &s.HoldLevel}, {"Tremolo", &s.Tremolo},
                  {"Attack shape", &s.AttackShape}, {"Decay shape", &s.DecayShape},
                  {"Release shape", &s.ReleaseShape}, {"Tremolo rate", &s.TremoloRate}};
    for (int32_t k = 0; k < YADSRParameters::kCount; ++k)
    {
        EXPECT_EQ(Text(adsr.Member(k).GetName(false)), fields[k].name);
        EXPECT_EQ(adsr.Member(k).Value().GetPointer(), fields[k].field) << fields[k].name;
    }
    // Automation of a member reaches the envelope's active settings and marks it.
    envelope.UpdatePending = false;
    adsr.Member(YADSRParameters::kDecay).SetTargetNormalized(1.0);
    EXPECT_DOUBLE_EQ(envelope.ActiveSettings.Decay, 10.0);
    EXPECT_TRUE(envelope.UpdatePending);
}

TEST(Modulators, PublicationGroupsAndTags)
{
    Modulated m(4);
    Recorder list;
    m.Lfo(3).RegisterParameters(list);
    ASSERT_GE(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0].group, "Modulators - Mod 4");
    EXPECT_EQ(list.rows[0].name, "Enabled");
    EXPECT_EQ(list.rows[1].name, "Frequency");  // no range parameters
    const Row* attack = list.Find("Modulators - Mod 4 - Follower", "Attack");
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->tag, 5);
    const struct
    {
        const char* group;
        const char* name;
        int32_t tag;
    } tags[] = {
        {"Modulators - Mod 4 - Pitch", "Pitch detection mode", 160500},
        {"Modulators - Mod 4 - Pitch", "FFT size", 150000},
        {"Modulators - Mod 4 - Envelope", "Trigger", 140000},
        {"Modulators - Mod 4 - Envelope", "Attack", 0},
        {"Modulators - Mod 4 - Envelope", "Tremolo rate", 0},
        {"Modulators - Mod 4", "Side-chain", 120000},
    };
    for (const auto& t : tags)
    {
        const Row* row = list.Find(t.group, t.name);
        ASSERT_NE(row, nullptr) << t.name;
        EXPECT_EQ(row->tag, t.tag) << t.name;
    }
    int32_t adsrRows = 0;
    for (const Row& r : list.rows)
        if (r.group == "Modulators - Mod 4 - Envelope" && r.tag == 0) ++adsrRows;
    EXPECT_EQ(adsrRows, 14);
}

TEST(Modulators, WithoutAudioInputOnlyCommonEnvelopeAndRandomizerParameters)
{
    Modulated m(1, 0);
    YLFO& lfo = m.Lfo();
    EXPECT_EQ(lfo.m_Envelope.m_TriggerSource, 0);  // "MIDI"
    Recorder list;
    lfo.RegisterParameters(list);
    EXPECT_FALSE(list.HasGroup("Modulators - Mod 1 - Follower"));
    EXPECT_FALSE(list.HasGroup("Modulators - Mod 1 - Pitch"));
    EXPECT_EQ(list.Find("Modulators - Mod 1", "Side-chain"), nullptr);
    EXPECT_EQ(list.Find("Modulators - Mod 1", "Pitch modulation"), nullptr);
    EXPECT_EQ(list.Find("Modulators - Mod 1 - Envelope", "Threshold on"), nullptr);
    std::vector<std::string> envelope;
    for (const Row& r : list.rows)
        if (r.group == "Modulators - Mod 1 - Envelope" && r.tag != 0) envelope.push_back(r.name);
    EXPECT_EQ(envelope, (std::vector<std::string>{"LFO modulation", "Trigger", "Phase", "Interval size"}));
    EXPECT_NE(list.Find("Modulators - Mod 1 - Randomizer", "Speed"), nullptr);
    // The follower and pitch kinds run as the shape.
    lfo.m_Mode = YLFOMode::Pitch;
    EXPECT_EQ(lfo.GetEffectiveMode(), YLFOMode::Shape);
}

TEST(Modulators, RangeRecordsComeOnceAndGoWithTheSwitch)
{
    Modulated m(1);
    YLFO& lfo = m.Lfo();
    lfo.m_ParameterRangesEnabled = true;
    EXPECT_TRUE(lfo.CreateRangeParameters());
    YParameterRangeRecord* records = lfo.GetRangeRecords();
    EXPECT_FALSE(lfo.CreateRangeParameters());
    EXPECT_EQ(lfo.GetRangeRecords(), records);
    EXPECT_EQ(YString(records[0].m_Parts[0].GetId()), YString("Parameter 1 Value"));
    EXPECT_EQ(YString(records[7].m_Parts[2].GetId()), YString("Parameter 8 Range"));
    Recorder list;
    lfo.RegisterParameters(list);
    EXPECT_EQ(list.rows[1].name, "Parameter 1 Value");
    EXPECT_EQ(list.rows[2].tag, 3);   // record 1 "MaxValue"
    EXPECT_EQ(list.rows[4].tag, 71);  // record 2 "Value"
    EXPECT_EQ(list.rows[1 + 4 * 3].tag, 120000);  // record 5 keeps its larger tag
    EXPECT_FALSE(records[4].m_Parts[0].HasOption(YParameterBase::kOptionAutomatable));
    lfo.m_ParameterRangesEnabled = false;
    YAssignAllOption::Set(false);
    EXPECT_TRUE(lfo.CreateRangeParameters());
    EXPECT_EQ(lfo.GetRangeRecords(), nullptr);
    EXPECT_FALSE(lfo.CreateRangeParameters());
}

TEST(Modulators, PresetLoadReplacesTargetsAndSwallowsFailures)
{
    Modulated m(1);
    YLFO& lfo = m.Lfo();
    m.Target(lfo, 0).SetTargetName(YString("Level"));
    m.Target(lfo, 1).SetTargetName(YString("Mix"));
    YDataTreeNode preset;
    lfo.StoreLinks(YStoreContext{YStoreContext::kModeBits, &preset});
    lfo.ClearTargets();
    EXPECT_TRUE(lfo.LoadPreset(preset));
    ASSERT_EQ(lfo.GetTargetCount(), 2);
    EXPECT_EQ(lfo.GetTarget(1)->GetTargetName(), YString("Mix"));
    // A faulty expression throws inside the load: the answer is still true.
    YDataTreeNode* item = preset.GetSubItem(YString("Parameter"));
    YVariant on, text;
    on.SetBool(true);
    text.SetText(YString("(("));
    item->SetAttribute(YHashedKey::FromLiteral("ParameterExpressionEnabled"), on);
    item->SetAttribute(YHashedKey::FromLiteral("ParameterExpression"), text);
    EXPECT_TRUE(lfo.LoadPreset(preset));
}

TEST(Modulators, NoteTriggerSetsThePhaseWhileEnabled)
{
    Modulated m(1);
    YLFO& lfo = m.Lfo();
    lfo.Enabled = true;
    lfo.Phase = 0.25;
    lfo.m_Phase = 0.9;
    m.instance.Send(0x90, 60, 100);
    EXPECT_DOUBLE_EQ(lfo.m_Phase, 0.9);  // the modulator is off
    lfo.m_Enabled.SetNormalized(1.0);
    m.instance.Send(0x90, 62, 100);
    EXPECT_DOUBLE_EQ(lfo.m_Phase, 0.25);
}

TEST(Modulators, TimingChangesRaiseOnlyTheirOwnFlag)
{
    Modulated m(1);
    YLFO& lfo = m.Lfo();
    lfo.m_Follower.m_Attack.NotifyChanged();
    EXPECT_TRUE(lfo.m_FollowerDirty);
    EXPECT_FALSE(lfo.m_EnvelopeDirty);
    lfo.m_FollowerDirty = false;
    lfo.m_Follower.m_LFOModulation.NotifyChanged();
    EXPECT_FALSE(lfo.m_FollowerDirty);
    lfo.m_Envelope.m_DetectorHold.NotifyChanged();
    EXPECT_TRUE(lfo.m_EnvelopeDirty);
}
}  // namespace

namespace lfo_records_test
{
// Every record builds and is destroyed cleanly, and a failure anywhere in its construction
// unwinds the members already built (the sanitized build reports any leak or double destruction).
// Returns how many allocations the construction makes.
template <class Make>
int32_t FailEveryAllocationOnce(Make make, int32_t stride)
{
    int32_t total = 0;
    {
        AllocationCounter counter;
        make();
        total = int32_t(counter.Count());
    }
    for (int32_t k = 0; k < total; k += stride)
    {
        AllocationFailure failure(k);
        try
        {
            make();
        }
        catch (const std::bad_alloc&)
        {
        }
    }
    return total;
}

TEST(ModulatorRecords, ConstructionFailuresUnwindTheBuiltMembers)
{
    midi_test::LearnInstance instance;
    instance.SetBusCounts(2, 1);
    YInstanceModulators& modulators = instance.midi.GetModulators();
    EXPECT_GT(FailEveryAllocationOnce([&] { YLFO lfo(modulators); }, 1), 100);
    EXPECT_GT(FailEveryAllocationOnce([] { YADSRParameters set; }, 1), 0);
    FailEveryAllocationOnce([] { YSignedTripleParameters triple; }, 1);
    EXPECT_GT(FailEveryAllocationOnce([] { YModulatorDetector detector; }, 1), 0);
    FailEveryAllocationOnce([] { YLFOPitchParameters pitch; }, 1);
    FailEveryAllocationOnce([] { YLFOFollowerParameters follower; }, 1);
}

TEST(ModulatorRecords, DetectorChannelsGrowAndShrinkKeepingTheFirstRecords)
{
    YModulatorDetector detector;
    EXPECT_EQ(detector.GetChannelCount(), 0);
    EXPECT_EQ(detector.m_SmoothingTime, 0.01);
    EXPECT_EQ(detector.m_Averages[1].GetLength(), 1);
    detector.SetChannelCount(3);
    YModulatorChannelAnalysis* first = &detector.Channel(0);
    detector.SetChannelCount(1);
    EXPECT_EQ(detector.GetChannelCount(), 1);
    EXPECT_EQ(&detector.Channel(0), first);
    detector.SetChannelCount(0);
    EXPECT_EQ(detector.GetChannelCount(), 0);
}
}  // namespace lfo_records_test
}  // namespace lfo_test
