// Value labels: the captions that values hand out for their texts, and the menu value whose
// items are shared caption labels.
#include "graphics/YImageRef.h"
#include "graphics/YRichText.h"
#include "parameters/YValueDouble.h"
#include "parameters/YValueItemMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace YValueItemMenuTest
{
std::string Narrow(const YString& s)
{
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s[i]);
    return out;
}

// A menu over labels the test owns.
struct Menu
{
    explicit Menu(std::vector<const char*> texts)
    {
        for (const char* t : texts) labels.push_back(MakeMenuLabel(YString::FromCString(t)));
        for (YImageRef& l : labels) pointers.push_back(&l);
        array.items = pointers.data();
        array.capacity = array.count = int32_t(pointers.size());
        value.SetLabels(&array);
    }
    std::vector<YImageRef> labels;
    std::vector<YImageRef*> pointers;
    YLabelArray array;
    YValueItemMenu value;
};

TEST(YValueItemMenu, PositionsPickItemsAndTextsFindTheirPositions)
{
    Menu m({"One", "Two", "Three", "Four"});
    struct Case
    {
        double x;
        const char* text;
    };
    // count x - 0.5 rounds half to even: 0.25 gives 0.5 -> item 0, 0.5 gives 1.5 -> item 2,
    // 0.75 gives 2.5 -> item 2.
    const Case cases[] = {{0.0, "One"},   {0.25, "One"},  {0.375, "Two"}, {0.5, "Three"},
                          {0.75, "Three"}, {1.0, "Four"}, {-3.0, "One"},  {7.0, "Four"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(Narrow(m.value.NormalizedToText(c.x)), c.text) << c.x;
        EXPECT_EQ(Narrow(GetItemText(m.value.NormalizedToLabel(c.x))), c.text) << c.x;
    }
    for (int32_t i = 0; i < 4; ++i)
    {
        const double x = m.value.TextToNormalized(GetItemText(m.labels[size_t(i)]));
        EXPECT_DOUBLE_EQ(x, i / 3.0);
        // The label handed out is the item itself, shared.
        const YImageRef label = m.value.NormalizedToLabel(x);
        EXPECT_EQ(label.Get(), m.labels[size_t(i)].Get());
        EXPECT_EQ(m.labels[size_t(i)].GetShareCount(), 2);
    }
    EXPECT_EQ(m.value.StepLabel(2).Get(), m.labels[2].Get());
    EXPECT_EQ(m.value.TextToNormalized(YString("Five")), 0.0);
}

TEST(YValueItemMenu, ParseIgnoresCaseAndReportsOnlyAMove)
{
    Menu m({"Bank A", "Bank B"});
    EXPECT_TRUE(m.value.ParseText(YString("bank b")));
    EXPECT_EQ(m.value.Get(), 1);
    EXPECT_EQ(Narrow(m.value.FormatValue()), "Bank B");
    EXPECT_EQ(m.value.GetTextLabel().Get(), m.labels[1].Get());
    m.value.m_Changed = 0;
    EXPECT_FALSE(m.value.ParseText(YString("BANK B")));
    EXPECT_EQ(m.value.m_Changed, 1);
    m.value.m_Changed = 0;
    EXPECT_FALSE(m.value.ParseText(YString("Bank C")));
    EXPECT_EQ(m.value.m_Changed, 0);
    EXPECT_EQ(m.value.Get(), 1);
}

TEST(YValueItemMenu, OneItemAndNoItems)
{
    Menu one({"Only"});
    EXPECT_EQ(one.value.TextToNormalized(YString("only")), 0.0);
    EXPECT_EQ(Narrow(one.value.NormalizedToText(0.9)), "Only");

    YValueItemMenu none;
    EXPECT_TRUE(none.FormatValue().IsEmpty());
    const YImageRef empty = none.GetTextLabel();
    ASSERT_NE(empty.Get(), nullptr);
    EXPECT_EQ(empty.GetShareCount(), 1);
    EXPECT_EQ(empty.Get()->flags, 0);
    EXPECT_NE(none.NormalizedToLabel(0.5).Get(), nullptr);
    EXPECT_NE(none.StepLabel(3).Get(), nullptr);
    EXPECT_EQ(none.TextToNormalized(YString("x")), 0.0);
    EXPECT_FALSE(none.ParseText(YString("x")));
}

TEST(YValueItemMenu, BankNamesWithATildeBecomeRichText)
{
    Menu m({"~<b>Warm</b> pad", "", "Plain"});
    const YTextItem* rich = m.labels[0].Get();
    ASSERT_NE(rich->GetRichText(), nullptr);
    EXPECT_EQ(rich->flags, YTextItem::kShowsRichText);
    ASSERT_EQ(rich->GetRichText()->children.size(), 1u);
    EXPECT_EQ(m.labels[1].Get()->flags, 0);
    EXPECT_EQ(m.labels[2].Get()->textAlignment, YImageRef::kSingleLineCentred);
    EXPECT_EQ(Narrow(m.value.GetLabelText(2)), "Plain");
}

TEST(YValueLabels, ValuesHandOutTheirTextsAsSingleLineCaptions)
{
    YValueInt steps;
    steps.SetRange(0, 4);
    steps.Set(3);
    const YImageRef current = steps.GetTextLabel();
    EXPECT_EQ(Narrow(GetItemText(current)), "3");
    EXPECT_EQ(current.Get()->textAlignment, 24);
    EXPECT_EQ(Narrow(GetItemText(steps.StepLabel(2))), "2");
    EXPECT_EQ(Narrow(GetItemText(steps.NormalizedToLabel(1.0))), "4");

    YValueDouble plain;  // no step count: every step is position 0
    EXPECT_EQ(Narrow(GetItemText(plain.StepLabel(5))), Narrow(plain.NormalizedToText(0.0)));

    static const char* const kItems[] = {"Off", "On"};
    YValueMenu menu;
    menu.SetItems(kItems, 2);
    EXPECT_EQ(Narrow(GetItemText(menu.StepLabel(1))), "On");
    EXPECT_EQ(Narrow(GetItemText(menu.StepLabel(5))), "");
}
}  // namespace YValueItemMenuTest
