// The preset manager: its database and cache file, browsing, applying, storing and the
// clipboard, with the data folders below the test program's temporary folder.
#include "PresetTestSupport.h"

#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "core/YRandom48.h"
#include "io/YStoreContext.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace preset_manager_test
{
using namespace preset_test;
namespace fs = std::filesystem;

namespace
{
class PresetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearUserFolders();
        name = FreshName("Graph");
        manager.SetTarget(&target, Y(name), nullptr, YString());
    }
    void TearDown() override { YPresetManager::SetPresetAuthoring(false); }

    std::string CachePath() const { return UserDataFolder() + "/" + name + ".presets"; }

    // Adds presets through the manager: each becomes a saved, packed preset of the root.
    void AddNamed(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
        {
            target.setting = std::string("setting ") + n;
            manager.CreateNamedPreset(nullptr, Y(n));
        }
    }

    // Writes a database as the cache file (YBX), as another manager would.
    void WriteCache(YDataTreeNode& root)
    {
        YMemoryStream out;
        root.SaveYBX(out, false);
        WriteBytes(CachePath(), std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize())));
    }

    // Steps and returns the name of the preset the target received.
    std::string Step(int32_t step)
    {
        EXPECT_TRUE(manager.StepPreset(nullptr, step));
        return target.loaded.empty() ? "<nothing>" : target.loaded.back();
    }

    std::string name;
    RecordingTarget target;
    YPresetManager manager;
};

YDataTreeNode* Folder(YDataTreeNode& parent, const std::string& name)
{
    YDataTreeNode* folder = parent.AddSubItem(YString("Directory"));
    SetAttribute(*folder, "Name", name);
    return folder;
}

YDataTreeNode* Preset(YDataTreeNode& parent, const std::string& name)
{
    YDataTreeNode* preset = parent.AddSubItem(YString("preset"));
    SetAttribute(*preset, "name", name);
    SetAttribute(*preset, "Setting", name);
    return preset;
}

// A clipboard that holds text in memory and reports fixed modifier keys.
class MemoryClipboard : public YPresetClipboard
{
public:
    void SetText(const YString& t) override { text = t; }
    YString GetText() override { return text; }
    uint32_t GetModifiers() override { return modifiers; }
    YString text;
    uint32_t modifiers = 0;
};

struct ScopedClipboard
{
    explicit ScopedClipboard(YPresetClipboard* c) { YPresetManager::SetClipboard(c); }
    ~ScopedClipboard() { YPresetManager::SetClipboard(nullptr); }
};
}  // namespace

TEST_F(PresetManagerTest, WithoutNameOrDataEveryOperationDoesNothing)
{
    YPresetManager nameless;
    EXPECT_FALSE(nameless.StepPreset(nullptr, 1));
    EXPECT_FALSE(nameless.LoadRandomPreset(nullptr));
    EXPECT_FALSE(nameless.ReplaceCurrentPreset(nullptr));
    nameless.AddPreset(nullptr);
    // A new name without cache, seed or global file: an empty database.
    EXPECT_FALSE(manager.StepPreset(nullptr, 1));
    EXPECT_FALSE(manager.LoadRandomPreset(nullptr));
    EXPECT_TRUE(target.loaded.empty());
    EXPECT_FALSE(fs::exists(CachePath()));
}

TEST_F(PresetManagerTest, SeedFileIsReadUntilTheFirstSaveCreatesTheCache)
{
    const std::string seed = UserDataFolder() + "/" + name + "presets.xml";
    WriteBytes(seed, "<?xml version=\"1.0\"?>\n<" + name + "presets>\n"
                     "  <preset name=\"Soft\" Setting=\"soft\"/>\n"
                     "  <Directory Name=\"Bass\"><preset name=\"Deep\" Setting=\"deep\"/></Directory>\n"
                     "</" + name + "presets>\n");
    EXPECT_EQ(Step(1), "soft");
    EXPECT_EQ(S(manager.GetCurrentPresetPath()), "Soft");
    EXPECT_EQ(Step(1), "deep");
    EXPECT_EQ(S(manager.GetCurrentPresetPath()), "Bass~Deep");
    EXPECT_FALSE(fs::exists(CachePath()));

    // The seed stays the source (a changed seed is seen) until the first save.
    WriteBytes(seed, "<x><preset name=\"Other\" Setting=\"other\"/></x>");
    EXPECT_EQ(Step(1), "other");
    target.setting = "mine";
    manager.CreateNamedPreset(nullptr, Y("Mine"));
    ASSERT_TRUE(fs::exists(CachePath()));
    fs::remove(seed);

    // The cache file holds the whole database, packed, as YBX.
    YDataTreeNode cached;
    LoadPresetTreeFile(Y(CachePath()), cached, YString("cache"));
    ASSERT_EQ(cached.m_SubItems.m_Count, 2);
    EXPECT_EQ(Attribute(*cached.m_SubItems.m_First, "compressed"), "1");
    EXPECT_EQ(ReadBytes(CachePath()).substr(0, 1) == "<", false);

    YPresetManager fresh;
    RecordingTarget other;
    fresh.SetTarget(&other, Y(name), nullptr, YString());
    EXPECT_TRUE(fresh.StepPreset(nullptr, 1));
    EXPECT_EQ(other.loaded.back(), "other");
    EXPECT_TRUE(other.lastMarked);
    EXPECT_TRUE(fresh.StepPreset(nullptr, 1));
    EXPECT_EQ(other.loaded.back(), "mine");
}

TEST_F(PresetManagerTest, GlobalCacheSeedsWhenThereIsNoSeedFile)
{
    YDataTreeNode root(Y(name + "presets"));
    Preset(root, "Installed");
    YMemoryStream out;
    root.SaveYBX(out, true);
    WriteBytes(TestRoot() + "/shared/Brackenfold/" + name + ".presets",
               std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize())));
    EXPECT_EQ(Step(1), "Installed");

    // A damaged installed cache is an error the caller sees.
    WriteBytes(TestRoot() + "/shared/Brackenfold/" + name + ".presets", "broken");
    YPresetManager fresh;
    fresh.SetTarget(&target, Y(name), nullptr, YString());
    EXPECT_THROW(fresh.StepPreset(nullptr, 1), YException);
}

TEST_F(PresetManagerTest, CacheIsReadAgainOnlyWhenTheFileChanged)
{
    AddNamed({"A"});
    YPresetManager other;
    RecordingTarget otherTarget;
    other.SetTarget(&otherTarget, Y(name), nullptr, YString());
    other.LoadXMLCache();
    ASSERT_EQ(other.GetDatabaseRoot().m_SubItems.m_Count, 1);

    // Unchanged file: the tree in memory is kept as it is (a mark put on it survives).
    SetAttribute(other.GetDatabaseRoot(), "InMemoryOnly", "1");
    other.LoadXMLCache();
    EXPECT_EQ(Attribute(other.GetDatabaseRoot(), "InMemoryOnly"), "1");

    // Another manager of the same name saves: the file changes and is read again.
    AddNamed({"B"});
    other.LoadXMLCache();
    EXPECT_EQ(Attribute(other.GetDatabaseRoot(), "InMemoryOnly"), "<none>");
    EXPECT_EQ(other.GetDatabaseRoot().m_SubItems.m_Count, 2);
    EXPECT_TRUE(other.StepPreset(nullptr, 1));
    EXPECT_TRUE(other.StepPreset(nullptr, 1));
    EXPECT_EQ(otherTarget.loaded.back(), "setting B");
}

TEST_F(PresetManagerTest, UnpackedPresetsInACacheArePackedAndWrittenBack)
{
    YDataTreeNode root(Y(name + "presets"));
    Preset(root, "Plain");
    WriteCache(root);
    manager.LoadXMLCache();
    YDataTreeNode cached;
    LoadPresetTreeFile(Y(CachePath()), cached, YString("cache"));
    EXPECT_EQ(Attribute(*cached.m_SubItems.m_First, "compressed"), "1");
    EXPECT_EQ(manager.GetDatabaseRoot().m_Flags & YStoreContext::kPresetTreeFlag, YStoreContext::kPresetTreeFlag);
}

TEST_F(PresetManagerTest, StepWrapsBothWaysAndStartsAtTheFirstPreset)
{
    AddNamed({"A", "B", "C"});
    // No current preset: next and previous both load the first.
    EXPECT_EQ(Step(-1), "setting A");
    manager.SetCurrentPreset(YString(), YString());
    EXPECT_EQ(Step(1), "setting A");
    EXPECT_EQ(Step(1), "setting B");
    EXPECT_EQ(Step(1), "setting C");
    EXPECT_EQ(Step(1), "setting A");
    EXPECT_EQ(Step(-1), "setting C");
    EXPECT_EQ(S(manager.GetCurrentPresetName()), "C");
    manager.SetCurrentPreset(Y("Gone"), Y("Gone"));
    EXPECT_EQ(Step(-1), "setting A");
}

TEST_F(PresetManagerTest, BrowsingLeavesOutTheRandomizerFoldersUnlessAuthoring)
{
    YDataTreeNode root(Y(name + "presets"));
    YDataTreeNode* randomizer = Folder(root, "Randomizer");
    Preset(*randomizer, "R1");
    Preset(*randomizer, "R2");
    YDataTreeNode* bass = Folder(root, "Bass");
    Preset(*bass, "B1");
    Preset(*Folder(*bass, "Randomizer"), "BR");
    Preset(*Folder(root, "Randomizer Multi"), "RM");
    Preset(root, "T1");

    std::vector<YDataTreeNode*> list;
    YPresetManager::CollectPresets(root, list, true);
    std::vector<std::string> names;
    for (YDataTreeNode* p : list) names.push_back(Attribute(*p, "name"));
    EXPECT_EQ(names, (std::vector<std::string>{"T1", "B1", "BR"}));

    YPresetManager::SetPresetAuthoring(true);
    list.clear();
    names.clear();
    YPresetManager::CollectPresets(root, list, true);
    for (YDataTreeNode* p : list) names.push_back(Attribute(*p, "name"));
    EXPECT_EQ(names, (std::vector<std::string>{"T1", "B1", "BR", "R1", "R2", "RM"}));
}

TEST_F(PresetManagerTest, FoldersAreVisitedByNameIgnoringCaseInStableOrder)
{
    YDataTreeNode root;
    Preset(*Folder(root, "beta"), "in beta");
    Preset(*Folder(root, "Alpha"), "in Alpha");
    Preset(*Folder(root, "alpha"), "in alpha");
    std::vector<YDataTreeNode*> list;
    YPresetManager::CollectPresets(root, list, false);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(Attribute(*list[0], "name"), "in Alpha");
    EXPECT_EQ(Attribute(*list[1], "name"), "in alpha");
    EXPECT_EQ(Attribute(*list[2], "name"), "in beta");
}

TEST_F(PresetManagerTest, PresetPathsFindTheirPresetsAgain)
{
    YDataTreeNode root;
    Preset(root, "Top");
    YDataTreeNode* kicks = Folder(*Folder(root, "Drums"), "Kicks");
    Preset(*kicks, "Short kick");
    for (int i = 0; i < 3; ++i) root.AddSubItem(YString("preset"))->m_Value.SetText(YString("unnamed"));
    std::vector<YDataTreeNode*> list;
    YPresetManager::CollectPresets(root, list, false);
    ASSERT_EQ(list.size(), 5u);

    EXPECT_EQ(S(YPresetManager::GetPresetPath(*list[3], list)), "~3");
    const struct
    {
        const char* path;
        int32_t index;
    } cases[] = {{"Top", 0}, {"top", 0}, {"~3", 3}, {"~-1", -1}, {"~x", -1}, {"~99", -1}, {"", -1},
                 {"Drums~Kicks~Short kick", 4}, {"Drums~Short kick", -1}, {"Nope~Top", -1}, {"~4", 4}};
    for (const auto& c : cases)
        EXPECT_EQ(YPresetManager::FindPresetIndex(root, list, Y(c.path)), c.index) << c.path;
    EXPECT_EQ(S(YPresetManager::GetPresetPath(*list[4], list)), "Drums~Kicks~Short kick");
}

TEST_F(PresetManagerTest, PackedPresetReadsSharedAttributesOfItsFolder)
{
    YDataTreeNode root(Y(name + "presets"));
    YDataTreeNode* folder = Folder(root, "Shared");
    SetAttribute(*folder, "SharedAttribute0", "folder 0");
    SetAttribute(*folder, "SharedAttribute1", "folder 1");
    SetAttribute(*folder, "SharedAttribute3", "folder 3");
    YDataTreeNode* preset = Preset(*folder, "P");
    SetAttribute(*preset, "SharedAttribute1", "own 1");
    PackPresets(root);
    WriteCache(root);

    EXPECT_EQ(Step(1), "P");
    EXPECT_EQ(target.lastShared, (std::vector<std::string>{"folder 0", "own 1", "<none>", "<none>"}));
    // The same when the preset's own value sits on the packed node.
    manager.LoadXMLCache();
    YDataTreeNode* packed = manager.GetDatabaseRoot().m_SubItems.m_First->m_SubItems.m_First;
    SetAttribute(*packed, "SharedAttribute1", "outside 1");
    ASSERT_TRUE(manager.ApplyPreset(*packed, nullptr));
    EXPECT_EQ(target.lastShared, (std::vector<std::string>{"folder 0", "outside 1", "<none>", "<none>"}));
    EXPECT_TRUE(target.lastMarked);
    // The mark is taken off the tree again after the target read it.
    EXPECT_EQ(manager.GetDatabaseRoot().m_Flags & YStoreContext::kPresetTreeFlag, YStoreContext::kPresetTreeFlag);
}

TEST_F(PresetManagerTest, RandomPresetAvoidsTheCurrentOneWhenItCan)
{
    AddNamed({"Only"});
    manager.SetCurrentPreset(Y("Only"), Y("Only"));
    EXPECT_TRUE(manager.LoadRandomPreset(nullptr));
    EXPECT_EQ(target.loaded.back(), "setting Only");

    AddNamed({"Two"});
    YRandom48::SetState(12345);
    for (int i = 0; i < 20; ++i)
    {
        const std::string before = S(manager.GetCurrentPresetPath());
        ASSERT_TRUE(manager.LoadRandomPreset(nullptr));
        EXPECT_NE(S(manager.GetCurrentPresetPath()), before);
    }
}

TEST_F(PresetManagerTest, AddStoresTheTargetAndARefusalLeavesNothing)
{
    target.setting = "added";
    manager.AddPreset(nullptr);
    target.typedName.clear();
    manager.AddPreset(nullptr);
    manager.LoadXMLCache();
    EXPECT_EQ(manager.GetDatabaseRoot().m_SubItems.m_Count, 1);
    YDataTreeNode data;
    manager.GetPresetDataByIndex(0, data);
    EXPECT_EQ(Attribute(data, "name"), "Typed");
    EXPECT_EQ(Attribute(data, "Setting"), "added");
    EXPECT_THROW(manager.GetPresetByIndex(1), YException);
}

TEST_F(PresetManagerTest, ReplaceKeepsTheNameAndMarksAndReplacesTheSettings)
{
    AddNamed({"A", "B"});
    YDataTreeNode* b = manager.GetPresetByIndex(1);
    SetAttribute(*b, "info", "keep me");
    SetAttribute(*b, "Favourite", "1");
    EXPECT_THROW(manager.ReplaceCurrentPreset(nullptr), YException);

    manager.SetCurrentPreset(Y("B"), Y("B"));
    target.setting = "replaced";
    target.detail = "new detail";
    EXPECT_TRUE(manager.ReplaceCurrentPreset(nullptr));
    EXPECT_EQ(target.lastNumber, 2);

    YPresetManager fresh;
    RecordingTarget other;
    fresh.SetTarget(&other, Y(name), nullptr, YString());
    YDataTreeNode data;
    fresh.GetPresetDataByIndex(1, data);
    EXPECT_EQ(Attribute(data, "name"), "B");
    EXPECT_EQ(Attribute(data, "info"), "keep me");
    EXPECT_EQ(Attribute(data, "Favourite"), "1");
    EXPECT_EQ(Attribute(data, "Setting"), "replaced");
    ASSERT_EQ(data.m_SubItems.m_Count, 1);
    fresh.GetPresetDataByIndex(0, data);
    EXPECT_EQ(Attribute(data, "Setting"), "setting A");
}

TEST_F(PresetManagerTest, ReplaceThatFailsLeavesThePresetAsItWas)
{
    AddNamed({"A"});
    manager.SetCurrentPreset(Y("A"), Y("A"));
    target.onCreate = [] { throw YException(YString("target failed")); };
    const std::string before = ReadBytes(CachePath());
    EXPECT_THROW(manager.ReplaceCurrentPreset(nullptr), YException);
    EXPECT_EQ(ReadBytes(CachePath()), before);
    target.onCreate = nullptr;
    EXPECT_EQ(Step(0), "setting A");
}

TEST_F(PresetManagerTest, ApplyRefusedByTheTargetIsFalseAndRaisesNothing)
{
    AddNamed({"A"});
    int raised = 0;
    struct Counter : YEventListener
    {
        int* count;
        void On(const YEventValue&) { ++*count; }
    } counter;
    counter.count = &raised;
    manager.m_PresetLoaded.Connect(&counter, &Counter::On);
    YDataTreeNode* preset = manager.GetPresetByIndex(0);
    EXPECT_TRUE(manager.ApplyPreset(*preset, nullptr));
    target.refuseLoad = true;
    EXPECT_FALSE(manager.ApplyPreset(*preset, nullptr));
    EXPECT_EQ(raised, 1);
}

TEST_F(PresetManagerTest, CopyAndPasteGoThroughTheClipboard)
{
    MemoryClipboard clipboard;
    ScopedClipboard scoped(&clipboard);
    target.setting = "copied";
    ASSERT_TRUE(manager.ClipboardCopy(nullptr));
    EXPECT_EQ(S(clipboard.text).substr(0, 1), "$");
    target.setting = "changed";
    ASSERT_TRUE(manager.ClipboardPaste(nullptr));
    EXPECT_EQ(target.setting, "copied");
    EXPECT_FALSE(target.lastMarked);

    clipboard.modifiers = YPresetClipboard::kAlt;
    ASSERT_TRUE(manager.ClipboardCopy(nullptr));
    EXPECT_NE(S(clipboard.text).find("<" + name), std::string::npos) << S(clipboard.text);
    target.setting = "changed";
    ASSERT_TRUE(manager.ClipboardPaste(nullptr));
    EXPECT_EQ(target.setting, "copied");

    // Empty clipboard: the target gets an empty node; text that is no tree: nothing is called.
    clipboard.text = YString();
    const size_t calls = target.loaded.size();
    EXPECT_TRUE(manager.ClipboardPaste(nullptr));
    EXPECT_EQ(target.loaded.size(), calls + 1);
    clipboard.text = YString("just some words");
    EXPECT_FALSE(manager.ClipboardPaste(nullptr));
    EXPECT_EQ(target.loaded.size(), calls + 1);
}

TEST_F(PresetManagerTest, CurrentPresetRecordInStoredState)
{
    YDataTreeNode node;
    manager.StoreCurrentPreset(YStoreContext{YStoreContext::kStore, &node});
    EXPECT_EQ(node.m_Attributes.m_Count, 0);
    manager.SetCurrentPreset(Y("Short"), Y("Drums~Kicks~Short"));
    manager.StoreCurrentPreset(YStoreContext{YStoreContext::kStore, &node});
    EXPECT_EQ(Attribute(node, "CurrentPresetID"), "Drums~Kicks~Short");
    EXPECT_EQ(Attribute(node, "CurrentPresetName"), "<none>");

    YPresetManager other;
    other.StoreCurrentPreset(YStoreContext{0, &node});
    EXPECT_EQ(S(other.GetCurrentPresetName()), "Short");
    SetAttribute(node, "CurrentPresetName", "Named");
    other.StoreCurrentPreset(YStoreContext{0, &node});
    EXPECT_EQ(S(other.GetCurrentPresetName()), "Named");
    SetAttribute(node, "CurrentPresetID", "Flat");
    node.RemoveAttribute(YHashedKey::FromLiteral("CurrentPresetName"));
    other.StoreCurrentPreset(YStoreContext{0, &node});
    EXPECT_EQ(S(other.GetCurrentPresetName()), "Flat");
}

TEST_F(PresetManagerTest, DamagedCacheIsNotUsedAndIsKeptAsideBeforeTheNextSave)
{
    AddNamed({"A", "B"});
    std::string bytes = ReadBytes(CachePath());
    bytes.resize(bytes.size() / 2);
    WriteBytes(CachePath(), bytes);

    YPresetManager fresh;
    RecordingTarget other;
    fresh.SetTarget(&other, Y(name), nullptr, YString());
    EXPECT_FALSE(fresh.StepPreset(nullptr, 1));
    EXPECT_TRUE(other.loaded.empty());
    EXPECT_EQ(ReadBytes(CachePath()), bytes);

    other.setting = "after damage";
    fresh.CreateNamedPreset(nullptr, Y("New"));
    EXPECT_EQ(ReadBytes(CachePath() + ".damaged"), bytes);
    YDataTreeNode cached;
    LoadPresetTreeFile(Y(CachePath()), cached, YString("cache"));
    EXPECT_EQ(cached.m_SubItems.m_Count, 1);
}

// Every prefix of a real cache and random byte flips in it: each operation gives a result or a
// YException, never a crash (run under the sanitizer build), and nothing half-read reaches the
// target.
TEST_F(PresetManagerTest, DamagedCachesGiveAnErrorOrACleanResult)
{
    YDataTreeNode root(Y(name + "presets"));
    for (const char* n : {"One", "Two"}) Preset(root, n);
    YDataTreeNode* folder = Folder(root, "Folder");
    Preset(*folder, "Three");
    SetAttribute(*folder, "SharedAttribute0", "shared");
    Preset(*Folder(root, "ONLINE EXCHANGE"), "Four");
    PackPresets(root);
    YMemoryStream out;
    root.SaveYBX(out, false);
    const std::string real(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));

    auto exercise = [&](const std::string& bytes) {
        WriteBytes(CachePath(), bytes);
        YPresetManager fresh;
        RecordingTarget other;
        fresh.SetTarget(&other, Y(name), nullptr, YString());
        for (int step : {1, 1, -1})
            try
            {
                fresh.StepPreset(nullptr, step);
            }
            catch (const YException&)
            {
            }
        try
        {
            fresh.LoadRandomPreset(nullptr);
        }
        catch (const YException&)
        {
        }
        for (int32_t i = 0; i < 3; ++i)
            try
            {
                YDataTreeNode data;
                fresh.GetPresetDataByIndex(i, data);
            }
            catch (const YException&)
            {
            }
        for (const std::string& seen : other.loaded)
            EXPECT_TRUE(seen == "One" || seen == "Two" || seen == "Three" || seen == "Four" || seen == "<none>") << seen;
    };
    for (size_t n = 0; n < real.size(); n += 1) exercise(real.substr(0, n));
    YRandom48::SetState(99);
    for (int round = 0; round < 300; ++round)
    {
        std::string bytes = real;
        const int flips = 1 + int(YRandom48::Next() % 4);
        for (int f = 0; f < flips; ++f) bytes[YRandom48::Next() % bytes.size()] ^= char(1 << (YRandom48::Next() % 8));
        exercise(bytes);
    }
}
}  // namespace preset_manager_test
