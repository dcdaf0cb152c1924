#include "core/YStringSet.h"

#include "core/YException.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace string_set_test
{
namespace
{
YString W(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }
}  // namespace

TEST(YStringSet, LiteralsAreReturnedUncopied)
{
    YStringSet set;
    static const char kId[] = "GainId";
    YString literal;
    literal.SetLiteral(kId);
    EXPECT_EQ(set.Store(literal), kId);
    EXPECT_EQ(set.m_Blocks.GetCount(), 0);
    EXPECT_EQ(set.m_Used, 8192);
}

TEST(YStringSet, BlocksFillExactlyAndCopiesStayValid)
{
    YStringSet set;
    const std::u16string big(8191, u'b');
    const char* first = set.Store(W(big));
    ASSERT_EQ(set.m_Blocks.GetCount(), 1);
    EXPECT_EQ(set.m_Used, 8192);
    EXPECT_EQ(first, set.m_Blocks[0]);
    const char* second = set.Store(W(u"x"));
    ASSERT_EQ(set.m_Blocks.GetCount(), 2);
    EXPECT_EQ(second, set.m_Blocks[1]);
    EXPECT_EQ(set.m_Used, 2);

    // Many more texts: every copy keeps its address and text.
    std::vector<std::pair<const char*, std::string>> stored;
    for (int i = 0; i < 3000; ++i)
    {
        std::string t = "param" + std::to_string(i) + std::string(size_t(i % 40), 'x');
        stored.push_back({set.Store(YString::FromCString(t.c_str())), t});
    }
    EXPECT_GT(set.m_Blocks.GetCount(), 10);
    for (const auto& [p, t] : stored) ASSERT_STREQ(p, t.c_str());
    EXPECT_EQ(std::strlen(first), 8191u);
    EXPECT_STREQ(second, "x");

    // An empty text is a lone terminator.
    EXPECT_STREQ(set.Store(W(u"")), "");
}

TEST(YStringSet, CharactersBecomeBytes)
{
    YStringSet set;
    struct Case { std::u16string text; std::string bytes; } cases[] = {
        {u"\u015c", "S"},                      // S with circumflex: its base letter
        {u"\u00e9t\u00e9", "\xe9t\xe9"},       // below 256: the byte itself, not folded
        {u"\u1ea5", "a"},                      // a with circumflex and acute
        {u"\u0141", "\x41"},                   // L with stroke has no base letter: low byte
        {u"\u304c", "\x4b"},                   // base U+304B, low byte
        {u"A\u00ff\u0100", "A\xff" "A"},
    };
    for (const auto& c : cases)
    {
        const char* p = set.Store(W(c.text));
        EXPECT_EQ(std::string(p), c.bytes) << Utf8Of(c.text);
    }
}

TEST(YStringSet, TooLongTextThrowsAndChangesNothing)
{
    YStringSet set;
    set.Store(W(u"abc"));
    const int32_t used = set.m_Used;
    try
    {
        set.Store(W(std::u16string(8192, u'z')));
        FAIL() << "no exception";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(U16(e.GetMessage()), u"YStringSet failure");
        EXPECT_EQ(e.GetCode(), 0);
    }
    EXPECT_EQ(set.m_Blocks.GetCount(), 1);
    EXPECT_EQ(set.m_Used, used);
}
}  // namespace string_set_test
