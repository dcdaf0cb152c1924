// Hashed map from a key text to a value text, with the key order and hash of YObjectMapT.
#pragma once

#include "core/YHashedMap.h"
#include "core/YSortedBucket.h"

struct YTextMapEntry
{
    YString key;
    YString value;
};

using YTextMapBucket = YSortedBucketT<YTextMapEntry, YTextKeyOrder>;

class YTextMap : public YHashedMapT<YTextMapBucket>
{
public:
    // The value of an entry with that key (inside the map), or null.
    const YString* Find(const YString& key) const;
    // Adds the pair; an existing entry with an equal key stays and the new one goes before it.
    void Add(const YString& key, const YString& value);
    // Releases every key and value and frees the buckets.
    void Clear();
};
