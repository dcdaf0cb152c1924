// A file through the C run time's buffered files, with 64-bit offsets. The name is the path as the
// framework holds it; it is opened as UTF-8.
//
// Flags of Open: kRead (1) opens for reading; kWrite (2) opens an existing file for reading and
// writing; kWrite | kCreate (6) deletes an existing file first and creates a new one.
#pragma once

#include "core/YStream.h"

#include <cstdio>

class YFileStream : public YNamedStream
{
public:
    enum Flags : int32_t { kRead = 1, kWrite = 2, kCreate = 4 };

    YFileStream() = default;
    YFileStream(const YString& name, int32_t flags);
    ~YFileStream() override;

    // Closes open handles, then opens `name` (an empty name reopens the stored one). Throws
    // (257) with the C run time's error text when the file cannot be opened.
    void Open(const YString& name, int32_t flags);
    void Close();

    void Write(const void* data, int64_t n) override;
    int64_t Read(void* buffer, int64_t n) override;
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    void Flush() override;
    // The position has reached the size the file had when it was opened.
    bool IsEnd() override;
    // Cuts the file at the current position.
    void Truncate() override;
    int64_t GetSize() override;
    bool IsOpen() override { return m_Read != nullptr || m_Write != nullptr; }

protected:
    // Throws "File stream is not initialized." (258) without a handle.
    void CheckOpen() const;
    // The C run time wants a positioning call between writing and reading on one handle.
    void SwitchTo(bool writing);

    int64_t m_OpenSize = 0;
    FILE* m_Read = nullptr;
    FILE* m_Write = nullptr;
    int8_t m_LastAccess = 0;  // 1 read, 2 write, 0 after positioning
};
