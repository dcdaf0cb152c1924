// The modular plug-in's settings entry: output switches and the grid in the stored tree, the
// restore of slots by name and cell with its failures, unique names, the round trip, and the
// conversion of single-module, multiband and other products' trees into a chain.
#include "ModularTestSupport.h"

#include "core/YMemoryStream.h"
#include "engine/YPassThroughModule.h"

#include <gtest/gtest.h>

namespace modular_settings_test
{
using namespace engine_test;
using Processor = YAudioPluginModular::Processor;

namespace
{
YDataTreeNode* AddPlugin(YDataTreeNode& plugins, int32_t x, int32_t y, const char* name, const char* fullName = nullptr)
{
    YDataTreeNode* element = plugins.AddSubItem(YString("Plugin"));
    element->SetAttribute(KeyOf("X"), IntVariant(x));
    element->SetAttribute(KeyOf("Y"), IntVariant(y));
    element->SetAttribute(KeyOf("Name"), TextVariant(name));
    if (fullName) element->SetAttribute(KeyOf("FullName"), TextVariant(fullName));
    return element;
}

std::string MessagesText()
{
    std::string all;
    for (const auto& t : MessageBoxCapture::Texts()) all += Utf8Of(t) + "|";
    return all;
}

class ModularSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine.Initialize();
        engine.SetSampleRate(48000.0);
        engine.SetChannelCount(2);
        engine.Setup();
    }
    void Restore(YDataTreeNode& node) { engine.Store(YStoreContext{0, &node}); }
    void Save(YDataTreeNode& node) { engine.Store(YStoreContext{YStoreContext::kStore, &node}); }
    Processor* At(int32_t row, int32_t column) { return engine.GetSlot({row, column}); }
    int32_t SlotCount() { return engine.GetEffectCount(); }

    MessageBoxCapture boxes;
    SettingsEngine engine;
    YDataTreeNode tree{YString("Siresettings")};
};
}  // namespace

TEST_F(ModularSettings, OnlySwitchedOffOutputRowsAreWritten)
{
    Save(tree);
    EXPECT_EQ(ChildNames(tree), std::vector<std::string>{"Plugins"});

    engine.SetOutputEnabled(2, false);
    YDataTreeNode second{YString("settings")};
    Save(second);
    EXPECT_EQ(ChildNames(second), (std::vector<std::string>{"Output2", "Plugins"}));
    YDataTreeNode* output = second.GetSubItem(YString("Output2"));
    EXPECT_EQ(AttributeNames(*output), std::vector<std::string>{"Enabled"});
    EXPECT_EQ(output->GetAttribute(KeyOf("Enabled")).AsInt(), 0);

    // Restoring a tree without Output elements switches every row on again.
    tree.GetOrAddSubItem(YString("Plugins"));
    Restore(tree);
    for (int32_t row = 0; row < engine.GetOutputEnabledCount(); ++row) EXPECT_TRUE(engine.IsOutputEnabled(row)) << row;
    Restore(second);
    EXPECT_FALSE(engine.IsOutputEnabled(2));
    EXPECT_TRUE(engine.IsOutputEnabled(3));
    EXPECT_TRUE(MessageBoxCapture::Texts().empty()) << MessagesText();
}

TEST_F(ModularSettings, SlotsAreWrittenColumnByColumn)
{
    engine.Make({0, 3}, "Recorder");
    engine.Make({4, 1}, "Delay");
    Save(tree);
    YDataTreeNode* plugins = tree.GetSubItem(YString("Plugins"));
    ASSERT_EQ(plugins->m_SubItems.m_Count, 2);
    YDataTreeNode* first = plugins->m_SubItems.m_First;
    EXPECT_EQ(first->GetAttribute(KeyOf("X")).AsInt(), 4);
    EXPECT_EQ(first->GetAttribute(KeyOf("Y")).AsInt(), 1);
    EXPECT_EQ(TextOf(first->GetAttribute(KeyOf("Name"))), "Delay");
    EXPECT_EQ(first->m_Next->GetAttribute(KeyOf("X")).AsInt(), 0);
    EXPECT_EQ(first->m_Next->GetAttribute(KeyOf("Y")).AsInt(), 3);
    // X and Y come first in the element, then the slot's own keys.
    EXPECT_EQ(AttributeNames(*first)[0], "X");
    EXPECT_EQ(AttributeNames(*first)[2], "Name");

    // A second store replaces the list rather than adding to it.
    Save(tree);
    EXPECT_EQ(tree.GetSubItem(YString("Plugins"))->m_SubItems.m_Count, 2);
}

TEST_F(ModularSettings, StoreRestoreStoreGivesAnIdenticalTreeAndAWorkingChain)
{
    Processor& a = engine.Make({0, 0}, "Recorder");
    SettingsEngine::Module(a).level = 17;
    a.GetRouting().Notes = YString("first");
    Processor& b = engine.Make({0, 2}, "Recorder2");
    b.GetRouting().InputIndex[1] = 5;
    b.GetRouting().FeedbackChannel = 2;
    engine.Make({3, 1}, "RecorderVar").GetEnabled().Set(false);
    engine.SetOutputEnabled(4, false);
    // As after any edit of the grid: the rebuild derives the masks and output buses.
    engine.RebuildChainLocked();
    Save(tree);
    YMemoryStream stream;
    tree.SaveYBX(stream, true);
    stream.Seek(0, YStream::kFromStart);
    YDataTreeNode loaded;
    loaded.Load(stream);

    SettingsEngine other;
    other.Initialize();
    other.SetSampleRate(48000.0);
    other.SetChannelCount(2);
    other.Setup();
    other.Store(YStoreContext{0, &loaded});
    EXPECT_EQ(other.GetEffectCount(), 3);
    ASSERT_NE(other.GetSlot({0, 0}), nullptr);
    EXPECT_EQ(SettingsEngine::Module(*other.GetSlot({0, 0})).level, 17);
    EXPECT_FALSE(other.IsOutputEnabled(4));
    // The restore ended with one rebuild: the two enabled slots are in the plan.
    EXPECT_EQ(other.GetChainEntryCount(), 2);

    YDataTreeNode again{YString("Siresettings")};
    other.Store(YStoreContext{YStoreContext::kStore, &again});
    EXPECT_EQ(tree.Compare(again), 0);
    if (tree.Compare(again) != 0)
    {
        YMemoryStream x, y;
        tree.SaveXML(x, false, false);
        again.SaveXML(y, false, false);
        std::string sx((const char*)x.GetData(), size_t(x.GetSize())), sy((const char*)y.GetData(), size_t(y.GetSize()));
        ADD_FAILURE() << sx << "\n----\n" << sy;
    }
    EXPECT_TRUE(MessageBoxCapture::Texts().empty()) << MessagesText();
}

TEST_F(ModularSettings, RestoreClearsTheOldChainAndRecreatesSlotsByName)
{
    engine.Make({1, 1}, "Recorder");
    YDataTreeNode* plugins = tree.AddSubItem(YString("Plugins"));
    AddPlugin(*plugins, 2, 5, "Delay");
    // A legacy name found through the alias map creates the current type.
    AddPlugin(*plugins, 0, 0, "AutoEq");
    // The same cell twice: the later element's slot stays.
    AddPlugin(*plugins, 3, 3, "Delay");
    AddPlugin(*plugins, 3, 3, "Recorder")->SetAttribute(KeyOf("Mute"), BoolVariant(true));
    Restore(tree);
    EXPECT_EQ(At(1, 1), nullptr);
    ASSERT_NE(At(2, 5), nullptr);
    EXPECT_EQ(Utf8(At(2, 5)->GetName()), "Delay");
    ASSERT_NE(At(0, 0), nullptr);
    EXPECT_EQ(Utf8(At(0, 0)->GetName()), "Equalizer");
    ASSERT_NE(At(3, 3), nullptr);
    EXPECT_EQ(Utf8(At(3, 3)->GetName()), "Recorder");
    EXPECT_EQ(At(3, 3)->GetRouting().Mute, 1);
    EXPECT_EQ(SlotCount(), 3);
    EXPECT_TRUE(MessageBoxCapture::Texts().empty()) << MessagesText();
}

TEST_F(ModularSettings, DuplicateFullNamesGetTheNextFreeName)
{
    YDataTreeNode* plugins = tree.AddSubItem(YString("Plugins"));
    AddPlugin(*plugins, 0, 0, "Delay", "Delay 1");
    AddPlugin(*plugins, 0, 1, "Delay", "delay 1");
    AddPlugin(*plugins, 0, 2, "Recorder", "Delay 1");
    Restore(tree);
    EXPECT_EQ(Utf8(At(0, 0)->GetFullName()), "Delay 1");
    EXPECT_EQ(Utf8(At(0, 1)->GetFullName()), "Delay 2");
    EXPECT_EQ(Utf8(At(0, 2)->GetFullName()), "Recorder 1");
}

TEST_F(ModularSettings, UnknownModulesAndCellsOutsideTheGridAreSkipped)
{
    YDataTreeNode* plugins = tree.AddSubItem(YString("Plugins"));
    AddPlugin(*plugins, 0, 0, "Gramophone");
    AddPlugin(*plugins, 6, 0, "Delay");
    AddPlugin(*plugins, 0, -1, "Delay");
    AddPlugin(*plugins, 1, 16, "Delay");
    AddPlugin(*plugins, 1, 1, "Delay");
    Restore(tree);
    EXPECT_EQ(SlotCount(), 1);
    EXPECT_NE(At(1, 1), nullptr);
    const auto& texts = MessageBoxCapture::Texts();
    ASSERT_EQ(texts.size(), 4u) << MessagesText();
    EXPECT_EQ(Utf8Of(texts[0]), "Module not found: Gramophone");
    EXPECT_TRUE(engine.GetLoadMessages().IsEmpty());
}

TEST_F(ModularSettings, MissingRequiredAttributeLeavesAnEmptyChainAndALoadMessage)
{
    engine.Make({0, 0}, "Recorder");
    YDataTreeNode* plugins = tree.AddSubItem(YString("Plugins"));
    AddPlugin(*plugins, 1, 1, "Delay");
    plugins->AddSubItem(YString("Plugin"))->SetAttribute(KeyOf("Name"), TextVariant("Delay"));
    Restore(tree);
    EXPECT_EQ(SlotCount(), 0);
    EXPECT_EQ(engine.GetChainEntryCount(), 0);
    EXPECT_TRUE(engine.IsDirectThrough(0));
    ASSERT_EQ(MessageBoxCapture::Texts().size(), 1u);
    EXPECT_NE(Utf8Of(MessageBoxCapture::Texts()[0]).find("(X)"), std::string::npos) << MessagesText();
    EXPECT_EQ(Utf8(engine.GetLoadMessages()), Utf8Of(MessageBoxCapture::Texts()[0]));
}

TEST_F(ModularSettings, FirstBandOfAMultibandTreeIsReadAsTheChain)
{
    YDataTreeNode* band = tree.AddSubItem(YString("band0"));
    AddPlugin(*band->AddSubItem(YString("Plugins")), 2, 2, "Recorder");
    AddPlugin(*tree.AddSubItem(YString("band1"))->AddSubItem(YString("Plugins")), 3, 3, "Recorder");
    Restore(tree);
    EXPECT_EQ(SlotCount(), 1);
    EXPECT_NE(At(2, 2), nullptr);
    EXPECT_TRUE(MessageBoxCapture::Texts().empty()) << MessagesText();
}

// Trees that are no modular tree: the root's name picks the module type of a one-slot chain in
// cell (0, 1), whose module reads the whole tree as its own settings.
TEST_F(ModularSettings, ForeignTreesBecomeAOneSlotChain)
{
    struct Case
    {
        const char* root;
        const char* type;  // null: nothing converted
    };
    const Case cases[] = {
        {"YDynamicsMultiBandsettings", "Dynamics"},
        {"YEqualizerMBsettings", "Equalizer"},
        {"YFiltersettings", "Equalizer"},
        {"YLimitersettings", "Saturator"},
        {"Delaysettings", "Delay"},
        {"YDELAYSETTINGS", "Delay"},
        {"YMB", nullptr},
        {"YGramophonesettings", nullptr},
        {"", nullptr},
        // The plug-in's own identifier without its first letter.
        {"Yuintor", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.root);
        MessageBoxCapture::Texts().clear();
        engine.SetOutputEnabled(1, false);
        YDataTreeNode root{YString::FromCString(c.root)};
        root.SetAttribute(KeyOf("Threshold"), DoubleVariant(-12.0));
        Restore(root);
        ASSERT_EQ(MessageBoxCapture::Texts().size(), 1u) << MessagesText();
        EXPECT_EQ(Utf8Of(MessageBoxCapture::Texts()[0]), "Modular with incorrect settings.");
        EXPECT_TRUE(engine.IsOutputEnabled(1));
        if (!c.type)
        {
            EXPECT_EQ(SlotCount(), 0);
            continue;
        }
        ASSERT_EQ(SlotCount(), 1);
        Processor* slot = At(0, 1);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(Utf8(slot->GetName()), c.type);
        ASSERT_NE(slot->GetPlugin(), nullptr);
        // A stand-in keeps the foreign settings as they were (a built module reads its own keys).
        if (auto* module = dynamic_cast<YPassThroughModule*>(slot->GetPlugin()))
            EXPECT_EQ(const_cast<YDataTreeNode&>(module->GetKeptSettings()).GetAttribute(KeyOf("Threshold")).AsDouble(), -12.0);
        // A module with a side-chain input reads it from the last bus.
        const int32_t second = slot->GetRouting().InputIndex[1];
        EXPECT_EQ(second, slot->GetType()->InputCount == 2 ? engine.GetBusCount() - 1 : -1);
    }
}

TEST_F(ModularSettings, SettingsNodeBelowARootIsConvertedByTheRootsName)
{
    YDataTreeNode root{YString("YDelaysettings")};
    YDataTreeNode* settings = root.AddSubItem(YString("Settings"));
    settings->SetAttribute(KeyOf("Feedback"), DoubleVariant(0.3));
    Restore(*settings);
    ASSERT_NE(At(0, 1), nullptr);
    EXPECT_EQ(Utf8(At(0, 1)->GetName()), "Delay");
}

TEST_F(ModularSettings, DrumStripSettingsAreForeignToEveryOtherPlugin)
{
    YDataTreeNode strip{YString("YCobbrethsettings")};
    AddPlugin(*strip.AddSubItem(YString("Plugins")), 0, 0, "Delay");
    Restore(strip);
    EXPECT_EQ(SlotCount(), 0);
    ASSERT_EQ(MessageBoxCapture::Texts().size(), 1u) << MessagesText();
    EXPECT_EQ(Utf8Of(MessageBoxCapture::Texts()[0]), "Modular with incorrect settings.");

    SettingsEngine drums;
    drums.SetIdentity(YString("YCobbreth"), YString());
    drums.Initialize();
    drums.Store(YStoreContext{0, &strip});
    EXPECT_NE(drums.GetSlot({0, 0}), nullptr);
}

TEST_F(ModularSettings, OwnProductsRootIsNotConverted)
{
    SettingsEngine delay;
    delay.SetIdentity(YString("YDelay"), YString());
    delay.Initialize();
    YDataTreeNode root{YString("YDelay")};
    delay.Store(YStoreContext{0, &root});
    EXPECT_EQ(delay.GetEffectCount(), 0);
}
}  // namespace modular_settings_test
