// Path texts between the framework's UTF-16 and the system's bytes.
//
// File names on this system are byte strings, normally UTF-8. A name that is not valid UTF-8
// must still survive the trip through UTF-16 and back (a listing followed by a delete), so each
// byte that cannot be decoded becomes the lone low surrogate U+DC80..U+DCFF (0xDC00 + byte), and
// such a lone surrogate becomes that byte again. Other lone surrogates become U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Win32
{
// The bytes of a zero-terminated UTF-16 path.
std::string PathToBytes(const char16_t* path);
std::string PathToBytes(const char16_t* path, size_t length);
// The UTF-16 text of a path or name that the system gave.
std::u16string PathFromBytes(const char* bytes, size_t length);
inline std::u16string PathFromBytes(const std::string& bytes) { return PathFromBytes(bytes.data(), bytes.size()); }

// Copies text and its terminator into buffer when it fits (size counts the terminator); returns
// the length written without the terminator, or, when it does not fit, the size needed with it.
// This is the result rule of the Windows calls that fill a caller's buffer.
uint32_t CopyToBuffer(const std::u16string& text, char16_t* buffer, uint32_t size);
}  // namespace Win32
