#include "io/YTextReader.h"

#include "core/YString.h"
#include "io/YTextCodec.h"
#include "io/YTextCodecDetail.h"
#include "core/YStream.h"

#include <cstdlib>
#include <cstring>
#include <new>

YTextReader::~YTextReader()
{
    if (!m_Borrowed) std::free(m_Buffer);
}

void YTextReader::Attach(YStream& stream, const YString& encoding, int64_t bufferSize)
{
    m_Codec = YTextCodec::FromName(encoding);
    m_Stream = &stream;
    m_Codec->ReadHeader(stream);
    m_Count = 0;
    m_Position = 0;
    const int64_t size = YTextCodecDetail::TextBufferSize(m_Codec, bufferSize);
    void* buffer = m_Borrowed ? std::malloc(size_t(size)) : std::realloc(m_Buffer, size_t(size));
    if (!buffer) throw std::bad_alloc();
    m_Buffer = static_cast<uint8_t*>(buffer);
    m_Borrowed = false;
    m_Size = size;
}

bool YTextReader::Refill()
{
    if (!m_Stream || !m_Buffer) return false;
    // Bytes not yet read (the first half of a UTF-16 unit) move to the front.
    const int32_t left = m_Count > m_Position ? m_Count - m_Position : 0;
    if (left) std::memmove(m_Buffer, m_Buffer + m_Position, size_t(left));
    m_Position = 0;
    m_Count = left;
    const int64_t want = m_Size - left;
    if (want <= 0) return false;
    int64_t got = m_Stream->Read(m_Buffer + left, want);
    if (got <= 0) return false;
    if (got > want) got = want;
    m_Count = left + int32_t(got);
    return true;
}
