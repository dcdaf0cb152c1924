// Shared by the audio-file readers and writers; not for other callers.
#pragma once

#include <cstdint>
#include <cstring>

class YStream;

namespace YAudioFileDetail
{
// Throws YException "Invalid file contents. " + message with code 256.
[[noreturn]] void ThrowInvalidContents(const char* message);

// The bytes between the stream's position and its end, or -1 when the stream cannot tell.
// Readers bound what a header claims by it, so that a damaged size never allocates more than the
// file could fill.
int64_t AvailableBytes(YStream& stream);

// Reads exactly n bytes; false when fewer came.
bool ReadExactly(YStream& stream, void* buffer, int64_t n);

inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint16_t Be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t Be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void PutLe16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline bool IsId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// A value limited to [-1, 1]; NaN becomes 0, so that the integer conversions that follow are
// always defined.
inline double LimitUnit(double v)
{
    if (v > 1.0) return 1.0;
    if (v < -1.0) return -1.0;
    return v == v ? v : 0.0;
}
}  // namespace YAudioFileDetail
