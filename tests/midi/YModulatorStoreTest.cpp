#include "MIDITestInstance.h"
#include "support/TreeText.h"

#include "core/YCriticalSection.h"
#include "core/YVariant.h"
#include "dsp/YDynamicsCore.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "midi/YFollowerCore.h"
#include "midi/YInstanceModulators.h"
#include "midi/YLFO.h"
#include "midi/YModulatorStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <climits>
#include <limits>
#include <string>
#include <vector>

namespace modulator_store_test
{
using midi_test::LearnInstance;

namespace
{
YString Name(const char* text) { return YString::FromCString(text); }
YHashedKey Key(const char* text) { return YHashedKey::FromText(Name(text)); }

void Put(YDataTreeNode& node, const char* key, const char* text)
{
    YVariant v;
    v.SetText(Name(text));
    node.SetAttribute(Key(key), v);
}
void Put(YDataTreeNode& node, const char* key, double value)
{
    YVariant v;
    v.SetDouble(value);
    node.SetAttribute(Key(key), v);
}
void PutInt(YDataTreeNode& node, const char* key, int32_t value)
{
    YVariant v;
    v.SetInt(value);
    node.SetAttribute(Key(key), v);
}
bool Has(YDataTreeNode& node, const char* key) { return node.HasAttribute(Key(key)); }
double DoubleOf(YDataTreeNode& node, const char* key) { return node.GetAttribute(Key(key)).AsDouble(); }
std::string TextOf(YDataTreeNode& node, const char* key)
{
    YString text;
    node.GetAttribute(Key(key)).ToString(text);
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) out += char(text[i]);
    return out;
}
YDataTreeNode* Sub(YDataTreeNode& node, const char* name) { return node.FindSubItem(Name(name)); }
YDataTreeNode& Child(YDataTreeNode& node, const char* name) { return *node.GetOrAddSubItem(Name(name)); }

// An instance with one modulator and the given number of input buses (0 none, 1 main, 2 with
// side-chain), optionally with an arpeggiator.
struct Fixture
{
    explicit Fixture(int32_t inputs = 1, bool arp = false) : instance(arp)
    {
        instance.SetBusCounts(inputs, 1);
        instance.midi.GetModulators().Setup(1);
    }
    YLFO& Lfo() { return instance.midi.GetModulators().Get(0); }
    void Save(YDataTreeNode& node) { Lfo().Store(YStoreContext{YStoreContext::kModeBits, &node}); }
    void Load(YDataTreeNode& node) { Lfo().Store(YStoreContext{YStoreContext::kCurrentKeys, &node}); }
    std::string Saved()
    {
        YDataTreeNode node(Name("LFO0"));
        Save(node);
        return SavedXML(node);
    }
    LearnInstance instance;
};

// Owner facts a product instance sets: the feedback option with two feedback channels.
class FeedbackOwner final : public YModulatorOwner
{
public:
    int32_t GetParameterCount() const override { return 0; }
    YParameterBase* GetParameter(int32_t) override { return nullptr; }
    int32_t FindParameter(const YString&, YString*) override { return -1; }
    int32_t GetMultiParameterCount() const override { return 0; }
    YMultiParameter* GetMultiParameter(int32_t) override { return nullptr; }
    YLockable& GetBlockLock() override { return m_Lock; }
    double GetSampleRate() const override { return 48000.0; }
    bool IsSteppedContinuous() const override { return false; }
    bool GetSameRowDefault() const override { return false; }
    int32_t GetParameterSnapshotCounter() const override { return 0; }
    void SetMultiParametersNeedBlockWork(bool) override {}
    void GetXYPadWeights(double, double, double, double*, int32_t) override {}
    int32_t GetInputKind() const override { return 1; }
    void UpdateModulatorsActive() override {}
    bool HasFeedbackOption() const override { return true; }
    YModulatorFeedbackChannel* GetFeedbackChannel(int32_t index) override
    {
        return index >= 0 && index < 2 ? &m_Channels[index] : nullptr;
    }

private:
    YModulatorFeedbackChannel m_Channels[2];
    YCriticalSection m_Lock;
};
}  // namespace

// ---- keys every modulator has ----------------------------------------------------------------------

TEST(ModulatorStore, ShapeAtStoredDefaultsWritesOnlyModeSignalAndSync)
{
    Fixture f(0);
    YLFO& lfo = f.Lfo();
    lfo.m_Frequency.Value().Set(0.1);
    YDataTreeNode node(Name("LFO0"));
    f.Save(node);
    ASSERT_EQ(node.m_Attributes.m_Count, 1) << SavedXML(node);
    EXPECT_EQ(TextOf(node, "Mode"), "Normal");
    EXPECT_NE(Sub(node, "Signal"), nullptr);
    EXPECT_NE(Sub(node, "Sync"), nullptr);
    EXPECT_EQ(node.m_SubItems.m_Count, 2);  // no MIDIReset, no kind blocks

    lfo.m_Frequency.Value().Set(1.0);  // the registered default is not the stored one
    YDataTreeNode at1(Name("LFO0"));
    f.Save(at1);
    EXPECT_DOUBLE_EQ(DoubleOf(at1, "Frequency"), 1.0);
}

TEST(ModulatorStore, FrequencyIsReadAsStoredAndResynchronisesItsTarget)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        bool present;
        double stored, expected;
    } cases[] = {
        {true, 500.0, 500.0},  // beyond the range's 100, taken as it is
        {true, 0.25, 0.25},
        {false, 0.0, 0.1},
        {true, nan, 0.1},  // no number: the default
        {true, inf, 1e6},  // the phase would run to infinity
        {true, -1e300, -1e6},
    };
    for (const auto& c : cases)
    {
        Fixture f(0);
        YDataTreeNode node(Name("LFO0"));
        if (c.present) Put(node, "Frequency", c.stored);
        f.Load(node);
        YParameterFrequency& p = f.Lfo().m_Frequency;
        EXPECT_DOUBLE_EQ(p.Value().Get(), c.expected) << c.stored;
        EXPECT_DOUBLE_EQ(p.GetTarget(), c.expected) << c.stored;
        EXPECT_DOUBLE_EQ(p.GetPrevious(), c.expected) << c.stored;
        EXPECT_TRUE(p.IsTargetChanged());
    }
    // Text, as the XML form holds it, reads the same as a number.
    Fixture f(0);
    YDataTreeNode node(Name("LFO0"));
    Put(node, "Frequency", "500");
    f.Load(node);
    EXPECT_DOUBLE_EQ(f.Lfo().m_Frequency.Value().Get(), 500.0);
}

TEST(ModulatorStore, ModeTextsReadWithoutRegardToCaseAndUnknownGivesShape)
{
    const struct
    {
        bool present;
        const char* text;
        int32_t asInt;  // stored as a number instead when >= 0
        YLFOMode mode;
    } cases[] = {
        {true, "midi envelope", -1, YLFOMode::Envelope},
        {true, "Envelope", -1, YLFOMode::Follower},
        {true, "RANDOM", -1, YLFOMode::Randomizer},
        {true, "Pitch", -1, YLFOMode::Pitch},
        {true, "Follower", -1, YLFOMode::Shape},  // a display name, not a stored text
        {true, "", -1, YLFOMode::Shape},
        {true, "", 2, YLFOMode::Shape},
        {false, "", -1, YLFOMode::Shape},
    };
    for (const auto& c : cases)
    {
        Fixture f(1);
        f.Lfo().m_Mode = YLFOMode::Randomizer;
        YDataTreeNode node(Name("LFO0"));
        if (c.asInt >= 0)
            PutInt(node, "Mode", c.asInt);
        else if (c.present)
            Put(node, "Mode", c.text);
        f.Load(node);
        EXPECT_EQ(f.Lfo().m_Mode, c.mode) << c.text << " " << c.asInt;
    }
    // Each kind writes its own text.
    const char* const texts[] = {"Normal", "Envelope", "MIDI Envelope", "Random", "Pitch"};
    for (int32_t k = 0; k < 5; ++k)
    {
        Fixture f(1);
        f.Lfo().SetMode(YLFOMode(k));
        YDataTreeNode node(Name("LFO0"));
        f.Save(node);
        EXPECT_EQ(TextOf(node, "Mode"), texts[k]);
    }
}

TEST(ModulatorStore, SideChainOnlyWithASideChainInput)
{
    for (int32_t inputs : {1, 2})
    {
        Fixture f(inputs);
        YDataTreeNode node(Name("LFO0"));
        PutInt(node, "SideChain", 1);
        f.Load(node);
        EXPECT_EQ(f.Lfo().m_SideChain.Get(), inputs == 2) << inputs;
        f.Lfo().m_SideChain.Set(true);
        YDataTreeNode saved(Name("LFO0"));
        f.Save(saved);
        EXPECT_EQ(Has(saved, "SideChain"), inputs == 2) << inputs;
    }
}

TEST(ModulatorStore, ArpResetOnlyWithAnArpeggiatorAndEmptyMIDIResetIsRemoved)
{
    for (bool arp : {false, true})
    {
        Fixture f(0, arp);
        YDataTreeNode node(Name("LFO0"));
        PutInt(Child(node, "MIDIReset"), "ArpReset", 1);
        f.Load(node);
        EXPECT_EQ(f.Lfo().m_ArpReset, arp);
        // Without an arpeggiator nothing in "MIDIReset" was read: the node still holds the key.
        EXPECT_NE(Sub(node, "MIDIReset"), nullptr);

        f.Lfo().m_ArpReset = true;
        YDataTreeNode saved(Name("LFO0"));
        f.Save(saved);
        EXPECT_EQ(Sub(saved, "MIDIReset") != nullptr, arp) << arp;
    }
    // A node whose "MIDIReset" is empty loses it on reading as well.
    Fixture f(0);
    YDataTreeNode node(Name("LFO0"));
    Child(node, "MIDIReset");
    f.Load(node);
    EXPECT_EQ(Sub(node, "MIDIReset"), nullptr);
}

TEST(ModulatorStore, ParameterRangesStayOnOnlyWithATarget)
{
    for (bool withTarget : {false, true})
    {
        Fixture f(0);
        YDataTreeNode node(Name("LFO0"));
        if (withTarget) Child(node, "Parameter");
        f.Lfo().m_ParameterRangesEnabled = false;
        f.Load(node);
        EXPECT_EQ(f.Lfo().m_ParameterRangesEnabled, withTarget);
    }
    Fixture f(0);
    YDataTreeNode on(Name("LFO0"));
    f.Save(on);
    EXPECT_FALSE(Has(on, "ParameterRangesEnabled"));
    f.Lfo().m_ParameterRangesEnabled = false;
    YDataTreeNode off(Name("LFO0"));
    f.Save(off);
    ASSERT_TRUE(Has(off, "ParameterRangesEnabled"));
    EXPECT_FALSE(off.GetAttribute(Key("ParameterRangesEnabled")).AsBool());
}

TEST(ModulatorStore, ReadingAddsMissingSignalAndSyncAsEmptyItems)
{
    Fixture f(0);
    f.Lfo().m_Generator.StepItemCount = 7;
    YDataTreeNode node(Name("LFO0"));
    f.Load(node);
    ASSERT_NE(Sub(node, "Signal"), nullptr);
    ASSERT_NE(Sub(node, "Sync"), nullptr);
    EXPECT_EQ(Sub(node, "Signal")->m_Attributes.m_Count, 0);
    EXPECT_EQ(f.Lfo().m_Generator.StepItemCount, YSignalGenerator().StepItemCount);
}

// ---- kind blocks -----------------------------------------------------------------------------------

TEST(ModulatorStore, OlderFollowerSwitchDecidesTheKind)
{
    Fixture f(1);
    YLFO& lfo = f.Lfo();
    lfo.m_Random.m_TrueRandom = true;
    YDataTreeNode node(Name("LFO0"));
    Put(node, "Mode", "Random");
    YDataTreeNode& envelope = Child(node, "Envelope");
    PutInt(envelope, "Enabled", 1);
    Put(envelope, "Attack", 0.2);
    f.Load(node);
    EXPECT_EQ(lfo.m_Mode, YLFOMode::Follower);
    EXPECT_DOUBLE_EQ(lfo.m_Follower.m_Attack.Value().Get(), 0.2);
    EXPECT_FALSE(lfo.m_Random.m_TrueRandom);  // the randomizer was reset
    EXPECT_NE(lfo.GetFollowerCore(), nullptr);

    YDataTreeNode off(Name("LFO0"));
    Put(off, "Mode", "Pitch");
    PutInt(Child(off, "Envelope"), "Enabled", 0);
    f.Load(off);
    EXPECT_EQ(lfo.m_Mode, YLFOMode::Shape);
}

TEST(ModulatorStore, BandPassCornersAreLogarithmsSnappedToTheirLimits)
{
    const struct
    {
        const char* key;
        double stored;
        double hertz;
        bool exact;
    } cases[] = {
        {"BandPassMin", 2.0, 100.0, false},
        {"BandPassMin", 1.30101, 20.0, true},  // 19.99908 lies within 0.0001 of the limit
        {"BandPassMax", 4.30102, 19999.54, false},
        {"BandPassMax", 4.4, 20000.0, true},
    };
    for (const auto& c : cases)
    {
        Fixture f(1);
        YDataTreeNode node(Name("LFO0"));
        Put(node, "Mode", "Envelope");
        Put(Child(node, "Envelope"), c.key, c.stored);
        f.Load(node);
        YModulatorBandpass& b = f.Lfo().m_Follower.m_Bandpass;
        const double v = std::string(c.key) == "BandPassMin" ? b.m_Min.Value().Get() : b.m_Max.Value().Get();
        if (c.exact)
            EXPECT_EQ(v, c.hertz) << c.key << " " << c.stored;
        else
        {
            EXPECT_NEAR(v, c.hertz, 0.01) << c.key << " " << c.stored;
            EXPECT_NE(v, 20000.0);  // more than 0.0001 below the limit: not moved to it
        }
    }
    Fixture f(1);
    f.Lfo().SetMode(YLFOMode::Follower);
    f.Lfo().m_Follower.m_Bandpass.m_Min.Value().Set(20.0);
    f.Lfo().m_Follower.m_Bandpass.m_Max.Value().Set(1000.0);
    YDataTreeNode node(Name("LFO0"));
    f.Save(node);
    EXPECT_FALSE(Has(*Sub(node, "Envelope"), "BandPassMin"));
    EXPECT_NEAR(DoubleOf(*Sub(node, "Envelope"), "BandPassMax"), 3.0, 1e-12);
}

TEST(ModulatorStore, EnvelopeActionAndTriggerSourceTexts)
{
    const struct
    {
        const char* key;
        bool present;
        const char* text;
        int32_t index;
    } cases[] = {
        {"ActionOff", false, "", 4},  // "Stop single"
        {"ActionOff", true, "stop", 5},
        {"ActionOff", true, "Halt", 0},  // names nothing: "Start single", not the default
        {"ActionOn", true, "START LEGATO", 3},
        {"Threshold", false, "", 1},  // "Audio"
        {"Threshold", true, "", 0},   // "MIDI"
        {"Threshold", true, "midi", 0},
    };
    for (const auto& c : cases)
    {
        Fixture f(1);
        YDataTreeNode node(Name("LFO0"));
        Put(node, "Mode", "MIDI Envelope");
        YDataTreeNode& item = Child(node, std::string(c.key) == "Threshold" ? "AudioEnvelope" : "MIDIEnvelope");
        if (c.present) Put(item, c.key, c.text);
        f.Load(node);
        YLFOEnvelopeParameters& e = f.Lfo().m_Envelope;
        const int32_t got = std::string(c.key) == "ActionOff"  ? e.m_ActionOff
                            : std::string(c.key) == "ActionOn" ? e.m_ActionOn
                                                               : e.m_TriggerSource;
        EXPECT_EQ(got, c.index) << c.key << " '" << c.text << "'";
    }
}

TEST(ModulatorStore, PitchKeysUseTheFormatsOwnDefaults)
{
    Fixture f(1);
    YLFO& lfo = f.Lfo();
    lfo.SetMode(YLFOMode::Pitch);
    lfo.m_Pitch.m_MaxRecognized.Value().Set(std::log10(20000.0));
    lfo.m_Pitch.m_Speed.Value().Set(1.0);
    YDataTreeNode node(Name("LFO0"));
    f.Save(node);
    YDataTreeNode& pitch = *Sub(node, "Pitch");
    EXPECT_FALSE(Has(pitch, "MaxFrequencyRec"));
    EXPECT_FALSE(Has(pitch, "Speed"));
    EXPECT_DOUBLE_EQ(DoubleOf(pitch, "Stabilization"), 0.01);  // the registered value differs
    EXPECT_DOUBLE_EQ(DoubleOf(pitch, "Threshold"), 0.1);
    EXPECT_FALSE(Has(pitch, "PitchDetectionMode"));

    lfo.m_Pitch.m_MaxRecognized.Value().Set(3.0);
    lfo.m_Pitch.m_DetectionMode.Value().Set(2);
    YDataTreeNode again(Name("LFO0"));
    f.Save(again);
    EXPECT_DOUBLE_EQ(DoubleOf(*Sub(again, "Pitch"), "MaxFrequencyRec"), 3.0);
    EXPECT_EQ(TextOf(*Sub(again, "Pitch"), "PitchDetectionMode"), "Loudest frequency");

    // A node without the keys reads the format's defaults.
    YDataTreeNode bare(Name("LFO0"));
    Put(bare, "Mode", "Pitch");
    f.Load(bare);
    EXPECT_DOUBLE_EQ(lfo.m_Pitch.m_MaxRecognized.Value().Get(), 4.301029995663981);
    EXPECT_DOUBLE_EQ(lfo.m_Pitch.m_Stabilization.Value().Get(), 0.0);
    EXPECT_DOUBLE_EQ(lfo.m_Pitch.m_Speed.Value().Get(), 1.0);
    EXPECT_EQ(lfo.m_Pitch.m_DetectionMode.Value().Get(), 0);
}

TEST(ModulatorStore, ReadingAnotherKindResetsTheOthersAndKeepsWhatNoResetCovers)
{
    Fixture f(1);
    YLFO& lfo = f.Lfo();
    lfo.SetMode(YLFOMode::Randomizer);
    lfo.m_Random.m_TrueRandom = true;
    lfo.m_Random.m_Speed.Value().Set(3.0);
    lfo.m_Pitch.m_FFTSize.Value().Set(10);
    lfo.m_Pitch.m_AutoTuneEnable = true;
    lfo.m_Pitch.m_Speed.Value().Set(0.2);
    lfo.m_Envelope.m_MIDIChannel = 5;
    lfo.m_Envelope.m_ActionOn = 2;
    lfo.m_Envelope.m_ADSR.PendingSettings.Attack = 0.5;
    lfo.m_Follower.m_Maximize = true;
    lfo.m_Follower.m_Attack.Value().Set(0.3);
    YDataTreeNode node(Name("LFO0"));
    Put(node, "Mode", "Normal");
    f.Load(node);
    EXPECT_FALSE(lfo.m_Random.m_TrueRandom);
    EXPECT_DOUBLE_EQ(lfo.m_Random.m_Speed.Value().Get(), 0.0);
    EXPECT_TRUE(lfo.m_Random.m_Project);
    EXPECT_FALSE(lfo.m_Pitch.m_AutoTuneEnable);
    EXPECT_DOUBLE_EQ(lfo.m_Pitch.m_Speed.Value().Get(), 0.75);  // its registered default
    EXPECT_EQ(lfo.m_Envelope.m_ActionOn, 0);
    EXPECT_FALSE(lfo.m_Follower.m_Maximize);
    EXPECT_DOUBLE_EQ(lfo.m_Follower.m_Attack.Value().Get(), 0.01);
    // Kept.
    EXPECT_EQ(lfo.m_Pitch.m_FFTSize.Value().Get(), 10);
    EXPECT_EQ(lfo.m_Envelope.m_MIDIChannel, 5);
    EXPECT_DOUBLE_EQ(lfo.m_Envelope.m_ADSR.PendingSettings.Attack, 0.5);
}

TEST(ModulatorStore, FollowerWithoutAudioInputIsNeitherWrittenNorRead)
{
    Fixture f(0);
    YLFO& lfo = f.Lfo();
    lfo.m_Mode = YLFOMode::Follower;
    lfo.m_Follower.m_Attack.Value().Set(0.3);
    YDataTreeNode node(Name("LFO0"));
    f.Save(node);
    EXPECT_EQ(Sub(node, "Envelope"), nullptr);
    EXPECT_EQ(lfo.GetFollowerCore(), nullptr);
    Put(Child(node, "Envelope"), "Attack", 0.05);
    f.Load(node);
    EXPECT_DOUBLE_EQ(lfo.m_Follower.m_Attack.Value().Get(), 0.3);
}

TEST(ModulatorStore, WritingAFollowerMakesItsCoreAndCustomShapesFollowTheModes)
{
    Fixture f(1);
    YLFO& lfo = f.Lfo();
    lfo.m_ParameterRangesEnabled = false;  // no targets: a read turns them off
    lfo.m_Mode = YLFOMode::Follower;  // set without SetMode: no core yet
    ASSERT_EQ(lfo.GetFollowerCore(), nullptr);
    YDataTreeNode plain(Name("LFO0"));
    f.Save(plain);
    ASSERT_NE(lfo.GetFollowerCore(), nullptr);
    YDataTreeNode& advanced = *Sub(*Sub(plain, "Envelope"), "Advanced");
    EXPECT_EQ(Sub(advanced, "CustomAttackShape"), nullptr);

    YFollowerCore& core = *lfo.GetFollowerCore();
    core.LevelDetector().AttackMode = 5;
    core.LevelDetector().ReleaseMode = 6;
    YDataTreeNode custom(Name("LFO0"));
    f.Save(custom);
    YDataTreeNode& a = *Sub(*Sub(custom, "Envelope"), "Advanced");
    EXPECT_EQ(Sub(a, "CustomAttackShape"), nullptr);
    EXPECT_NE(Sub(a, "CustomReleaseShape"), nullptr);

    // Read back: attack mode 5 ignores a stored attack shape.
    Child(a, "CustomAttackShape");
    Fixture g(1);
    g.Load(custom);
    ASSERT_NE(g.Lfo().GetFollowerCore(), nullptr);
    EXPECT_EQ(g.Lfo().GetFollowerCore()->LevelDetector().ReleaseMode, 6);
    EXPECT_EQ(g.Saved(), f.Saved());
}

TEST(ModulatorStore, FollowerNodeWithoutAdvancedResetsTheCore)
{
    Fixture f(1);
    YLFO& lfo = f.Lfo();
    lfo.SetMode(YLFOMode::Follower);
    YFollowerCore& core = *lfo.GetFollowerCore();
    core.LevelDetector().AttackMode = 6;
    core.LevelDetector().TrueRMS = false;
    core.SideChainFilter().PsychoAcoustic = true;
    core.Dynamics().CustomAttackShape().AppendPoint(0.5, 0.3);
    const int32_t flat = YDynamicsCore().CustomAttackShape().GetPointCount();
    YDataTreeNode node(Name("LFO0"));
    Put(node, "Mode", "Envelope");
    f.Load(node);
    EXPECT_EQ(lfo.GetFollowerCore(), &core);
    EXPECT_EQ(core.LevelDetector().AttackMode, YLevelDetector().AttackMode);
    EXPECT_TRUE(core.LevelDetector().TrueRMS);
    EXPECT_FALSE(core.SideChainFilter().PsychoAcoustic);
    EXPECT_EQ(core.Dynamics().CustomAttackShape().GetPointCount(), flat);  // the flat line
}

TEST(ModulatorStore, EachKindStoresLoadsFreshAndStoresAgainIdentically)
{
    for (int32_t k = 0; k < 5; ++k)
    {
        Fixture f(2, true);
        YLFO& lfo = f.Lfo();
        lfo.SetMode(YLFOMode(k));
        lfo.m_Frequency.Value().Set(2.5);
        lfo.m_RestoreWhenDisabled = true;
        lfo.m_PhaseSyncGroup = 3;
        lfo.m_SideChain.Set(true);
        lfo.Enabled = true;
        lfo.m_ArpReset = true;
        lfo.m_Follower.m_LevelMin.Value().Set(-40.0);
        lfo.m_Follower.m_FollowerMode = 3;
        lfo.m_TransientMode = 2;
        lfo.m_Envelope.m_ActionOn = 3;
        lfo.m_Envelope.m_MIDINoteMax = 90;
        lfo.m_Envelope.m_ThresholdOn.Value().Set(-30.0);
        lfo.m_Random.m_Mode = 2;
        lfo.m_Random.m_EachTargetDifferent = true;
        lfo.m_Pitch.m_Shift.m_Second.Value().Set(-7);
        lfo.m_Pitch.m_FFTSize.Value().Set(13);
        lfo.m_Pitch.m_DetectionMode.Value().Set(1);
        lfo.m_Generator.StepItemCount = 9;
        lfo.m_ParameterRangesEnabled = false;  // no targets: a read turns them off
        const std::string first = f.Saved();
        Fixture g(2, true);
        YDataTreeNode node;
        LoadXML(node, first);
        g.Load(node);
        EXPECT_EQ(g.Lfo().m_Mode, YLFOMode(k));
        EXPECT_EQ(g.Saved(), first) << k;
    }
}

// ---- targets -----------------------------------------------------------------------------------------

TEST(ModulatorStore, TargetsStoreInOrderAndLoadingReplacesTheList)
{
    Fixture f(0);
    YLFO& lfo = f.Lfo();
    YDataTreeNode empty(Name("LFO0"));
    lfo.StoreParameters(YStoreContext{YStoreContext::kModeBits, &empty});
    EXPECT_EQ(empty.m_Attributes.m_Count + empty.m_SubItems.m_Count, 0);

    const char* const names[] = {"Time", "Level", "Mix"};
    for (const char* name : names)
    {
        YMultiParameterTarget& t = *lfo.AddTarget();
        t.SetTargetName(Name(name));
        t.ResolveTarget();
    }
    lfo.m_Enabled.Set(true);
    YDataTreeNode node(Name("LFO0"));
    lfo.StoreParameters(YStoreContext{YStoreContext::kModeBits, &node});
    EXPECT_TRUE(node.GetAttribute(Key("Enabled")).AsBool());
    int32_t i = 0;
    for (YDataTreeNode* item = node.m_SubItems.m_First; item; item = item->m_Next, ++i)
    {
        EXPECT_TRUE(item->m_Name == Name("Parameter"));
        EXPECT_EQ(TextOf(*item, "ParameterName"), names[i]);
    }
    EXPECT_EQ(i, 3);

    Fixture g(0);
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        g.Lfo().StoreParameters(YStoreContext{YStoreContext::kCurrentKeys, &node});
        ASSERT_EQ(g.Lfo().GetTargetCount(), 3);
        for (int32_t t = 0; t < 3; ++t)
            EXPECT_TRUE(g.Lfo().GetTarget(t)->GetTargetName() == Name(names[t]));
    }
    EXPECT_TRUE(g.Lfo().IsEnabledOn());
    EXPECT_TRUE(g.instance.midi.GetModulators().AreModulatorsActive());

    YDataTreeNode none(Name("LFO0"));
    g.Lfo().StoreParameters(YStoreContext{YStoreContext::kCurrentKeys, &none});
    EXPECT_EQ(g.Lfo().GetTargetCount(), 0);
    EXPECT_FALSE(g.Lfo().IsEnabledOn());
    EXPECT_FALSE(g.instance.midi.GetModulators().AreModulatorsActive());
}

// ---- hostile trees -----------------------------------------------------------------------------------

TEST(ModulatorStoreHostile, PhaseSyncGroupOutsideTheGroupsJoinsNone)
{
    const struct
    {
        int32_t stored, read;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {4, 4}, {5, 0}, {1 << 30, 0}, {INT32_MIN, 0}};
    for (const auto& c : cases)
    {
        Fixture f(0);
        YDataTreeNode node(Name("LFO0"));
        PutInt(node, "PhaseSyncGroup", c.stored);
        f.Load(node);
        EXPECT_EQ(f.Lfo().m_PhaseSyncGroup, c.read) << c.stored;
    }
}

TEST(ModulatorStoreHostile, FeedbackChannelTheInstanceLacksTakesNone)
{
    const struct
    {
        int32_t stored, read;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}, {INT32_MAX, 0}, {INT32_MIN, 0}};
    for (const auto& c : cases)
    {
        FeedbackOwner owner;
        YLFO lfo(owner);
        lfo.Initialize({});
        YDataTreeNode node(Name("LFO0"));
        Put(node, "Mode", "Envelope");
        PutInt(Child(node, "Envelope"), "FeedbackChannel", c.stored);
        lfo.Store(YStoreContext{YStoreContext::kCurrentKeys, &node});
        EXPECT_EQ(lfo.m_FeedbackChannel, c.read) << c.stored;
        lfo.Process(nullptr, 0, 1);
    }
    // The product's instances have no feedback option: the key is neither written nor read.
    Fixture f(1);
    f.Lfo().SetMode(YLFOMode::Follower);
    f.Lfo().m_FeedbackChannel = 1;
    YDataTreeNode node(Name("LFO0"));
    f.Save(node);
    EXPECT_FALSE(Has(*Sub(node, "Envelope"), "FeedbackChannel"));
}

TEST(ModulatorStoreHostile, FFTSizeIsLimitedToTheFrameExponents)
{
    const struct
    {
        int32_t stored, read;
    } cases[] = {{8, 8}, {14, 14}, {7, 8}, {15, 14}, {-3, 8}, {INT32_MAX, 14}};
    for (const auto& c : cases)
    {
        Fixture f(1);
        YDataTreeNode node(Name("LFO0"));
        Put(node, "Mode", "Pitch");
        PutInt(Child(node, "Pitch"), "FFTSize", c.stored);
        f.Load(node);
        EXPECT_EQ(f.Lfo().m_Pitch.m_FFTSize.Value().Get(), c.read) << c.stored;
    }
}

TEST(ModulatorStoreHostile, StepItemCountIsLimitedToTheSlots)
{
    const struct
    {
        int32_t stored, read;
    } cases[] = {{0, 1}, {1, 1}, {32, 32}, {33, 32}, {-7, 1}, {INT32_MAX, 32}};
    for (const auto& c : cases)
    {
        Fixture f(0);
        YDataTreeNode node(Name("LFO0"));
        PutInt(Child(Child(node, "Signal"), "Step"), "StepItemCount", c.stored);
        f.Load(node);
        EXPECT_EQ(f.Lfo().m_Generator.StepItemCount, c.read) << c.stored;
        f.Lfo().m_Generator.Update();
        f.Lfo().Process(nullptr, 0, 1);
    }
}

TEST(ModulatorStoreHostile, CustomSampleOutsideTheUnitRangeIsClampedWhenWritten)
{
    Fixture f(0);
    YDataTreeNode node(Name("LFO0"));
    YDataTreeNode& sample = Child(Child(node, "Signal"), "CustomSample");
    std::vector<float> raw(YSignalGenerator::kTableSize);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = (i % 2 ? -1.0f : 1.0f) * (1.0f + float(i % 7));
    sample.SetValueData(raw.data(), int64_t(raw.size() * sizeof(float)), false);
    f.Load(node);
    ASSERT_TRUE(f.Lfo().m_Generator.CustomSampleAvailable);

    YDataTreeNode written(Name("LFO0"));
    f.Save(written);
    Fixture g(0);
    g.Load(written);
    const float* back = g.Lfo().m_Generator.CustomSample;
    for (size_t i = 0; i < raw.size(); ++i)
    {
        ASSERT_LE(std::fabs(back[i]), 1.0f) << i;
        ASSERT_NEAR(back[i], raw[i] > 0 ? 1.0f : -1.0f, 1e-5) << i;
    }
}
TEST(ModulatorStoreHostile, ValuesThatAreNoNumberReadAsDefaults)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Fixture f(1);
    YLFO& lfo = f.Lfo();
    YDataTreeNode node(Name("LFO0"));
    Put(node, "Mode", "Envelope");
    YDataTreeNode& envelope = Child(node, "Envelope");
    Put(envelope, "PhaseShift", nan);
    Put(envelope, "LevelMax", nan);
    Put(envelope, "BandPassMin", nan);
    YDataTreeNode& reset = Child(node, "MIDIReset");
    PutInt(reset, "Enabled", 1);
    Put(reset, "Phase", nan);
    f.Load(node);
    EXPECT_DOUBLE_EQ(lfo.m_Follower.m_Window.m_Phase.Value().Get(), 0.75);
    EXPECT_DOUBLE_EQ(lfo.m_Follower.m_LevelMax.Value().Get(), 0.0);
    EXPECT_DOUBLE_EQ(lfo.m_Follower.m_Bandpass.m_Min.Value().Get(), 20.0);
    EXPECT_EQ(lfo.Phase, 0.0);
    // A restart then reads the shape at a real position.
    lfo.m_Enabled.Set(true);
    lfo.Trigger();
    lfo.Process(nullptr, 0, 1);
    EXPECT_TRUE(std::isfinite(lfo.m_Generator.HighlightPosition));
}
}  // namespace modulator_store_test
