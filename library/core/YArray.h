// The growable array behind nearly every list of the framework.
//
// YArrayT<T, R, Aligned> holds its elements at `m_Data`: in the R element slots of inline room
// inside the object while the capacity is 1..R, else in a heap block (32-byte aligned when
// Aligned is set). Capacity grows one slot at a time through the inline room and then to the
// next power of two above the count, so appends cost amortised constant time.
//
// Elements are relocated as raw bytes: growing, shrinking, inserting and deleting move them with
// an overlap-safe byte copy, never through constructors. Every element type must therefore be
// relocatable (YString is: it holds no pointer into itself). An array with inline room is not
// relocatable by itself; an array whose elements are such arrays re-aims them after every move.
//
// No operation takes a lock; the owner of a shared array guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace YArrayMemory
{
// Heap blocks: the C heap, or 32-byte-aligned blocks. Failures throw std::bad_alloc and leave
// the old block as it was.
void* Allocate(size_t bytes, bool aligned);
void* Reallocate(void* block, size_t liveBytes, size_t bytes, bool aligned);
void Free(void* block, bool aligned);

// The capacity after an insertion into a full array of `count` elements with inline room `room`.
int32_t GrowCapacity(int32_t count, int32_t room);
// The capacity that a shrinking delete leaves: the count up to max(room, 2), else the smallest
// power of two not below the count.
int32_t ShrinkTarget(int32_t count, int32_t room);

// Throws YException "Index out of range." (code 0).
[[noreturn]] void ThrowIndexOutOfRange();
}  // namespace YArrayMemory

namespace YArrayDetail
{
template <class T, int R>
struct InlineRoom
{
    alignas(T) unsigned char bytes[sizeof(T) * size_t(R)];
    T* Slots() { return reinterpret_cast<T*>(bytes); }
};
template <class T>
struct InlineRoom<T, 0>
{
    T* Slots() { return nullptr; }
};

// Element types that point into themselves (arrays with inline room) re-aim after a raw move.
template <class T>
void Reaim(T* elements, int32_t count)
{
    if constexpr (requires(T& t) { t.ReaimInlineRoom(); })
        for (int32_t i = 0; i < count; ++i) elements[i].ReaimInlineRoom();
    else
        (void)elements, (void)count;
}

template <class T>
void MoveBytes(T* to, const T* from, int32_t count)
{
    if (count > 0) std::memmove(static_cast<void*>(to), static_cast<const void*>(from), sizeof(T) * size_t(count));
}
}  // namespace YArrayDetail

template <class T, int R = 0, bool Aligned = false>
class YArrayT
{
public:
    static_assert(R >= 0, "inline room cannot be negative");
    using Element = T;
    static constexpr int32_t kInlineRoom = R;
    static constexpr bool kAligned = Aligned;

    YArrayT() : m_Data(nullptr), m_Capacity(0), m_Count(0) {}
    YArrayT(const YArrayT& other) : YArrayT() { CopyFrom(other); }
    YArrayT(YArrayT&& other) noexcept : YArrayT() { TakeFrom(other); }
    ~YArrayT() { Clear(false, true); }

    YArrayT& operator=(const YArrayT& other)
    {
        if (&other != this)
        {
            YArrayT copy(other);
            Clear(false, true);
            TakeFrom(copy);
        }
        return *this;
    }
    YArrayT& operator=(YArrayT&& other) noexcept
    {
        if (&other != this)
        {
            Clear(false, true);
            TakeFrom(other);
        }
        return *this;
    }

    int32_t GetCount() const { return m_Count; }
    int32_t GetCapacity() const { return m_Capacity; }
    bool IsEmpty() const { return m_Count == 0; }
    T* GetData() { return m_Data; }
    const T* GetData() const { return m_Data; }
    T& operator[](int32_t i) { return m_Data[i]; }
    const T& operator[](int32_t i) const { return m_Data[i]; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Count; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Count; }
    // True while the elements live in the inline room.
    bool IsInline() const { return m_Capacity >= 1 && m_Capacity <= R; }

    // Sets the number of element slots; the caller keeps n >= the count. 0 frees the storage.
    void SetCapacity(int32_t n);

    // Appends a copy of element (which may be one of this array's own); returns its index.
    int32_t Append(const T& element) { return InsertAt(m_Count, element); }
    // Inserts a copy at index, clamped to 0..count; returns the index used.
    int32_t InsertAt(int32_t index, const T& element);

    // Removes the element at index; throws "Index out of range." and changes nothing when there
    // is none. keep: the element is not released (the caller has taken over what it holds).
    // shrink: the capacity follows the count down (ShrinkTarget).
    void Delete(int32_t index, bool keep = false, bool shrink = false);

    // Removes every element (releasing each unless keep is set); free also releases the storage.
    void Clear(bool keep = false, bool free = true);

    // After this array object was moved as raw bytes: aims `m_Data` at its own inline room again.
    void ReaimInlineRoom()
    {
        if constexpr (R > 0)
            if (IsInline()) m_Data = m_Room.Slots();
    }

    T* m_Data;
    int32_t m_Capacity;
    int32_t m_Count;
    [[no_unique_address]] YArrayDetail::InlineRoom<T, R> m_Room;

private:
    void CopyFrom(const YArrayT& other);
    void TakeFrom(YArrayT& other) noexcept;
    void Grow() { SetCapacity(YArrayMemory::GrowCapacity(m_Count, R)); }
};

// Named instances.
template <class T>
using YInlineArray2T = YArrayT<T, 2, false>;
template <class T>
using YInlineArray8T = YArrayT<T, 8, false>;
template <class T>
using YAlignedInlineArray8T = YArrayT<T, 8, true>;

// ---- implementation ----

template <class T, int R, bool Aligned>
void YArrayT<T, R, Aligned>::SetCapacity(int32_t n)
{
    if (n < m_Count) n = m_Count;  // never drop live elements
    const bool onHeap = m_Capacity > R;
    if (n == 0)
    {
        if (onHeap) YArrayMemory::Free(m_Data, Aligned);
        m_Data = nullptr;
        m_Capacity = 0;
        return;
    }
    if (n > R)
    {
        T* moved;
        if (onHeap || m_Data == nullptr)
            moved = static_cast<T*>(YArrayMemory::Reallocate(m_Data, sizeof(T) * size_t(m_Count), sizeof(T) * size_t(n), Aligned));
        else
        {
            moved = static_cast<T*>(YArrayMemory::Allocate(sizeof(T) * size_t(n), Aligned));
            YArrayDetail::MoveBytes(moved, m_Data, m_Count);
        }
        if (moved != m_Data) YArrayDetail::Reaim(moved, m_Count);
        m_Data = moved;
        m_Capacity = n;
        return;
    }
    if constexpr (R > 0)
    {
        T* room = m_Room.Slots();
        if (onHeap)
        {
            YArrayDetail::MoveBytes(room, m_Data, m_Count);
            YArrayMemory::Free(m_Data, Aligned);
            YArrayDetail::Reaim(room, m_Count);
        }
        m_Data = room;
        m_Capacity = n;
    }
}

template <class T, int R, bool Aligned>
int32_t YArrayT<T, R, Aligned>::InsertAt(int32_t index, const T& element)
{
    if (index < 0) index = 0;
    if (index > m_Count) index = m_Count;
    // Copy first: the element may live in this array, and a failing copy must change nothing.
    alignas(T) unsigned char staged[sizeof(T)];
    T* copy = new (staged) T(element);
    if (m_Count == m_Capacity)
    {
        try
        {
            Grow();
        }
        catch (...)
        {
            copy->~T();
            throw;
        }
    }
    YArrayDetail::MoveBytes(m_Data + index + 1, m_Data + index, m_Count - index);
    YArrayDetail::MoveBytes(m_Data + index, copy, 1);
    ++m_Count;
    YArrayDetail::Reaim(m_Data + index, m_Count - index);
    return index;
}

template <class T, int R, bool Aligned>
void YArrayT<T, R, Aligned>::Delete(int32_t index, bool keep, bool shrink)
{
    if (index < 0 || index >= m_Count) YArrayMemory::ThrowIndexOutOfRange();
    if (!keep) m_Data[index].~T();
    YArrayDetail::MoveBytes(m_Data + index, m_Data + index + 1, m_Count - index - 1);
    --m_Count;
    YArrayDetail::Reaim(m_Data + index, m_Count - index);
    if (shrink)
    {
        const int32_t target = YArrayMemory::ShrinkTarget(m_Count, R);
        if (target != m_Capacity) SetCapacity(target);
    }
}

template <class T, int R, bool Aligned>
void YArrayT<T, R, Aligned>::Clear(bool keep, bool free)
{
    if (!keep)
        for (int32_t i = 0; i < m_Count; ++i) m_Data[i].~T();
    m_Count = 0;
    if (free) SetCapacity(0);
}

template <class T, int R, bool Aligned>
void YArrayT<T, R, Aligned>::CopyFrom(const YArrayT& other)
{
    if (other.m_Count == 0) return;
    SetCapacity(other.m_Count);
    try
    {
        for (; m_Count < other.m_Count; ++m_Count) new (m_Data + m_Count) T(other.m_Data[m_Count]);
    }
    catch (...)
    {
        Clear(false, true);
        throw;
    }
}

template <class T, int R, bool Aligned>
void YArrayT<T, R, Aligned>::TakeFrom(YArrayT& other) noexcept
{
    m_Count = other.m_Count;
    m_Capacity = other.m_Capacity;
    if (other.IsInline())
    {
        m_Data = m_Room.Slots();
        YArrayDetail::MoveBytes(m_Data, other.m_Data, m_Count);
        YArrayDetail::Reaim(m_Data, m_Count);
    }
    else
        m_Data = other.m_Data;
    other.m_Data = nullptr;
    other.m_Capacity = 0;
    other.m_Count = 0;
}
