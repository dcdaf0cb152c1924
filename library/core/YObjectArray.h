// An array of pointers that owns its objects: removing an element or destroying the array
// deletes the object through its (virtual) destructor unless the caller detaches it first.
#pragma once

#include "core/YArray.h"

template <class T>
class YObjectArrayT : private YArrayT<T*, 0, false>
{
    using Base = YArrayT<T*, 0, false>;

public:
    YObjectArrayT() = default;
    YObjectArrayT(const YObjectArrayT&) = delete;
    YObjectArrayT& operator=(const YObjectArrayT&) = delete;
    YObjectArrayT(YObjectArrayT&& other) noexcept = default;
    ~YObjectArrayT() { Clear(false, true); }

    using Base::Append;  // the array takes over the object
    using Base::begin;
    using Base::end;
    using Base::GetCapacity;
    using Base::GetCount;
    using Base::GetData;
    using Base::InsertAt;
    using Base::IsEmpty;
    using Base::SetCapacity;
    T* operator[](int32_t i) const { return Base::m_Data[i]; }

    // Removes the element at index, deleting its object unless detachOnly is set; throws
    // "Index out of range." and changes nothing when there is none.
    void RemoveAt(int32_t index, bool detachOnly, bool shrink)
    {
        if (index < 0 || index >= Base::m_Count) YArrayMemory::ThrowIndexOutOfRange();
        if (!detachOnly)
        {
            delete Base::m_Data[index];
            Base::m_Data[index] = nullptr;
        }
        Base::Delete(index, true, shrink);
    }
    void Delete(int32_t index, bool keep = false, bool shrink = false) { RemoveAt(index, keep, shrink); }

    // Removes every element, deleting the objects unless keep is set; free releases the storage.
    void Clear(bool keep = false, bool free = true)
    {
        if (!keep)
            for (int32_t i = 0; i < Base::m_Count; ++i)
            {
                delete Base::m_Data[i];
                Base::m_Data[i] = nullptr;
            }
        Base::Clear(true, free);
    }
};
