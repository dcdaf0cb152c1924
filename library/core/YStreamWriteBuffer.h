// An output buffer in front of a stream, for writers that put out many small pieces (the YBX
// writer). Pieces collect behind the pending bytes; a piece that does not fit goes to the stream
// directly, after the pending bytes. The bytes reach the stream in exactly the order written.
#pragma once

#include <cstdint>

class YStream;
template <int N>
class YStringT;
using YString = YStringT<60>;

class YStreamWriteBuffer
{
public:
    // A buffer of its own with room for capacity bytes.
    YStreamWriteBuffer(YStream* target, int32_t capacity);
    // Someone else's buffer, never freed here.
    YStreamWriteBuffer(YStream* target, uint8_t* buffer, int32_t capacity);
    YStreamWriteBuffer(const YStreamWriteBuffer&) = delete;
    YStreamWriteBuffer& operator=(const YStreamWriteBuffer&) = delete;
    // Writes the pending bytes to the stream, then frees the buffer unless it is borrowed. A
    // destructor must not throw: call Flush first to see a failing write.
    ~YStreamWriteBuffer();

    // The text's bytes, a zero byte after them when terminate is set: UTF-16 text as UTF-8, an
    // 8-bit text as its own bytes. They are copied into the buffer when they fit into its free
    // room (strictly); otherwise the pending bytes and then the text's bytes go to the stream.
    void WriteText(const YString& text, bool terminate);
    // One byte into the buffer; the pending bytes go to the stream first when the buffer has no
    // room left.
    void WriteByte(uint8_t byte)
    {
        if (m_Pending >= m_Capacity - 1) Flush();
        if (m_Capacity > 0)
            m_Buffer[m_Pending++] = byte;
        else
            Put(&byte, 1);
    }
    // n bytes: copied into the buffer when they fit into its free room (strictly); otherwise the
    // pending bytes and then these bytes go to the stream.
    void WriteBytes(const void* bytes, int64_t n) { Put(static_cast<const uint8_t*>(bytes), n); }
    // Writes the pending bytes to the stream; the buffer is empty afterwards.
    void Flush();

    YStream* m_Target;
    uint8_t* m_Buffer;
    int32_t m_Capacity;
    bool m_Borrowed;
    int32_t m_Pending = 0;

private:
    void Put(const uint8_t* bytes, int64_t n);
};
