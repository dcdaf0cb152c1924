// The framework's abstract byte stream and the operations shared by every stream class.
//
// Every byte that the framework reads or writes passes through a YStream. A concrete stream
// overrides the operations it can perform; the others keep the defaults here: most of them throw
// "Service "..." is not implemented." (code 1), a few are complete operations built on the others
// (zero fill, line reading, text writing, forward seek by reading).
//
// Sizes, counts, offsets and positions are signed 64-bit. A stream has no lock: one thread uses it
// at a time. Readers and writers built on a stream keep a plain pointer to it and never delete it.
#pragma once

#include "core/YString.h"

#include <cstdint>

class YStream
{
public:
    // Seek origins.
    enum Origin : int32_t { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };
    // ReadLine results.
    enum LineResult : int32_t { kLineRead = 0, kLineBufferFull = 1, kLineNoData = 2 };

    YStream() = default;
    YStream(const YStream&) = delete;
    YStream& operator=(const YStream&) = delete;
    virtual ~YStream();

    // The stream that this stream filters (a compression stream's inner stream, a size stream's
    // source).
    virtual YStream* GetSubStream();
    // Writes all n bytes or throws.
    virtual void Write(const void* data, int64_t n);
    // n zero bytes through Write, at most 1024 at a time; nothing for n <= 0.
    virtual void WriteZeros(int64_t n);
    // Up to n bytes; fewer only at the end of the data, 0 (or less) when nothing more comes.
    virtual int64_t Read(void* buffer, int64_t n);
    // One line of 8-bit characters into buffer (size bytes, always zero-terminated), without its
    // line end; carriage returns are dropped. Returns kLineRead, kLineBufferFull (the rest of the
    // line follows on the next call) or kLineNoData (the data ended before any character).
    virtual int32_t ReadLine(char* buffer, int64_t size);
    // An 8-bit literal's bytes unchanged; UTF-16 text as UTF-8 with one Write.
    virtual void WriteString(const YString& text);
    // As WriteString, then CR LF.
    virtual void WriteLine(const YString& text);
    // origin 0 from the start, 1 from the current position, 2 from the end. The default can only
    // skip forwards by reading.
    virtual void Seek(int64_t offset, int32_t origin);
    virtual int64_t GetPosition();
    virtual void Flush();
    virtual bool IsEnd();
    // Cuts the data at the current position.
    virtual void Truncate();
    virtual int64_t GetSize();
    virtual bool IsOpen();

    // n copies of `value` through Write, at most 1024 at a time.
    void WriteFill(uint8_t value, int64_t n);
    // The bytes between the position and the end, or -1 when the stream cannot tell. Readers
    // bound what a header claims by it, so that a damaged size never allocates more than the
    // data could fill.
    int64_t GetBytesLeft();

    // "Could not read the required data from stream." (256): for readers whose Read came short.
    [[noreturn]] static void ThrowReadError();
    // "No more data in source stream." (256): a refill that delivered nothing.
    [[noreturn]] static void ThrowNoMoreData();

    // ---- text forms of stream data ----

    // The bytes that follow (from 0 when fromStart) as the framework's Base64 (63 is '-'), with a
    // leading "$" when marker is set.
    static YString ToBase64Text(YStream& stream, bool fromStart, bool marker);
    // Decodes "$"-marked Base64 (when allowed) or else hexadecimal text and writes the bytes;
    // returns how many were written.
    static int64_t WriteFromText(YStream& stream, const YString& text, bool base64Allowed);
    // The bytes that follow as upper-case hexadecimal, two digits a byte.
    static YString ToHexText(YStream& stream, bool fromStart);
    // The bytes that follow as characters 0..255 (NUL as a line feed), control characters other
    // than tab and line feed removed.
    static YString ReadAllText(YStream& stream, bool fromStart);
    // The next line of any length through ReadLine; false only when the data ended before it.
    static bool TryReadTextLine(YStream& stream, YString& line);
    // The next line; "Could not load a line from stream." (256) at the end of the data.
    static YString ReadTextLine(YStream& stream);
    // Up to n lines, each preceded by a line feed; stops quietly at the first failure.
    static YString ReadTextLines(YStream& stream, int32_t n);
    // Copies at most n bytes in 64 KiB steps until a short read; returns the bytes copied.
    static int64_t CopyTo(YStream& source, YStream& target, int64_t n);
};

// A stream bound to a file: holds the file's name or path for its messages.
class YNamedStream : public YStream
{
public:
    ~YNamedStream() override;

    YString m_Name;
};

// The framework's Base64 of n bytes ('+' for 62, '-' for 63, '=' padding) into output, which holds
// at least 4 * ((n + 2) / 3) characters. Returns the number of characters written.
int64_t EncodeBase64(const void* data, int64_t n, char* output);
