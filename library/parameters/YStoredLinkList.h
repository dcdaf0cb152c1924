// The stored form of lists of owned links (a controller's targets, kept in a YObjectArrayT, whose
// capacity grows to the smallest power of two above the count): repeated sub-items of one name,
// one per element, in list order.
#pragma once

#include "core/YObjectArray.h"
#include "core/YString.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <cstdint>
#include <memory>

namespace YStoredLinkList
{
// Saves the list as sub-items named name (storing) or appends an element for every sub-item whose
// name equals name ignoring case (loading; clearFirst empties the list before). create makes a new
// element; store(element, childContext) saves or loads one. A failing element load is dropped and
// the exception passes on; the elements loaded before it stay.
template <class T, class Create, class StoreElement>
void StoreList(const YStoreContext& context, YObjectArrayT<T>& list, const YString& name, bool clearFirst,
               Create&& create, StoreElement&& store)
{
    const uint8_t flags = uint8_t(context.m_Flags & (YStoreContext::kStore | YStoreContext::kCurrentKeys));
    if (context.IsStoring())
    {
        for (T* element : list)
        {
            YDataTreeNode* child = context.m_Node->AddSubItem(name);
            store(*element, YStoreContext{flags, child});
        }
        return;
    }
    if (clearFirst) list.Clear();
    YDataTreeSubItemIterator items;
    items.Begin(*context.m_Node, name);
    while (items.Next())
    {
        std::unique_ptr<T> element = create();
        store(*element, YStoreContext{flags, items.GetCurrent()});
        list.Append(element.get());
        element.release();
    }
}
}  // namespace YStoredLinkList
