// The compact string's number texts, character replacement and reserved room.
#include "core/YString.h"

#include "TestText.h"

#include <gtest/gtest.h>

namespace string24_test
{
TEST(YString24, NumberTextsStayInlineUpTo23Characters)
{
    struct Case
    {
        double value;
        int decimals;
        const char* text;
        int kind;
    };
    const Case cases[] = {
        {-0.0000001, 6, "0.000000", YString24::kInline},
        {0.1, 12, "0.1", YString24::kInline},
        {1234567890123456.0, 6, "1234567890123456.000000", YString24::kInline},     // 23 characters
        {12345678901234568.0, 6, "12345678901234568.000000", YString24::kHeap},     // 24
        {1e20, 6, "100000000000000000000.000000", YString24::kHeap},                // 28
        {-1.5, 1, "-1.5", YString24::kInline},
        {2.0 / 3.0, 99, nullptr, YString24::kHeap},
    };
    for (const Case& c : cases)
    {
        const YString24 s = YString24::FromDouble(c.value, int8_t(c.decimals));
        if (c.text)
        {
            EXPECT_EQ(Utf8(s), c.text) << c.value;
        }
        EXPECT_EQ(s.GetKind(), c.kind) << c.value;
    }
    const YString24 big = YString24::FromDouble(1e20, 6);
    EXPECT_EQ(big.GetLength(), 28);
    EXPECT_EQ(big.GetBlockCapacity(), 128);  // 2 * 28 + 10 bytes, rounded up to a power of two
}

TEST(YString24, ReplaceCharMakesTheTextItsOwn)
{
    const YString24 literal("1,5");
    YString24 s(literal);
    EXPECT_EQ(s.ReplaceChar(u',', u'.'), 1);
    EXPECT_EQ(Utf8(s), "1.5");
    EXPECT_EQ(s.GetKind(), YString24::kInline);
    EXPECT_TRUE(literal.IsNarrow());
    EXPECT_EQ(Utf8(literal), "1,5");

    // A shared block is copied before it changes.
    YString24 longText = YString24::FromCString("a,b,c,d,e,f,g,h,i,j,k,l,m,n");
    YString24 shared(longText);
    ASSERT_EQ(longText.GetRefCount(), 2);
    EXPECT_EQ(shared.ReplaceChar(u',', u';'), 13);
    EXPECT_EQ(Utf8(shared), "a;b;c;d;e;f;g;h;i;j;k;l;m;n");
    EXPECT_EQ(Utf8(longText), "a,b,c,d,e,f,g,h,i,j,k,l,m,n");
    EXPECT_EQ(longText.GetRefCount(), 1);
    EXPECT_EQ(shared.GetKind(), YString24::kHeap);

    YString24 empty;
    EXPECT_EQ(empty.ReplaceChar(u'a', u'b'), 0);
    EXPECT_TRUE(empty.IsNarrow());
    YString24 none(literal);
    EXPECT_EQ(none.ReplaceChar(u'x', u'y'), 0);
    EXPECT_EQ(Utf8(none), "1,5");
}

TEST(YString24, Reserve)
{
    // Inline text: room up to 23 changes nothing, 24 moves it to a block.
    YString24 s = YString24::FromCString("abc");
    ASSERT_EQ(s.GetKind(), YString24::kInline);
    s.Reserve(23);
    EXPECT_EQ(s.GetKind(), YString24::kInline);
    s.Reserve(24);
    EXPECT_EQ(s.GetKind(), YString24::kHeap);
    EXPECT_EQ(s.GetBlockCapacity(), 64);
    EXPECT_EQ(Utf8(s), "abc");

    // A block of its own grows only when it is too small.
    s.Reserve(20);
    EXPECT_EQ(s.GetBlockCapacity(), 64);
    s.Reserve(100);
    EXPECT_EQ(s.GetBlockCapacity(), 256);
    EXPECT_EQ(Utf8(s), "abc");

    // A shared block is copied into a block of its own.
    YString24 shared(s);
    shared.Reserve(40);
    EXPECT_EQ(s.GetRefCount(), 1);
    EXPECT_EQ(shared.GetRefCount(), 1);
    EXPECT_EQ(shared.GetBlockCapacity(), 128);
    EXPECT_EQ(Utf8(shared), "abc");

    // A literal view is widened: inline up to 23, else into a block for n characters.
    YString24 view("xyz");
    view.Reserve(5);
    EXPECT_EQ(view.GetKind(), YString24::kInline);
    EXPECT_EQ(Utf8(view), "xyz");
    YString24 wide("xyz");
    wide.Reserve(30);
    EXPECT_EQ(wide.GetKind(), YString24::kHeap);
    EXPECT_EQ(wide.GetBlockCapacity(), 128);
    EXPECT_EQ(Utf8(wide), "xyz");
    // The room is writable.
    char16_t* d = wide.GetWriteBuffer(30);
    for (int i = 0; i < 30; ++i) d[i] = u'q';
    wide.SetLength(30);
    EXPECT_EQ(Utf8(wide), std::string(30, 'q'));
}
}  // namespace string24_test
