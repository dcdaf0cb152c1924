// The framework's digest-stream base: a stream that only takes bytes and turns them into a
// digest.
//
// Use: construct (or Reset), any number of Writes (and the shared WriteZeros, WriteString ...),
// Finish, then WriteDigest. Reading, seeking backwards, positions and sizes are not offered.
#pragma once

#include "core/YStream.h"

#include <cstdint>

class YHashStream : public YStream
{
public:
    YHashStream() = default;
    // Frees the block buffer.
    ~YHashStream() override;

    // Starts a new digest.
    virtual void Reset() = 0;
    // Completes the digest of everything written since the start.
    virtual void Finish() = 0;
    // The digest's bytes to the target with one Write.
    virtual void WriteDigest(YStream& target) = 0;
    virtual int32_t GetDigestSize() = 0;
    // Transforms one full block of the generic block buffer; digests that buffer their blocks
    // themselves do nothing here.
    virtual void ProcessBlock(const uint8_t* block) = 0;

protected:
    // The generic block buffering of digest classes that use it; empty for those that do not.
    int32_t m_BlockSize = 0;
    int64_t m_ByteCount = 0;
    uint8_t* m_Block = nullptr;
};
