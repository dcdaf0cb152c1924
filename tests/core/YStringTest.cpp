#include "core/YString.h"

#include "core/YException.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace string_test
{
namespace
{
YString Repeat(char16_t c, int n)
{
    std::u16string s(size_t(n), c);
    return YString::FromUTF16(s.data(), n);
}
}  // namespace

TEST(YString, StorageKindsAtTheirBoundaries)
{
    YString empty;
    EXPECT_EQ(empty.GetKind(), 0);
    EXPECT_EQ(empty.GetLength(), 0);

    YString lit("abc");
    EXPECT_EQ(lit.GetKind(), 0);
    EXPECT_EQ(lit.GetLength(), 3);

    YString s59 = Repeat(u'x', 59);
    EXPECT_EQ(s59.GetKind(), 1);
    YString s60 = Repeat(u'x', 60);
    EXPECT_EQ(s60.GetKind(), 2);
    EXPECT_EQ(s60.GetBlockCapacity(), 256);  // 2*60 + 10 = 130, rounded up
    EXPECT_EQ(s60.GetRefCount(), 1);

    YString4 three = YString4::Construct(YString("abc"));
    YString4 wide3 = YString4::Construct(Repeat(u'y', 3));
    EXPECT_EQ(wide3.GetKind(), 1);
    YString4 four = YString4::Construct(Repeat(u'y', 4));
    EXPECT_EQ(four.GetKind(), 2);
    EXPECT_EQ(four.GetBlockCapacity(), 32);  // 18 rounded up
    EXPECT_EQ(three.GetKind(), 0);           // a literal stays a view in every size

    YString24 s23 = YString24::Construct(Repeat(u'z', 23));
    YString24 s24 = YString24::Construct(Repeat(u'z', 24));
    EXPECT_EQ(s23.GetKind(), 1);
    EXPECT_EQ(s24.GetKind(), 2);
}

TEST(YString, BlockSizesArePowersOfTwo)
{
    struct Case { int chars; int bytes; } cases[] = {{60, 256}, {123, 256}, {124, 512}, {3, 16}, {11, 32}, {500, 1024}};
    for (auto c : cases)
    {
        YString4 s = YString4::Construct(Repeat(u'q', c.chars));
        if (c.chars <= 3) continue;
        EXPECT_EQ(s.GetBlockCapacity(), c.bytes) << c.chars;
    }
}

// The size computation alone, with the counts that a hostile file reaches: no memory is taken.
TEST(YString, BlockSizeForLargeCountsStopsAtTheLargestBlock)
{
    using namespace YStringBlock;
    struct Case { int32_t chars; int32_t bytes; } sizes[] = {
        {0, 16}, {3, 16}, {59, 128}, {60, 256}, {(1 << 28) - 5, 1 << 29}, {(1 << 28) - 4, 1 << 30},
        {kMaxChars - 1, kMaxBlockBytes}, {kMaxChars, kMaxBlockBytes}};
    for (const Case& c : sizes) EXPECT_EQ(SizeFor(c.chars), c.bytes) << c.chars;
    EXPECT_EQ(kMaxBlockBytes, 1 << 30);
    EXPECT_EQ(2 * int64_t(kMaxChars) + 10, int64_t(kMaxBlockBytes));
    // 2^29 characters overflowed the size to a negative value (no growth, then a write past the
    // block); 2^30 made the doubling wrap to 0 and loop for ever.
    for (int32_t chars : {kMaxChars + 1, int32_t(1) << 29, int32_t(1) << 30, INT32_MAX, -1})
    {
        try
        {
            SizeFor(chars);
            ADD_FAILURE() << chars << " gave a size";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(e.GetMessage(), "The text is too long for a string.") << chars;
        }
    }
}

// Growth past the largest block throws before anything is allocated or written, and the
// string keeps its text.
TEST(YString, GrowthPastTheLargestBlockThrows)
{
    const char bytes[] = "xyz";
    const char16_t wide[] = u"xyz";
    YString s = Repeat(u'a', 70);
    EXPECT_THROW(s.AppendBytes(bytes, YStringBlock::kMaxChars - 69), YException);
    EXPECT_THROW(s.AppendBytes(bytes, INT32_MAX), YException);
    EXPECT_THROW(s.AppendUTF16(wide, INT32_MAX - 10), YException);
    EXPECT_THROW(s.GetWriteBuffer(int32_t(1) << 30), YException);
    EXPECT_THROW(s.Reserve(INT32_MAX), YException);
    YString4 small = YString4::Construct(YString("ab"));
    EXPECT_THROW(small.Reserve(int32_t(1) << 29), YException);
    EXPECT_EQ(small, "ab");
    EXPECT_EQ(s.GetLength(), 70);
    EXPECT_EQ(s, Repeat(u'a', 70));
    s.Append(u'b');
    EXPECT_EQ(s.GetLength(), 71);
}

TEST(YString, ComparesWithALiteral)
{
    struct Case { YString text; bool equal; } cases[] = {
        {YString("abc"), true},                       // literal against literal
        {YString::FromUTF16(u"abc"), true},           // inline UTF-16
        {Repeat(u'x', 70), false},                    // heap block, other length
        {YString::FromUTF16(u"abC"), false},          // case counts
        {YString::FromUTF16(u"ab"), false},           // a prefix is not equal
        {YString::FromUTF16(u"ab\u0163"), false},     // a wide character never equals a byte
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.text == "abc", c.equal);
        EXPECT_EQ("abc" == c.text, c.equal);
        EXPECT_EQ(c.text != "abc", !c.equal);
    }
    EXPECT_TRUE(YString() == "");
    EXPECT_TRUE(YString::FromCString("\xE9") == "\xE9");  // bytes above 127 are characters 128..255
    EXPECT_TRUE(Repeat(u'x', 70) == "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    YString24 other = YString24::Construct(YString("abc"));
    EXPECT_TRUE(other == "abc");
}

TEST(YString, CopySharesAndEditUnshares)
{
    YString a = Repeat(u'a', 100);
    YString b(a);
    EXPECT_EQ(a.GetRefCount(), 2);
    EXPECT_EQ(a.WideData(), b.WideData());
    b.Delete(0, 1);
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_EQ(b.GetRefCount(), 1);
    EXPECT_NE(a.WideData(), b.WideData());
    EXPECT_EQ(a.GetLength(), 100);
    EXPECT_EQ(b.GetLength(), 99);
}

TEST(YString, ShortTextInSharedBlockIsCopiedInline)
{
    YString long1 = Repeat(u'k', 80);
    long1.Delete(20, 60);  // private block, now 20 characters
    ASSERT_EQ(long1.GetKind(), 2);
    YString copy(long1);
    EXPECT_EQ(copy.GetKind(), 1);
    EXPECT_EQ(long1.GetRefCount(), 1);
    EXPECT_EQ(copy, long1);
}

TEST(YString, InlineTextOfALargerTypeGetsABlock)
{
    YString forty = Repeat(u'f', 40);
    ASSERT_EQ(forty.GetKind(), 1);
    YString24 small = YString24::Construct(forty);
    EXPECT_EQ(small.GetKind(), 2);
    EXPECT_EQ(small.GetRefCount(), 1);
    EXPECT_EQ(U16(small), U16(forty));
}

TEST(YString, SurvivesARawByteMove)
{
    // Arrays move their elements as raw bytes: no string may point into itself.
    alignas(YString) unsigned char from[sizeof(YString)];
    alignas(YString) unsigned char to[sizeof(YString)];
    const YString texts[] = {YString("lit"), Repeat(u'i', 10), Repeat(u'h', 90)};
    for (const YString& t : texts)
    {
        YString* s = new (from) YString(t);
        std::memcpy(to, from, sizeof(YString));
        std::memset(from, 0xEE, sizeof(YString));
        YString* moved = reinterpret_cast<YString*>(to);
        EXPECT_EQ(*moved, t);
        moved->Append(YString("+"));
        EXPECT_EQ(moved->GetLength(), t.GetLength() + 1);
        moved->~YString();
        (void)s;
    }
}

TEST(YString, MidCases)
{
    YString heap = Repeat(u'm', 70);
    YString whole = heap.Mid(0, 70);
    EXPECT_EQ(heap.GetRefCount(), 2);
    EXPECT_EQ(whole.WideData(), heap.WideData());

    YString bc = YString("abc").Mid(1, 2);
    EXPECT_EQ(bc.GetKind(), 1);
    EXPECT_EQ(U16(bc), u"bc");

    YString none = YString("abcd").Mid(5, 3);
    EXPECT_EQ(none.GetKind(), 0);
    EXPECT_EQ(none.NarrowData(), YString().NarrowData());  // the one shared empty text
    EXPECT_EQ(YString("abcd").Mid(-3, 2), YString("ab"));
}

TEST(YString, DeleteCases)
{
    struct Case { int pos, count; const char* expect; } cases[] = {
        {-1, 5, "abcdef"}, {2, 0, "abcdef"}, {2, 100, "ab"}, {0, 1, "bcdef"}, {5, 1, "abcde"}, {6, 1, "abcdef"}};
    for (auto c : cases)
    {
        YString s("abcdef");
        s.Delete(c.pos, c.count);
        EXPECT_EQ(Utf8(s), c.expect) << c.pos << "," << c.count;
    }
}

TEST(YString, ReplaceAllAndReplaceChar)
{
    YString s("Banana");
    EXPECT_EQ(s.ReplaceAll(u'a', YString("xy")), 3);
    EXPECT_EQ(Utf8(s), "Bxynxynxy");
    YString t("Banana");
    EXPECT_EQ(t.ReplaceAll(u'n', YString("N")), 2);
    EXPECT_EQ(Utf8(t), "BaNaNa");
    YString u("BANANA");
    EXPECT_EQ(u.ReplaceAll(u'a', YString("o")), 3);  // letters are found in either case
    EXPECT_EQ(Utf8(u), "BoNoNo");

    YString r("a.b.c");
    EXPECT_EQ(r.ReplaceChar(u'.', u'/'), 2);
    EXPECT_EQ(Utf8(r), "a/b/c");
    YString e;
    EXPECT_EQ(e.ReplaceChar(u'a', u'b'), 0);
    EXPECT_EQ(e.GetKind(), 0);
}

TEST(YString, ReplaceInsertsAtClampedIndex)
{
    YString s("hello world");
    s.Replace(6, 5, YString("there"));
    EXPECT_EQ(Utf8(s), "hello there");
    s.Replace(100, 0, YString("!"));
    EXPECT_EQ(Utf8(s), "hello there!");
    YString grow = Repeat(u'g', 58);
    grow.Replace(1, 0, YString("abc"));  // crosses from inline to a block
    EXPECT_EQ(grow.GetKind(), 2);
    EXPECT_EQ(grow.GetLength(), 61);
    EXPECT_EQ(grow[1], u'a');
    EXPECT_EQ(grow[60], u'g');
}

TEST(YString, FindNoCase)
{
    YString banana("banana");
    EXPECT_EQ(banana.FindNoCase(YString("AN"), 2), 3);
    EXPECT_EQ(banana.FindNoCase(YString("an"), 0), 1);
    EXPECT_EQ(banana.FindNoCase(YString("x"), 0), -1);
    EXPECT_EQ(banana.FindNoCase(YString("a"), 7), -1);
    EXPECT_EQ(banana.FindLastNoCase(YString("an"), 10), 3);
    EXPECT_EQ(banana.FindLastNoCase(YString("AN"), 2), 1);
    EXPECT_EQ(banana.FindLastNoCase(YString("bananas"), 10), -1);
    // Only A..Z fold: an accented capital does not match its small letter.
    YString accented = YString::FromUTF16(u"caf\u00E9");
    EXPECT_EQ(accented.FindNoCase(YString::FromUTF16(u"\u00C9"), 0), -1);
    EXPECT_EQ(accented.FindNoCase(YString("CAF"), 0), 0);
}

TEST(YString, ToLowerOnlyFoldsAsciiCapitals)
{
    YString s = YString::FromUTF16(u"AbZ\u00C4[");
    s.ToLower();
    EXPECT_EQ(U16(s), u"abz\u00C4[");
}

TEST(YString, JoinWithDash)
{
    struct Case { const char* a; const char* b; const char* expect; } cases[] = {
        {"Band 1 - ", "Gain", "Band 1 - Gain"}, {"Band 1", "Gain", "Band 1 - Gain"},
        {"", "Gain", "Gain"}, {"Band 1", "", "Band 1"}, {"A-", "B", "A- - B"}};
    for (auto c : cases)
        EXPECT_EQ(Utf8(JoinWithDash(YString::FromCString(c.a), YString::FromCString(c.b))), c.expect);
}

TEST(YString, SelfAssignAndSelfAppend)
{
    YString s = Repeat(u's', 70);
    YString& alias = s;
    s = alias;
    EXPECT_EQ(s.GetLength(), 70);
    s.Append(s);
    EXPECT_EQ(s.GetLength(), 140);
    YString i("ab");
    i.Append(i);
    EXPECT_EQ(Utf8(i), "abab");
}

TEST(YString, AppendGrowsLogarithmically)
{
    YString s;
    int reallocations = 0;
    int32_t last = 0;
    for (int i = 0; i < 10000; ++i)
    {
        s.Append(char16_t(u'0' + i % 10));
        if (s.GetBlockCapacity() != last) ++reallocations, last = s.GetBlockCapacity();
    }
    EXPECT_EQ(s.GetLength(), 10000);
    EXPECT_LE(reallocations, 10);
    EXPECT_EQ(s[9999], u'9');
}

TEST(YString, BytesAreCharactersZeroTo255)
{
    const char bytes[] = "\xE9\xFF\x80";
    YString s = YString::FromCString(bytes);
    EXPECT_EQ(s[0], 0xE9);
    EXPECT_EQ(s[1], 0xFF);
    EXPECT_EQ(s[2], 0x80);
    YString lit("\xE9z");
    EXPECT_EQ(lit[0], 0xE9);
    EXPECT_EQ(lit, YString::FromUTF16(u"\u00E9z"));
}

TEST(YString, SharedCopiesAcrossThreads)
{
    YString shared = Repeat(u't', 200);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i)
            {
                YString c(shared);
                if (c.GetLength() != 200) std::abort();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(shared.GetRefCount(), 1);
}
}  // namespace string_test
