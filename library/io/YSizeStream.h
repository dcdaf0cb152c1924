// A window of fixed length onto another stream (the source): reads and writes stop at the limit.
//
// A seekable window remembers where the source stood when it was attached and seeks the source
// within [start, start + limit]; a window that is not seekable accepts only a seek to where it
// already is. With the owner flag the window deletes its source when it lets it go.
#pragma once

#include "core/YStream.h"

class YSizeStream : public YStream
{
public:
    YSizeStream() = default;
    ~YSizeStream() override;

    // Lets a previous source go, then reads and writes `inner` for at most `limit` bytes from its
    // current position.
    void Attach(YStream* inner, int64_t limit, bool seekable, bool owner);
    // Drops the source; deletes it when the window owns it.
    void Release();

    YStream* GetSubStream() override { return m_Inner; }
    // Writes what fits; throws (256) after that when n was larger than the room left.
    void Write(const void* data, int64_t n) override;
    int64_t Read(void* buffer, int64_t n) override;
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return m_Position; }
    void Flush() override;
    bool IsEnd() override { return m_Position == m_Limit; }
    int64_t GetSize() override { return m_Limit; }
    bool IsOpen() override { return m_Inner != nullptr; }

private:
    YStream* m_Inner = nullptr;
    bool m_Owner = false;
    bool m_Seekable = false;
    int64_t m_Start = 0;
    int64_t m_Position = 0;
    int64_t m_Limit = 0;
};
