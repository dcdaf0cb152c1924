#include "io/YStandardStream.h"

#include "core/YBuffer.h"
#include "core/YUtf8.h"

#include <climits>
#include <cstring>

YStandardStream::YStandardStream()
{
    m_Read = stdin;
    m_Write = stdout;
}

YStandardStream::~YStandardStream()
{
    // The standard handles stay open for the rest of the process.
    m_Read = nullptr;
    m_Write = nullptr;
}

void YStandardStream::Write(const void* data, int64_t n)
{
    CheckOpen();
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (int64_t i = 0; i < n; ++i) std::fputc(bytes[i], m_Write);
}

int64_t YStandardStream::Read(void* buffer, int64_t n)
{
    CheckOpen();
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    int64_t count = 0;
    while (count < n)
    {
        const int c = std::fgetc(m_Read);
        if (c == EOF) break;
        bytes[count++] = static_cast<unsigned char>(c);
    }
    return count;
}

int32_t YStandardStream::ReadLine(char* buffer, int64_t size)
{
    CheckOpen();
    if (size < 1) return kLineBufferFull;
    const int room = size > INT_MAX ? INT_MAX : int(size);
    if (std::fgets(buffer, room, m_Read) == nullptr)
    {
        buffer[0] = 0;
        return kLineNoData;
    }
    if (char* cr = std::strrchr(buffer, '\r')) *cr = 0;
    if (char* lf = std::strrchr(buffer, '\n')) *lf = 0;
    return kLineRead;
}

void YStandardStream::WriteString(const YString& text)
{
    CheckOpen();
    const YBuffer bytes = ToUtf8(text, false);
    if (bytes.GetSize() > 0) std::fwrite(bytes.GetData(), 1, size_t(bytes.GetSize()), m_Write);
}

void YStandardStream::WriteLine(const YString& text)
{
    WriteString(text);
    std::fputc('\n', m_Write);
}
