#include "parameters/YExpressionVariables.h"

#include <cstring>
#include <new>

namespace
{
constexpr std::align_val_t kHeapAlignment{32};

int32_t PowerOfTwoAtLeast(int32_t n)
{
    if (n > (1 << 30)) throw std::bad_alloc();
    int32_t capacity = 1;
    while (capacity < n) capacity <<= 1;
    return capacity;
}

// The capacity for a count: exactly the count inside the object, else a power of two.
int32_t CapacityFor(int32_t n)
{
    return n <= YExpressionVariables::kInlineSlots ? n : PowerOfTwoAtLeast(n);
}
}  // namespace

YExpressionVariables::YExpressionVariables() : m_Slots(m_Inline), m_Capacity(0), m_Count(0), m_Inline{} {}

YExpressionVariables::~YExpressionVariables()
{
    FreeHeap();
}

void YExpressionVariables::FreeHeap()
{
    if (m_Slots != m_Inline) ::operator delete(m_Slots, kHeapAlignment);
    m_Slots = m_Inline;
}

void YExpressionVariables::Reaim()
{
    for (int32_t i = 0; i < m_Count; ++i)
        if (m_Slots[i].m_Kind == kOwnValue) m_Slots[i].m_Pointer = &m_Slots[i].m_Value;
}

void YExpressionVariables::SetCapacity(int32_t n)
{
    if (n < m_Count) n = m_Count;
    if (n == m_Capacity) return;
    Slot* target = m_Inline;
    if (n > kInlineSlots) target = static_cast<Slot*>(::operator new(sizeof(Slot) * size_t(n), kHeapAlignment));
    if (target != m_Slots)
    {
        if (m_Count > 0) std::memcpy(static_cast<void*>(target), m_Slots, sizeof(Slot) * size_t(m_Count));
        FreeHeap();
        m_Slots = target;
        Reaim();
    }
    m_Capacity = n;
}

void YExpressionVariables::SetCount(int32_t n)
{
    if (n < 0) n = 0;
    if (n > m_Count)
    {
        if (n > m_Capacity) SetCapacity(CapacityFor(n));
        m_Names.SetCapacity(n);
        for (int32_t i = m_Count; i < n; ++i)
        {
            m_Slots[i].m_Value = 0.0;
            m_Slots[i].m_Pointer = &m_Slots[i].m_Value;
            m_Slots[i].m_Kind = kOwnValue;
            m_Names.Append(YString());
            m_Count = i + 1;
        }
    }
    else
    {
        while (m_Names.GetCount() > n) m_Names.Delete(m_Names.GetCount() - 1);
        m_Names.SetCapacity(n);
        m_Count = n;
        SetCapacity(CapacityFor(n));
    }
}

void YExpressionVariables::Clear()
{
    m_Names.Clear();
    m_Count = 0;
    FreeHeap();
    m_Capacity = 0;
}

YExpressionVariables::Slot& YExpressionVariables::Add(const YString& name, double value)
{
    SetCount(m_Count + 1);
    Slot& slot = m_Slots[m_Count - 1];
    slot.m_Value = value;
    m_Names[m_Count - 1] = name;
    return slot;
}

YExpressionVariables::Slot& YExpressionVariables::AddReference(const YString& name, const double* pointer)
{
    SetCount(m_Count + 1);
    Slot& slot = m_Slots[m_Count - 1];
    slot.m_Kind = kReference;
    slot.m_Pointer = pointer;
    m_Names[m_Count - 1] = name;
    return slot;
}

void YExpressionVariables::SetValue(int32_t i, double value)
{
    Slot& slot = m_Slots[i];
    slot.m_Value = value;
    slot.m_Kind = kOwnValue;
    slot.m_Pointer = &slot.m_Value;
}

int32_t YExpressionVariables::Find(const YString& name) const
{
    for (int32_t i = 0; i < m_Count; ++i)
        if (IsSameName(m_Names[i], name)) return i;
    return -1;
}

bool YExpressionVariables::IsSameName(const YString& a, const YString& b)
{
    const int32_t n = a.GetLength();
    if (n != b.GetLength()) return false;
    for (int32_t i = 0; i < n; ++i)
    {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y) return false;
    }
    return true;
}
