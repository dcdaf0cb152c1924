// A bzip2 filter stream on top of an inner stream, attached in one direction: compressing (the
// caller writes, the inner stream receives the bzip2 data) or decompressing (the inner stream
// gives bzip2 data, the caller reads). The inner stream is never deleted.
//
// Compressing: Attach (inner, true, quality 11..100), Write ..., Finish. Decompressing: Attach
// (inner, false, 0), then Read until it returns less than asked or IsEnd is true.
#pragma once

#include "core/YStream.h"

class YBZip2Stream : public YStream
{
public:
    YBZip2Stream();
    // Ends any state without throwing; an unfinished compressed stream stays unfinished.
    ~YBZip2Stream() override;

    // Close, then attach. The block size is (quality - 1) / 10 capped at 9; bzip2 accepts 1 to 9
    // only, so a quality of 10 or less fails to initialise. A null inner stream leaves the stream
    // detached.
    void Attach(YStream* inner, bool compress, int32_t quality);

    YStream* GetSubStream() override { return m_Inner; }
    void Write(const void* data, int64_t n) override;
    int64_t Read(void* buffer, int64_t n) override;
    // The uncompressed bytes written or read since Attach.
    int64_t GetPosition() override { return m_Count; }
    void Flush() override;
    bool IsEnd() override { return m_End; }

    // Drops the inner stream; throws (256) for a compressing stream that was not finished.
    virtual void Close();
    // Writes the end of the compressed data and ends the compressor. Call once, after the last
    // Write.
    virtual void Finish();

private:
    struct State;
    static constexpr int64_t kInputChunk = 4096;
    static constexpr int64_t kOutputChunk = 16384;

    void EndState();

    bool m_Compress = false;
    YStream* m_Inner = nullptr;
    State* m_State = nullptr;
    unsigned char m_Input[kInputChunk];
    unsigned char m_Output[kOutputChunk];
    int64_t m_Count = 0;
    bool m_End = false;
};
