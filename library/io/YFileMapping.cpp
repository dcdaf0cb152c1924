#include "io/YFileMapping.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YBuffer.h"
#include "core/YUtf8.h"
#include "platform/win32/Win32Error.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
[[noreturn]] void ThrowMappingError(const char* format, const YString& path)
{
    const std::string system = Win32::FormatMessageText(uint32_t(errno));
    YFormat text{YString::FromCString(format)};
    text.AddString(path).AddString(YString::FromCString(system.c_str()));
    throw YException(text, YException::kGeneral);
}
}  // namespace

YFileMapping::~YFileMapping() { Close(); }

void YFileMapping::Close()
{
    if (m_View != nullptr) ::munmap(m_View, size_t(m_Size));
    if (m_File >= 0) ::close(m_File);
    m_View = nullptr;
    m_File = -1;
    m_Size = 0;
    m_Position = 0;
    m_Name.Clear();
}

void YFileMapping::Open(const YString& path)
{
    Close();
    m_Name = path;
    const YBuffer bytes = ToUtf8(path, true);
    m_File = ::open(reinterpret_cast<const char*>(bytes.GetData()), O_RDONLY | O_CLOEXEC);
    if (m_File < 0) ThrowMappingError("Could not open file {0} for mapping. Error: {1}", path);
    struct stat info;
    if (::fstat(m_File, &info) != 0) ThrowMappingError("Could not retrieve size of file {0} for mapping. Error: {1}", path);
    if (info.st_size <= 0)
    {
        // Nothing to map: the system refuses a mapping of an empty file.
        errno = EINVAL;
        ThrowMappingError("Could not create file mapping for {0}. Error: {1}", path);
    }
    void* view = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, m_File, 0);
    if (view == MAP_FAILED) ThrowMappingError("Could not map file {0} to memory. Error: {1}", path);
    m_View = static_cast<uint8_t*>(view);
    m_Size = int64_t(info.st_size);
    m_Position = 0;
}

int64_t YFileMapping::Read(void* buffer, int64_t n)
{
    if (n < 0) throw YException(YString("Trying to read a block of negative size."), YException::kGeneral);
    const int64_t count = std::min(n, m_Size - m_Position);
    if (count <= 0) return 0;
    std::memcpy(buffer, m_View + m_Position, size_t(count));
    m_Position += count;
    return count;
}

void YFileMapping::Seek(int64_t offset, int32_t origin)
{
    int64_t target;
    // Position and size are not negative, so only a sum above the largest value can overflow.
    switch (origin)
    {
    case kFromStart: target = offset; break;
    case kFromCurrent: target = offset > INT64_MAX - m_Position ? INT64_MAX : offset + m_Position; break;
    case kFromEnd: target = offset > INT64_MAX - m_Size ? INT64_MAX : offset + m_Size; break;
    default: throw YException(YString("Invalid seek origin."), YException::kInvalidArgument);
    }
    m_Position = std::clamp<int64_t>(target, 0, m_Size);
}
