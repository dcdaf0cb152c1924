// The small open-addressed table through which other subsystems hang their own records on a
// control: each slot is {32-bit tag, kind, object}; a free slot has the tag 0xFFFFFFFF, kind 2
// means the slot owns its object and deletes it when the slot is freed. Every tag has a home
// slot; insertion takes the first free slot from there on, wrapping round, and lookup walks the
// same order, so a record is found wherever a taken home slot pushed it.
//
// GUI thread only.
#pragma once

#include "graphics/YAttachmentSlots.h"

#include <cstdint>
#include <memory>

template <int N>
class YTaggedSlots
{
public:
    static constexpr uint32_t kFreeTag = 0xFFFFFFFFu;
    static constexpr int32_t kOwned = 2;
    static constexpr int32_t kCount = N;

    YTaggedSlots() = default;
    YTaggedSlots(const YTaggedSlots&) = delete;
    YTaggedSlots& operator=(const YTaggedSlots&) = delete;
    ~YTaggedSlots()
    {
        for (Slot& s : m_Slots) Free(s);
    }

    // Hangs an owned object under tag in the first free slot from home on; returns the slot's
    // index, or -1 (the object is deleted) when every slot is taken.
    int32_t Insert(uint32_t tag, int32_t home, std::unique_ptr<YAttachedObject> object)
    {
        return Put(tag, home, object.release(), kOwned);
    }
    // Hangs an object somebody else owns.
    int32_t InsertBorrowed(uint32_t tag, int32_t home, YAttachedObject* object) { return Put(tag, home, object, 0); }

    // The index of the first slot from home on that carries tag, or -1.
    int32_t Find(uint32_t tag, int32_t home) const
    {
        for (int32_t i = 0; i < N; ++i)
        {
            const int32_t index = (home + i) % N;
            if (m_Slots[index].tag == tag) return index;
        }
        return -1;
    }
    YAttachedObject* Get(uint32_t tag, int32_t home) const
    {
        const int32_t index = Find(tag, home);
        return index < 0 ? nullptr : m_Slots[index].object;
    }
    // Frees the slot that carries tag (deleting an owned object); nothing when none does.
    void Remove(uint32_t tag, int32_t home)
    {
        const int32_t index = Find(tag, home);
        if (index >= 0) Free(m_Slots[index]);
    }
    uint32_t GetTag(int32_t index) const { return m_Slots[index].tag; }

private:
    struct Slot
    {
        uint32_t tag = kFreeTag;
        int32_t kind = 0;
        YAttachedObject* object = nullptr;  // owned when kind is kOwned
    };
    int32_t Put(uint32_t tag, int32_t home, YAttachedObject* object, int32_t kind)
    {
        for (int32_t i = 0; i < N; ++i)
        {
            Slot& s = m_Slots[(home + i) % N];
            if (s.tag != kFreeTag) continue;
            s = {tag, kind, object};
            return (home + i) % N;
        }
        if (kind == kOwned) delete object;
        return -1;
    }
    static void Free(Slot& s)
    {
        if (s.tag == kFreeTag) return;
        if (s.kind == kOwned) delete s.object;
        s = {};
    }
    Slot m_Slots[N];
};
