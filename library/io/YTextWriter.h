// Buffered text output over a stream: the codec of the text's encoding writes text into the
// buffer (YTextCodec::Write, YTextCodec::WriteLine), which goes to the stream when it is full and
// when the writer is closed.
#pragma once

#include <cstdint>

class YStream;
class YTextCodec;
template <int N>
class YStringT;
using YString = YStringT<60>;

class YTextWriter
{
public:
    YTextWriter() = default;
    YTextWriter(const YTextWriter&) = delete;
    YTextWriter& operator=(const YTextWriter&) = delete;
    // Frees the buffer; what it still holds is not written (Close writes it).
    ~YTextWriter();

    // Looks the codec up by name (YTextCodec::FromName), keeps the stream (not owned), writes the
    // codec's header to it and sets up an empty buffer of bufferSize bytes.
    void Attach(YStream& stream, const YString& encoding, int64_t bufferSize);
    // Writes the buffered bytes to the stream with one Write, then drops the stream and the codec
    // and frees the buffer (unless borrowed). A failing Write is passed on after those steps.
    void Close();

    // For the codecs: store one byte, or the two bytes of a UTF-16 unit, writing the buffer to the
    // stream first when it is full.
    void PutByte(uint8_t byte)
    {
        if (m_Count >= 1 && m_Count >= m_Capacity - 1) FlushBuffer();
        m_Buffer[m_Count++] = byte;
    }
    void PutUnit(uint8_t low, uint8_t high)
    {
        if (m_Count >= 1 && m_Count >= m_Capacity - 2) FlushBuffer();
        m_Buffer[m_Count++] = low;
        m_Buffer[m_Count++] = high;
    }

    YStream* m_Stream = nullptr;
    uint8_t* m_Buffer = nullptr;
    int64_t m_Capacity = 0;      // bytes of room in the buffer
    bool m_Borrowed = false;     // the buffer belongs to someone else
    int32_t m_Count = 0;         // bytes held
    const YTextCodec* m_Codec = nullptr;

private:
    // The held bytes to the stream with one Write; the count restarts at 0.
    void FlushBuffer();
};
