// The GUI's ordered lists: named values kept in name order, data-tree node lists sorted by their
// "Name" attribute (the preset cache's folders), and level lists kept in value order. Every sort
// here is the framework's stable merge sort (core/YMergeSort.h): equal elements keep their order,
// and nothing is allocated below 25,600 elements.
//
// Threads: the GUI thread; no list takes a lock.
#pragma once

#include "core/YArray.h"
#include "core/YString.h"

#include <cmath>
#include <cstdint>

class YDataTreeNode;
class YFileListEntry;

// The stack holds the merge scratch below this many elements; from it on the scratch comes from
// the heap.
inline constexpr int32_t kGuiSortStackLimit = 25600;

struct YNamedValue
{
    YString name;
    int32_t value = 0;
};

// Names with a number each (the presets window's choices). Insertion keeps name order when every
// insertion goes through InsertSorted.
class YNamedValueArray
{
public:
    int32_t GetCount() const { return m_Entries.GetCount(); }
    int32_t GetCapacity() const { return m_Entries.GetCapacity(); }
    const YNamedValue& operator[](int32_t i) const { return m_Entries[i]; }

    // Appends a copy; returns its index.
    int32_t Add(const YString& name, int32_t value);
    // Inserts a copy at index (clamped to 0..count); returns the index used.
    int32_t InsertAt(int32_t index, const YString& name, int32_t value);
    // Inserts at the name's place, names compared without regard to case and accents. Below 8
    // entries before the first entry that is not smaller; from 8 on after the last when that is
    // not greater, else where the binary search meets an equal name or the upper neighbour.
    int32_t InsertSorted(const YString& name, int32_t value);

private:
    // A full array grows by one entry while it holds fewer than 4, then to the next power of two.
    void GrowWhenFull();
    YArrayT<YNamedValue> m_Entries;
};

// Pointers to data-tree nodes the caller keeps.
class YDataTreeNodeArray : public YArrayT<YDataTreeNode*>
{
public:
    // Stable sort by the attribute "Name" (the empty text when missing), ignoring case.
    void SortByName();
};

// Pointers to the entries of the file selector's list (the caller keeps the entries).
class YFileListEntryArray : public YArrayT<YFileListEntry*>
{
public:
    // Stable sort: files before folders, then names in natural order (digit runs by value).
    void Sort();
};

// Inserts record into array, which is kept ascending by valueOf(record). Values within 1e-10
// count as equal. Up to 7 elements: before the first element whose value is not smaller, else at
// the end. From 8: at the end when the last value is not greater by more than 1e-10; at 0 when
// the first is not smaller; otherwise where halving the range meets an equal value (before it)
// or between its neighbours. Returns the index used.
template <class Record, class ValueOf>
int32_t InsertSortedByValue(YArrayT<Record*>& array, Record* record, ValueOf valueOf)
{
    constexpr double kEqual = 1e-10;
    const double value = valueOf(*record);
    const int32_t n = array.GetCount();
    auto at = [&](int32_t i) { return valueOf(*array[i]); };
    if (n <= 7)
    {
        int32_t i = 0;
        while (i < n && at(i) < value - kEqual) ++i;
        return array.InsertAt(i, record);
    }
    if (at(n - 1) - value <= kEqual) return array.InsertAt(n, record);
    if (at(0) >= value - kEqual) return array.InsertAt(0, record);
    int32_t low = 0, high = n - 1;
    while (high - low > 1)
    {
        const int32_t middle = low + (high - low) / 2;
        const double m = at(middle);
        if (std::fabs(m - value) <= kEqual) return array.InsertAt(middle, record);
        if (m < value)
            low = middle;
        else
            high = middle;
    }
    return array.InsertAt(high, record);
}
