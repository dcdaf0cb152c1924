#include "simd/YSimdScrambleBytes.h"

namespace YSimdSse2
{
void ScrambleBytes(uint8_t* buffer, int32_t length, uint8_t* key)
{
    if (length <= 0)
        return;
    uint8_t k = *key;
    for (int32_t i = 0; i < length; ++i)
    {
        buffer[i] ^= k;
        k = uint8_t(uint8_t(k + kScrambleKeyAddend) ^ kScrambleKeyMask);
    }
    *key = k;
}
}  // namespace YSimdSse2
