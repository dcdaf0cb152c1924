// The stored form of a processor slot: which keys a slot writes, what a restore makes of stored
// and missing keys (bank clamps, older forms, enumerations by name), the round trip, and the bank
// switch.
#include "ModularTestSupport.h"

#include "core/YMemoryStream.h"
#include "parameters/FakeMultiParameterHost.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

namespace slot_settings_test
{
using namespace engine_test;
using Cell = YAudioPluginModular::Cell;
using Processor = YAudioPluginModular::Processor;
using Routing = YAudioPluginModular::Routing;

namespace
{
class SlotSettings : public ::testing::Test
{
protected:
    void SetUp() override { engine.Initialize(); }

    // Stores the slot into a fresh "Plugin" element.
    YDataTreeNode& Save(Processor& slot)
    {
        saved.ClearChildren();
        YDataTreeNode* element = saved.AddSubItem(YString("Plugin"));
        slot.Store(YStoreContext{YStoreContext::kStore, element});
        return *element;
    }
    // A fresh slot of the type at (0, 0), restored from the element.
    Processor& Load(YDataTreeNode& element, const char* type = "Recorder")
    {
        Processor& slot = engine.Make({0, 0}, type);
        slot.Store(YStoreContext{0, &element});
        return slot;
    }
    bool Has(YDataTreeNode& node, const char* key) { return node.HasAttribute(KeyOf(key)); }
    YVariant& Get(YDataTreeNode& node, const char* key) { return node.GetAttribute(KeyOf(key)); }

    SettingsEngine engine;
    YDataTreeNode saved{YString("Plugins")};
    YDataTreeNode element{YString("Plugin")};
};
}  // namespace

TEST_F(SlotSettings, DefaultSlotWritesOnlyItsNamesAndOneEmptyBank)
{
    Processor& slot = engine.Make({0, 0}, "Recorder");
    // The type turns MIDI input on at creation; the stored default is off.
    // Construction values that differ from the restore defaults.
    slot.GetRouting().EnableMIDIInput = 0;
    slot.GetRouting().MaskIn = 1;
    slot.GetRouting().MaskOut = 1;
    slot.GetRouting().OutputIndex[0] = 0;
    YDataTreeNode& node = Save(slot);
    EXPECT_EQ(AttributeNames(node), (std::vector<std::string>{"Name", "FullName"}));
    EXPECT_EQ(ChildNames(node), std::vector<std::string>{"Bank0"});
    EXPECT_EQ(TextOf(Get(node, "Name")), "Recorder");
    EXPECT_EQ(TextOf(Get(node, "FullName")), "Recorder 1");
    EXPECT_EQ(node.GetSubItem(YString("Bank0"))->m_Attributes.m_Count, 0);

    // A module that has settings of its own gets them under "PluginSettings".
    SettingsEngine::Module(slot).level = 3;
    YDataTreeNode& withModule = Save(slot);
    EXPECT_EQ(ChildNames(withModule), (std::vector<std::string>{"Bank0", "PluginSettings"}));
    EXPECT_EQ(withModule.GetSubItem(YString("PluginSettings"))->GetAttribute(KeyOf("Level")).AsInt(), 3);
}

// Each case changes one field from its stored default: the key is written with that value, in
// the kind the stored form uses; values within the tolerance are not written.
TEST_F(SlotSettings, EachKeyIsWrittenOnlyWhenItDiffersFromItsRestoreDefault)
{
    struct Case
    {
        const char* key;
        std::function<void(Processor&)> change;
        const char* expected;  // the written value as text, or null: not written
    };
    const Case cases[] = {
        {"Enabled", [](Processor& s) { s.GetEnabled().Set(false); }, "0"},
        {"Mute", [](Processor& s) { s.GetRouting().Mute = 1; }, "1"},
        {"DWB", [](Processor& s) { s.GetRouting().DWB = 1; }, "1"},
        {"MaskIn", [](Processor& s) { s.GetRouting().MaskIn = 0; }, "0"},
        {"MaskIn", [](Processor& s) { s.GetRouting().MaskIn = uint64_t(1) << 40; }, "1099511627776"},
        {"MaskInSteal", [](Processor& s) { s.GetRouting().MaskInSteal = 4; }, "4"},
        {"InputIndex0", [](Processor& s) { s.GetRouting().InputIndex[0] = 3; }, "3"},
        {"InputSteal0", [](Processor& s) { s.GetRouting().InputSteal[0] = 1; }, "1"},
        {"OutputIndex0", [](Processor& s) { s.GetRouting().OutputIndex[0] = 2; }, "2"},
        {"FeedbackChannel", [](Processor& s) { s.GetRouting().FeedbackChannel = 5; }, "5"},
        {"FeedbackGain", [](Processor& s) { s.GetRouting().FeedbackGain = 1.001; }, "1.001"},
        {"FeedbackGain", [](Processor& s) { s.GetRouting().FeedbackGain = 1.00000000001; }, nullptr},
        {"EnableMIDIInput", [](Processor& s) { s.GetRouting().EnableMIDIInput = 1; }, "1"},
        {"MIDIChannel", [](Processor& s) { s.GetRouting().MIDIChannel = 16; }, "16"},
        {"NoteMin", [](Processor& s) { s.GetRouting().NoteMin = 36; }, "36"},
        {"NoteMax", [](Processor& s) { s.GetRouting().NoteMax = 96; }, "96"},
        {"SynchronizePhaseIndex", [](Processor& s) { s.GetRouting().SynchronizePhaseIndex = 2; }, "2"},
        {"Notes", [](Processor& s) { s.GetRouting().Notes = YString("lead vocal"); }, "lead vocal"},
        {"TNoteOn", [](Processor& s) { s.GetRouting().TNoteOn = 0; }, "0"},
        {"TNoteOff", [](Processor& s) { s.GetRouting().TNoteOff = 1; }, "1"},
        {"TSustainOn", [](Processor& s) { s.GetRouting().TSustainOn = 1; }, "1"},
        {"TSustainOff", [](Processor& s) { s.GetRouting().TSustainOff = 1; }, "1"},
        {"TCCOn", [](Processor& s) { s.GetRouting().TCCOn = 1; }, "1"},
        {"TCCOff", [](Processor& s) { s.GetRouting().TCCOff = 1; }, "1"},
        {"TCC", [](Processor& s) { s.GetRouting().TCC = 64; }, "64"},
        {"TProbability", [](Processor& s) { s.GetRouting().TProbability = 0.25; }, "0.25"},
        {"TVOIncPerSec", [](Processor& s) { s.GetRouting().TVOIncPerSec = 0.5; }, "0.5"},
        {"TVOIncPerSec", [](Processor& s) { s.GetRouting().TVOIncPerSec = -0.1 + 1e-12; }, nullptr},
        {"TVOOverride", [](Processor& s) { s.GetRouting().TVOOverride = 1; }, "1"},
        {"TVOBy", [](Processor& s) { s.GetRouting().TVOBy = 2; }, "Length"},
        {"TVOBy", [](Processor& s) { s.GetRouting().TVOBy = 1; }, "Constant"},
        {"TVOBy", [](Processor& s) { s.GetRouting().TVOBy = 0; }, nullptr},
    };
    for (const Case& c : cases)
    {
        Processor& slot = engine.Make({0, 0}, "Recorder");
        Routing& r = slot.GetRouting();
        r.EnableMIDIInput = 0;
        r.MaskIn = 1;
        r.MaskOut = 1;
        r.OutputIndex[0] = 0;
        c.change(slot);
        YDataTreeNode& node = Save(slot);
        SCOPED_TRACE(c.key);
        if (!c.expected)
        {
            EXPECT_FALSE(Has(node, c.key));
            continue;
        }
        ASSERT_TRUE(Has(node, c.key));
        EXPECT_EQ(TextOf(Get(node, c.key)), c.expected);
        // Nothing but the names and the changed key.
        EXPECT_EQ(AttributeNames(node).size(), 3u);
    }
}

TEST_F(SlotSettings, CountsAreWrittenOnlyForVariableBusCounts)
{
    Processor& fixed = engine.Make({0, 0}, "Recorder2");
    fixed.GetRouting().InputCount = 3;
    EXPECT_FALSE(Has(Save(fixed), "InputCount"));
    EXPECT_FALSE(Has(Save(fixed), "OutputCount"));

    Processor& variable = engine.Make({0, 1}, "RecorderVar");
    EXPECT_FALSE(Has(Save(variable), "InputCount"));
    variable.GetRouting().InputCount = 3;
    variable.GetRouting().OutputCount = 1;
    YDataTreeNode& node = Save(variable);
    EXPECT_EQ(Get(node, "InputCount").AsInt(), 3);
    EXPECT_EQ(Get(node, "OutputCount").AsInt(), 1);
}

TEST_F(SlotSettings, RestoredBankCountsAndIndicesAreClamped)
{
    struct Case
    {
        int32_t stored;
        int32_t banks;
    };
    for (const Case& c : {Case{0, 1}, Case{-3, 1}, Case{1, 1}, Case{2, 2}, Case{64, 64}, Case{100, 64}})
    {
        element.Clear();
        element.SetAttribute(KeyOf("BankCount"), IntVariant(c.stored));
        Processor& slot = Load(element);
        EXPECT_EQ(slot.GetBankCount(), c.banks) << c.stored;
        EXPECT_EQ(slot.GetBankNodeCount(), c.banks) << c.stored;
    }
    element.Clear();
    element.SetAttribute(KeyOf("BankCount"), IntVariant(4));
    element.SetAttribute(KeyOf("CurrentBank"), IntVariant(9));
    EXPECT_EQ(Load(element).GetCurrentBank(), 3);
}

TEST_F(SlotSettings, MissingBankChildIsAddedEmptyToTheElementRead)
{
    element.SetAttribute(KeyOf("BankCount"), IntVariant(2));
    element.AddSubItem(YString("Bank0"))->SetAttribute(KeyOf("Level"), IntVariant(7));
    // A bank beyond the count is ignored.
    element.AddSubItem(YString("Bank5"))->SetAttribute(KeyOf("Level"), IntVariant(9));
    Processor& slot = Load(element);
    EXPECT_EQ(slot.GetBankNode(0).GetAttribute(KeyOf("Level")).AsInt(), 7);
    EXPECT_EQ(slot.GetBankNode(1).m_Attributes.m_Count, 0);
    EXPECT_EQ(slot.GetBankNodeCount(), 2);
    ASSERT_NE(element.FindSubItem(YString("Bank1")), nullptr);
    EXPECT_EQ(element.FindSubItem(YString("Bank1"))->m_Attributes.m_Count, 0);
}

TEST_F(SlotSettings, OlderBankRootKeyReplacesTheLevel)
{
    element.SetAttribute(KeyOf("BankUpdateLevel"), IntVariant(1));
    element.SetAttribute(KeyOf("BankUpdateRoot"), BoolVariant(true));
    Processor& rooted = Load(element);
    EXPECT_EQ(rooted.GetBankUpdateLevel(), INT32_MAX);
    EXPECT_FALSE(Has(Save(rooted), "BankUpdateRoot"));

    element.SetAttribute(KeyOf("BankUpdateRoot"), BoolVariant(false));
    EXPECT_EQ(Load(element).GetBankUpdateLevel(), 0);
}

TEST_F(SlotSettings, VelocityRuleIsReadByNameIgnoringCase)
{
    struct Case
    {
        const char* text;
        int32_t rule;
    };
    for (const Case& c : {Case{"length", 2}, Case{"CONSTANT", 1}, Case{"Note-on velocity", 0}, Case{"", 0},
                          Case{"Loudness", 0}})
    {
        element.Clear();
        element.SetAttribute(KeyOf("TVOBy"), TextVariant(c.text));
        EXPECT_EQ(Load(element).GetRouting().TVOBy, c.rule) << c.text;
    }
}

TEST_F(SlotSettings, RestoreGivesEveryMissingKeyItsDefaultAndKeepsTheNames)
{
    Processor& slot = engine.Make({0, 0}, "Recorder");
    Routing& r = slot.GetRouting();
    r.Mute = 1;
    r.TNoteOn = 0;
    r.TCC = 12;
    r.FeedbackGain = 0.5;
    r.MaskOut = 0;
    slot.GetEnabled().Set(false);
    const std::string fullName = Utf8(slot.GetFullName());
    slot.Store(YStoreContext{0, &element});
    EXPECT_EQ(r.Mute, 0);
    EXPECT_EQ(r.TNoteOn, 1);
    EXPECT_EQ(r.TCC, 66);
    EXPECT_EQ(r.FeedbackGain, 1.0);
    EXPECT_EQ(r.MaskIn, 1u);
    EXPECT_EQ(r.MaskOut, 1u);
    EXPECT_EQ(r.EnableMIDIInput, 0);
    EXPECT_TRUE(slot.GetEnabled().Get());
    EXPECT_EQ(Utf8(slot.GetFullName()), fullName);
    EXPECT_EQ(Utf8(slot.GetId()), "Recorder");
    // Without "PluginSettings" the module restores from an empty element, which is not kept.
    EXPECT_EQ(SettingsEngine::Module(slot).restores, 1);
    EXPECT_EQ(element.FindSubItem(YString("PluginSettings")), nullptr);
}

TEST_F(SlotSettings, RestoreSetsParametersWithoutTheirChangeHandlers)
{
    engine.SetSampleRate(48000.0);
    engine.Setup();
    Processor& slot = engine.Make({0, 0}, "Recorder");
    engine.RebuildChainLocked();
    ASSERT_EQ(engine.GetChainEntryCount(), 1);
    element.SetAttribute(KeyOf("Enabled"), BoolVariant(false));
    element.SetAttribute(KeyOf("BankCount"), IntVariant(3));
    element.SetAttribute(KeyOf("Bank"), IntVariant(2));
    element.AddSubItem(YString("Bank2"))->SetAttribute(KeyOf("Level"), IntVariant(5));
    slot.Store(YStoreContext{0, &element});
    EXPECT_FALSE(slot.GetEnabled().Get());
    EXPECT_EQ(slot.GetBankParameter().Value().Get(), 2);
    // No rebuild ran (the slot still has its entry) and no bank was loaded into the module.
    EXPECT_EQ(engine.GetChainEntryCount(), 1);
    EXPECT_EQ(SettingsEngine::Module(slot).level, 0);
}

TEST_F(SlotSettings, OlderBypassKeyReachesTheModuleAndIsNeverWritten)
{
    element.SetAttribute(KeyOf("Bypass"), BoolVariant(true));
    Processor& slot = Load(element);
    EXPECT_TRUE(slot.GetPlugin()->GetBypassParameter().Get());
    EXPECT_TRUE(slot.GetPlugin()->GetBypassParameter().IsChanged());
    EXPECT_FALSE(Has(Save(slot), "Bypass"));
}

TEST_F(SlotSettings, HostileCountsAndBusesStayWithinTheGrid)
{
    element.SetAttribute(KeyOf("InputCount"), IntVariant(INT32_MAX));
    element.SetAttribute(KeyOf("OutputCount"), IntVariant(-7));
    element.SetAttribute(KeyOf("MaskIn"), IntVariant(-1, true));
    element.SetAttribute(KeyOf("MIDIChannel"), IntVariant(99));
    element.SetAttribute(KeyOf("NoteMax"), IntVariant(1000));
    Processor& variable = Load(element, "RecorderVar");
    EXPECT_LE(variable.GetRouting().InputCount, YAudioPluginModular::kMaxBusCount);
    EXPECT_EQ(variable.GetRouting().OutputCount, 0);
    variable.AssignBuses(0);
    EXPECT_EQ(variable.GetRouting().InputCount, engine.GetBusCount());
    variable.ApplyMIDIInput();

    element.Clear();
    element.SetAttribute(KeyOf("InputIndex0"), IntVariant(200));
    Processor& fixed = Load(element);
    fixed.AssignBuses(2);
    EXPECT_EQ(fixed.GetRouting().MaskIn, uint64_t(1) << 2);
}

TEST_F(SlotSettings, StoreRestoreStoreGivesAnIdenticalTree)
{
    Processor& slot = engine.Make({0, 0}, "RecorderVar");
    Routing& r = slot.GetRouting();
    slot.GetEnabled().Set(false);
    r.Mute = 1;
    r.DWB = 1;
    slot.SetBankCount(3);
    slot.EnsureBanks(true);
    slot.GetBankNode(1).SetAttribute(KeyOf("Level"), IntVariant(11));
    slot.GetBankNode(2).AddSubItem(YString("Inner"))->SetAttribute(KeyOf("Level"), IntVariant(12));
    slot.GetBankParameter().Value().Set(2);
    r.InputCount = 3;
    r.MaskIn = 0x0B;
    r.MaskInSteal = 0x02;
    r.InputIndex[1] = 3;
    r.InputSteal[2] = 1;
    r.OutputCount = 1;
    r.MaskOut = 0x20;
    r.OutputIndex[0] = 5;
    r.FeedbackChannel = 3;
    r.FeedbackGain = 0.75;
    r.EnableMIDIInput = 1;
    r.MIDIChannel = 10;
    r.NoteMin = 24;
    r.NoteMax = 100;
    r.SynchronizePhaseIndex = 1;
    r.Notes = YString("Notes with \"quotes\"");
    r.TNoteOn = 0;
    r.TNoteOff = r.TSustainOn = r.TSustainOff = r.TCCOn = r.TCCOff = r.TVOOverride = 1;
    r.TCC = 4;
    r.TProbability = 0.5;
    r.TVOIncPerSec = 0.25;
    r.TVOBy = 2;
    SettingsEngine::Module(slot).level = 42;

    YDataTreeNode first{YString("Plugin")};
    slot.Store(YStoreContext{YStoreContext::kStore, &first});
    // Through the binary stored form, as a host chunk carries it.
    YMemoryStream stream;
    first.SaveYBX(stream, false);
    stream.Seek(0, YStream::kFromStart);
    YDataTreeNode loaded;
    loaded.Load(stream);

    SettingsEngine other;
    other.Initialize();
    Processor& copy = other.Make({2, 4}, "RecorderVar");
    copy.Store(YStoreContext{0, &loaded});
    YDataTreeNode second{YString("Plugin")};
    copy.Store(YStoreContext{YStoreContext::kStore, &second});
    EXPECT_EQ(first.Compare(second), 0);
    EXPECT_EQ(SettingsEngine::Module(copy).level, 42);
    EXPECT_EQ(copy.GetBankParameter().Value().Get(), 2);
    EXPECT_EQ(copy.GetBankNode(2).GetSubItem(YString("Inner"))->GetAttribute(KeyOf("Level")).AsInt(), 12);
    EXPECT_GT(AttributeNames(first).size(), 30u);
}

TEST_F(SlotSettings, BankSwitchLoadsTheBankIntoTheModuleAndNeverWritesItBack)
{
    Processor& slot = engine.Make({0, 0}, "Recorder");
    slot.SetBankCount(3);
    slot.EnsureBanks(true);
    slot.GetBankNode(1).SetAttribute(KeyOf("Level"), IntVariant(21));
    SettingsEngine::Module(slot).level = 5;
    slot.GetBankParameter().Value().Set(1);
    slot.GetBankParameter().NotifyChanged();
    EXPECT_EQ(slot.GetCurrentBank(), 1);
    EXPECT_EQ(SettingsEngine::Module(slot).level, 21);
    // Leaving the bank does not store the module's state into it; an empty bank restores the
    // module's defaults.
    SettingsEngine::Module(slot).level = 8;
    slot.GetBankParameter().Value().Set(2);
    slot.GetBankParameter().NotifyChanged();
    EXPECT_EQ(SettingsEngine::Module(slot).level, 0);
    EXPECT_EQ(slot.GetBankNode(1).GetAttribute(KeyOf("Level")).AsInt(), 21);
}

namespace
{
// An engine whose multiparameters (five, each driving its own row "p0" .. "p4") are reached
// through the link interface, as instance classes with multiparameters offer them.
class MultiParameterEngine : public SettingsEngine, public YParameterLinkHost
{
public:
    MultiParameterEngine() : table(5, 0)
    {
        for (int i = 0; i < 5; ++i)
        {
            YMultiParameter& m = table.AddMultiParameter();
            YMultiParameterTarget* t = m.AddTarget();
            t->SetTargetName(YString::FromCString(("p" + std::to_string(i)).c_str()));
            t->ResolveTarget();
            m.SetAutomationTarget(0.7);
        }
    }
    int32_t GetParameterCount() const override { return table.GetParameterCount(); }
    YParameterBase* GetParameter(int32_t row) override { return table.GetParameter(row); }
    int32_t FindParameter(const YString& name, YString* update) override { return table.FindParameter(name, update); }
    int32_t GetMultiParameterCount() const override { return table.GetMultiParameterCount(); }
    YMultiParameter* GetMultiParameter(int32_t number) override { return table.GetMultiParameter(number); }

    FakeMultiParameterHost table;
};

std::vector<double> RowValues(FakeMultiParameterHost& host)
{
    std::vector<double> values;
    for (int i = 0; i < 5; ++i) values.push_back(host.Value(i));
    return values;
}
}  // namespace

TEST(SlotBankUpdate, SwitchReappliesTheListedMultiParameters)
{
    struct Case
    {
        const char* list;
        int32_t level;
        bool secondControlsOthers;
        std::vector<double> rows;
    };
    const Case cases[] = {
        {"2,,5", 0, false, {0, 0.7, 0, 0, 0.7}},
        // The engine is the outermost instance: any level ends at it.
        {"2,,5", 2, false, {0, 0.7, 0, 0, 0.7}},
        {"0,-1,6,99", 0, false, {0, 0, 0, 0, 0}},
        {"3", 0, false, {0, 0, 0.7, 0, 0}},
        // A multiparameter that drives other multiparameters is not re-applied.
        {"2,3", 0, true, {0, 0, 0.7, 0, 0}},
        {"", 0, false, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.list);
        MultiParameterEngine engine;
        engine.Initialize();
        YDataTreeNode element{YString("Plugin")};
        element.SetAttribute(KeyOf("BankCount"), IntVariant(2));
        element.SetAttribute(KeyOf("BankUpdateMP"), TextVariant(c.list));
        element.SetAttribute(KeyOf("BankUpdateLevel"), IntVariant(c.level));
        Processor& slot = engine.Make({0, 0}, "Recorder");
        slot.Store(YStoreContext{0, &element});
        engine.table.MP(1).m_ControlsMPs = c.secondControlsOthers;
        slot.GetBankParameter().Value().Set(1);
        slot.GetBankParameter().NotifyChanged();
        EXPECT_EQ(slot.GetCurrentBank(), 1);
        EXPECT_EQ(RowValues(engine.table), c.rows);
    }
}
}  // namespace slot_settings_test
