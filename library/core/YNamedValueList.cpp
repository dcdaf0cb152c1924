#include "core/YNamedValueList.h"

#include "core/YMergeSort.h"
#include "core/YRecordPool.h"

#include <new>

static_assert(sizeof(YNamedValueList::Node) <= YNodePool::kRecordSize, "named-value nodes are node-pool records");

int32_t YNamedValueList::Add(const YString& name, const YString& value)
{
    YNodePool& pool = YNodePool::Global();
    void* record = pool.Allocate();
    Node* node;
    try
    {
        node = new (record) Node{YString24(name), YString24(value)};
    }
    catch (...)
    {
        pool.Release(record);
        throw;
    }
    try
    {
        return m_Nodes.Append(node);
    }
    catch (...)
    {
        node->~Node();
        pool.Release(node);
        throw;
    }
}

void YNamedValueList::Sort()
{
    // 25600 pointers are the 204,800 bytes of stack scratch that the sort may take.
    YMergeSortT(m_Nodes.GetData(), m_Nodes.GetCount(), 25600,
                [](Node* left, Node* right) { return left->m_Name.CompareNoCase(right->m_Name) > 0; });
}

int32_t YNamedValueList::FindByName(int32_t first, int32_t last, const YString& name) const
{
    while (first <= last)
    {
        const int32_t middle = first + (last - first) / 2;
        const int32_t order = m_Nodes[middle]->m_Name.CompareNoCase(name);
        if (order == 0) return middle;
        if (order < 0)
            first = middle + 1;
        else
            last = middle - 1;
    }
    return -1;
}

void YNamedValueList::DeleteAll(bool freeArray)
{
    YNodePool& pool = YNodePool::Global();
    for (Node* node : m_Nodes)
    {
        node->~Node();
        pool.Release(node);
    }
    m_Nodes.Clear(true, freeArray);
}
