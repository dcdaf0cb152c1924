// A stream over growable memory, or over memory that belongs to someone else (borrowed).
//
// Owned memory grows by powers of two. Borrowed memory (Attach) is never freed or reallocated by
// the stream: a write that fits writes into it, a write that must grow it first copies it into a
// block of the stream's own.
#pragma once

#include "core/YBuffer.h"
#include "core/YStream.h"

class YMemoryStream : public YStream
{
public:
    YMemoryStream() = default;
    ~YMemoryStream() override;

    // Frees owned memory, then reads (and writes within) `n` bytes at `data` without copying.
    void Attach(void* data, int64_t n);
    // Reads the buffer's bytes without copying them, as Attach does; the buffer keeps its memory
    // and must outlive the stream's use of it.
    void AttachBuffer(const YBuffer& buffer) { Attach(buffer.m_Data, buffer.m_Size); }
    // Frees owned memory (borrowed memory is only let go); capacity, size and position 0.
    void Clear();
    // Hands the bytes over: owned memory shrunk to exactly the size, or the borrowed block as it
    // is (still marked borrowed). The stream is left empty.
    YBuffer Detach();

    void Write(const void* data, int64_t n) override;
    int64_t Read(void* buffer, int64_t n) override;
    int32_t ReadLine(char* buffer, int64_t size) override;
    // The position becomes the target clamped to 0..size.
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return m_Position; }
    void Flush() override {}
    bool IsEnd() override { return m_Position >= m_Size; }
    int64_t GetSize() override { return m_Size; }

    const uint8_t* GetData() const { return m_Buffer.m_Data; }
    int64_t GetCapacity() const { return m_Buffer.m_Size; }
    bool IsBorrowed() const { return m_Buffer.m_Borrowed; }

private:
    YBuffer m_Buffer;  // the memory; its size is the capacity
    int64_t m_Size = 0;
    int64_t m_Position = 0;
};
