// Reordering of a node's sub-items (the preset databases keep their order by it).
#include "core/YArray.h"
#include "io/YDataTreeNode.h"

void YDataTreeNode::MoveSubItem(int32_t source, int32_t target)
{
    YDataTreeSubItemList& list = m_SubItems;
    if (source == target || list.m_Count < 2) return;
    if (source < 0 || source >= list.m_Count) YArrayMemory::ThrowIndexOutOfRange();
    YDataTreeNode* moved = list.m_First;
    for (int32_t i = 0; i < source; ++i) moved = moved->m_Next;
    list.Remove(moved, true);
    moved->m_Parent = this;
    // The remaining list has count - 1 entries; the moved node goes before the one that now
    // stands at target, so that it ends at that index.
    if (target >= list.m_Count)
    {
        list.Append(moved);
        return;
    }
    YDataTreeNode* before = list.m_First;
    for (int32_t i = 0; i < target; ++i) before = before->m_Next;
    moved->m_Previous = before->m_Previous;
    moved->m_Next = before;
    if (before->m_Previous)
        before->m_Previous->m_Next = moved;
    else
        list.m_First = moved;
    before->m_Previous = moved;
    ++list.m_Count;
}
