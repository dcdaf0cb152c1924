// TGA decoding, and the entry points that load image files by type.
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YStream.h"
#include "graphics/YBitmap.h"
#include "io/YFile.h"
#include "io/YFileStream.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int32_t kHeaderSize = 18;
constexpr uint8_t kRunLengthType = 0x08;    // image type bit: run-length encoded
constexpr uint8_t kTopDownOrigin = 0x20;    // descriptor bit: first stored row is the top one
constexpr uint8_t kRunPacket = 0x80;        // packet header bit: a run of one value
constexpr uint8_t kPacketCount = 0x7F;      // packet header: count - 1
constexpr int32_t kMaxColorMapLength = 256;
constexpr int64_t kChunk = 4096;
constexpr uint16_t kAlphaBit16 = 0x8000;    // 1-5-5-5 pixels: the attribute bit, alpha 128
constexpr uint8_t kAlpha16 = 128;

[[noreturn]] void ThrowHeader(const char* what)
{
    throw YException(YString::FromCString(what), YException::kIOError);
}
[[noreturn]] void ThrowCorrupt() { throw YException(YString("TGA image file is corrupt.")); }

void ReadExact(YStream& stream, void* buffer, int64_t n)
{
    if (stream.Read(buffer, n) != n) YStream::ThrowReadError();
}
void ReadBulk(YStream& stream, void* buffer, int64_t n)
{
    if (stream.Read(buffer, n) != n) ThrowCorrupt();
}
uint8_t ReadByte(YStream& stream)
{
    uint8_t b = 0;
    ReadExact(stream, &b, 1);
    return b;
}

// One true-colour or grey pixel of the given depth as the bitmap's word; 0 for other depths.
uint32_t ReadTruePixel(YStream& stream, int32_t depth)
{
    uint8_t b[4] = {0, 0, 0, 0};
    switch (depth)
    {
    case 32:
        ReadExact(stream, b, 4);
        return uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
    case 24:
        ReadExact(stream, b, 3);
        return 0xFF000000u | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
    case 16:
    {
        ReadExact(stream, b, 2);
        const uint16_t c = uint16_t(b[0] | b[1] << 8);
        const uint32_t blue = (c & 31u) << 3, green = ((c >> 5) & 31u) << 3, red = ((c >> 10) & 31u) << 3;
        const uint32_t alpha = (c & kAlphaBit16) ? kAlpha16 : 0;
        return alpha << 24 | red << 16 | green << 8 | blue;
    }
    default:
        ReadExact(stream, b, 1);
        return 0xFF000000u | uint32_t(b[0]) * 0x010101u;
    }
}

// Run-length packets into `count` values; a packet that would pass the last value stops there
// (the rest of its values are neither read nor stored).
template <class T, class ReadValue>
void DecodeRunLength(YStream& stream, T* out, int64_t count, ReadValue readValue)
{
    int64_t done = 0;
    while (done < count)
    {
        const uint8_t header = ReadByte(stream);
        const int64_t n = std::min<int64_t>((header & kPacketCount) + 1, count - done);
        if (header & kRunPacket)
        {
            const T value = readValue();
            std::fill(out + done, out + done + n, value);
        }
        else
        {
            for (int64_t i = 0; i < n; ++i) out[done + i] = readValue();
        }
        done += n;
    }
}

// Refuses, before the bitmap is allocated, pixel data that the stream cannot hold: count values
// of valueBytes each take that many bytes raw, and at least one header and one value per packet
// of up to 128 run-length encoded. The message is the one the decoding loop would end with.
void CheckPixelDataPresent(YStream& stream, int64_t count, int64_t valueBytes, bool runLength, bool bulkRead)
{
    const int64_t available = stream.GetBytesLeft();
    if (available < 0) return;
    const int64_t packets = (count + kPacketCount) / (kPacketCount + 1);
    const int64_t needed = runLength ? packets * (1 + valueBytes) : count * valueBytes;
    if (available >= needed) return;
    if (bulkRead) ThrowCorrupt();
    YStream::ThrowReadError();
}

struct TgaHeader
{
    uint8_t idLength, colorMapType, imageType;
    int32_t colorMapLength, colorMapEntryBits, width, height, depth;
    uint8_t descriptor;
};

TgaHeader ReadHeader(YStream& stream)
{
    uint8_t h[kHeaderSize];
    if (stream.Read(h, kHeaderSize) != kHeaderSize) ThrowHeader("Invalid file contents. No TGA header present.");
    TgaHeader t;
    t.idLength = h[0];
    t.colorMapType = h[1];
    t.imageType = h[2];
    t.colorMapLength = h[5] | h[6] << 8;
    t.colorMapEntryBits = h[7];
    t.width = h[12] | h[13] << 8;
    t.height = h[14] | h[15] << 8;
    t.depth = h[16];
    t.descriptor = h[17];
    return t;
}

void ReadColorMap(YStream& stream, const TgaHeader& t, uint32_t* palette)
{
    std::fill(palette, palette + YBitmap::kPaletteEntries, 0xFFFFFFFFu);
    for (int32_t i = 0; i < t.colorMapLength; ++i) palette[i] = ReadTruePixel(stream, t.colorMapEntryBits);
}

void LoadColorMapped(YBitmap& bitmap, YStream& stream, const TgaHeader& t, bool expand)
{
    // Entries must be whole colours of 3 or 4 bytes; other widths cannot be read as colours.
    if (t.colorMapLength > kMaxColorMapLength || (t.colorMapEntryBits != 24 && t.colorMapEntryBits != 32))
        ThrowHeader("Invalid file contents. Invalid TGA header.");
    if (t.width == 0 || t.height == 0) return;
    uint32_t palette[YBitmap::kPaletteEntries];
    ReadColorMap(stream, t, palette);
    const int64_t count = int64_t(t.width) * t.height;
    const bool runLength = t.imageType & kRunLengthType;
    CheckPixelDataPresent(stream, count, 1, runLength, !runLength);
    if (expand)
    {
        bitmap.SetSize(t.width, t.height);
        uint32_t* pixels = bitmap.GetPixels();
        if (runLength)
        {
            DecodeRunLength(stream, pixels, count, [&] { return palette[ReadByte(stream)]; });
            return;
        }
        uint8_t chunk[kChunk];
        for (int64_t done = 0; done < count;)
        {
            const int64_t n = std::min(kChunk, count - done);
            ReadBulk(stream, chunk, n);
            for (int64_t i = 0; i < n; ++i) pixels[done + i] = palette[chunk[i]];
            done += n;
        }
        return;
    }
    bitmap.SetSizeSystemPalette(t.width, t.height, reinterpret_cast<const uint8_t*>(palette));
    uint8_t* indices = bitmap.GetIndices();
    if (runLength)
        DecodeRunLength(stream, indices, count, [&] { return ReadByte(stream); });
    else
        ReadBulk(stream, indices, count);
}

void LoadTrueColor(YBitmap& bitmap, YStream& stream, const TgaHeader& t)
{
    if (t.width == 0 || t.height == 0) return;
    const bool known = t.depth == 32 || t.depth == 24 || t.depth == 16 || t.depth == 8;
    const int64_t count = int64_t(t.width) * t.height;
    const bool runLength = t.imageType & kRunLengthType;
    // A depth that is not decoded still claims its bytes (at least one a pixel): a header that
    // the file cannot back allocates nothing.
    const int64_t valueBytes = known ? t.depth / 8 : std::max(1, (t.depth + 7) / 8);
    CheckPixelDataPresent(stream, count, valueBytes, runLength, !known || (!runLength && t.depth == 32));
    bitmap.SetSize(t.width, t.height);
    if (!known) return;
    uint32_t* pixels = bitmap.GetPixels();
    if (runLength)
        DecodeRunLength(stream, pixels, count, [&] { return ReadTruePixel(stream, t.depth); });
    else if (t.depth == 32)
        ReadBulk(stream, pixels, count * 4);
    else
        for (int64_t i = 0; i < count; ++i) pixels[i] = ReadTruePixel(stream, t.depth);
}

YString ExtensionOf(const YString& path)
{
    int32_t start = 0;
    for (int32_t i = path.GetLength() - 1; i >= 0; --i)
        if (path[i] == '\\' || path[i] == '/')
        {
            start = i + 1;
            break;
        }
    for (int32_t i = path.GetLength() - 1; i >= start; --i)
        if (path[i] == '.') return path.Mid(i + 1, path.GetLength() - i - 1);
    return YString();
}

bool IsExtension(const YString& extension, const YString& name) { return extension.CompareNoCase(name) == 0; }
}  // namespace

void YBitmap::LoadTGA(YStream& stream, bool expandPalette)
{
    Free();
    const TgaHeader t = ReadHeader(stream);
    stream.Seek(t.idLength, YStream::kFromCurrent);
    if (t.colorMapType != 0)
        LoadColorMapped(*this, stream, t, expandPalette);
    else
        LoadTrueColor(*this, stream, t);
    if (!(t.descriptor & kTopDownOrigin)) FlipVertical();
    SetClipRect(YRect{0, 0, GetWidth() - 1, GetHeight() - 1});
    MarkChanged();
}

void YBitmap::LoadPNGFile(const YString& path)
{
    YFileStream file(path, YFileStream::kRead);
    LoadFromPNGStream(file);
}

void YBitmap::SaveToPNGFile(const YString& path)
{
    const YString folder = YFile::GetDirectory(path);
    if (folder.GetLength() > 0 && !YFile::DirectoryExists(folder)) YFile::CreatePath(folder);
    YFileStream file(path, YFileStream::kWrite | YFileStream::kCreate);
    SaveToPNGStream(file);
}

void YBitmap::LoadImageFile(const YString& path)
{
    const YString extension = ExtensionOf(path);
    auto attempt = [&](auto decode) {
        try
        {
            YFileStream file(path, YFileStream::kRead);
            decode(file);
            return true;
        }
        catch (const YException&)
        {
            return false;
        }
    };
    if (IsExtension(extension, "png") && attempt([&](YStream& s) { LoadFromPNGStream(s); })) return;
    if (IsExtension(extension, "yimg") && attempt([&](YStream& s) { LoadYIMG(s); })) return;
    if ((IsExtension(extension, "jpg") || IsExtension(extension, "jpeg")) && attempt([&](YStream& s) { LoadJPEG(s); }))
        return;
    if (attempt([&](YStream& s) { LoadTGA(s, false); })) return;
    throw YException(YFormat(YString("Could not load image \"{0}\".")).AddString(path));
}
