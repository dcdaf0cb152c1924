// A growable array of untyped pointers that owns nothing: {items, capacity, count}. When full,
// the capacity becomes the next power of two above the count (1, 2, 4, 8, ...). Stacks of the
// expression parser and other short-lived lists keep their entries here; an owner that keeps
// owned objects in it deletes them itself.
#pragma once

#include "core/YArray.h"

#include <cstdint>

class YPointerArray
{
public:
    // Appends item and returns it.
    void* Push(void* item)
    {
        m_Items.Append(item);
        return item;
    }
    // Removes and returns the last item; the array must not be empty.
    void* Pop()
    {
        void* item = m_Items[m_Items.GetCount() - 1];
        m_Items.Delete(m_Items.GetCount() - 1);
        return item;
    }
    void* Top() const { return m_Items[m_Items.GetCount() - 1]; }
    void* operator[](int32_t i) const { return m_Items[i]; }
    int32_t GetCount() const { return m_Items.GetCount(); }
    int32_t GetCapacity() const { return m_Items.GetCapacity(); }
    bool IsEmpty() const { return m_Items.IsEmpty(); }
    void Clear() { m_Items.Clear(); }

private:
    YArrayT<void*> m_Items;
};
