// A zlib filter stream on top of an inner stream, attached in one direction: compressing (the
// caller writes, the inner stream receives the zlib data) or decompressing (the inner stream gives
// zlib data, the caller reads). The inner stream receives exactly the zlib byte stream unless the
// scramble switch is set, in which case every compressed byte passes through the framework's byte
// scrambler on its way (the reader must set the switch too).
//
// Compressing: Attach (inner, true, quality), Write ..., Finish. Decompressing: Attach (inner,
// false, 0), then Read until it returns less than asked or IsEnd is true. The inner stream is
// never deleted.
#pragma once

#include "core/YStream.h"

struct z_stream_s;

class YZLibStream : public YStream
{
public:
    YZLibStream() = default;
    // Ends any state without throwing; an unfinished compressed stream stays unfinished.
    ~YZLibStream() override;

    // Close, then attach. quality 0..100 gives the level (quality - 1) / 10 clamped to 0..9.
    // A null inner stream leaves the stream detached.
    void Attach(YStream* inner, bool compress, int32_t quality);
    // Writes the end of the compressed data and ends the compressor. Call once, after the last
    // Write.
    void Finish();
    // Drops the inner stream; throws (256) for a compressing stream that was not finished.
    void Close();

    YStream* GetSubStream() override { return m_Inner; }
    void Write(const void* data, int64_t n) override;
    int64_t Read(void* buffer, int64_t n) override;
    // The uncompressed bytes written or read since Attach.
    int64_t GetPosition() override { return m_Count; }
    void Flush() override;
    bool IsEnd() override { return m_End; }

    // Decompressing: the uncompressed bytes that reads may deliver in all, 0 for no bound (the
    // default; Attach keeps the bound). A read that would pass it throws "Compressed data
    // inflates to more than {0} bytes." (256) instead, so that a small hostile input cannot
    // unpack into gigabytes; later reads throw it again until the next Attach. HasPassedInflateLimit
    // tells that refusal apart from damaged data.
    void SetInflateLimit(int64_t bytes) { m_Limit = bytes > 0 ? bytes : 0; }
    bool HasPassedInflateLimit() const { return m_PassedLimit; }

    // Set by the owner after construction: compressed bytes pass through the byte scrambler.
    bool m_Scramble = false;

private:
    static constexpr int64_t kChunk = 4096;

    int64_t ReadPiece(unsigned char* buffer, uint32_t n);
    void WriteOutput(int64_t produced);
    void Scramble(unsigned char* data, int64_t n);
    void EndState();
    [[noreturn]] void ThrowPastLimit() const;

    bool m_Compress = false;
    YStream* m_Inner = nullptr;
    z_stream_s* m_State = nullptr;
    int64_t m_Count = 0;
    int64_t m_Limit = 0;
    bool m_PassedLimit = false;
    bool m_End = false;
    uint8_t m_Key = 0;
    unsigned char m_Input[kChunk];
    unsigned char m_Output[kChunk];
};
