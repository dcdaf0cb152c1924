// The framework's byte scrambler: each byte is combined with a running one-byte key whose next
// value depends only on the previous one, so scrambling is its own inverse and may run in
// pieces of any size when the key is passed on. It hides content from casual viewing; it is not
// encryption.
#pragma once

#include "simd/YSimdKernelTable.h"

#include <cstdint>

// Key schedule: key = ((key + addend) mod 256) XOR mask after every byte. Stored resource
// files depend on these values: never change them.
constexpr uint8_t kScrambleKeyAddend = 0x4F;
constexpr uint8_t kScrambleKeyMask = 0x9A;

namespace YSimdKernelTable
{
// slot 158: scrambles `length` bytes in place: byte ^= key, then the key advances. Reads the
// key at the start and writes the advanced key back at the end; a length of 0 or less touches
// neither buffer nor key.
using ScrambleBytesFunction = void(uint8_t* buffer, int32_t length, uint8_t* key);

extern YSimdKernelEntry<ScrambleBytesFunction> ScrambleBytes;
}  // namespace YSimdKernelTable

namespace YSimdSse2
{
YSimdKernelTable::ScrambleBytesFunction ScrambleBytes;
}
