// The MD5 message digest (RFC 1321) of everything written to the stream.
//
// Resource libraries check their stored digests with it, and fingerprints of parameter sets are
// built from it. A new stream is ready to take bytes; writing after Finish without Reset
// continues from the finished state and gives no meaningful digest.
#pragma once

#include "io/YHashStream.h"

#include <cstdint>

class YMD5Stream : public YHashStream
{
public:
    YMD5Stream() { Reset(); }
    ~YMD5Stream() override;

    // Adds the bytes to the message.
    void Write(const void* data, int64_t n) override;

    // Bit count 0 and the initial state words.
    void Reset() override;
    // Padding and the message length in bits, then the last transforms: the state words are the
    // digest.
    void Finish() override;
    // The 16 digest bytes: A, B, C, D, each least significant byte first.
    void WriteDigest(YStream& target) override;
    int32_t GetDigestSize() override { return 16; }
    // Nothing: Write buffers and transforms its blocks itself.
    void ProcessBlock(const uint8_t* block) override;

private:
    void Transform(const uint8_t* block);

    uint32_t m_Bits[2] = {0, 0};   // the message length in bits, low half first
    uint8_t m_Buffer[64] = {};     // the bytes of the block being filled
    uint32_t m_State[4] = {0, 0, 0, 0};
};
