#include "core/YVariant.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"
#include "parameters/YParameterMenu.h"

#include <gtest/gtest.h>

#include <string>

namespace parameter_menu_store_test
{
namespace
{
const char* const kModes[] = {"Robust", "Spectrum", "Loudest frequency"};
const YString kKey("PitchDetectionMode");

// A registered three-item menu (text flag set) with default index `defaultIndex`.
struct Menu
{
    explicit Menu(int32_t defaultIndex = 0)
    {
        menu.Value().SetItems(kModes, 3);
        menu.Register(nullptr, YString("Mode"), YString("Mode"), YString(), defaultIndex);
    }
    void Save(YDataTreeNode& node) { menu.StoreAttribute(YStoreContext{YStoreContext::kModeBits, &node}, kKey); }
    int32_t Load(YDataTreeNode& node)
    {
        menu.Value().m_Changed = 0;
        menu.StoreAttribute(YStoreContext{YStoreContext::kCurrentKeys, &node}, kKey);
        EXPECT_EQ(menu.Value().m_Changed, 1);
        return menu.Value().Get();
    }
    YParameterMenu menu;
};

void SetText(YDataTreeNode& node, const char* text)
{
    YVariant v;
    v.SetText(YString::FromCString(text));
    node.SetAttribute(YHashedKey::FromText(kKey), v);
}

void SetInt(YDataTreeNode& node, int32_t value)
{
    YVariant v;
    v.SetInt(value);
    node.SetAttribute(YHashedKey::FromText(kKey), v);
}

std::string StoredText(YDataTreeNode& node)
{
    YString text;
    node.GetAttribute(YHashedKey::FromText(kKey)).ToString(text);
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) out += char(text[i]);
    return out;
}
}  // namespace

TEST(ParameterMenuStore, RegisteredMenuStoresItsTextAndNothingAtTheDefault)
{
    Menu m;
    EXPECT_TRUE(m.menu.StoresText());
    YDataTreeNode atDefault;
    m.Save(atDefault);
    EXPECT_EQ(atDefault.m_Attributes.m_Count, 0);

    m.menu.Value().Set(1);
    YDataTreeNode node;
    m.Save(node);
    ASSERT_EQ(node.m_Attributes.m_Count, 1);
    EXPECT_EQ(node.GetAttribute(YHashedKey::FromText(kKey)).GetType(), YVariant::kText);
    EXPECT_EQ(StoredText(node), "Spectrum");

    Menu back;
    EXPECT_EQ(back.Load(node), 1);
}

TEST(ParameterMenuStore, TextModeFindsTheWholeItemIgnoringCaseElseTheFirstItem)
{
    const struct
    {
        const char* stored;
        int32_t index;
    } cases[] = {
        {"spectrum", 1},
        {"LOUDEST FREQUENCY", 2},
        {"Loudest", 0},  // the whole text must match
        {"", 0},
        {"2", 0},  // a number written by a menu in integer mode names no item
    };
    for (const auto& c : cases)
    {
        Menu m(2);  // the default is not the fallback for a text that names nothing
        YDataTreeNode node;
        SetText(node, c.stored);
        EXPECT_EQ(m.Load(node), c.index) << c.stored;
    }
    Menu fromNumber(2);
    YDataTreeNode number;
    SetInt(number, 2);
    EXPECT_EQ(fromNumber.Load(number), 0);
}

TEST(ParameterMenuStore, IntegerModeStoresTheIndexAndLimitsReadsToTheList)
{
    Menu m(1);
    m.menu.SetStoresText(false);
    m.menu.Value().Set(2);
    YDataTreeNode node;
    m.Save(node);
    EXPECT_EQ(node.GetAttribute(YHashedKey::FromText(kKey)).GetType(), YVariant::kInt32);
    EXPECT_EQ(node.GetAttribute(YHashedKey::FromText(kKey)).AsInt(), 2);

    const struct
    {
        int32_t stored, index;
    } cases[] = {{7, 2}, {-5, 0}, {0, 0}, {2, 2}};
    for (const auto& c : cases)
    {
        Menu r(1);
        r.menu.SetStoresText(false);
        YDataTreeNode in;
        SetInt(in, c.stored);
        EXPECT_EQ(r.Load(in), c.index) << c.stored;
    }
    // A text read in integer mode goes through the number conversion.
    Menu t(1);
    t.menu.SetStoresText(false);
    YDataTreeNode text;
    SetText(text, "2");
    EXPECT_EQ(t.Load(text), 2);
}

TEST(ParameterMenuStore, MissingAttributeSelectsTheDefaultInBothModes)
{
    for (bool text : {true, false})
    {
        Menu m(2);
        m.menu.SetStoresText(text);
        m.menu.Value().Set(0);
        YDataTreeNode empty;
        EXPECT_EQ(m.Load(empty), 2) << text;
    }
}

TEST(ParameterMenuStore, EmptyListSelectsZero)
{
    YParameterMenu menu;
    menu.Value().SetItems(kModes, 0);
    menu.Register(nullptr, YString("Empty"), YString("Empty"), YString(), 0);
    YDataTreeNode node;
    SetText(node, "Robust");
    menu.StoreAttribute(YStoreContext{YStoreContext::kCurrentKeys, &node}, kKey);
    EXPECT_EQ(menu.Value().Get(), 0);
    menu.SetStoresText(false);
    SetInt(node, 5);
    menu.StoreAttribute(YStoreContext{YStoreContext::kCurrentKeys, &node}, kKey);
    EXPECT_EQ(menu.Value().Get(), 0);
}
}  // namespace parameter_menu_store_test
