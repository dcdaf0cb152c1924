// Framework strings from the UTF-8 paths that tests build, and back.
#pragma once

#include "TestText.h"
#include "core/YString.h"
#include "platform/win32/Win32Path.h"

#include <string>

inline YString P(const std::string& utf8)
{
    const std::u16string text = Win32::PathFromBytes(utf8);
    return YString::FromUTF16(text.data(), int32_t(text.size()));
}

// The system bytes of a framework path.
template <int N>
std::string Bytes(const YStringT<N>& path)
{
    const std::u16string text = U16(path);
    return Win32::PathToBytes(text.data(), text.size());
}
