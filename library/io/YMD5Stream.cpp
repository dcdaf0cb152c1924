#include "io/YMD5Stream.h"

#include <cstring>

namespace
{
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The sine table of RFC 1321: floor(abs(sin(i + 1)) * 2^32).
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Rotation amounts, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
}  // namespace

YMD5Stream::~YMD5Stream() = default;

void YMD5Stream::Reset()
{
    m_Bits[0] = 0;
    m_Bits[1] = 0;
    m_State[0] = 0x67452301;
    m_State[1] = 0xefcdab89;
    m_State[2] = 0x98badcfe;
    m_State[3] = 0x10325476;
}

void YMD5Stream::Write(const void* data, int64_t n)
{
    if (n <= 0) return;
    const uint8_t* input = static_cast<const uint8_t*>(data);
    // Bytes already in the block buffer, from the bit count.
    uint32_t index = (m_Bits[0] >> 3) & 63;
    const uint64_t bits = (uint64_t(m_Bits[1]) << 32 | m_Bits[0]) + uint64_t(n) * 8;
    m_Bits[0] = uint32_t(bits);
    m_Bits[1] = uint32_t(bits >> 32);

    const uint32_t room = 64 - index;
    int64_t i = 0;
    if (uint64_t(n) >= room)
    {
        std::memcpy(m_Buffer + index, input, room);
        Transform(m_Buffer);
        for (i = room; i + 63 < n; i += 64) Transform(input + i);
        index = 0;
    }
    std::memcpy(m_Buffer + index, input + i, size_t(n - i));
}

void YMD5Stream::Finish()
{
    uint8_t length[8];
    for (int k = 0; k < 8; ++k) length[k] = uint8_t(m_Bits[k / 4] >> (8 * (k % 4)));
    // 0x80, then zeros up to 56 bytes in the block, then the length.
    static const uint8_t kPadding[64] = {0x80};
    const uint32_t index = (m_Bits[0] >> 3) & 63;
    const uint32_t padding = index < 56 ? 56 - index : 120 - index;
    Write(kPadding, padding);
    Write(length, 8);
}

void YMD5Stream::WriteDigest(YStream& target)
{
    uint8_t digest[16];
    for (int k = 0; k < 16; ++k) digest[k] = uint8_t(m_State[k / 4] >> (8 * (k % 4)));
    target.Write(digest, 16);
}

void YMD5Stream::ProcessBlock(const uint8_t*) {}

void YMD5Stream::Transform(const uint8_t* block)
{
    uint32_t x[16];
    for (int k = 0; k < 16; ++k)
        x[k] = uint32_t(block[4 * k]) | uint32_t(block[4 * k + 1]) << 8 | uint32_t(block[4 * k + 2]) << 16 |
               uint32_t(block[4 * k + 3]) << 24;
    uint32_t a = m_State[0], b = m_State[1], c = m_State[2], d = m_State[3];
    for (int step = 0; step < 64; ++step)
    {
        const int round = step / 16;
        uint32_t f;
        int word;
        switch (round)
        {
        case 0: f = (b & c) | (~b & d), word = step; break;
        case 1: f = (b & d) | (c & ~d), word = (5 * step + 1) % 16; break;
        case 2: f = b ^ c ^ d, word = (3 * step + 5) % 16; break;
        default: f = c ^ (b | ~d), word = (7 * step) % 16; break;
        }
        const uint32_t rotated = b + RotateLeft(a + f + kSine[step] + x[word], kShift[round][step % 4]);
        a = d;
        d = c;
        c = b;
        b = rotated;
    }
    m_State[0] += a;
    m_State[1] += b;
    m_State[2] += c;
    m_State[3] += d;
}
