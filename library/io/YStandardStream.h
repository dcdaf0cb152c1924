// The process's standard input and output as a file stream. The handles belong to the process:
// the stream never closes them. Text goes to standard output as UTF-8, the console's form here.
#pragma once

#include "io/YFileStream.h"

class YStandardStream : public YFileStream
{
public:
    YStandardStream();
    ~YStandardStream() override;

    // Each byte through the C run time's character output.
    void Write(const void* data, int64_t n) override;
    // Characters from standard input until n bytes or the end of the input.
    int64_t Read(void* buffer, int64_t n) override;
    // A line through the C run time's line read; its line end (LF, CR LF) is removed.
    int32_t ReadLine(char* buffer, int64_t size) override;
    void WriteString(const YString& text) override;
    // WriteString, then a line feed alone.
    void WriteLine(const YString& text) override;
};
