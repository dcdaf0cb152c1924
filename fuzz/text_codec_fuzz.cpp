// libFuzzer target: every text codec on arbitrary bytes. The first byte picks the codec (ascii,
// utf8, utf16 or a code page) and the reader's buffer size; the rest is decoded whole, read line
// by line through a YTextReader (after the codec's byte-order mark check), and what was decoded
// is encoded and written back through a YTextWriter. Undecodable input must never throw; only a
// missing byte-order mark may.
#include "core/YBuffer.h"
#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "io/YCodePage.h"
#include "io/YTextCodec.h"
#include "io/YTextReader.h"
#include "io/YTextWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
YString CodecName(uint8_t pick)
{
    const int n = pick % (3 + kYCodePageCount);
    if (n == 0) return YString();  // the ascii codec has no name to look up
    if (n == 1) return YString("utf8");
    if (n == 2) return YString("utf16");
    return YString::FromCString(g_YCodePages[n - 3].names[0]);
}

void WriteBack(const YTextCodec* codec, const YString& text, const YString& name)
{
    const YBuffer encoded = codec->Encode(text, true);
    (void)encoded;
    YMemoryStream out;
    YTextWriter writer;
    writer.Attach(out, name, 16);
    codec->WriteLine(writer, text);
    codec->Write(writer, text);
    writer.Close();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const YString name = CodecName(data[0]);
    const YTextCodec* codec = YTextCodec::FromName(name);
    const int64_t bufferSize = 1 + (data[0] >> 5) * 7;
    // The bytes in blocks of exactly their size, so that any read past them is seen.
    std::vector<uint8_t> body(data + 1, data + size);
    YBuffer bytes;
    bytes.Attach(body.data(), int64_t(body.size()));
    const YString decoded = codec->Decode(bytes);
    WriteBack(codec, decoded, name);

    YMemoryStream stream;
    stream.Attach(body.data(), int64_t(body.size()));
    YTextReader reader;
    try
    {
        reader.Attach(stream, name, bufferSize);
    }
    catch (const YException&)
    {
        // Only the UTF-16 codec checks a mark.
        if (codec != YTextCodec::FromName(YString("utf16"))) std::abort();
        return 0;
    }
    YString line;
    for (int lines = 0; lines < 100000 && codec->ReadLine(reader, line); ++lines)
    {
        WriteBack(codec, line, name);
        line.Clear();
    }
    return 0;
}
