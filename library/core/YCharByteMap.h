// Hashed map from a 16-bit character to a byte (the reverse table of a code page). The bucket
// is the character's low bits; each bucket stays sorted by character.
#pragma once

#include "core/YHashedMap.h"
#include "core/YSortedBucket.h"

struct YCharByteEntry
{
    char16_t key;
    uint8_t value;
};

using YCharByteMapBucket = YSortedBucketT<YCharByteEntry, YNumberKeyOrder<char16_t>>;

class YCharByteMap : public YHashedMapT<YCharByteMapBucket>
{
public:
    // Adds the pair; an existing entry for the character stays.
    void Insert(char16_t character, uint8_t value);
    // True with the character's byte in value when the map holds the character.
    bool Find(char16_t character, uint8_t& value) const;
    // Frees every bucket; the map is empty as before its first use.
    void Clear();
};
