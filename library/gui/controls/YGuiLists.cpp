#include "gui/controls/YGuiLists.h"

#include "core/YHashedKey.h"
#include "core/YMergeSort.h"
#include "core/YPowerOfTwo.h"
#include "core/YStringCompare.h"
#include "io/YDataTreeNode.h"
#include "io/YFileListEntry.h"

void YNamedValueArray::GrowWhenFull()
{
    const int32_t count = m_Entries.GetCount();
    if (count < m_Entries.GetCapacity()) return;
    m_Entries.SetCapacity(count < 4 ? count + 1 : YNextPowerOfTwo(count + 1));
}

int32_t YNamedValueArray::Add(const YString& name, int32_t value)
{
    return InsertAt(m_Entries.GetCount(), name, value);
}

int32_t YNamedValueArray::InsertAt(int32_t index, const YString& name, int32_t value)
{
    GrowWhenFull();
    return m_Entries.InsertAt(index, YNamedValue{name, value});
}

int32_t YNamedValueArray::InsertSorted(const YString& name, int32_t value)
{
    const int32_t n = m_Entries.GetCount();
    auto order = [&](int32_t i) { return m_Entries[i].name.CompareNoCase(name); };
    if (n <= 7)
    {
        int32_t i = 0;
        while (i < n && order(i) < 0) ++i;
        return InsertAt(i, name, value);
    }
    if (order(n - 1) <= 0) return InsertAt(n, name, value);
    // The binary search of the sorted-text insertion, preferring the upper neighbour.
    int32_t first = 0, last = n - 1;
    if (order(first) >= 0) return InsertAt(first, name, value);
    while (last > first + 1)
    {
        const int32_t middle = first + (last - first) / 2;
        const int32_t c = order(middle);
        if (c == 0) return InsertAt(middle, name, value);
        if (c < 0)
            first = middle;
        else
            last = middle;
    }
    return InsertAt(last, name, value);
}

void YDataTreeNodeArray::SortByName()
{
    static const YHashedKey kName = YHashedKey::FromLiteral("Name");
    const YString empty;
    YMergeSortT(m_Data, m_Count, kGuiSortStackLimit, [&](YDataTreeNode* left, YDataTreeNode* right) {
        return left->GetAttributeString(kName, empty).CompareNoCase(right->GetAttributeString(kName, empty)) > 0;
    });
}

void YFileListEntryArray::Sort()
{
    YMergeSortT(m_Data, m_Count, kGuiSortStackLimit, [](const YFileListEntry* left, const YFileListEntry* right) {
        if (left->m_IsDirectory != right->m_IsDirectory) return left->m_IsDirectory;
        return CompareNatural(left->m_Name, right->m_Name) > 0;
    });
}
