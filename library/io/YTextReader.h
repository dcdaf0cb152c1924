// Buffered text input over a stream: the codec of the text's encoding reads it line by line
// (YTextCodec::ReadLine).
#pragma once

#include <cstdint>

class YStream;
class YTextCodec;
template <int N>
class YStringT;
using YString = YStringT<60>;

class YTextReader
{
public:
    YTextReader() = default;
    YTextReader(const YTextReader&) = delete;
    YTextReader& operator=(const YTextReader&) = delete;
    ~YTextReader();

    // Looks the codec up by name (YTextCodec::FromName), keeps the stream (not owned), reads the
    // codec's header from it and sets up an empty buffer of bufferSize bytes.
    void Attach(YStream& stream, const YString& encoding, int64_t bufferSize);

    // For the codecs: moves the bytes not yet read to the front of the buffer and fills the rest
    // with one Read from the stream; the read position becomes 0. False when the Read delivered
    // nothing (the end of the data).
    bool Refill();

    YStream* m_Stream = nullptr;
    uint8_t* m_Buffer = nullptr;
    int64_t m_Size = 0;          // bytes of room in the buffer
    bool m_Borrowed = false;     // the buffer belongs to someone else
    int32_t m_Count = 0;         // bytes in the buffer
    int32_t m_Position = 0;      // the next byte to read
    const YTextCodec* m_Codec = nullptr;
};
