// What the file services hand the system calls: a framework path as a UTF-16 text, and the
// attributes the system reports for it (INVALID_FILE_ATTRIBUTES when there is no such entry).
#pragma once

#include "core/YString.h"
#include "platform/win32/Win32File.h"

#include <cstdint>
#include <string>

inline std::u16string YFileSystemPath(const YString& path)
{
    std::u16string text(size_t(path.GetLength()), u'\0');
    path.CopyChars(text.data(), 0, path.GetLength());
    return text;
}

inline uint32_t YFileAttributesOf(const YString& path) { return Win32::GetFileAttributesW(YFileSystemPath(path).c_str()); }
