#include "core/YCharByteMap.h"
#include "core/YHashTable.h"
#include "core/YObjectMap.h"
#include "core/YTextMap.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace hashed_map_test
{
namespace
{
struct Item
{
    static inline int destroyed = 0;
    explicit Item(int v = 0) : value(v) {}
    virtual ~Item() { ++destroyed; }
    int value;
};

YString Text(const std::string& s) { return YString::FromCString(s.c_str()); }
YString W(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }

// Keys that share one bucket of a 32-bucket map.
std::vector<std::string> KeysInOneBucket(int n)
{
    std::map<uint32_t, std::vector<std::string>> byBucket;
    for (int i = 0;; ++i)
    {
        std::string key = "key" + std::to_string(i);
        auto& list = byBucket[HashName(Text(key)) & 31];
        list.push_back(key);
        if (int(list.size()) == n) return list;
    }
}

template <class Bucket>
void ExpectSorted(const Bucket& bucket)
{
    for (int32_t i = 1; i < bucket.GetCount(); ++i)
        EXPECT_LE(YTextKeyOrder::Compare(bucket[i - 1].key, bucket[i].key), 0) << i;
}
}  // namespace

TEST(YObjectMap, BucketsAppearOnFirstInsertion)
{
    YObjectMapT<Item> map;
    EXPECT_EQ(map.Find(YString("volume")), nullptr);
    EXPECT_EQ(map.GetBucketCount(), 0);

    map.Insert(YString("Volume"), new Item(1));
    EXPECT_EQ(map.GetBucketCount(), 32);
    EXPECT_EQ(map.GetMask(), 31);
    EXPECT_EQ(map.GetEntryCount(), 1);
    ASSERT_NE(map.Find(W(u"VOLUME")), nullptr);
    EXPECT_EQ(map.Find(W(u"VOLUME"))->value, 1);
    EXPECT_EQ(map.Find(YString("Volumes")), nullptr);

    // The same text as 8-bit and as UTF-16 lands in the same bucket, bytes above 0x7F included.
    map.Insert(YString("\xE9t\xE9"), new Item(2));
    ASSERT_NE(map.Find(W(u"\u00E9T\u00E9")), nullptr);
    EXPECT_EQ(map.Find(W(u"\u00E9T\u00E9"))->value, 2);

    YObjectMapT<Item> removeOnly;
    removeOnly.Remove(YString("none"), false);  // a missing key: only the buckets are made
    EXPECT_EQ(removeOnly.GetBucketCount(), 32);
    EXPECT_EQ(removeOnly.GetEntryCount(), 0);
}

TEST(YObjectMap, RemoveDeletesUnlessKept)
{
    Item::destroyed = 0;
    Item* kept = new Item(2);
    {
        YObjectMapT<Item> map;
        map.Insert(YString("a"), new Item(1));
        map.Insert(YString("b"), kept);
        map.Insert(YString("c"), new Item(3));
        map.Remove(YString("A"), false);
        EXPECT_EQ(Item::destroyed, 1);
        map.Remove(YString("b"), true);
        EXPECT_EQ(Item::destroyed, 1);
        EXPECT_EQ(map.GetEntryCount(), 1);
        EXPECT_EQ(map.Find(YString("b")), nullptr);
        map.Remove(YString("b"), false);
        EXPECT_EQ(map.GetEntryCount(), 1);
    }
    EXPECT_EQ(Item::destroyed, 2);  // the destructor deleted "c"
    delete kept;

    Item::destroyed = 0;
    Item shared(5);
    {
        YObjectMapT<Item, false> borrowed;
        borrowed.Insert(YString("x"), &shared);
        borrowed.Remove(YString("x"), false);
        borrowed.Insert(YString("y"), &shared);
    }
    EXPECT_EQ(Item::destroyed, 0);
}

TEST(YObjectMap, CrowdedBucketStaysSortedAndSearchable)
{
    Item::destroyed = 0;
    std::vector<std::string> keys = KeysInOneBucket(40);
    std::mt19937 rng(3);
    std::shuffle(keys.begin(), keys.end(), rng);
    {
        YObjectMapT<Item> map;
        for (size_t i = 0; i < keys.size(); ++i) map.Insert(Text(keys[i]), new Item(int(i)));
        const auto& bucket = map.GetBucket(int32_t(HashName(Text(keys[0])) & 31));
        EXPECT_EQ(bucket.GetCount(), 40);
        EXPECT_EQ(bucket.GetCapacity(), 64);
        ExpectSorted(bucket);
        for (size_t i = 0; i < keys.size(); ++i)
        {
            Item* found = map.Find(Text(keys[i]));
            ASSERT_NE(found, nullptr) << keys[i];
            EXPECT_EQ(found->value, int(i));
        }
        for (size_t i = 0; i < 36; ++i) map.Remove(Text(keys[i]), false);
        EXPECT_TRUE(bucket.IsInline());  // shrinking deletes went back to the inline room
        EXPECT_EQ(map.Find(Text(keys[39]))->value, 39);
        map.Clear(false, true);
        EXPECT_EQ(map.GetBucketCount(), 0);
        EXPECT_EQ(map.Find(Text(keys[39])), nullptr);
        EXPECT_EQ(Item::destroyed, 40);
        map.Insert(Text(keys[0]), new Item(7));  // usable again after clearing
        EXPECT_EQ(map.GetBucketCount(), 32);
    }
    EXPECT_EQ(Item::destroyed, 41);
}

TEST(SortedBucket, EqualKeysGoBeforeExistingOnes)
{
    YObjectMapBucketT<Item> small;
    Item first(1), second(2);
    small.InsertSorted({YString("b"), &first});
    EXPECT_EQ(small.InsertSorted({YString("B"), &second}), 0);  // fewer than 8: before the equal key
    EXPECT_EQ(small[0].object, &second);
    EXPECT_EQ(small[1].object, &first);

    YCharByteMapBucket big;
    for (int k = 0; k < 10; ++k) big.InsertSorted({char16_t(k * 10), uint8_t(k)});
    EXPECT_EQ(big.InsertSorted({char16_t(40), 99}), 4);   // equal key in the middle: before it
    EXPECT_EQ(big[5].value, 4);
    EXPECT_EQ(big.InsertSorted({char16_t(0), 98}), 0);    // not greater than the first: at 0
    EXPECT_EQ(big.InsertSorted({char16_t(90), 97}), 12);  // not less than the last: appended
    EXPECT_EQ(big[11].value, 9);
    EXPECT_EQ(big.InsertSorted({char16_t(45), 96}), 7);
    for (int32_t i = 1; i < big.GetCount(); ++i) EXPECT_LE(big[i - 1].key, big[i].key);
}

TEST(SortedBucket, SearchInsertPosition)
{
    YHashBucketT<Item> b;
    for (int k = 1; k <= 9; ++k) b.InsertSorted({int64_t(k * 10), nullptr});
    struct Case { int first, last; int64_t key; bool upper; int expected; } cases[] = {
        {0, 8, 5, true, 0},   {0, 8, 10, true, 0}, {0, 8, 95, true, 8}, {0, 8, 90, false, 8},
        {0, 8, 35, true, 3},  {0, 8, 35, false, 2}, {0, 8, 40, false, 3}, {0, 8, 71, true, 7},
        {3, 2, 50, true, -1}, {4, 4, 99, true, 4},
    };
    for (auto c : cases)
        EXPECT_EQ(b.SearchInsertPosition(c.first, c.last, c.key, c.upper), c.expected)
            << c.first << ".." << c.last << " key " << c.key;
    EXPECT_EQ(b.FindInsertPosition(0, 8, 35), 3);
    EXPECT_EQ(b.Find(70), 6);
    EXPECT_EQ(b.Find(75), -1);
}

TEST(SortedBucket, RandomInsertionsStaySorted)
{
    std::mt19937 rng(5);
    YHashBucketT<Item> b;
    std::vector<int64_t> inserted;
    for (int i = 0; i < 300; ++i)
    {
        const int64_t key = int64_t(rng() % 50) - 25 + (int64_t(rng() % 2) << 40);
        const int32_t at = b.InsertSorted({key, nullptr});
        ASSERT_EQ(b[at].key, key);
        inserted.push_back(key);
    }
    std::sort(inserted.begin(), inserted.end());
    ASSERT_EQ(b.GetCount(), 300);
    for (int32_t i = 0; i < 300; ++i) EXPECT_EQ(b[i].key, inserted[size_t(i)]);
}

TEST(YTextMap, AddAndFind)
{
    YTextMap map;
    EXPECT_EQ(map.Find(YString("AutoEq")), nullptr);
    map.Add(YString("AutoEq"), YString("Equalizer"));
    map.Add(YString("Limiter"), YString("Saturator"));
    map.Add(YString("AUTOEQ"), W(u"Newer"));  // a second entry with an equal key goes first
    EXPECT_EQ(map.GetEntryCount(), 3);
    const YString* value = map.Find(YString("autoeq"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(Utf8(*value), "Newer");
    ASSERT_NE(map.Find(W(u"limiter")), nullptr);
    EXPECT_EQ(Utf8(*map.Find(W(u"limiter"))), "Saturator");
    EXPECT_EQ(map.Find(YString("Limit")), nullptr);

    std::vector<std::string> keys = KeysInOneBucket(12);
    for (const auto& k : keys) map.Add(Text(k), Text("v" + k));
    for (const auto& k : keys) EXPECT_EQ(Utf8(*map.Find(Text(k))), "v" + k);
    map.Clear();
    EXPECT_EQ(map.GetBucketCount(), 0);
    EXPECT_EQ(map.GetEntryCount(), 0);
    EXPECT_EQ(map.Find(YString("Limiter")), nullptr);
}

TEST(YCharByteMap, ReverseTable)
{
    YCharByteMap map;
    uint8_t value = 0;
    EXPECT_FALSE(map.Find(u'\u20AC', value));
    // A code page's upper half: byte b maps to the character 0x0400 + b.
    for (int b = 128; b < 256; ++b) map.Insert(char16_t(0x0400 + b), uint8_t(b));
    EXPECT_EQ(map.GetEntryCount(), 128);
    for (int b = 128; b < 256; ++b)
    {
        const char16_t c = char16_t(0x0400 + b);
        ASSERT_TRUE(map.Find(c, value)) << b;
        EXPECT_EQ(value, b);
        EXPECT_GE(map.GetBucket(c & 31).Find(c), 0);  // the bucket is the character's low five bits
    }
    EXPECT_FALSE(map.Find(u'\u0400', value));
    map.Clear();
    EXPECT_FALSE(map.Find(char16_t(0x0480), value));
}

TEST(YHashTable, BucketCountChanges)
{
    Item::destroyed = 0;
    {
        YHashTableT<Item> table;
        table.SetBucketCount(32);
        EXPECT_EQ(table.GetBucketCount(), 32);
        EXPECT_EQ(table.GetMask(), 31);
        // Insert as an owner does: bucket by key, then the sorted insertion.
        for (int64_t k = 0; k < 96; ++k)
        {
            table.GetBucket(int32_t(k & table.GetMask())).InsertSorted({k, new Item(int(k))});
            ++table.m_Entries;
        }
        table.SetBucketCount(5);  // rounds to 8; buckets 8..31 delete their objects
        EXPECT_EQ(table.GetBucketCount(), 8);
        EXPECT_EQ(table.GetMask(), 7);
        EXPECT_EQ(table.m_Buckets.GetCapacity(), 8);
        EXPECT_EQ(Item::destroyed, 72);
        EXPECT_EQ(table.GetEntryCount(), 24);

        table.SetBucketCount(100);  // rounds to 128; the kept buckets move and stay usable
        EXPECT_EQ(table.GetBucketCount(), 128);
        for (int64_t k = 0; k < 8; ++k)
        {
            const auto& bucket = table.GetBucket(int32_t(k));
            ASSERT_EQ(bucket.GetCount(), 3);
            EXPECT_TRUE(bucket.IsInline());
            const char* d = reinterpret_cast<const char*>(bucket.GetData());
            EXPECT_GE(d, reinterpret_cast<const char*>(&bucket));
            EXPECT_LT(d, reinterpret_cast<const char*>(&bucket + 1));
            EXPECT_EQ(bucket[bucket.Find(k + 64)].object->value, int(k + 64));
        }
        table.SetBucketCount(2);
        EXPECT_EQ(table.GetBucketCount(), 2);
        EXPECT_EQ(table.GetMask(), 1);
        EXPECT_EQ(Item::destroyed, 90);
        table.SetBucketCount(0);
        EXPECT_EQ(table.GetBucketCount(), 0);
        EXPECT_EQ(table.m_Buckets.GetData(), nullptr);
        EXPECT_EQ(Item::destroyed, 96);

        table.SetBucketCount(3);
        EXPECT_EQ(table.GetBucketCount(), 4);
        table.GetBucket(1).InsertSorted({1, new Item(1)});
        ++table.m_Entries;
    }
    EXPECT_EQ(Item::destroyed, 97);
}

TEST(YObjectMap, ClearKeysLeavesTheObjectsAlone)
{
    Item a(1), b(2);
    YObjectMapT<Item> map;  // even an owning map: ClearKeys never deletes
    map.Insert(Text("utf-8"), &a);
    map.Insert(Text("ascii"), &b);
    Item::destroyed = 0;
    map.ClearKeys(true, true);
    EXPECT_EQ(Item::destroyed, 0);
    EXPECT_EQ(map.GetEntryCount(), 0);
    EXPECT_EQ(map.GetBucketCount(), 0);
    EXPECT_EQ(map.Find(Text("utf-8")), nullptr);
    EXPECT_EQ(a.value + b.value, 3);
}
}  // namespace hashed_map_test
