// Hashed table from a signed 64-bit key to an owned object. Its owners hash the key and look up
// and insert through the sorted buckets themselves; the table manages the bucket array.
#pragma once

#include "core/YHashedMap.h"
#include "core/YSortedBucket.h"

template <class T>
struct YHashEntryT
{
    int64_t key;
    T* object;
};

template <class T>
using YHashBucketT = YSortedBucketT<YHashEntryT<T>, YNumberKeyOrder<int64_t>>;

template <class T>
class YHashTableT : public YHashedMapT<YHashBucketT<T>>
{
    using Base = YHashedMapT<YHashBucketT<T>>;
    using Bucket = YHashBucketT<T>;

public:
    YHashTableT() = default;
    ~YHashTableT() { Clear(false, true); }

    // Counts up to 2 are kept; larger ones round up to a power of two.
    static int32_t RoundBucketCount(int32_t n) { return n <= 2 ? n : YArrayMemory::ShrinkTarget(n, 0); }

    // Makes the table hold n buckets (rounded), mask = buckets - 1. New buckets are empty; buckets
    // that go delete their objects. Entries are not redistributed: owners set the count once,
    // before the first insertion.
    void SetBucketCount(int32_t n)
    {
        int32_t m = RoundBucketCount(n);
        if (m < 0) m = 0;
        Base::m_Mask = m - 1;
        const int32_t old = Base::m_Buckets.GetCount();
        if (m > old)
        {
            ReserveBuckets(m);
            while (Base::m_Buckets.GetCount() < m) Base::m_Buckets.Append(Bucket());
        }
        else if (m < old)
        {
            for (int32_t i = old - 1; i >= m; --i)
            {
                Bucket& bucket = Base::m_Buckets[i];
                for (auto& entry : bucket) delete entry.object;
                Base::m_Entries -= bucket.GetCount();
                Base::m_Buckets.Delete(i);
            }
            ShrinkBuckets();
        }
    }

    // Makes room for n buckets (rounded) without changing the bucket count.
    void ReserveBuckets(int32_t n)
    {
        const int32_t m = RoundBucketCount(n);
        if (m != Base::m_Buckets.GetCapacity()) Base::m_Buckets.SetCapacity(m);
    }

    // Fits the allocation to the bucket count (rounded); no buckets frees it.
    void ShrinkBuckets()
    {
        const int32_t target = RoundBucketCount(Base::m_Buckets.GetCount());
        if (target != Base::m_Buckets.GetCapacity()) Base::m_Buckets.SetCapacity(target);
    }

    // Deletes every object unless keepObjects is set and empties the buckets; freeBuckets also
    // frees the bucket array. The table then has no buckets.
    void Clear(bool keepObjects, bool freeBuckets)
    {
        for (auto& bucket : Base::m_Buckets)
        {
            if (!keepObjects)
                for (auto& entry : bucket) delete entry.object;
            bucket.Clear(false, true);
        }
        Base::m_Buckets.Clear(false, freeBuckets);
        Base::m_Entries = 0;
    }
};
