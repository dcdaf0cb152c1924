// A read-only stream over a whole file mapped into memory. Reading and seeking work as in a
// memory stream; the stream cannot be written.
#pragma once

#include "core/YStream.h"

class YFileMapping : public YNamedStream
{
public:
    YFileMapping() = default;
    ~YFileMapping() override;

    // Closes any previous mapping, then maps the file at `path` for reading. Each failing step
    // throws (code 0) with the path and the system's error text; an empty file cannot be mapped.
    void Open(const YString& path);
    // Unmaps the view, closes the file and empties the name.
    void Close();

    int64_t Read(void* buffer, int64_t n) override;
    // The position becomes the target clamped to 0..size.
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return m_Position; }
    bool IsEnd() override { return m_Position >= m_Size; }
    int64_t GetSize() override { return m_Size; }
    bool IsOpen() override { return m_View != nullptr; }

    const uint8_t* GetData() const { return m_View; }

private:
    int m_File = -1;
    uint8_t* m_View = nullptr;
    int64_t m_Size = 0;
    int64_t m_Position = 0;
};
