// Arrays of texts: split, join, sort and sorted insertion.
//
// Elements are YStrings moved as raw bytes; each copy follows YString's copy rules (a literal stays
// a view, a short text is copied inline, a long one shares its block). "No-case order" is
// YString::CompareNoCase over whole texts: A..Z fold to a..z and accented letters to their base
// letters. Like every array, a string array takes no lock.
#pragma once

#include "core/YArray.h"
#include "core/YString.h"

class YStringArray : public YArrayT<YString, 0, false>
{
public:
    YStringArray() = default;
    // A copy keeps its texts in a block of the count when that is at most 2, else of the next
    // power of two not below it (room to grow, as the arrays of the editor expect).
    YStringArray(const YStringArray& other);
    YStringArray(YStringArray&&) noexcept = default;
    YStringArray& operator=(const YStringArray&) = default;
    YStringArray& operator=(YStringArray&&) noexcept = default;

    // Appends a copy of text and returns the stored copy.
    YString& Add(const YString& text);

    // InsertAt (index clamped to 0..count, returns the index used), Delete (index, keep, shrink;
    // "Index out of range." for a bad index) and Clear (releases every text and the storage) are
    // the array's own.

    // Stable sort in no-case order.
    void Sort();
    // Stable sort by a three-way comparison (negative when a goes before b); equal elements
    // keep their order. The elements are moved, never copied.
    void SortBy(int32_t (*compare)(const YString& a, const YString& b));

    // The elements with the separator between neighbours; an empty array gives the empty text.
    void Join(YString& result, const YString& separator) const;
    // All elements' characters in order, without separator.
    YString Concatenate() const;

    // How alike this word list is to another one (see WordListSimilarity).
    int32_t Similarity(const YStringArray& other) const;

    // Appends the root of every logical drive (normalised path form).
    void AddLogicalDrives();

    // The place for text among the sorted elements first..last (no-case order); -1 for an empty
    // range. See the definition for the exact rule, which sorted insertion depends on.
    int32_t SearchInsertPosition(int32_t first, int32_t last, const YString& text, bool upper) const;
};

// A string array kept in no-case order by inserting through Insert.
class YSortedStringArray : public YStringArray
{
public:
    // Inserts a copy of text at its sorted place and returns the index. Below 8 elements the copy
    // goes before the first element equal to it; from 8 up it is appended when the last element
    // is not greater, else it goes before the equal element that the binary search meets.
    int32_t Insert(const YString& text);
};
