// The shape shared by the framework's hashed maps: an array of sorted buckets, a mask that picks
// the bucket from a hash, and the number of entries. A map gets 32 buckets on its first
// insertion and never grows or redistributes them: its owners keep it small.
#pragma once

#include "core/YArray.h"

template <class Bucket>
class YHashedMapT
{
public:
    static constexpr int32_t kBucketCount = 32;

    YHashedMapT() : m_Mask(0), m_Entries(0) {}
    YHashedMapT(const YHashedMapT&) = delete;
    YHashedMapT& operator=(const YHashedMapT&) = delete;

    int32_t GetBucketCount() const { return m_Buckets.GetCount(); }
    int32_t GetMask() const { return m_Mask; }
    int32_t GetEntryCount() const { return m_Entries; }
    Bucket& GetBucket(int32_t i) { return m_Buckets[i]; }
    const Bucket& GetBucket(int32_t i) const { return m_Buckets[i]; }

    YArrayT<Bucket> m_Buckets;
    int32_t m_Mask;
    int32_t m_Entries;

protected:
    // First use: 32 empty buckets, mask 31.
    void MakeBuckets()
    {
        if (m_Buckets.GetCount() > 0) return;
        m_Mask = kBucketCount - 1;
        if (m_Buckets.GetCapacity() < kBucketCount) m_Buckets.SetCapacity(kBucketCount);
        while (m_Buckets.GetCount() < kBucketCount) m_Buckets.Append(Bucket());
    }
};
