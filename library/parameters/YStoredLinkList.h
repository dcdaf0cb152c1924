// Lists of owned links (a controller's targets) and their stored form: repeated sub-items of one
// name, one per element, in list order.
#pragma once

#include "core/YArray.h"
#include "core/YString.h"
#include "io/YDataTreeNode.h"
#include "parameters/YStoreContext.h"

#include <cstdint>
#include <memory>

// A growable array of owned pointers; when an append finds it full, the capacity grows to the
// smallest power of two above the count (1, 2, 4, 8, ...).
template <class T>
class YOwnedPointerArrayT
{
public:
    YOwnedPointerArrayT() = default;
    ~YOwnedPointerArrayT() { Clear(); }
    YOwnedPointerArrayT(const YOwnedPointerArrayT&) = delete;
    YOwnedPointerArrayT& operator=(const YOwnedPointerArrayT&) = delete;

    T* Append(std::unique_ptr<T> element)
    {
        m_Items.Append(element.get());
        return element.release();
    }
    // Destroys every element and frees the array.
    void Clear()
    {
        for (T* element : m_Items) delete element;
        m_Items.Clear();
    }
    int32_t GetCount() const { return m_Items.GetCount(); }
    int32_t GetCapacity() const { return m_Items.GetCapacity(); }
    T* operator[](int32_t i) const { return m_Items[i]; }
    T* const* begin() const { return m_Items.begin(); }
    T* const* end() const { return m_Items.end(); }

private:
    YArrayT<T*> m_Items;
};

namespace YStoredLinkList
{
// Saves the list as sub-items named name (storing) or appends an element for every sub-item whose
// name equals name ignoring case (loading; clearFirst empties the list before). create makes a new
// element; store(element, childContext) saves or loads one. A failing element load is dropped and
// the exception passes on; the elements loaded before it stay.
template <class T, class Create, class StoreElement>
void StoreList(const YStoreContext& context, YOwnedPointerArrayT<T>& list, const YString& name, bool clearFirst,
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
        list.Append(std::move(element));
    }
}
}  // namespace YStoredLinkList
