// The integers of a separated text, as the bank switch reads them.
#include "core/YArray.h"
#include "core/YString.h"

#include <gtest/gtest.h>

#include <vector>

namespace string_split_to_integers_test
{
namespace
{
std::vector<int32_t> Split(const char* text, char16_t separator = u',', int32_t empty = -99)
{
    YInlineIntArray32 list;
    YString::FromCString(text).SplitToIntegers(separator, list, empty);
    return std::vector<int32_t>(list.begin(), list.end());
}
}  // namespace

TEST(YStringSplitToIntegers, FieldsEmptyFieldsAndTrailingSeparators)
{
    struct Case
    {
        const char* text;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"1,,3", {1, -99, 3}},
        {",5", {-99, 5}},
        {"7,", {7}},
        {"7,,", {7, -99}},
        {"-12,4x,x", {-12, 4, 0}},
        {",,", {-99, -99}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.text), c.expected) << c.text;
    EXPECT_EQ(Split("3;4", u';'), (std::vector<int32_t>{3, 4}));
}

TEST(YStringSplitToIntegers, AppendsAndMovesPastTheInlineRoom)
{
    YInlineIntArray32 list;
    list.Append(100);
    YString text;
    for (int i = 0; i < 40; ++i)
    {
        if (i) text.Append(u',');
        text.Append(YString::FromInteger(i));
    }
    text.SplitToIntegers(u',', list, 0);
    ASSERT_EQ(list.GetCount(), 41);
    EXPECT_EQ(list[0], 100);
    EXPECT_EQ(list[40], 39);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&list[0]) % 32, 0u);
}
}  // namespace string_split_to_integers_test
