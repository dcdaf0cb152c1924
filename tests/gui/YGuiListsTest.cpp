// Sorting and sorted insertion of the GUI's lists, the thread-priority and percent values, named
// list items, and layouts released through their own removal when their owner goes.
#include "gui/controls/YElementRegistry.h"
#include "gui/controls/YGuiLists.h"
#include "gui/controls/YGuiValues.h"
#include "gui/controls/YLayout.h"
#include "gui/controls/YNamedListItem.h"

#include "core/YHashedKey.h"
#include "core/YStringArray.h"
#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YFileListEntry.h"

#include "ControlFixture.h"
#include "support/TreeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace YGuiListsTest
{
using ControlFixture::Desktop;
using ControlFixture::Text;

namespace
{
std::vector<std::string> Names(const YListItemArray& items)
{
    std::vector<std::string> out;
    for (YListItem* item : items) out.push_back(Text(static_cast<YNamedListItem*>(item)->GetName()));
    return out;
}

struct OwnedItems
{
    YListItemArray items;
    ~OwnedItems()
    {
        for (YListItem* item : items) delete item;
    }
    void Add(const std::string& name) { items.Append(new YNamedListItem(YString::FromCString(name.c_str()))); }
};
}  // namespace

TEST(GuiSort, EqualNamesKeepTheirOrder)
{
    OwnedItems list;
    for (const char* name : {"beta", "Alpha", "BETA", "alpha", "Beta", "gamma", "ALPHA"}) list.Add(name);
    SortListItems(list.items);
    EXPECT_EQ(Names(list.items),
              (std::vector<std::string>{"Alpha", "alpha", "ALPHA", "beta", "BETA", "Beta", "gamma"}));
}

TEST(GuiSort, HeapScratchSortsAsStackScratchDoes)
{
    // 25,599 items sort with stack scratch, 25,600 with heap scratch; both must put the very
    // same pointers where a plain stable sort puts them. Few distinct names in mixed case, so
    // that ties are everywhere.
    std::mt19937 rng(56);
    for (int count : {25599, 25600})
    {
        OwnedItems list;
        for (int i = 0; i < count; ++i)
        {
            std::string name = "n" + std::to_string(rng() % 97);
            if (rng() % 2) name[0] = 'N';
            list.Add(name);
        }
        std::vector<YListItem*> reference(list.items.begin(), list.items.end());
        std::stable_sort(reference.begin(), reference.end(),
                         [](const YListItem* a, const YListItem* b) { return a->Compare(*b) < 0; });
        SortListItems(list.items);
        ASSERT_EQ(list.items.GetCount(), count);
        EXPECT_TRUE(std::equal(reference.begin(), reference.end(), list.items.begin())) << count;
    }
}

TEST(GuiSort, PresetCacheFoldersSortByTheirNameAttribute)
{
    YDataTreeNode cache;
    LoadXML(cache, R"(<cache><Directory Name="vocals"/><Directory Name="Bass"/><Directory/>)"
                   R"(<Directory Name="bass" Id="2"/><Directory Name="Drums 10"/><Directory Name="Drums 9"/></cache>)");
    YDataTreeNodeArray folders;
    for (YDataTreeNode* node = cache.m_SubItems.m_First; node; node = node->m_Next) folders.Append(node);
    folders.SortByName();
    const YHashedKey name = YHashedKey::FromLiteral("Name");
    std::vector<std::string> order;
    for (YDataTreeNode* node : folders) order.push_back(Text(node->GetAttributeString(name, YString("-"))));
    // Character order (not natural order): "Drums 10" before "Drums 9"; the missing name first.
    EXPECT_EQ(order, (std::vector<std::string>{"-", "Bass", "bass", "Drums 10", "Drums 9", "vocals"}));
}

TEST(GuiSort, FileListsPutFilesFirstInNaturalOrder)
{
    const struct
    {
        const char* name;
        bool folder;
    } entries[] = {{"Take 10.wav", false}, {"Drums", true}, {"take 9.wav", false}, {"Take 9.wav", false},
                   {"Bass 2", true},       {"Bass 10", true}, {"a.wav", false}};
    std::vector<YFileListEntry> storage(std::size(entries));
    YFileListEntryArray list;
    for (size_t i = 0; i < storage.size(); ++i)
    {
        storage[i].m_Name = YString::FromCString(entries[i].name);
        storage[i].m_IsDirectory = entries[i].folder;
        list.Append(&storage[i]);
    }
    list.Sort();
    std::vector<std::string> order;
    for (const YFileListEntry* e : list) order.push_back(Text(e->m_Name));
    // 9 before 10 (natural order); the two names equal but for case keep their order.
    EXPECT_EQ(order, (std::vector<std::string>{"a.wav", "take 9.wav", "Take 9.wav", "Take 10.wav", "Bass 2", "Bass 10", "Drums"}));
}

namespace
{
}  // namespace

TEST(GuiSortedInsertion, TextsAndNamedValuesGoBeforeAnEqualName)
{
    // Below 8 elements the linear rule, from 8 the binary search; an equal name goes before the
    // one already there except after the last element, which the search does not enter.
    const struct
    {
        std::vector<const char*> existing;
        const char* inserted;
        int index;
    } cases[] = {
        {{}, "m", 0},
        {{"b", "d"}, "C", 1},
        {{"b", "d"}, "B", 0},
        {{"b", "d"}, "e", 2},
        {{"a", "c", "e", "g", "i", "k", "m", "o"}, "F", 3},
        {{"a", "c", "e", "g", "i", "k", "m", "o"}, "G", 3},
        {{"a", "c", "e", "g", "i", "k", "m", "o"}, "O", 8},
        {{"a", "c", "e", "g", "i", "k", "m", "o"}, "A", 0},
        {{"a", "c", "e", "g", "i", "k", "m", "o"}, "b", 1},
        {{"a", "c", "e", "g", "i", "k", "m", "o"}, "n", 7},
    };
    for (const auto& c : cases)
    {
        YSortedStringArray texts;
        YNamedValueArray named;
        for (const char* e : c.existing)
        {
            texts.Insert(YString::FromCString(e));
            named.InsertSorted(YString::FromCString(e), 1);
        }
        EXPECT_EQ(texts.Insert(YString::FromCString(c.inserted)), c.index) << c.inserted;
        EXPECT_EQ(named.InsertSorted(YString::FromCString(c.inserted), 2), c.index) << c.inserted;
        EXPECT_EQ(Text(texts[c.index]), c.inserted);
        EXPECT_EQ(named[c.index].value, 2);
        EXPECT_EQ(Text(named[c.index].name), c.inserted);
    }
}

TEST(GuiSortedInsertion, NamedValuesGrowByOneThenByPowersOfTwo)
{
    YNamedValueArray named;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 9; ++i)
    {
        named.Add(YString::FromInteger(i), i);
        capacities.push_back(named.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 3, 4, 8, 8, 8, 8, 16}));
    named.InsertAt(-5, YString("first"), -1);
    named.InsertAt(99, YString("last"), 99);
    EXPECT_EQ(Text(named[0].name), "first");
    EXPECT_EQ(Text(named[named.GetCount() - 1].name), "last");
}

TEST(GuiSortedInsertion, ValuesWithinATenthOfANanoCountAsEqual)
{
    struct Level
    {
        double value;
        int tag;
    };
    auto valueOf = [](const Level& l) { return l.value; };
    const struct
    {
        std::vector<double> existing;
        double inserted;
        int index;
    } cases[] = {
        {{}, 1.0, 0},
        {{1.0, 2.0, 3.0}, 2.0 + 5e-11, 1},  // equal within 1e-10: before it
        {{1.0, 2.0, 3.0}, 2.0 + 2e-10, 2},
        {{1.0, 2.0, 3.0}, 9.0, 3},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 4.0, 3},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 4.5, 4},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 1.0 + 5e-11, 0},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 8.0 - 5e-11, 8},  // not above the last by more: at the end
        {{1, 2, 3, 4, 5, 6, 7, 8}, 0.5, 0},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 7.5, 7},
    };
    for (const auto& c : cases)
    {
        std::vector<Level> storage;
        storage.reserve(c.existing.size() + 1);
        YArrayT<Level*> levels;
        for (double v : c.existing)
        {
            storage.push_back({v, 0});
            levels.Append(&storage.back());
        }
        storage.push_back({c.inserted, 1});
        EXPECT_EQ(InsertSortedByValue(levels, &storage.back(), valueOf), c.index) << c.inserted;
        EXPECT_EQ(levels[c.index]->tag, 1);
        for (int32_t i = 1; i < levels.GetCount(); ++i) EXPECT_LE(levels[i - 1]->value, levels[i]->value + 1e-10);
    }
}

// ---- values ----

TEST(GuiValues, ThreadPriorityReadsItsDefinition)
{
    YElementRegistry& registry = EnsureElementRegistry(nullptr);
    const struct
    {
        const char* xml;
        const char* text;
        int32_t value;
        int32_t defaultIndex;
    } cases[] = {
        {R"(<value type="threadpriority" value="High"/>)", "High", 4, 4},
        {R"(<value type="threadpriority" default="idle" value="CRITICAL"/>)", "Critical", 6, 0},
        {R"(<value type="threadpriority" default="Lowest"/>)", "Lowest", 1, 1},
        {R"(<value type="threadpriority" value="Realtime"/>)", "Normal", 3, 3},
        {R"(<value type="threadpriority" value=""/>)", "Normal", 3, 3},
        {R"(<value type="threadpriority"/>)", "Normal", 3, 3},
    };
    for (const auto& c : cases)
    {
        YDataTreeNode node;
        LoadXML(node, c.xml);
        std::unique_ptr<YValue> value = registry.CreateValueFromNode(node);
        auto* priority = dynamic_cast<YValueThreadPriority*>(value.get());
        ASSERT_NE(priority, nullptr) << c.xml;
        EXPECT_EQ(Text(priority->GetText()), c.text) << c.xml;
        EXPECT_EQ(priority->Get(), c.value) << c.xml;
        EXPECT_EQ(priority->GetDefault(), c.defaultIndex) << c.xml;
    }
}

TEST(GuiValues, ThreadPriorityTextsAndNormalizedPositions)
{
    YValueThreadPriority priority;
    const struct
    {
        double x;
        const char* name;
    } positions[] = {{0.0, "Idle"}, {0.5, "Normal"}, {1.0, "Critical"}, {0.2, "Lowest"}, {-3.0, "Idle"}, {7.0, "Critical"}};
    for (const auto& p : positions)
    {
        priority.SetNormalized(p.x);
        EXPECT_EQ(Text(priority.GetText()), p.name) << p.x;
        EXPECT_EQ(Text(priority.NormalizedToText(p.x)), p.name) << p.x;
    }
    // Every index survives the way through its normalized position.
    for (int32_t i = 0; i < 7; ++i)
    {
        YValueThreadPriority a, b;
        a.SetNormalized(0.0);
        ASSERT_TRUE(a.ParseText(YValueThreadPriority::NameOf(i)) || i == 0);
        b.SetNormalized(a.GetNormalized());
        EXPECT_EQ(b.Get(), i);
        EXPECT_EQ(Text(a.StepLabel(i).Get() ? GetItemText(a.StepLabel(i)) : YString()), Text(YValueThreadPriority::NameOf(i)));
    }
    EXPECT_FALSE(priority.ParseText(YString("critical")));  // already Critical
    EXPECT_TRUE(priority.ParseText(YString("nonsense")));
    EXPECT_EQ(Text(priority.GetText()), "Normal");
    EXPECT_EQ(priority.TextToValue(YString("HIGHEST")), 5.0);
    EXPECT_EQ(priority.TextToValue(YString("")), 3.0);
}

TEST(GuiValues, PercentFloatTakesADecimalComma)
{
    float fraction = 0.0f;
    YValuePercentFloat value(&fraction);
    EXPECT_TRUE(value.ParseText(YString("12,5")));
    EXPECT_FLOAT_EQ(fraction, 0.125f);
    EXPECT_EQ(Text(value.GetText()), "12.5%");
    EXPECT_FALSE(value.ParseText(YString("12.5")));
    EXPECT_TRUE(value.ParseText(YString("0.5")));
    EXPECT_EQ(Text(value.GetText()), "0.50%");
    EXPECT_TRUE(value.ParseText(YString("250")));  // the range ends at 100 %
    EXPECT_FLOAT_EQ(fraction, 1.0f);
    EXPECT_EQ(Text(value.NormalizedToText(0.25)), "25.0%");
}

TEST(GuiListItems, NamedItemsFollowTheirFlagsAndNames)
{
    YNamedListItem item(YString("Lead Vocal"));
    uint8_t linked = 7;
    item.LinkSwitch(&linked);
    EXPECT_TRUE(item.SetFlags(0x20));
    EXPECT_EQ(linked, 1);
    EXPECT_TRUE(item.IsChanged());
    EXPECT_FALSE(item.SetFlags(0));
    EXPECT_EQ(linked, 0);
    EXPECT_EQ(Text(GetItemText(item.GetLabel())), "Lead Vocal");
    EXPECT_EQ(item.CompareName(YString("LEAD VOCAL")), 0);
    EXPECT_LT(item.Compare(YNamedListItem(YString("zebra"))), 0);
    EXPECT_GT(item.Compare(YNamedListItem(YString("Backing"))), 0);
}

// ---- layouts ----

namespace
{
class CountingLayout : public YStackLayout
{
public:
    CountingLayout(YControl* owner, std::vector<std::string>* log) : YStackLayout(owner, true), m_Log(log) {}
    int32_t RemoveControl(YControl& control) override
    {
        m_Log->push_back(Text(control.GetName()));
        return YStackLayout::RemoveControl(control);
    }

private:
    std::vector<std::string>* m_Log;
};
}  // namespace

TEST(GuiDestructors, ALayoutReleasesEveryControlThroughItsOwnRemoval)
{
    std::vector<std::string> log;
    {
        Desktop desk;
        YControl* window = desk.NewWindow({100, 100});
        auto* layout = new CountingLayout(window, &log);
        for (const char* name : {"a", "b", "c"}) layout->AddControl(*YControl::Create<YControl>(window, YString::FromCString(name)));
        window->DestroyChildren(false);
        EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
        log.clear();
        auto* again = new CountingLayout(window, &log);
        again->AddControl(*YControl::Create<YControl>(window, YString("d")));
    }
    // The window went with the desktop: its layout saw the removal of "d".
    EXPECT_EQ(log, (std::vector<std::string>{"d"}));
}
}  // namespace YGuiListsTest
