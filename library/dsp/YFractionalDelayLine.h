// A delay line of whole samples whose length may change from block to block, and the per-channel
// array its owners keep.
//
// One record serves two kinds of line. Used through its own operations (this class) a length
// change glides: for as many samples as the new length the read position moves at a constant
// speed other than one sample per sample, interpolating linearly, so the delayed signal bends in
// pitch like a tape changing speed. Used through YCrossfadeDelayLine's operations a length change
// crossfades from the old read position to the new one instead. The record remembers which kind
// last set its length (GetKind); changing kind while the other kind's transition runs empties the
// line, otherwise the stored samples keep playing.
//
// The ring is a power of two of float samples. Its storage is allocated only by Reserve, on the
// thread that resets the owner or applies its settings, for the longest length the owner's
// settings can reach; SetLength and the process operations (host audio thread) never allocate or
// free: a length beyond the reservation is limited to GetLongestLength(), and growing the ring
// within the reservation rotates the live samples in place.
#pragma once

#include "dsp/YAlignedArrayT.h"

#include <cmath>
#include <cstdint>
#include <memory>

class YCrossfadeDelayLine;

class YFractionalDelayLine
{
public:
    // Which kind of operation last set the length.
    static constexpr int32_t kKindFractional = 0;
    static constexpr int32_t kKindCrossfade = 1;
    // The crossfade length of a new record, in samples.
    static constexpr int32_t kDefaultFadeLength = 1024;
    // The longest length a reservation may ask for: a ring of 2^26 samples (256 MiB), 87 s at
    // 768 kHz; longer requests are limited to it rather than trusted.
    static constexpr int32_t kLongestReservable = (int32_t(1) << 26) - 1;

    YFractionalDelayLine() = default;
    YFractionalDelayLine(YFractionalDelayLine&& other) noexcept;
    YFractionalDelayLine& operator=(YFractionalDelayLine&& other) noexcept;
    YFractionalDelayLine(const YFractionalDelayLine&) = delete;
    YFractionalDelayLine& operator=(const YFractionalDelayLine&) = delete;
    ~YFractionalDelayLine() = default;

    // The ring size for a length: the smallest power of two greater than it, at least 2.
    static int32_t RingSizeFor(int32_t length);

    // ---- set-up (the thread that resets the owner or applies its settings) ------------------
    // Makes room for lengths up to `longestLength` (limited to kLongestReservable); keeps the
    // line's samples and state. Allocates only when the present storage is smaller; when that
    // fails (std::bad_alloc) the line stays as it was.
    void Reserve(int32_t longestLength);
    // Frees the storage and empties the line; Kind and FadeLength stay.
    void Release();
    // Empties the line (as a length of 0 does) and sets the crossfade length; the storage stays.
    void Restart(int32_t fadeLength);

    // ---- host audio thread ---------------------------------------------------------------------
    // Sets the delay in samples; false when it already was `length` (nothing changes). A length
    // of 0 or less empties the line (its samples pass unchanged); a longer one than the
    // reservation allows is limited to GetLongestLength(). On a line in use a change glides over
    // as many samples as the new length when the delay in effect is above 2 samples, else the
    // read position jumps and the ring is filled with the last written sample.
    bool SetLength(int32_t length);
    // Delays the samples in place: the running glide first, then the fixed delay.
    void ProcessBlock(float* samples, int32_t count);
    // The per-sample form for loops that read several lines before writing (a line with a
    // length only): Read gives the delayed sample (interpolated while a glide runs), then Write
    // stores the input and counts the glide down.
    float Read()
    {
        const int32_t mask = m_Size - 1;
        float* ring = m_Buffer.GetData();
        if (m_Remaining <= 0)
        {
            const float delayed = ring[m_ReadPos & mask];
            m_ReadPos = (m_ReadPos + 1) & mask;
            return delayed;
        }
        const double p = m_Position;
        const int32_t at = int32_t(p);
        const float a = ring[at];
        const float b = ring[(at + 1) & mask];
        m_Position = std::fmod(p + m_Step, double(m_Size));
        // The glide's last sample hands the position over to the whole-sample reading.
        if (m_Remaining <= 1)
            m_ReadPos = int32_t(std::nearbyint(m_Position)) & mask;
        return float(p - double(at)) * (b - a) + a;
    }
    void Write(float value)
    {
        m_Buffer.GetData()[m_WritePos] = value;
        m_WritePos = (m_WritePos + 1) & (m_Size - 1);
        if (m_Remaining > 0)
            --m_Remaining;
    }
    // Fades the ring out from the next read: the `fadeLength` samples read next (at most Size)
    // fall linearly from 1 to 1 / m, m the faded count, and every other sample becomes 0; a
    // length of 0 or less clears the whole ring. Nothing on an empty line.
    void FadeOutFromRead(int32_t fadeLength);
    // The fixed delay of exactly Length samples (no glide); nothing on an empty line.
    void ProcessFixed(float* samples, int32_t count);
    // Rotates the ring so that the sample at `position` comes to index 0 and the live samples up
    // to WritePos follow it without wrapping, before the ring grows. Nothing when Length < 2 or
    // WritePos >= position. Needs storage for Size + position samples, which the reservation
    // gives whenever the ring can grow (the new size is at least twice the old one).
    void Unwrap(int32_t position);

    // ---- state -------------------------------------------------------------------------------
    const float* GetBuffer() const { return m_Buffer.GetData(); }
    int32_t GetCapacity() const { return m_Buffer.GetCount(); }
    int32_t GetUsed() const { return m_Used; }
    int32_t GetLength() const { return m_Length; }
    int32_t GetPendingLength() const { return m_PendingLength; }
    int32_t GetSize() const { return m_Size; }
    int32_t GetWritePos() const { return m_WritePos; }
    int32_t GetReadPos() const { return m_ReadPos; }
    int32_t GetNewReadPos() const { return m_NewReadPos; }
    // One field: the glide's fractional read position, or the crossfade's 1 / FadeLength.
    double GetPosition() const { return m_Position; }
    double GetFadeStep() const { return m_Position; }
    double GetStep() const { return m_Step; }
    int32_t GetRemaining() const { return m_Remaining; }
    int32_t GetKind() const { return m_Kind; }
    int32_t GetFadeLength() const { return m_FadeLength; }
    // The longest length the reservation holds: the largest ring that fits, minus one.
    int32_t GetLongestLength() const;

private:
    friend class YCrossfadeDelayLine;

    // Length, PendingLength, Size, the positions, Position, Step, Remaining and Used to 0.
    void ClearState();
    // Switches the record to `kind`; a transition of the other kind still running empties it.
    void TakeKind(int32_t kind);
    // First length of an empty line: a cleared ring, the read position `length` behind.
    void StartEmpty(int32_t length);
    // Grows the ring for `length` when it needs a larger one: unwraps at `oldest` first.
    // Returns the old size.
    int32_t GrowFor(int32_t length, int32_t oldest);
    void MoveFrom(YFractionalDelayLine& other);

    YAlignedArrayT<float> m_Buffer;  // the whole reservation; GetCapacity() floats
    int32_t m_Used = 0;
    int32_t m_Length = 0;
    int32_t m_PendingLength = 0;
    int32_t m_Size = 0;
    int32_t m_WritePos = 0;
    int32_t m_ReadPos = 0;
    int32_t m_NewReadPos = 0;
    double m_Position = 0.0;  // glide position, or the crossfade's FadeStep
    double m_Step = 0.0;
    int32_t m_Remaining = 0;
    int32_t m_Kind = kKindFractional;
    int32_t m_FadeLength = kDefaultFadeLength;
};

// The per-channel lines of one owner, with room for two records inside the array so that mono
// and stereo owners keep no heap array. A capacity above 2 is a power of two. Set-up only.
class YDelayLineArray
{
public:
    static constexpr int32_t kInlineCount = 2;

    YDelayLineArray() = default;
    YDelayLineArray(const YDelayLineArray&) = delete;
    YDelayLineArray& operator=(const YDelayLineArray&) = delete;

    // Brings the count to n (n <= 0 empties): the capacity follows the rule above; new records are
    // empty, dropped ones release their storage.
    void SetCount(int32_t n);
    // SetCount(n), then every line emptied with the crossfade length and reserved for `longest`
    // samples; a line holding more than that ring gives the surplus back (a lower rate).
    void Prepare(int32_t n, int32_t fadeLength, int32_t longest);

    int32_t GetCount() const { return m_Count; }
    int32_t GetCapacity() const { return m_Capacity; }
    // Whether the records live in the array's own room (capacity 1 or 2).
    bool IsInline() const { return m_Capacity > 0 && m_Capacity <= kInlineCount; }
    YFractionalDelayLine& operator[](int32_t i) { return Data()[i]; }
    const YFractionalDelayLine& operator[](int32_t i) const { return Data()[i]; }

private:
    friend void ResizeDelayLineArray(YDelayLineArray& array, int32_t capacity);

    YFractionalDelayLine* Data() { return m_Heap ? m_Heap.get() : m_Inline; }
    const YFractionalDelayLine* Data() const { return m_Heap ? m_Heap.get() : m_Inline; }

    YFractionalDelayLine m_Inline[kInlineCount];
    std::unique_ptr<YFractionalDelayLine[]> m_Heap;
    int32_t m_Capacity = 0;
    int32_t m_Count = 0;
};

// Sets the capacity of a line array: 0 releases every record and the heap block; 1 or 2 moves the
// records (up to the capacity) into the array's own room and frees the heap block; more than 2
// moves them into a heap block of that many records. Records beyond the capacity are released.
// Set-up only.
void ResizeDelayLineArray(YDelayLineArray& array, int32_t capacity);
