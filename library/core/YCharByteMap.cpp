#include "core/YCharByteMap.h"

void YCharByteMap::Insert(char16_t character, uint8_t value)
{
    MakeBuckets();
    m_Buckets[int32_t(character & m_Mask)].InsertSorted(YCharByteEntry{character, value});
    ++m_Entries;
}

bool YCharByteMap::Find(char16_t character, uint8_t& value) const
{
    if (m_Buckets.GetCount() == 0) return false;
    const YCharByteMapBucket& bucket = m_Buckets[int32_t(character & m_Mask)];
    const int32_t i = bucket.Find(character);
    if (i < 0) return false;
    value = bucket[i].value;
    return true;
}

void YCharByteMap::Clear()
{
    m_Buckets.Clear(false, true);
    m_Entries = 0;
}
