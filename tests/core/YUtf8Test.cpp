#include "core/YBuffer.h"
#include "core/YUtf8.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace utf8_test
{
namespace
{
std::string Bytes(const YBuffer& b)
{
    return b.m_Size > 0 ? std::string(reinterpret_cast<const char*>(b.m_Data), size_t(b.m_Size)) : std::string();
}

YString Text(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }

}  // namespace

TEST(ToUtf8, CasesOfThePairRules)
{
    struct Case
    {
        std::u16string text;
        const char* bytes;
    };
    const Case cases[] = {
        {u"\u00E9", "C3 A9 "},
        {u"\U0001F600B", "F0 9F 98 80 42 "},
        {u"\xDC00", ""},                                  // a low surrogate alone
        {std::u16string{0xD800, u'A'}, "41 "},            // a high surrogate before a non-surrogate
        {std::u16string{u'a', 0xD800}, "61 "},            // a high surrogate at the end
        {std::u16string{0xD800, 0xD800, 0xDC00}, "F0 90 80 80 "},   // the second high one pairs
        {std::u16string{0xDBFF, 0xDFFF}, "F4 8F BF BF "},
        {std::u16string{0xDBFF, 0xDE01}, "F4 8F B8 81 "},  // in U+10FE01..U+10FEFF: written whole
        {u"\u07FF\u0800\uFFFF", "DF BF E0 A0 80 EF BF BF "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Hex(c.text));
        EXPECT_EQ(Hex(Bytes(ToUtf8(Text(c.text), false))), c.bytes);
    }
    const YBuffer terminated = ToUtf8(Text(u"\u00E9"), true);
    EXPECT_EQ(Hex(Bytes(terminated)), "C3 A9 00 ");
    EXPECT_FALSE(terminated.m_Borrowed);
    // 8-bit text: each byte is the character of its value.
    EXPECT_EQ(Hex(Bytes(ToUtf8(YString("a\xE9"), false))), "61 C3 A9 ");
    EXPECT_EQ(Bytes(ToUtf8(YString(), false)), "");
}

// ---- byte buffers of a text ----

TEST(YStringBuffers, NarrowBuffers)
{
    static constexpr char kLiteral[] = "abc";
    const YString literal(kLiteral);
    const YBuffer borrowed = literal.ToNarrowBuffer(true);
    EXPECT_TRUE(borrowed.m_Borrowed);
    EXPECT_EQ(static_cast<const void*>(borrowed.m_Data), static_cast<const void*>(kLiteral));
    EXPECT_EQ(borrowed.m_Size, 4);
    EXPECT_EQ(literal.ToNarrowBuffer(false).m_Size, 3);

    const YBuffer copied = literal.ToNarrowBytes(true);
    EXPECT_FALSE(copied.m_Borrowed);
    EXPECT_NE(static_cast<const void*>(copied.m_Data), static_cast<const void*>(kLiteral));
    EXPECT_EQ(Bytes(copied), std::string("abc\0", 4));

    // UTF-16 text: below 256 as is; from 256 up the base letter's low byte, so a letter without
    // a base letter keeps only its low byte (U+0141 gives 0x41).
    const YString wide = Text(u"\u00E9\u1EA5\u0141\u20AC");
    const YBuffer narrow = wide.ToNarrowBuffer(false);
    EXPECT_FALSE(narrow.m_Borrowed);
    EXPECT_EQ(Hex(Bytes(narrow)), "E9 61 41 AC ");
    EXPECT_EQ(Hex(Bytes(wide.ToNarrowBytes(true))), "E9 61 41 AC 00 ");
}

TEST(YStringBuffers, WideBuffers)
{
    const YString wide = Text(u"\u00E9z");
    const YBuffer borrowed = wide.ToWideBuffer(true);
    EXPECT_TRUE(borrowed.m_Borrowed);
    EXPECT_EQ(static_cast<const void*>(borrowed.m_Data), static_cast<const void*>(wide.WideData()));
    EXPECT_EQ(Hex(Bytes(borrowed)), "E9 00 7A 00 00 00 ");
    EXPECT_EQ(wide.ToWideBuffer(false).m_Size, 4);

    const YString literal("\xE9z");
    const YBuffer widened = literal.ToWideBuffer(true);
    EXPECT_FALSE(widened.m_Borrowed);
    EXPECT_EQ(Hex(Bytes(widened)), "E9 00 7A 00 00 00 ");
    EXPECT_EQ(Hex(Bytes(literal.ToWideBuffer(false))), "E9 00 7A 00 ");
}
}  // namespace utf8_test
