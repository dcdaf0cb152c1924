// Hashed map from a key text to an object. Keys hash with HashName (A..Z folded) and stay sorted
// in their bucket without regard to case and accents. An owning map (the default) deletes its
// objects when they are removed or the map is cleared or destroyed.
#pragma once

#include "core/YHashedMap.h"
#include "core/YSortedBucket.h"

template <class T>
struct YObjectMapEntryT
{
    YString key;
    T* object;
};

template <class T>
using YObjectMapBucketT = YSortedBucketT<YObjectMapEntryT<T>, YTextKeyOrder>;

template <class T, bool Owns = true>
class YObjectMapT : public YHashedMapT<YObjectMapBucketT<T>>
{
    using Base = YHashedMapT<YObjectMapBucketT<T>>;

public:
    YObjectMapT() = default;
    ~YObjectMapT() { Clear(!Owns, true); }

    // The object of an entry with that key, or null.
    T* Find(const YString& key) const
    {
        if (Base::m_Buckets.GetCount() == 0) return nullptr;
        const auto& bucket = Base::m_Buckets[int32_t(HashName(key) & uint32_t(Base::m_Mask))];
        const int32_t i = bucket.Find(key);
        return i < 0 ? nullptr : bucket[i].object;
    }

    // Adds an entry; an existing entry with an equal key stays.
    void Insert(const YString& key, T* object)
    {
        Base::MakeBuckets();
        BucketOf(key).InsertSorted(YObjectMapEntryT<T>{key, object});
        ++Base::m_Entries;
    }

    // Removes an entry with that key, deleting its object unless keep is set (or the map does not
    // own its objects); a missing key changes nothing.
    void Remove(const YString& key, bool keep)
    {
        Base::MakeBuckets();
        auto& bucket = BucketOf(key);
        const int32_t i = bucket.Find(key);
        if (i < 0) return;
        T* object = bucket[i].object;
        bucket.Delete(i, false, true);
        --Base::m_Entries;
        if (Owns && !keep) delete object;
    }

    // Releases every key and, unless keepObjects is set, deletes every object; bucket storage
    // beyond the inline entries is freed, and with freeBuckets the bucket array too. The map
    // then has no buckets, as before its first use.
    void Clear(bool keepObjects, bool freeBuckets)
    {
        for (auto& bucket : Base::m_Buckets)
        {
            if (Owns && !keepObjects)
                for (auto& entry : bucket)
                {
                    delete entry.object;
                    entry.object = nullptr;
                }
            bucket.Clear(false, true);
        }
        Base::m_Buckets.Clear(false, freeBuckets);
        Base::m_Entries = 0;
    }

    // Clears a map whose objects live elsewhere (the codec name map): every key is released and
    // no object is touched, whatever the map's ownership.
    void ClearKeys(bool keepObjects, bool freeBuckets)
    {
        (void)keepObjects;
        for (auto& bucket : Base::m_Buckets) bucket.Clear(false, true);
        Base::m_Buckets.Clear(false, freeBuckets);
        Base::m_Entries = 0;
    }

private:
    YObjectMapBucketT<T>& BucketOf(const YString& key)
    {
        return Base::m_Buckets[int32_t(HashName(key) & uint32_t(Base::m_Mask))];
    }
};
