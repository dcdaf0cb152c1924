// The logical drives of the system. This platform has one file-system root, "/".
#pragma once

#include <cstdint>

namespace Win32
{
// Fills buffer with the roots, each zero-terminated, followed by one more zero. Returns the
// number of characters written without the final zero, or, when bufferLength is too small, the
// length needed including it (nothing is written then).
uint32_t GetLogicalDriveStringsW(uint32_t bufferLength, char16_t* buffer);
}  // namespace Win32
