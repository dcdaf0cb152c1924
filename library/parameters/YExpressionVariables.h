// The variable table of the formula language: named slots, each the double that evaluation reads.
//
// A slot holds its own value (kind 0; set it through the slot that Add returns) or reads a double
// in the caller's memory (kind 1, AddReference; the double must outlive the evaluations). Name i
// belongs to slot i; a tree compiled against the table reads slots by index.
//
// Up to 16 slots live inside the object; beyond that they move to 32-byte-aligned heap memory of
// power-of-two capacity, and back inside when the count drops to 16 or fewer. Moving slots keeps
// own values readable but moves the slots themselves: a slot reference from Add is valid until the
// next change of the table's size. The table holds pointers into itself and is therefore neither
// copied nor moved.
#pragma once

#include "core/YArray.h"
#include "core/YString.h"

#include <cstdint>

class YExpressionVariables
{
public:
    static constexpr int32_t kInlineSlots = 16;
    enum Kind : int32_t { kOwnValue = 0, kReference = 1 };

    struct Slot
    {
        double m_Value;
        const double* m_Pointer;
        int32_t m_Kind;
    };

    YExpressionVariables();
    ~YExpressionVariables();
    YExpressionVariables(const YExpressionVariables&) = delete;
    YExpressionVariables& operator=(const YExpressionVariables&) = delete;

    // Appends name with an own-value slot holding value; returns the slot.
    Slot& Add(const YString& name, double value);
    // Appends name with a slot that reads *pointer.
    Slot& AddReference(const YString& name, const double* pointer);

    // Sets the number of slots. New slots hold their own value 0 and an empty name (the caller
    // names them by SetName); dropped slots lose their names. The capacity becomes n when n is at
    // most 16 (inside the object), else the next power of two at or above n; growing keeps a
    // larger capacity.
    void SetCount(int32_t n);
    // Moves the slots between the inside room and heap memory; n below the count is raised to it.
    // 0 frees the heap memory.
    void SetCapacity(int32_t n);
    // Releases every name and the heap slot storage.
    void Clear();

    int32_t GetCount() const { return m_Count; }
    int32_t GetCapacity() const { return m_Capacity; }
    bool IsInline() const { return m_Slots == m_Inline; }
    Slot& GetSlot(int32_t i) { return m_Slots[i]; }
    const Slot& GetSlot(int32_t i) const { return m_Slots[i]; }
    const YString& GetName(int32_t i) const { return m_Names[i]; }
    void SetName(int32_t i, const YString& name) { m_Names[i] = name; }
    // The index of the name, compared without regard to the case of A..Z, or -1.
    int32_t Find(const YString& name) const;
    // Whether two names or expression texts are equal without regard to the case of A..Z (the
    // formula language's letters; other characters compare exactly).
    static bool IsSameName(const YString& a, const YString& b);

    // What evaluation reads: the double that slot i points at (no bounds test).
    double Read(int32_t i) const { return *m_Slots[i].m_Pointer; }
    // Sets slot i to hold its own value.
    void SetValue(int32_t i, double value);

private:
    // Aims own-value slots at their values after the slots moved.
    void Reaim();
    void FreeHeap();

    Slot* m_Slots;
    int32_t m_Capacity;
    int32_t m_Count;
    Slot m_Inline[kInlineSlots];
    YArrayT<YString> m_Names;
};
