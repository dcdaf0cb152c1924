#include "platform/win32/Win32Drives.h"

namespace Win32
{
uint32_t GetLogicalDriveStringsW(uint32_t bufferLength, char16_t* buffer)
{
    static const char16_t kRoots[] = {u'/', 0, 0};
    const uint32_t written = 2;  // "/" and its terminator
    if (buffer == nullptr || bufferLength < written + 1) return written + 1;
    for (uint32_t i = 0; i <= written; ++i) buffer[i] = kRoots[i];
    return written;
}
}  // namespace Win32
