#include "io/YTextCodec.h"

#include "core/YBuffer.h"
#include "core/YCharByteMap.h"
#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "core/YObjectMap.h"
#include "core/YStringCompare.h"
#include "core/YUtf8.h"
#include "io/YCodePage.h"
#include "core/YStream.h"
#include "io/YTextCodecDetail.h"
#include "io/YTextReader.h"
#include "io/YTextWriter.h"

#include <atomic>
#include <cstring>
#include <new>

namespace
{
const YAsciiCodec s_Ascii;
const YUtf8Codec s_Utf8;
const YUtf16Codec s_Utf16;

// One codec per code page, in table order.
constexpr YCodePageCodec MakePageCodec(int i) { return YCodePageCodec(&g_YCodePages[i]); }
const YCodePageCodec s_PageCodecs[kYCodePageCount] = {
    MakePageCodec(0),  MakePageCodec(1),  MakePageCodec(2),  MakePageCodec(3),  MakePageCodec(4),
    MakePageCodec(5),  MakePageCodec(6),  MakePageCodec(7),  MakePageCodec(8),  MakePageCodec(9),
    MakePageCodec(10), MakePageCodec(11), MakePageCodec(12), MakePageCodec(13), MakePageCodec(14),
    MakePageCodec(15), MakePageCodec(16), MakePageCodec(17), MakePageCodec(18), MakePageCodec(19),
    MakePageCodec(20), MakePageCodec(21), MakePageCodec(22), MakePageCodec(23), MakePageCodec(24),
    MakePageCodec(25), MakePageCodec(26), MakePageCodec(27),
};
static_assert(kYCodePageCount == 28, "one codec per code page");

// The name lookup and the reverse maps are built on first use, possibly by several threads at
// once: the builders take this lock, and a finished build is published through the flag or the
// map pointer.
YCriticalSection& BuildLock()
{
    static YCriticalSection lock;
    return lock;
}

// The codec map: every name of every code page, in table order, with its codec. It does not own
// the codecs and is never destroyed (codecs may be looked up until the very end).
using YCodecMap = YObjectMapT<const YCodePageCodec, false>;
YCodecMap& NameMap()
{
    static YCodecMap* map = new YCodecMap;
    return *map;
}
std::atomic<bool> s_NameMapBuilt{false};

const YTextCodec* LookUpPage(const YString& name)
{
    if (!s_NameMapBuilt.load(std::memory_order_acquire))
    {
        YLock lock(BuildLock());
        if (!s_NameMapBuilt.load(std::memory_order_relaxed))
        {
            for (int i = 0; i < kYCodePageCount; ++i)
                for (const char* const* n = g_YCodePages[i].names; *n; ++n)
                {
                    YString key;
                    key.SetLiteral(*n);   // the names are constant texts
                    NameMap().Insert(key, &s_PageCodecs[i]);
                }
            s_NameMapBuilt.store(true, std::memory_order_release);
        }
    }
    return static_cast<const YTextCodec*>(NameMap().Find(name));
}

bool IsName(const YString& name, const char* builtIn)
{
    if (name.IsNarrow()) return CompareNoCaseNarrow(name.NarrowData(), builtIn, 0x7FFFFFFF) == 0;
    return CompareNoCaseWideNarrow(name.WideData(), builtIn, 0x7FFFFFFF) == 0;
}

// n bytes as a text length; more than a string can hold throws the string's own YException.
int32_t StringRoom(int64_t n)
{
    if (n <= 0) return 0;
    return YStringBlock::CheckLength(n);
}

// A new owned block of n bytes in the buffer.
uint8_t* Allocate(YBuffer& buffer, int64_t n)
{
    buffer.Resize(n);
    return buffer.m_Data;
}

// The page's character-to-byte map, built on the first encoding through the page.
const YCharByteMap& ReverseMap(YCodePage& page)
{
    // Published once complete; readers that see it need no lock.
    std::atomic_ref<YCharByteMap*> published(page.fromUnicode);
    if (YCharByteMap* map = published.load(std::memory_order_acquire)) return *map;
    YLock lock(BuildLock());
    if (YCharByteMap* map = published.load(std::memory_order_relaxed)) return *map;
    YCharByteMap* map = new YCharByteMap;
    // Bytes the page leaves undefined are not entered: U+FFFD is left out like any character
    // the page lacks, rather than becoming one of several meaningless bytes.
    for (int byte = 128; byte < 256; ++byte)
        if (page.toUnicode[byte - 128] != kYUnassigned) map->Insert(page.toUnicode[byte - 128], uint8_t(byte));
    published.store(map, std::memory_order_release);
    return *map;
}

// The byte of a character (128 and up) in the page's reverse map, or -1 when the page lacks it.
int32_t FindByte(const YCharByteMap& map, char16_t ch)
{
    uint8_t byte;
    return map.Find(ch, byte) ? byte : -1;
}

// Calls put(unit) for each code unit of the text.
template <class Put>
void ForEachUnit(const YString& text, Put&& put)
{
    const int32_t n = text.GetLength();
    if (text.IsNarrow())
    {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(text.NarrowData());
        for (int32_t i = 0; i < n; ++i) put(char16_t(b[i]));
    }
    else
    {
        const char16_t* w = text.WideData();
        for (int32_t i = 0; i < n; ++i) put(w[i]);
    }
}

// Gathers the characters of a line 64 at a time, so that the line grows in steps of 64.
class LineBlock
{
public:
    explicit LineBlock(YString& line) : m_Line(line) { m_Line.Clear(); }
    void Add(char16_t ch)
    {
        if (m_Count == kRoom) Flush();
        m_Block[m_Count++] = ch;
    }
    // Appends what is gathered; the result of ReadLine at the end of the data.
    bool Finish()
    {
        Flush();
        return !m_Line.IsEmpty();
    }
    bool EndOfLine()
    {
        Flush();
        return true;
    }

private:
    void Flush()
    {
        if (m_Count) m_Line.AppendUTF16(m_Block, m_Count);
        m_Count = 0;
    }
    static constexpr int kRoom = 64;
    YString& m_Line;
    char16_t m_Block[kRoom];
    int m_Count = 0;
};

// The next byte of the reader, refilling its buffer when it is used up; false at the end of the data.
inline bool NextByte(YTextReader& reader, uint8_t& byte)
{
    if (reader.m_Position >= reader.m_Count && !reader.Refill()) return false;
    byte = reader.m_Buffer[reader.m_Position++];
    return true;
}

// Reads a line of a single-byte encoding, each byte turned into its character by decode.
template <class DecodeByte>
bool ReadByteLine(YTextReader& reader, YString& line, DecodeByte&& decode)
{
    LineBlock block(line);
    uint8_t byte;
    while (NextByte(reader, byte))
    {
        const char16_t ch = decode(byte);
        if (ch == 0 || ch == 10) return block.EndOfLine();
        if (ch != 13) block.Add(ch);
    }
    return block.Finish();
}

// Decodes bytes of a single-byte encoding up to the first zero byte.
template <class DecodeByte>
YString DecodeBytes(const YBuffer& bytes, DecodeByte&& decode)
{
    const uint8_t* b = bytes.m_Data;
    int64_t end = 0;
    while (end < bytes.m_Size && b[end] != 0) ++end;
    const int32_t length = StringRoom(end);
    YString out;
    if (length == 0) return out;
    char16_t* d = out.GetWriteBuffer(length);
    for (int32_t i = 0; i < length; ++i) d[i] = decode(b[i]);
    out.SetLength(length);
    return out;
}
}  // namespace

// ---- shared helpers ----

namespace YTextCodecDetail
{
int64_t TextBufferSize(const YTextCodec* codec, int64_t requested)
{
    const int64_t least = codec == &s_Utf16 ? 2 : 1;
    if (requested < least) return least;
    return requested > 0x7FFFFFFF ? 0x7FFFFFFF : requested;
}
}  // namespace YTextCodecDetail

// ---- YTextCodec ----

void YTextCodec::ReadHeader(YStream&) const {}

void YTextCodec::WriteHeader(YStream&) const {}

void YTextCodec::WriteLine(YTextWriter& writer, const YString& text) const
{
    YString copy(text);
    copy.Reserve(copy.GetLength() + 1);
    copy.Append(char16_t(10));
    Write(writer, copy);
}

const YTextCodec* YTextCodec::FromName(const YString& name)
{
    if (name.IsEmpty()) return &s_Ascii;
    if (IsName(name, "utf8") || IsName(name, "utf-8")) return &s_Utf8;
    if (IsName(name, "utf16") || IsName(name, "utf-16")) return &s_Utf16;
    if (const YTextCodec* codec = LookUpPage(name)) return codec;
    YString message("No codec found for encoding ");
    message.Append(name);
    message.Append(char16_t('.'));
    throw YException(message);
}

void YTextCodec::ClearNameMap()
{
    YLock lock(BuildLock());
    NameMap().Clear(true, true);
    s_NameMapBuilt.store(false, std::memory_order_release);
}

void YTextCodec::ReleaseReverseMaps()
{
    YLock lock(BuildLock());
    for (YCodePage& page : g_YCodePages)
    {
        delete page.fromUnicode;
        page.fromUnicode = nullptr;
    }
}

// ---- ASCII ----

YString YAsciiCodec::GetName() const { return YString("ascii"); }

YString YAsciiCodec::Decode(const YBuffer& bytes) const
{
    return DecodeBytes(bytes, [](uint8_t b) { return char16_t(b); });
}

YBuffer YAsciiCodec::Encode(const YString& text, bool terminate) const { return text.ToNarrowBytes(terminate); }

bool YAsciiCodec::ReadLine(YTextReader& reader, YString& line) const
{
    return ReadByteLine(reader, line, [](uint8_t b) { return char16_t(b); });
}

void YAsciiCodec::Write(YTextWriter& writer, const YString& text) const
{
    ForEachUnit(text, [&](char16_t unit) { writer.PutByte(uint8_t(unit)); });
}

// ---- UTF-8 ----

YString YUtf8Codec::GetName() const { return YString("utf8"); }

YString YUtf8Codec::Decode(const YBuffer& bytes) const
{
    const uint8_t* b = bytes.m_Data;
    const int64_t n = bytes.m_Size;
    YString out;
    if (n <= 0) return out;
    // Never more characters than bytes: a four-byte sequence gives two units.
    char16_t* d = out.GetWriteBuffer(StringRoom(n));
    int32_t length = 0;
    YUtf8Decoder decoder;
    for (int64_t i = 0; i < n; ++i)
    {
        if (b[i] == 0 && !decoder.IsPending()) break;
        length += decoder.Put(b[i], d + length);
    }
    out.SetLength(length);
    return out;
}

YBuffer YUtf8Codec::Encode(const YString& text, bool terminate) const { return ToUtf8(text, terminate); }

bool YUtf8Codec::ReadLine(YTextReader& reader, YString& line) const
{
    LineBlock block(line);
    YUtf8Decoder decoder;
    uint8_t byte;
    char16_t units[2];
    while (NextByte(reader, byte))
    {
        const int n = decoder.Put(byte, units);
        for (int k = 0; k < n; ++k)
        {
            const char16_t ch = units[k];
            if (ch == 0 || ch == 10) return block.EndOfLine();
            if (ch != 13 && ch != 0xFEFF) block.Add(ch);
        }
    }
    return block.Finish();
}

void YUtf8Codec::Write(YTextWriter& writer, const YString& text) const
{
    YUtf8Encoder encoder;
    uint8_t bytes[4];
    ForEachUnit(text, [&](char16_t unit) {
        const int n = encoder.Put(unit, bytes);
        for (int k = 0; k < n; ++k) writer.PutByte(bytes[k]);
    });
}

// ---- UTF-16 ----

YString YUtf16Codec::GetName() const { return YString("utf16"); }

YString YUtf16Codec::Decode(const YBuffer& bytes) const
{
    const uint8_t* b = bytes.m_Data;
    int64_t end = 0;
    while (end < bytes.m_Size / 2 && (b[2 * end] | b[2 * end + 1]) != 0) ++end;
    const int32_t length = StringRoom(end);
    YString out;
    if (length == 0) return out;
    char16_t* d = out.GetWriteBuffer(length);
    for (int32_t i = 0; i < length; ++i) d[i] = char16_t(b[2 * i] | (b[2 * i + 1] << 8));
    out.SetLength(length);
    return out;
}

YBuffer YUtf16Codec::Encode(const YString& text, bool terminate) const
{
    YBuffer out;
    const int64_t units = int64_t(text.GetLength()) + (terminate ? 1 : 0);
    uint8_t* d = Allocate(out, 2 * units);
    int64_t n = 0;
    ForEachUnit(text, [&](char16_t unit) {
        d[n++] = uint8_t(unit);
        d[n++] = uint8_t(unit >> 8);
    });
    if (terminate) d[n++] = 0, d[n++] = 0;
    return out;
}

void YUtf16Codec::ReadHeader(YStream& stream) const
{
    uint8_t first = 0, second = 0;
    if (stream.Read(&first, 1) < 1) YStream::ThrowReadError();
    if (stream.Read(&second, 1) < 1) YStream::ThrowReadError();
    if (first != 0xFF || second != 0xFE) throw YException(YString("Invalid UTF8 header."));
}

void YUtf16Codec::WriteHeader(YStream& stream) const
{
    const uint8_t first = 0xFF, second = 0xFE;
    stream.Write(&first, 1);
    stream.Write(&second, 1);
}

bool YUtf16Codec::ReadLine(YTextReader& reader, YString& line) const
{
    LineBlock block(line);
    for (;;)
    {
        // A short Read may deliver a single byte: keep reading until a whole unit is there.
        while (reader.m_Count - reader.m_Position < 2)
            if (!reader.Refill()) return block.Finish();
        const uint8_t* b = reader.m_Buffer + reader.m_Position;
        const char16_t ch = char16_t(b[0] | (b[1] << 8));
        reader.m_Position += 2;
        if (ch == 0 || ch == 10) return block.EndOfLine();
        if (ch != 13) block.Add(ch);
    }
}

void YUtf16Codec::Write(YTextWriter& writer, const YString& text) const
{
    ForEachUnit(text, [&](char16_t unit) { writer.PutUnit(uint8_t(unit), uint8_t(unit >> 8)); });
}

// ---- code pages ----

YString YCodePageCodec::GetName() const
{
    YString name;
    name.SetLiteral(m_Page->names[0]);
    return name;
}

YString YCodePageCodec::Decode(const YBuffer& bytes) const
{
    const char16_t* table = m_Page->toUnicode;
    return DecodeBytes(bytes, [table](uint8_t b) { return b < 128 ? char16_t(b) : table[b - 128]; });
}

YBuffer YCodePageCodec::Encode(const YString& text, bool terminate) const
{
    YBuffer out;
    uint8_t* d = Allocate(out, int64_t(text.GetLength()) + 1);
    int64_t n = 0;
    const YCharByteMap& map = ReverseMap(*m_Page);
    ForEachUnit(text, [&](char16_t unit) {
        if (unit < 128)
            d[n++] = uint8_t(unit);
        else if (const int32_t byte = FindByte(map, unit); byte >= 0)
            d[n++] = uint8_t(byte);
    });
    if (terminate) d[n++] = 0;
    out.Resize(n);
    return out;
}

bool YCodePageCodec::ReadLine(YTextReader& reader, YString& line) const
{
    const char16_t* table = m_Page->toUnicode;
    return ReadByteLine(reader, line, [table](uint8_t b) { return b < 128 ? char16_t(b) : table[b - 128]; });
}

void YCodePageCodec::Write(YTextWriter& writer, const YString& text) const
{
    const YCharByteMap& map = ReverseMap(*m_Page);
    ForEachUnit(text, [&](char16_t unit) {
        if (unit < 128)
            writer.PutByte(uint8_t(unit));
        else if (const int32_t byte = FindByte(map, unit); byte >= 0)
            writer.PutByte(uint8_t(byte));
    });
}
