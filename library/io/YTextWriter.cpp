#include "io/YTextWriter.h"

#include "core/YString.h"
#include "io/YTextCodec.h"
#include "io/YTextCodecDetail.h"
#include "core/YStream.h"

#include <cstdlib>
#include <new>

YTextWriter::~YTextWriter()
{
    if (!m_Borrowed) std::free(m_Buffer);
}

void YTextWriter::Attach(YStream& stream, const YString& encoding, int64_t bufferSize)
{
    m_Codec = YTextCodec::FromName(encoding);
    m_Stream = &stream;
    m_Codec->WriteHeader(stream);
    m_Count = 0;
    const int64_t size = YTextCodecDetail::TextBufferSize(m_Codec, bufferSize);
    void* buffer = m_Borrowed ? std::malloc(size_t(size)) : std::realloc(m_Buffer, size_t(size));
    if (!buffer) throw std::bad_alloc();
    m_Buffer = static_cast<uint8_t*>(buffer);
    m_Borrowed = false;
    m_Capacity = size;
}

void YTextWriter::FlushBuffer()
{
    m_Stream->Write(m_Buffer, m_Count);
    m_Count = 0;
}

void YTextWriter::Close()
{
    YStream* stream = m_Stream;
    const int32_t n = m_Count;
    uint8_t* buffer = m_Buffer;
    const bool borrowed = m_Borrowed;
    m_Count = 0;
    m_Stream = nullptr;
    m_Codec = nullptr;
    m_Buffer = nullptr;
    m_Capacity = 0;
    m_Borrowed = false;
    // The buffer is freed whether or not the stream takes its bytes; its failure goes on to the caller.
    struct FreeOnExit
    {
        uint8_t* buffer;
        bool borrowed;
        ~FreeOnExit()
        {
            if (!borrowed) std::free(buffer);
        }
    } freeOnExit{buffer, borrowed};
    if (stream && n > 0) stream->Write(buffer, n);
}
