// A growable array of note events in one 32-byte aligned block: the arpeggiator's pending
// note-offs. Room is reserved on the set-up thread; growing later is a fall-back that reports
// failure instead of throwing, so the audio thread never stops half-way through a block.
#pragma once

#include "dsp/YMIDIProcessorBase.h"

#include <cstdint>
#include <memory>

class YMIDINoteEventArray
{
public:
    YMIDINoteEventArray() = default;
    YMIDINoteEventArray(const YMIDINoteEventArray&) = delete;
    YMIDINoteEventArray& operator=(const YMIDINoteEventArray&) = delete;

    // Makes room for at least capacity records (rounded up to a power of two); throws
    // YException when the memory cannot be had. Keeps the records.
    void Reserve(int32_t capacity);
    // Appends a record, growing to the next power of two above the count when full; false (and
    // nothing appended) when the memory cannot be had.
    bool TryAppend(const YMIDINoteEvent& event);
    // Removes the record at index; later ones move down. With shrink the capacity becomes the
    // count rounded up to a power of two (counts below 3 as they are; 0 frees the block).
    // Throws YException "Index out of range." for an index outside 0..count-1.
    void RemoveAt(int32_t index, bool shrink);
    // Count 0, memory kept.
    void Clear() { m_Count = 0; }

    int32_t GetCount() const { return m_Count; }
    int32_t GetCapacity() const { return m_Capacity; }
    YMIDINoteEvent& operator[](int32_t i) { return m_Records.get()[i]; }
    const YMIDINoteEvent& operator[](int32_t i) const { return m_Records.get()[i]; }

private:
    // Moves the records into a block of the new capacity; false when it cannot be had.
    bool Resize(int32_t capacity);

    // The block comes from aligned_alloc, so it goes back with free.
    struct FreeBlock
    {
        void operator()(YMIDINoteEvent* block) const;
    };
    std::unique_ptr<YMIDINoteEvent, FreeBlock> m_Records;
    int32_t m_Capacity = 0;
    int32_t m_Count = 0;
};
