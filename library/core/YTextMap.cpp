#include "core/YTextMap.h"

const YString* YTextMap::Find(const YString& key) const
{
    if (m_Buckets.GetCount() == 0) return nullptr;
    const YTextMapBucket& bucket = m_Buckets[int32_t(HashName(key) & uint32_t(m_Mask))];
    const int32_t i = bucket.Find(key);
    return i < 0 ? nullptr : &bucket[i].value;
}

void YTextMap::Add(const YString& key, const YString& value)
{
    MakeBuckets();
    m_Buckets[int32_t(HashName(key) & uint32_t(m_Mask))].InsertSorted(YTextMapEntry{key, value});
    ++m_Entries;
}

void YTextMap::Clear()
{
    m_Buckets.Clear(false, true);
    m_Entries = 0;
}
