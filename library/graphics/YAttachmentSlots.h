// Small fixed tables in which other subsystems hang records on an image or a style: each slot
// is {owner tag, kind, object}; tag -1 is an empty slot, kind 2 means the slot owns its object and
// deletes it when the slot is emptied. Images and styles keep eight slots each.
#pragma once

#include <cstdint>
#include <memory>

// The base of every object that can hang in a slot: only its virtual destructor matters.
class YAttachedObject
{
public:
    virtual ~YAttachedObject();
};

// A slot's object held for a caller that itself sits in an attachment slot (the style's window
// caption-button panels): deletes its object when it goes.
class YOwnedObjectHolder : public YAttachedObject
{
public:
    YOwnedObjectHolder() = default;
    explicit YOwnedObjectHolder(std::unique_ptr<YAttachedObject> object) : m_Object(std::move(object)) {}
    YAttachedObject* Get() const { return m_Object.get(); }
    void Reset(std::unique_ptr<YAttachedObject> object) { m_Object = std::move(object); }

private:
    std::unique_ptr<YAttachedObject> m_Object;
};

template <int N>
class YAttachmentSlotsT
{
public:
    static constexpr int32_t kEmptyTag = -1;
    static constexpr int32_t kOwned = 2;
    static constexpr int32_t kCount = N;

    YAttachmentSlotsT() = default;
    YAttachmentSlotsT(const YAttachmentSlotsT&) = delete;
    YAttachmentSlotsT& operator=(const YAttachmentSlotsT&) = delete;
    ~YAttachmentSlotsT() { Clear(); }

    // Hangs an owned object in slot index under tag (the slot's previous object is released first).
    void Attach(int32_t index, int32_t tag, std::unique_ptr<YAttachedObject> object)
    {
        ClearSlot(m_Slots[index]);
        m_Slots[index] = {tag, kOwned, object.release()};
    }
    // Hangs an object that someone else owns.
    void AttachBorrowed(int32_t index, int32_t tag, YAttachedObject* object)
    {
        ClearSlot(m_Slots[index]);
        m_Slots[index] = {tag, 0, object};
    }
    int32_t GetTag(int32_t index) const { return m_Slots[index].tag; }
    YAttachedObject* GetObject(int32_t index) const { return m_Slots[index].object; }

    // Empties every slot in order: tag -1, an owned object deleted, kind 0.
    void Clear()
    {
        for (Slot& s : m_Slots) ClearSlot(s);
    }

private:
    struct Slot
    {
        int32_t tag = kEmptyTag;
        int32_t kind = 0;
        YAttachedObject* object = nullptr;  // owned when kind is kOwned
    };
    static void ClearSlot(Slot& s)
    {
        if (s.tag == kEmptyTag) return;
        s.tag = kEmptyTag;
        if (s.kind == kOwned) delete s.object;
        s.object = nullptr;
        s.kind = 0;
    }
    Slot m_Slots[N];
};
