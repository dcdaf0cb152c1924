#include "io/YFileStream.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YBuffer.h"
#include "core/YUtf8.h"

#include <cerrno>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace
{
const char* PathOf(const YBuffer& utf8) { return reinterpret_cast<const char*>(utf8.GetData()); }

// The C run time's text for the current error number.
YString GetCRTErrorText()
{
    return YString::FromCString(std::strerror(errno));
}

[[noreturn]] void ThrowFileError(const char* format, const YString& name, int32_t code)
{
    const YString error = GetCRTErrorText();
    YFormat text{YString::FromCString(format)};
    text.AddString(name).AddString(error);
    throw YException(text, code);
}
}  // namespace

YFileStream::YFileStream(const YString& name, int32_t flags) { Open(name, flags); }

YFileStream::~YFileStream() { Close(); }

void YFileStream::Close()
{
    if (m_Read != nullptr) std::fclose(m_Read);
    if (m_Write != nullptr && m_Write != m_Read) std::fclose(m_Write);
    m_Read = nullptr;
    m_Write = nullptr;
    m_LastAccess = 0;
}

void YFileStream::Open(const YString& name, int32_t flags)
{
    Close();
    if (!name.IsEmpty()) m_Name = name;
    if (m_Name.IsEmpty())
        throw YException(YString("Empty filename cannot be created. This is an internal error."), YException::kGeneral);

    const YBuffer path = ToUtf8(m_Name, true);
    const char* mode = nullptr;
    if (flags & kWrite)
    {
        if (flags & kCreate)
        {
            // A file that cannot be deleted shows up as a failure to create it below.
            ::unlink(PathOf(path));
            mode = "w+b";
        }
        else
        {
            mode = "r+b";
        }
    }
    else if (flags & kRead)
    {
        mode = "rb";
    }

    FILE* file = nullptr;
    if (mode != nullptr)
        file = std::fopen(PathOf(path), mode);
    else
        errno = EINVAL;
    if (file == nullptr)
    {
        if (flags & kCreate)
            ThrowFileError("File \"{0}\" could not be created. Make sure there is no write-protected file already "
                           "existing.\nError: \"{1}\".",
                           m_Name, YException::kOpenFailed);
        ThrowFileError("File \"{0}\" could not be opened. Make sure that it exists.\nError: \"{1}\".", m_Name,
                       YException::kOpenFailed);
    }
    m_Read = file;
    m_Write = file;
    try
    {
        m_OpenSize = GetSize();
    }
    catch (...)
    {
        // A file whose size cannot be found (it cannot seek) is not kept open: a constructor
        // that throws here would leave nobody to close it.
        Close();
        throw;
    }
}

void YFileStream::CheckOpen() const
{
    if (m_Read == nullptr && m_Write == nullptr)
        throw YException(YString("File stream is not initialized."), YException::kNotInitialized);
}

void YFileStream::SwitchTo(bool writing)
{
    const int8_t access = writing ? 2 : 1;
    if (m_LastAccess != 0 && m_LastAccess != access && m_Read == m_Write) std::fseek(m_Read, 0, SEEK_CUR);
    m_LastAccess = access;
}

void YFileStream::Write(const void* data, int64_t n)
{
    CheckOpen();
    if (n <= 0) return;
    SwitchTo(true);
    const char* bytes = static_cast<const char*>(data);
    while (n > 0)
    {
        const size_t written = std::fwrite(bytes, 1, size_t(n), m_Write);
        if (written == 0) ThrowFileError("Error writing to file \"{0}\", error \"{1}\".", m_Name, YException::kIOError);
        bytes += written;
        n -= int64_t(written);
    }
}

int64_t YFileStream::Read(void* buffer, int64_t n)
{
    CheckOpen();
    if (n <= 0) return 0;
    SwitchTo(false);
    const size_t got = std::fread(buffer, 1, size_t(n), m_Read);
    if (int64_t(got) < n && !std::feof(m_Read) && std::ferror(m_Read))
        ThrowFileError("Error reading from file \"{0}\", error \"{1}\".", m_Name, YException::kIOError);
    return int64_t(got);
}

void YFileStream::Seek(int64_t offset, int32_t origin)
{
    CheckOpen();
    int whence = -1;
    switch (origin)
    {
    case kFromStart: whence = SEEK_SET; break;
    case kFromCurrent: whence = SEEK_CUR; break;
    case kFromEnd: whence = SEEK_END; break;
    default: errno = EINVAL; break;
    }
    if (whence < 0 || ::fseeko(m_Read, off_t(offset), whence) != 0)
        ThrowFileError("Error performing seek \"{0}\", error \"{1}\".", m_Name, YException::kIOError);
    m_LastAccess = 0;
}

int64_t YFileStream::GetPosition()
{
    CheckOpen();
    return int64_t(::ftello(m_Read));
}

void YFileStream::Flush()
{
    CheckOpen();
    // Buffered bytes that cannot be written (a full disk) would otherwise be lost unnoticed.
    if (std::fflush(m_Write) != 0)
        ThrowFileError("Error writing to file \"{0}\", error \"{1}\".", m_Name, YException::kIOError);
    m_LastAccess = 0;
}

bool YFileStream::IsEnd()
{
    CheckOpen();
    return GetPosition() >= m_OpenSize;
}

void YFileStream::Truncate()
{
    CheckOpen();
    const int64_t position = GetPosition();
    if (std::fflush(m_Write) != 0 || ::ftruncate(::fileno(m_Write), off_t(position)) != 0)
        ThrowFileError("Error writing to file \"{0}\", error \"{1}\".", m_Name, YException::kIOError);
    m_LastAccess = 0;
}

int64_t YFileStream::GetSize()
{
    CheckOpen();
    const int64_t position = GetPosition();
    Seek(0, kFromEnd);
    const int64_t size = GetPosition();
    Seek(position, kFromStart);
    return size;
}
