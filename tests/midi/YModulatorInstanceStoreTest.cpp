#include "MIDITestInstance.h"
#include "support/Oracle.h"
#include "support/TreeText.h"

#include "core/YMemoryStream.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "midi/YArp.h"
#include "midi/YArpBank.h"
#include "midi/YFollowerCore.h"
#include "midi/YInstanceModulators.h"
#include "midi/YLFO.h"
#include "parameters/YParameterLink.h"
#include "plugin/YParamLock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace modulator_instance_store_test
{
using midi_test::LearnInstance;

namespace
{
YString Name(const char* text) { return YString::FromCString(text); }

// An instance with a main input, an arpeggiator, four modulators and a lock list, set up as a host
// sets it up before it asks for the state.
struct Instance
{
    Instance() : instance(true)
    {
        instance.SetBusCounts(1, 1);
        instance.SetSampleRate(48000.0);
        instance.midi.GetModulators().Setup(4);
        instance.SetParamLock(std::make_unique<YParamLock>(&instance.learn));
    }
    YLFO& Lfo(int32_t i) { return instance.midi.GetModulators().Get(i); }
    void Save(YDataTreeNode& root) { instance.Store(YStoreContext{YStoreContext::kModeBits, &root}); }
    void Load(YDataTreeNode& root) { instance.Store(YStoreContext{YStoreContext::kCurrentKeys, &root}); }
    LearnInstance instance;
};

void Target(YLFO& lfo, const char* name, double low, double high)
{
    YMultiParameterTarget& t = *lfo.AddTarget();
    t.SetTargetName(Name(name));
    t.ResolveTarget();
    t.SetLow(low);
    t.SetHigh(high);
}

// Every section away from its defaults: one modulator of each kind beyond the shape, each with
// targets, MIDI learn, three arpeggiator banks and a lock list.
void Customise(Instance& i)
{
    const YLFOMode kinds[] = {YLFOMode::Follower, YLFOMode::Envelope, YLFOMode::Randomizer, YLFOMode::Pitch};
    for (int32_t k = 0; k < 4; ++k)
    {
        YLFO& lfo = i.Lfo(k);
        lfo.SetMode(kinds[k]);
        lfo.m_Frequency.Value().Set(0.5 + k);
        lfo.m_Enabled.Set(true);
        Target(lfo, "Level", 0.1 * k, 0.9);
        if (k % 2 == 0) Target(lfo, "Mix", 0.2, 0.6);
    }
    i.Lfo(0).m_Follower.m_Bandpass.m_Min.Value().Set(150.0);
    i.Lfo(0).m_PitchModulation.Value().Set(0.4);
    i.Lfo(1).m_Envelope.m_ADSR.PendingSettings.Attack = 0.3;
    i.Lfo(1).m_Envelope.m_ActionOff = 5;
    i.Lfo(2).m_Random.m_Mode = 1;
    i.Lfo(2).m_Random.m_Smoothness.Value().Set(0.5);
    i.Lfo(3).m_Pitch.m_DetectionMode.Value().Set(1);
    i.Lfo(3).m_Pitch.m_FFTSize.Value().Set(11);
    i.Lfo(3).m_Generator.StepItemCount = 5;

    i.instance.Assign(3, "Mix", 74);
    i.instance.AssignNote(1, "Time", 1);

    YArp& arp = *i.instance.midi.GetArp();
    arp.GetEnabledParameter().Set(true);
    arp.GetStepsParameter().Value().Set(12);
    arp.GetBank(1)->m_Matrix[3 * 32 + 5] = 1;
    arp.EnsureBank(3).m_Matrix[7] = 1;
    arp.EnsureBank(64);

    YParamLock& lock = *i.instance.GetParamLock();
    lock.AddLink(Name("Time"));
    lock.AddLink(Name("Level"));
    lock.SetEnabled(true);
    i.instance.Setup();
}

std::string YBXBytes(const YDataTreeNode& root)
{
    YMemoryStream out;
    root.SaveYBX(out, false);
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
}

void LoadYBXBytes(YDataTreeNode& root, const std::string& bytes)
{
    YMemoryStream in;
    in.Write(bytes.data(), int64_t(bytes.size()));
    in.Seek(0, YMemoryStream::kFromStart);
    root.LoadYBX(in);
}
}  // namespace

TEST(ModulatorInstanceStore, FullInstanceStoresAsXMLAndYBXAndLoadsFreshIdentically)
{
    Instance a;
    Customise(a);
    YDataTreeNode first(Name("Settings"));
    a.Save(first);
    const std::string xml = SavedXML(first);
    const std::string ybx = YBXBytes(first);

    // The sections are all there.
    YDataTreeNode* lfos = first.FindSubItem(Name("LFOs"));
    ASSERT_NE(lfos, nullptr) << xml;
    for (const char* name : {"LFO0", "LFO1", "LFO2", "LFO3"}) ASSERT_NE(lfos->FindSubItem(Name(name)), nullptr) << name;
    EXPECT_NE(first.FindSubItem(Name("Arp")), nullptr);
    EXPECT_NE(first.FindSubItem(Name("ParamLock")), nullptr);

    // An outside parser takes the XML, and sees what we wrote. The framework's dialect keeps the
    // "#" of parameter keys in attribute names, which standard XML does not allow: renamed for it.
    std::string standard = xml;
    for (size_t at = standard.find(" #"); at != std::string::npos; at = standard.find(" #", at + 1))
        standard[at + 1] = '_';
    const std::string path = TempPath("modulators.xml");
    WriteFileBytes(path, standard);
    EXPECT_EQ(RunOracle("xmllint --noout '" + path + "' 2>&1").status, 0);
    auto query = [&path](const std::string& xpath) {
        std::string out = RunOracle("xmllint --xpath '" + xpath + "' '" + path + "'").out;
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    };
    EXPECT_EQ(query("string(/Settings/LFOs/LFO1/@Mode)"), "MIDI Envelope");
    EXPECT_EQ(query("string(/Settings/LFOs/LFO3/Pitch/@PitchDetectionMode)"), "Spectrum");
    EXPECT_EQ(query("count(/Settings/LFOs/LFO2/Parameter)"), "2");
    EXPECT_EQ(query("string(/Settings/LFOs/LFO0/Parameter[2]/@ParameterName)"), "Mix");
    EXPECT_NEAR(std::stod(query("string(/Settings/LFOs/LFO0/Envelope/@BandPassMin)")), std::log10(150.0), 1e-9);
    std::remove(path.c_str());

    // XML: a fresh instance loads it and stores the same text again.
    {
        YDataTreeNode read;
        LoadXML(read, xml);
        Instance b;
        b.Load(read);
        EXPECT_EQ(b.Lfo(1).m_Mode, YLFOMode::Envelope);
        ASSERT_EQ(b.Lfo(2).GetTargetCount(), 2);
        EXPECT_TRUE(b.Lfo(2).GetTarget(1)->GetTargetName() == Name("Mix"));
        EXPECT_NE(b.Lfo(0).GetFollowerCore(), nullptr);
        EXPECT_EQ(b.instance.GetParamLock()->GetLinkCount(), 2);
        EXPECT_TRUE(b.instance.midi.GetModulators().AreModulatorsActive());
        YDataTreeNode again(Name("Settings"));
        b.Save(again);
        EXPECT_EQ(SavedXML(again), xml);
    }
    // YBX: the same, byte for byte.
    {
        YDataTreeNode read;
        LoadYBXBytes(read, ybx);
        Instance b;
        b.Load(read);
        YDataTreeNode again(Name("Settings"));
        b.Save(again);
        EXPECT_EQ(YBXBytes(again), ybx);
        EXPECT_EQ(SavedXML(again), xml);
    }
}

TEST(ModulatorInstanceStore, OnlyModulatorsWithAnEnabledTargetAreWrittenAndMissingOnesAreReset)
{
    Instance a;
    a.Lfo(0).m_Frequency.Value().Set(3.0);  // no target: not written
    Target(a.Lfo(2), "Level", 0.0, 1.0);
    YMultiParameterTarget& off = *a.Lfo(3).AddTarget();  // a switched-off target only
    off.SetTargetName(Name("Mix"));
    off.SetEnabled(false);
    YDataTreeNode root(Name("Settings"));
    a.Save(root);
    YDataTreeNode* lfos = root.FindSubItem(Name("LFOs"));
    ASSERT_NE(lfos, nullptr);
    EXPECT_EQ(lfos->m_SubItems.m_Count, 1);
    EXPECT_NE(lfos->FindSubItem(Name("LFO2")), nullptr);

    Instance b;
    b.Lfo(0).m_Frequency.Value().Set(7.0);
    Target(b.Lfo(0), "Time", 0.0, 1.0);
    b.Load(root);
    EXPECT_DOUBLE_EQ(b.Lfo(0).m_Frequency.Value().Get(), 1.0);  // reset: the registered default
    EXPECT_EQ(b.Lfo(0).GetTargetCount(), 0);
    EXPECT_EQ(b.Lfo(2).GetTargetCount(), 1);
}

TEST(ModulatorInstanceStore, ModulationSwitchIsWrittenOnlyWhenOffAndStopsTheRun)
{
    Instance a;
    Target(a.Lfo(0), "Level", 0.0, 1.0);
    YInstanceModulators& modulators = a.instance.midi.GetModulators();
    YDataTreeNode on(Name("Settings"));
    a.Save(on);
    EXPECT_FALSE(on.FindSubItem(Name("LFOs"))->HasAttribute(YHashedKey::FromLiteral("Enabled")));
    modulators.SetModulationEnabled(false);
    YDataTreeNode off(Name("Settings"));
    a.Save(off);
    YDataTreeNode* lfos = off.FindSubItem(Name("LFOs"));
    ASSERT_TRUE(lfos->HasAttribute(YHashedKey::FromLiteral("Enabled")));

    Instance b;
    b.Load(off);
    EXPECT_FALSE(b.instance.midi.GetModulators().IsModulationEnabled());
    b.Load(on);
    EXPECT_TRUE(b.instance.midi.GetModulators().IsModulationEnabled());
}

TEST(ModulatorInstanceStore, ProductLikeInstanceWithoutModulatorsWritesNoLFOs)
{
    LearnInstance plain;
    YDataTreeNode root(Name("Settings"));
    plain.Store(YStoreContext{YStoreContext::kModeBits, &root});
    EXPECT_EQ(root.FindSubItem(Name("LFOs")), nullptr);
}
}  // namespace modulator_instance_store_test
