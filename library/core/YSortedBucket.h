// The buckets of the framework's hashed maps: arrays with room for four entries inline whose
// entries stay sorted by key. Small buckets insert by linear scan, from eight entries on by
// binary search. Equal keys may occur; a new key equal to existing ones mostly goes before them.
#pragma once

#include "core/YArray.h"
#include "core/YString.h"

// Orders of bucket keys. Every entry type names its key `key`.
struct YTextKeyOrder
{
    using Key = YString;
    // Whole texts without regard to accents and the case of A..Z.
    static int32_t Compare(const YString& a, const YString& b) { return a.CompareNoCase(b); }
};

template <class K>
struct YNumberKeyOrder
{
    using Key = K;
    static int32_t Compare(K a, K b) { return a < b ? -1 : (b < a ? 1 : 0); }
};

template <class Entry, class Order>
class YSortedBucketT : public YArrayT<Entry, 4, false>
{
    using Base = YArrayT<Entry, 4, false>;

public:
    using Key = typename Order::Key;

    const Key& KeyAt(int32_t i) const { return Base::m_Data[i].key; }

    // Binary search: the index of an entry with an equal key, or -1.
    int32_t Find(const Key& key) const
    {
        int32_t first = 0, last = Base::m_Count - 1;
        while (first <= last)
        {
            const int32_t middle = first + (last - first) / 2;
            const int32_t c = Order::Compare(KeyAt(middle), key);
            if (c == 0) return middle;
            if (c < 0)
                first = middle + 1;
            else
                last = middle - 1;
        }
        return -1;
    }

    // Inserts a copy at its sorted place; returns the index.
    int32_t InsertSorted(const Entry& entry)
    {
        const Key& key = entry.key;
        const int32_t n = Base::m_Count;
        if (n <= 7)
        {
            int32_t i = 0;
            while (i < n && Order::Compare(KeyAt(i), key) < 0) ++i;
            return Base::InsertAt(i, entry);
        }
        if (Order::Compare(key, KeyAt(n - 1)) >= 0) return Base::Append(entry);
        return Base::InsertAt(FindInsertPosition(0, n - 1, key), entry);
    }

    // The insertion index within first..last: -1 for an empty range; first when its key is not
    // less than key, last when its key is not greater; otherwise the index of an equal key, or of
    // the neighbours that enclose key the upper one (upper set) or the lower one.
    int32_t SearchInsertPosition(int32_t first, int32_t last, const Key& key, bool upper) const
    {
        if (last < first) return -1;
        if (first == last) return first;
        if (Order::Compare(KeyAt(first), key) >= 0) return first;
        if (Order::Compare(KeyAt(last), key) <= 0) return last;
        for (;;)
        {
            if (last == first + 1) return upper ? last : first;
            const int32_t middle = first + (last - first) / 2;
            const int32_t c = Order::Compare(KeyAt(middle), key);
            if (c == 0) return middle;
            if (c < 0)
                first = middle;
            else
                last = middle;
        }
    }
    int32_t FindInsertPosition(int32_t first, int32_t last, const Key& key) const
    {
        return SearchInsertPosition(first, last, key, true);
    }
};
