// The instance's preset files: paths, the file format, save and load, stepping, preset IDs,
// randomising, and damaged or foreign files.
#include "PresetInstanceFixture.h"

#include "core/YRandom48.h"
#include "core/YStringArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace preset_instance_test
{
using namespace preset_test;
namespace fs = std::filesystem;

namespace
{
class PresetInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearUserFolders(); }

    std::string Root() const { return DocumentsFolder() + "/Brackenfold/Sirelo"; }

    void SetAll(TestInstance& instance, double base)
    {
        for (int i = 0; i < 6; ++i) instance.SetMacro(i, base + 0.1 * i);
        instance.Module(0).drive = base + 0.05;
        instance.Module(1).drive = base + 0.07;
    }

    void Save(TestInstance& instance, const char* folder, const char* name, const char* id = "")
    {
        instance.SavePreset(Y(folder), Y(name), Y(id));
    }

    std::string Current(TestInstance& instance, const char* id = "")
    {
        const std::string folder = S(instance.GetCurrentPresetFolder(Y(id)));
        return (folder.empty() ? "" : folder + "/") + S(instance.GetCurrentPresetName(Y(id)));
    }
};

void ExpectNear(const std::vector<double>& a, const std::vector<double>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << "setting " << i;
}
}  // namespace

TEST_F(PresetInstanceTest, RootsLieBelowTheDocumentsFolder)
{
    TestInstance instance;
    EXPECT_EQ(S(instance.GetPresetRootPath(YString(), false)), Root());
    EXPECT_TRUE(fs::is_directory(Root()));
    EXPECT_EQ(S(instance.GetPresetRootPath(Y("Voice FX"), false)), Root() + "/@Voice FX");
    EXPECT_EQ(S(instance.GetPresetFilePath(Y("Leads"), Y("Bright"), YString())), Root() + "/Leads/Bright.preset");
    EXPECT_EQ(S(instance.GetPresetFilePath(YString(), Y("INIT"), YString())), Root() + "/INIT.preset");

    TestInstance named("<plugin company=\" Bracken Fold\tAudio \" name=\"My Product\" publicmulti=\"4\"/>");
    EXPECT_EQ(S(named.GetPresetRootPath(YString(), false)), DocumentsFolder() + "/BrackenFoldAudio/My Product");
}

TEST_F(PresetInstanceTest, FolderAndNameMustStayInsideThePresetRoot)
{
    TestInstance instance;
    const char* bad[][2] = {{"..", "x"}, {"../..", "x"}, {"a/../../b", "x"}, {"/tmp", "x"}, {"", "../x"},
                            {"", "a/b"}, {"", ""},       {"a\\b", "x"},      {"", "."}};
    for (const auto& b : bad)
        EXPECT_THROW(instance.GetPresetFilePath(Y(b[0]), Y(b[1]), YString()), YException) << b[0] << " " << b[1];
    EXPECT_NO_THROW(instance.GetPresetFilePath(Y("Leads/Soft"), Y("Intro: my.preset name"), YString()));
}

TEST_F(PresetInstanceTest, SaveThenLoadOnAFreshInstanceGivesTheSameSettings)
{
    TestInstance saved;
    SetAll(saved, 0.123456789);
    Save(saved, "Leads", "Bright");
    EXPECT_EQ(Current(saved), "Leads/Bright");
    const std::string path = Root() + "/Leads/Bright.preset";
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(ReadBytes(path).substr(0, 5), "<?xml");
    // Saving again replaces the file and leaves nothing else behind.
    SetAll(saved, 0.123456789);
    Save(saved, "Leads", "Bright");
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(Root() + "/Leads")) files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);

    YDataTreeNode file;
    LoadPresetTreeFile(Y(path), file, YString("file"));
    EXPECT_EQ(S(file.m_Name), "preset");
    EXPECT_EQ(Attribute(file, "1"), "0.123456789");
    EXPECT_EQ(Attribute(file, "5"), "<none>");
    ASSERT_NE(file.FindSubItem(YString("Main")), nullptr);
    EXPECT_EQ(file.FindSubItem(YString("Voice")), nullptr);

    TestInstance loaded;
    SetAll(loaded, 0.01);
    const std::vector<double> before = loaded.Snapshot();
    loaded.GetCurrentPresetFolder(YString()) = Y("Leads");
    loaded.GetCurrentPresetName(YString()) = Y("Bright");
    loaded.LoadPreset(YString());
    std::vector<double> expected = saved.Snapshot();
    // Not part of the whole instance's preset: the two macro controls after the public ones and
    // the module that is not stored with the instance.
    expected[4] = before[4];
    expected[5] = before[5];
    expected[7] = before[7];
    ExpectNear(loaded.Snapshot(), expected);
    EXPECT_EQ(loaded.undoSteps, 1);
}

TEST_F(PresetInstanceTest, MacroValuesAreWrittenAtTheirSteps)
{
    TestInstance instance;
    YMultiParameter& control = instance.host.MP(0);
    instance.SetMacro(0, 0.3);
    const struct
    {
        int32_t steps;
        const char* text;
    } cases[] = {{5, "0.25"}, {2, "0.3"}, {1, "0.3"}, {3, "0.5"}};
    for (const auto& c : cases)
    {
        control.m_StepCount.Value().Set(c.steps);
        YDataTreeNode node;
        YPresetInstance::StoreMacroToPreset(control, node);
        EXPECT_EQ(Attribute(node, "1"), c.text) << c.steps;
    }
    control.m_StepCount.Value().Set(1);
    control.m_StorableInPresets = false;
    YDataTreeNode node;
    YPresetInstance::StoreMacroToPreset(control, node);
    EXPECT_EQ(node.m_Attributes.m_Count, 0);
}

TEST_F(PresetInstanceTest, MissingMacroValuesGoToTheirDefaultsAndLockedOnesStay)
{
    TestInstance instance;
    SetAll(instance, 0.2);
    instance.locked.insert(1);
    YDataTreeNode tree(YString("preset"));
    tree.m_Flags |= YStoreContext::kPresetTreeFlag;
    SetAttribute(tree, "1", "0.9");
    SetAttribute(tree, "2", "0.9");
    instance.ApplyPresetNode(tree, YString());
    EXPECT_NEAR(instance.Macro(0), 0.9, 1e-12);
    EXPECT_NEAR(instance.Macro(1), 0.3, 1e-12);
    EXPECT_NEAR(instance.Macro(2), instance.host.MP(2).m_Value.Value().GetDefault(), 1e-12);
    EXPECT_NEAR(instance.GetDefinition().GetSlotValues(0)[0], 0.9, 1e-12);
    // The missing module sub-item gives the module its defaults.
    EXPECT_EQ(instance.Module(0).drive, 0.5);
}

TEST_F(PresetInstanceTest, StepGoesThroughTheFilesInPresetOrder)
{
    TestInstance instance;
    // The framework's natural order reads a number where a blank comes before it.
    for (const char* name : {"b", "Take 10", "Take 9"})
    {
        instance.SetMacro(0, 0.01 * double(std::string(name).size()));
        Save(instance, "", name);
    }
    Save(instance, "Folder", "c");
    Save(instance, "", "x", "Voice FX");
    instance.GetCurrentPresetFolder(YString()) = YString();
    instance.GetCurrentPresetName(YString()) = Y("INIT");

    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i)
    {
        instance.StepPreset(1, YString());
        seen.push_back(Current(instance));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "Take 9", "Take 10", "Folder/c", "b"}));
    instance.StepPreset(-1, YString());
    EXPECT_EQ(Current(instance), "Folder/c");
    instance.StepPreset(-1, YString());
    EXPECT_EQ(Current(instance), "Take 10");

    // The ID steps through its own tree only.
    instance.StepPreset(1, Y("Voice FX"));
    EXPECT_EQ(Current(instance, "Voice FX"), "x");
}

TEST_F(PresetInstanceTest, StepInAnEmptyRootDoesNothing)
{
    TestInstance instance;
    SetAll(instance, 0.3);
    const std::vector<double> before = instance.Snapshot();
    instance.StepPreset(1, YString());
    EXPECT_EQ(Current(instance), "INIT");
    ExpectNear(instance.Snapshot(), before);
    EXPECT_EQ(instance.undoSteps, 0);
}

TEST_F(PresetInstanceTest, WholeInstancePresetCarriesTheCurrentPresetsOfFurtherIDs)
{
    TestInstance instance;
    instance.GetCurrentPresetFolder(Y("voice fx")) = Y("Warm");
    instance.GetCurrentPresetName(Y("Voice FX")) = Y("Choir");
    Save(instance, "", "Whole");
    YDataTreeNode file;
    LoadPresetTreeFile(Y(Root() + "/Whole.preset"), file, YString("file"));
    YDataTreeNode* item = file.GetSubItem(YString("Presets"))->GetSubItem(YString("VoiceFX"));
    YString folder;
    item->m_Value.ToString(folder);
    EXPECT_EQ(S(folder), "Warm");
    EXPECT_EQ(Attribute(*item, "name"), "Choir");

    TestInstance fresh;
    fresh.GetCurrentPresetName(YString()) = Y("Whole");
    fresh.LoadPreset(YString());
    EXPECT_EQ(Current(fresh, "Voice FX"), "Warm/Choir");

    // Without the record, every further ID goes back to no folder and "INIT".
    YDataTreeNode plain(YString("preset"));
    SetAttribute(plain, "1", "0.5");
    plain.SaveXMLFile(Y(Root() + "/Plain.preset"), false);
    fresh.GetCurrentPresetName(YString()) = Y("Plain");
    fresh.LoadPreset(YString());
    EXPECT_EQ(Current(fresh, "Voice FX"), "INIT");
}

TEST_F(PresetInstanceTest, PresetIDPresetsHoldTheirMacrosAndModules)
{
    TestInstance instance;
    SetAll(instance, 0.2);
    Save(instance, "", "Choir", "Voice FX");
    YDataTreeNode file;
    LoadPresetTreeFile(Y(Root() + "/@Voice FX/Choir.preset"), file, YString("file"));
    EXPECT_EQ(Attribute(file, "1"), "<none>");
    EXPECT_EQ(Attribute(file, "5"), "0.6");
    EXPECT_EQ(Attribute(file, "6"), "0.7");
    EXPECT_NE(file.FindSubItem(YString("Voice")), nullptr);
    EXPECT_EQ(file.FindSubItem(YString("Presets")), nullptr);

    TestInstance fresh;
    fresh.GetCurrentPresetName(Y("Voice FX")) = Y("Choir");
    fresh.LoadPreset(Y("Voice FX"));
    EXPECT_NEAR(fresh.Macro(4), 0.6, 1e-12);
    EXPECT_NEAR(fresh.Macro(0), 0.5, 1e-12);
    EXPECT_NEAR(fresh.Module(1).drive, 0.27, 1e-12);
    EXPECT_EQ(fresh.Module(0).drive, 0.5);
    EXPECT_THROW(fresh.LoadPreset(Y("Nope")), YException);
}

TEST_F(PresetInstanceTest, PresetIDItemsOfTheDescription)
{
    TestInstance instance("<plugin publicmulti=\"2\"><presetid name=\"A\"> ,3,,5</presetid>"
                          "<presetid name=\"B\" Modules=\" Main , Voice\">-2x, 4y</presetid></plugin>");
    YPluginDefinition& definition = instance.GetDefinition();
    ASSERT_EQ(definition.GetPresetIDCount(), 3);
    EXPECT_EQ(definition.GetMacroLists()[0], (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(definition.GetMacroLists()[1], (std::vector<int32_t>{-3, 3}));
    ASSERT_EQ(definition.GetModuleLists()[1].size(), 2u);
    EXPECT_EQ(definition.GetModuleLists()[1][1].m_Module, &instance.Module(1));
    EXPECT_EQ(definition.FindPresetID(Y("b")), 2);

    try
    {
        TestInstance broken("<plugin><presetid>1</presetid></plugin>");
        ADD_FAILURE();
    }
    catch (const YException& e)
    {
        EXPECT_EQ(S(e.GetMessage()), "Could not find required attribute (name).");
    }
    try
    {
        TestInstance broken("<plugin><presetid name=\"X\" Modules=\"Delay\"/></plugin>");
        ADD_FAILURE();
    }
    catch (const YException& e)
    {
        EXPECT_EQ(S(e.GetMessage()), "Module with id Delay has not been found.");
    }
}

TEST_F(PresetInstanceTest, RandomiseChangesThePublicMacrosOfTheIDAndNothingElse)
{
    TestInstance instance;
    SetAll(instance, 0.2);
    YRandom48::SetState(4242);
    std::vector<double> before = instance.Snapshot();
    instance.RandomizePresetID(YString(), true);
    std::vector<double> after = instance.Snapshot();
    int changed = 0;
    for (int i = 0; i < 4; ++i)
    {
        changed += after[size_t(i)] != before[size_t(i)];
        EXPECT_LE(std::fabs(after[size_t(i)] - before[size_t(i)]), 0.1 + 1e-12) << i;
    }
    EXPECT_GE(changed, 3);
    for (size_t i = 4; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(instance.undoSteps, 1);

    before = after;
    instance.RandomizePresetID(Y("Voice FX"), false);
    after = instance.Snapshot();
    for (size_t i = 0; i < before.size(); ++i)
    {
        if (i != 4 && i != 5)
        {
            EXPECT_EQ(after[i], before[i]) << i;
        }
    }
    EXPECT_TRUE(after[4] != before[4] || after[5] != before[5]);
    EXPECT_THROW(instance.RandomizePresetID(Y("Nope"), false), YException);
}

TEST_F(PresetInstanceTest, MissingForeignAndDamagedFilesChangeNothing)
{
    TestInstance instance;
    SetAll(instance, 0.2);
    const std::vector<double> before = instance.Snapshot();
    instance.GetCurrentPresetName(YString()) = Y("Missing");
    try
    {
        instance.LoadPreset(YString());
        ADD_FAILURE();
    }
    catch (const YException& e)
    {
        EXPECT_NE(S(e.GetMessage()).find("could not be opened"), std::string::npos) << S(e.GetMessage());
    }

    YDataTreeNode settings(YString("settings"));
    SetAttribute(settings, "1", "0.9");
    settings.SaveXMLFile(Y(Root() + "/Foreign.preset"), false);
    instance.GetCurrentPresetName(YString()) = Y("Foreign");
    try
    {
        instance.LoadPreset(YString());
        ADD_FAILURE();
    }
    catch (const YException& e)
    {
        EXPECT_NE(S(e.GetMessage()).find("does not hold a preset"), std::string::npos) << S(e.GetMessage());
    }
    WriteBytes(Root() + "/Text.preset", "just some notes, not a preset\n");
    instance.GetCurrentPresetName(YString()) = Y("Text");
    EXPECT_THROW(instance.LoadPreset(YString()), YException);
    ExpectNear(instance.Snapshot(), before);
    EXPECT_EQ(instance.undoSteps, 0);
}

TEST_F(PresetInstanceTest, AnApplyThatFailsHalfWayPutsTheSettingsBack)
{
    TestInstance saved;
    SetAll(saved, 0.6);
    Save(saved, "", "Full");

    TestInstance instance;
    SetAll(instance, 0.1);
    const std::vector<double> before = instance.Snapshot();
    instance.Module(0).failOnLoad = true;
    instance.GetCurrentPresetName(YString()) = Y("Full");
    EXPECT_THROW(instance.LoadPreset(YString()), YException);
    ExpectNear(instance.Snapshot(), before);
}

// Every prefix of a real preset file and random byte flips in it: a YException with the settings
// unchanged, or a load of a complete tree; never a crash (run under the sanitizer build).
TEST_F(PresetInstanceTest, DamagedPresetFilesAreRefusedOrReadWhole)
{
    TestInstance saved;
    SetAll(saved, 0.3);
    Save(saved, "", "Real");
    const std::string real = ReadBytes(Root() + "/Real.preset");

    TestInstance instance;
    instance.GetCurrentPresetName(YString()) = Y("Mutated");
    auto exercise = [&](const std::string& bytes) {
        SetAll(instance, 0.1);
        const std::vector<double> before = instance.Snapshot();
        WriteBytes(Root() + "/Mutated.preset", bytes);
        bool loaded = false;
        try
        {
            instance.LoadPreset(YString());
            loaded = true;
        }
        catch (const YException&)
        {
            ExpectNear(instance.Snapshot(), before);
        }
        instance.GetCurrentPresetFolder(YString()) = YString();
        instance.GetCurrentPresetName(YString()) = Y("Mutated");
        return loaded;
    };
    // A prefix loads only when it holds the whole file (the line end after the root may be cut).
    for (size_t n = 0; n < real.size(); ++n)
    {
        if (!exercise(real.substr(0, n))) continue;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(instance.Macro(i), saved.Macro(i), 1e-9) << "prefix " << n;
    }
    YRandom48::SetState(7);
    for (int round = 0; round < 300; ++round)
    {
        std::string bytes = real;
        const int flips = 1 + int(YRandom48::Next() % 4);
        for (int f = 0; f < flips; ++f) bytes[YRandom48::Next() % bytes.size()] ^= char(1 << (YRandom48::Next() % 8));
        exercise(bytes);
    }
}

TEST_F(PresetInstanceTest, ResetOnPresetResetsTheInstanceAfterApplying)
{
    TestInstance instance("<plugin publicmulti=\"4\" resetonpreset=\"1\"/>");
    YDataTreeNode tree(YString("preset"));
    instance.ApplyPresetNode(tree, YString());
    EXPECT_EQ(instance.resets, 1);
    TestInstance plain;
    plain.ApplyPresetNode(tree, YString());
    EXPECT_EQ(plain.resets, 0);
}
}  // namespace preset_instance_test
