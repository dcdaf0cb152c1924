// The array walk of YStoreContext: one owning array of records stored as repeated sub-items.
#pragma once

#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

#include <memory>

template <class Array>
void YStoreContext::StoreArray(Array& array, const YString& key, bool clear) const
{
    using Element = typename Array::Element;
    if (IsStoring())
    {
        for (int32_t i = 0; i < array.GetCount(); ++i) array[i]->Store(On(m_Node->AddSubItem(key)));
        return;
    }
    if (clear) array.Clear();
    YDataTreeSubItemIterator items;
    items.Begin(*m_Node, key);
    while (items.Next())
    {
        auto element = std::make_unique<Element>();
        element->Store(On(items.GetCurrent()));
        array.Append(std::move(element));
    }
}
