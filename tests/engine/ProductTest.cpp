// The product: its creation path, the module it shares, the failure warning and the built-in
// description it loads.
#include "CustomPlugin.h"
#include "CustomPluginModule.h"
#include "EngineTestSupport.h"

#include "core/YException.h"
#include "core/YHashedKey.h"
#include "engine/YCustomPluginState.h"
#include "runtime/YModule.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace product_test
{
using namespace engine_test;

namespace
{
// The descriptor an entry point fills: the module by the product name, then the names.
YAudioPluginDescriptor EntryDescriptor()
{
    YModule::GetByName(YString("Sirelo"));
    YAudioPluginDescriptor d = Descriptor();
    d.m_Module = YModule::Find(YString("Sirelo"));
    return d;
}

std::string Attribute(YDataTreeNode& node, const char* key)
{
    return Utf8(node.GetAttributeString(YHashedKey::FromLiteral(key), YString("<missing>")));
}
}  // namespace

TEST(Product, CreatesTheSireloInstanceOnTheEditionOneEngine)
{
    const auto instance = CreatePluginInstance(EntryDescriptor());
    auto* product = dynamic_cast<CustomPlugin*>(instance.get());
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(Utf8(product->GetIdentityText(1)), "Sirelo");
    EXPECT_EQ(Utf8(product->GetIdentityText(7)), "");
    EXPECT_EQ(Utf8(product->GetEditionText()), "Quintor1");
    EXPECT_EQ(product->GetCeilingParameter(), nullptr);
    EXPECT_EQ(product->GetBusCount(), 6);
    EXPECT_EQ(product->GetRegistry().GetTypeCount(), 31);
    ASSERT_NE(product->GetCustomState(), nullptr);
    EXPECT_EQ(product->GetCustomState()->GetASwitch().Get(), 1);
    EXPECT_EQ(product->GetCustomState()->GetBSwitch().Get(), 0);
}

TEST(Product, InstancesShareOneModuleAndOwnTheirDescription)
{
    const auto a = CreatePluginInstance(EntryDescriptor());
    const auto b = CreatePluginInstance(EntryDescriptor());
    ASSERT_NE(a->GetModule(), nullptr);
    EXPECT_EQ(a->GetModule(), b->GetModule());
    EXPECT_NE(dynamic_cast<CustomPluginModule*>(a->GetModule()), nullptr);
    auto* stateA = static_cast<CustomPlugin*>(a.get())->GetCustomState();
    auto* stateB = static_cast<CustomPlugin*>(b.get())->GetCustomState();
    ASSERT_NE(stateA, stateB);
    EXPECT_EQ(stateA->Compare(*stateB), 0);
    // A change to one instance's description leaves the other's alone.
    stateA->SetAttribute(YHashedKey::FromLiteral("name"), TextVariant("Changed"));
    EXPECT_EQ(Attribute(*stateB, "name"), "Sirelo");
}

TEST(Product, FailedConstructionShowsOneWarningAndGivesNoInstance)
{
    const YAudioPluginDescriptor d = EntryDescriptor();
    YModule* module = d.m_Module;
    const auto previous = CustomPlugin::SetBuiltInDescription({nullptr, 0});
    MessageBoxCapture boxes;
    std::unique_ptr<YAudioPlugin> instance;
    std::u16string message;
    try
    {
        instance = CreatePluginInstance(d);
    }
    catch (const YException& e)
    {
        message = U16(e.GetMessage());
    }
    CustomPlugin::SetBuiltInDescription(previous);
    EXPECT_EQ(instance, nullptr);
    ASSERT_FALSE(message.empty());
    ASSERT_EQ(MessageBoxCapture::Texts().size(), 1u);
    EXPECT_EQ(MessageBoxCapture::Texts()[0], u"Could not create plugin Sirelo.\n\nError: " + message);

    // A garbled description is refused as well, with the same one warning.
    MessageBoxCapture::Texts().clear();
    static const unsigned char garbage[] = "this is no description";
    CustomPlugin::SetBuiltInDescription({garbage, int32_t(sizeof garbage - 1)});
    EXPECT_THROW(CreatePluginInstance(d), YException);
    CustomPlugin::SetBuiltInDescription(previous);
    EXPECT_EQ(MessageBoxCapture::Texts().size(), 1u);

    // The module stays, and the next attempt uses it.
    EXPECT_EQ(YModule::Find(YString("Sirelo")), module);
    const auto again = CreatePluginInstance(EntryDescriptor());
    EXPECT_EQ(again->GetModule(), module);
    EXPECT_EQ(MessageBoxCapture::Texts().size(), 1u);
}

class Description : public ::testing::Test
{
protected:
    void SetUp() override
    {
        instance = CreatePluginInstance(EntryDescriptor());
        root = static_cast<CustomPlugin*>(instance.get())->GetCustomState();
    }
    std::unique_ptr<YAudioPlugin> instance;
    YCustomPluginState* root = nullptr;
};

TEST_F(Description, RootAttributesAndText)
{
    EXPECT_EQ(Utf8(root->m_Name), "plugin");
    const std::map<std::string, std::string> expected = {
        {"name", "Sirelo"},        {"company", "Brackenfold"}, {"publicmulti", "32"},     {"multi", "34"},
        {"mod", "0"},              {"midi", "0"},              {"sidechain", "0"},        {"maxoversampling", "4"},
        {"smartinterpolation", "256"}, {"presetfolders", "1"}, {"disabledalpha", "100"},  {"color0", "888888FF"},
        {"color1", "171717FF"},    {"color2", "FFFFFFFF"},     {"color3", "4D7F40FF"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(Attribute(*root, key.c_str()), value) << key;
    for (const char* key : {"www", "wwwhelp", "email"}) EXPECT_NE(Attribute(*root, key), "<missing>") << key;
    for (const char* key : {"latencyreporting", "resetonpreset", "resizable", "CeilingParam", "ModularExMods",
                            "OscAutomateStepSequencer", "HalvernModulators", "GUICount"})
        EXPECT_FALSE(root->HasAttribute(YHashedKey::FromLiteral(key))) << key;
    YString text;
    root->m_Value.ToString(text);
    std::string value = Utf8(text);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\n')) value.pop_back();
    EXPECT_EQ(value,
              "---------- 1 Input 2 Output 3 Hipass Tune In 4 Bypass 5 Intensity 6 Speed 7 Transpose 8 Keep Formants "
              "9 STYLE 10 Key 10 Key 5 Formant Shift Second Voice 11 Bypass 12 Transpose 13 Octave 14 Level 32 follow "
              "key Stereo Voice 15 Stereo voice bypass Distortion 16 Bypass 17 Drive 18 Dry/Wet Delay 19 Bypass 20 "
              "Dry/Wet 21 Feedback 29 DDuck 22 Length 22 Length 23 Type 23 Type Reverb 24 Bypass 25 Dry/Wet 26 Decay "
              "27 Size 27 RDuck 30 HP Meters 28 Input meter 29 Output meter 2 Mrizka");
}

TEST_F(Description, LayoutElementsInOrder)
{
    std::vector<std::string> targets;
    int controls = 0, menus = 0;
    for (YDataTreeNode* e = root->m_SubItems.m_First; e; e = e->m_Next)
    {
        const std::string name = Utf8(e->m_Name);
        if (name == "control") ++controls;
        if (name == "menu") ++menus;
        std::string target = Attribute(*e, "target");
        const std::string type = Attribute(*e, "type");
        if (type == "menu") target += "m";
        targets.push_back(target);
        if (name == "control")
        {
            EXPECT_NE(Attribute(*e, "pos"), "<missing>") << target;
        }
    }
    EXPECT_EQ(controls, 48);
    EXPECT_EQ(menus, 1);
    const std::vector<std::string> expected = {
        "bypass", "1", "presets", "presetprev", "presetnext", "a", "b", "copyab", "undo", "redo", "oversampling",
        "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "10m", "28", "11", "12", "13", "14", "32", "15", "16",
        "17", "18", "19", "20", "21", "29", "22", "22m", "23", "23m", "24", "25", "26", "27", "31", "30", "33",
        "34", "33"};
    EXPECT_EQ(targets, expected);
}

TEST_F(Description, ElementKinds)
{
    // The first element of each multiparameter target, by target.
    std::map<std::string, YDataTreeNode*> first;
    std::vector<YDataTreeNode*> meters;
    int index = 0;
    for (YDataTreeNode* e = root->m_SubItems.m_First; e; e = e->m_Next, ++index)
    {
        if (index < 11) continue;
        const std::string target = Attribute(*e, "target");
        if (!first.count(target)) first[target] = e;
        if (Attribute(*e, "imagehighlight") == "METER") meters.push_back(e);
    }
    EXPECT_EQ(Attribute(*first["5"], "image"), "HTT");
    EXPECT_EQ(Attribute(*first["5"], "unitsinsidecolor"), "191919CC");
    EXPECT_EQ(Attribute(*first["5"], "fontheight"), "24");
    EXPECT_EQ(Attribute(*first["17"], "fontheight"), "20");
    EXPECT_EQ(Attribute(*first["3"], "type"), "switch");
    EXPECT_EQ(Attribute(*first["3"], "count"), "2");
    EXPECT_EQ(Attribute(*first["13"], "count"), "3");
    EXPECT_EQ(Attribute(*first["13"], "clickswitch"), "0");
    EXPECT_EQ(Attribute(*first["10"], "image"), "MENUKEY");
    EXPECT_EQ(Attribute(*first["10"]->m_Next, "size"), "267,42");
    EXPECT_EQ(Attribute(*first["10"]->m_Next, "fontheight"), "18");
    ASSERT_EQ(meters.size(), 2u);
    for (YDataTreeNode* m : meters)
    {
        EXPECT_EQ(Attribute(*m, "width"), "1039");
        EXPECT_EQ(Attribute(*m, "hideonbypass"), "1");
    }
    YDataTreeNode* grill = root->m_SubItems.m_Last;
    EXPECT_EQ(Attribute(*grill, "image"), "GRILL");
    EXPECT_EQ(Attribute(*grill, "backgroundimage"), "GRILLBG");
    EXPECT_EQ(Attribute(*grill, "count"), "5");
}

TEST_F(Description, FeatureFlagsTakeTheirDefaults)
{
    const YFeatureFlags& f = static_cast<CustomPlugin*>(instance.get())->GetFeatures();
    EXPECT_EQ(f.ModularExMods, 1);
    EXPECT_EQ(f.ModularExMPs, 0);
    EXPECT_EQ(f.HalvernModulators, 0);
    EXPECT_EQ(f.OscAutomateHarmonics, 0);
}
}  // namespace product_test
