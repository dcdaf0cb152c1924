#include "core/YNamedValueList.h"

#include "TestText.h"
#include "core/YBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace named_value_list_test
{
namespace
{
std::vector<std::string> Entries(const YNamedValueList& list)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.GetCount(); ++i)
    {
        YString value;
        list[i].m_Value.ToString(value);
        out.push_back(Utf8(list[i].m_Name) + "=" + Utf8(value));
    }
    return out;
}
}  // namespace

TEST(YNamedValueList, KeepsOrderUntilSortedThenFindsByName)
{
    YNamedValueList list;
    EXPECT_EQ(list.FindByName(0, -1, YString("a")), -1);
    const char* fields[][2] = {{"Server", "1"}, {"content-length", "2"}, {"Date", "3"},
                               {"Content-Length", "4"}, {"\xC9tag", "5"}, {"a", "6"}};
    for (auto& f : fields) list.Add(YString::FromCString(f[0]), YString::FromCString(f[1]));
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"Server=1", "content-length=2", "Date=3", "Content-Length=4",
                                                        "\xC3\x89tag=5", "a=6"}));
    list.Sort();
    // No case, accents folded; equal names keep the order in which they came.
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"a=6", "content-length=2", "Content-Length=4", "Date=3",
                                                        "\xC3\x89tag=5", "Server=1"}));
    const int32_t last = list.GetCount() - 1;
    EXPECT_EQ(list.FindByName(0, last, YString("DATE")), 3);
    EXPECT_EQ(list.FindByName(0, last, YString("etag")), 4);
    EXPECT_EQ(list.FindByName(0, last, YString("server")), 5);
    const int32_t length = list.FindByName(0, last, YString("CONTENT-LENGTH"));
    EXPECT_TRUE(length == 1 || length == 2);
    EXPECT_EQ(list.FindByName(0, last, YString("Location")), -1);
    EXPECT_EQ(list.FindByName(4, last, YString("a")), -1);  // outside the range searched

    list.DeleteAll(false);
    EXPECT_EQ(list.GetCount(), 0);
    list.Add(YString("x"), YString("a long value that does not fit the short string's own room"));
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"x=a long value that does not fit the short string's own room"}));
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(YNamedValueList, LargeSortIsStable)
{
    YNamedValueList list;
    for (int i = 0; i < 3000; ++i)
        list.Add(YString::FromInteger(i % 37), YString::FromInteger(i));
    list.Sort();
    for (int32_t i = 1; i < list.GetCount(); ++i)
    {
        const int order = list[i - 1].m_Name.CompareNoCase(list[i].m_Name);
        ASSERT_LE(order, 0);
        if (order == 0)
        {
            ASSERT_LT(list[i - 1].m_Value.AsInt(), list[i].m_Value.AsInt());
        }
    }
}

TEST(YNamedValueList, ValuesAreVariants)
{
    YNamedValueList list;
    YVariant number;
    number.SetDouble(0.5);
    list.Add(YString("n"), number);
    YVariant bytes;
    bytes.SetBinary("\x01\x02", 2, false);
    list.Add(YString("b"), bytes);
    list.Add(YString("t"), YString("text"));
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0].m_Value.GetType(), YVariant::kDouble);
    EXPECT_EQ(list[0].m_Value.AsDouble(), 0.5);
    ASSERT_EQ(list[1].m_Value.GetType(), YVariant::kBinary);
    EXPECT_NE(list[1].m_Value.GetBinary(), bytes.GetBinary());  // a copy of its own
    EXPECT_EQ(list[1].m_Value.Compare(bytes), 0);
    EXPECT_EQ(list[2].m_Value.GetType(), YVariant::kText);

    // Deleting the nodes gives the binary value's buffer record back to the pool.
    const YBuffer* record = list[1].m_Value.GetBinary();
    list.DeleteAll(true);
    YVariant next;
    next.SetBinary("x", 1, false);
    EXPECT_EQ(next.GetBinary(), record);
}
}  // namespace named_value_list_test
