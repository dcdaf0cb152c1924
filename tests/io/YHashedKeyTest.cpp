// Attribute keys: the name hash, literal keys and key comparison.
#include "support/TestUtil.h"
#include "core/YHashedKey.h"

#include <cstring>
#include <string>

namespace hashed_key_test
{
TEST(YHashedKey, HashesOfTheStoredKeys)
{
    struct Case { const char* name; uint32_t hash; };
    const Case cases[] = {
        {"min", 0xFE30E6F3}, {"max", 0x606068C4}, {"default", 0xE4DF46D5}, {"size", 0xC052DEA7},
        {"offset", 0xA13C79EF}, {"id", 0x1B60404D}, {"compressed", 0xDDABD50B},
        {"filestart", 0x398E1AA6}, {"filesize", 0x217168D8}, {"MIN", 0xFE30E6F3}, {"Default", 0xE4DF46D5},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(YHashedKey::FromLiteral(c.name).GetHash(), c.hash) << c.name;
        YHashedKey stored;
        stored.Set(YString::FromCString(c.name));
        EXPECT_EQ(stored.GetHash(), c.hash) << c.name;
        // UTF-16 names hash like their 8-bit form.
        stored.Set(YString::FromUTF16(std::u16string(c.name, c.name + std::strlen(c.name)).c_str()));
        EXPECT_EQ(stored.GetHash(), c.hash) << c.name;
    }
    const YHashedKey empty = YHashedKey::FromLiteral("");
    EXPECT_EQ(empty.GetHash(), 0u);
    EXPECT_EQ(empty.GetName().GetLength(), 0);
}

TEST(YHashedKey, LiteralKeysBorrowTheirText)
{
    static const char literal[] = "offset";
    const YHashedKey key = YHashedKey::FromLiteral(literal);
    EXPECT_TRUE(key.GetName().IsNarrow());
    EXPECT_EQ(key.GetName().NarrowData(), literal);
    EXPECT_EQ(key.GetName().GetLength(), 6);
}

TEST(YHashedKey, EightBitCharactersHashAsUnsignedBytes)
{
    // The bytes 128 to 255 are the characters of the same code in every hash, so an 8-bit key
    // and its UTF-16 twin find each other.
    const char bytes[] = {'k', char(0xE9), 'y', 0};
    YHashedKey narrow;
    narrow.Set(YString::FromCString(bytes));
    YHashedKey wide;
    wide.Set(YString::FromUTF16(u"k\u00e9y"));
    EXPECT_EQ(narrow.GetHash(), wide.GetHash());
    EXPECT_EQ(narrow.Compare(wide), 0);
}

TEST(YHashedKey, Compare)
{
    EXPECT_EQ(YHashedKey::FromLiteral("Min").Compare(YHashedKey::FromLiteral("min")), 0);
    EXPECT_TRUE(YHashedKey::FromLiteral("Min") == YHashedKey::FromLiteral("min"));
    EXPECT_NE(YHashedKey::FromLiteral("min").Compare(YHashedKey::FromLiteral("max")), 0);
    // Equal hashes, different names.
    const YHashedKey a = YHashedKey::FromLiteral("aasqu"), b = YHashedKey::FromLiteral("aasv0");
    ASSERT_EQ(a.GetHash(), b.GetHash());
    EXPECT_NE(a.Compare(b), 0);
    EXPECT_FALSE(a == b);
    // An accented name hashes apart from its base letter: different keys, although the names
    // compare equal without regard to accents.
    YHashedKey accented;
    accented.Set(YString::FromUTF16(u"\u00e9"));
    EXPECT_NE(accented.Compare(YHashedKey::FromLiteral("e")), 0);
}
}  // namespace hashed_key_test
