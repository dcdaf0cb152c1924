// The framework's YIMG container: a 36-byte header, then zlib pixels (kind 0), a JPEG stream
// (kind 1), or a JPEG stream and a zlib alpha plane (kind 2) whose frames after the first may be
// stored as differences to the first. The frame-strip delta decoders live here too.
#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "core/YStream.h"
#include "core/YZLibStream.h"
#include "graphics/YBitmap.h"
#include "io/YSizeStream.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int32_t kHeaderSize = 36;
constexpr int32_t kMaxSide = 262144;
constexpr int64_t kChunk = 4096;
constexpr uint8_t kDeltaBias = 128;
// Deflate packs at most about 1032 bytes into one; with room for the stream's own framing, no
// zlib stream shorter than its inflated size / kMaxInflateRatio can fill it.
constexpr int64_t kMaxInflateRatio = 1100;
enum Kind : int32_t { kLossless = 0, kJpeg = 1, kJpegWithAlpha = 2 };

struct YimgHeader
{
    int32_t width, height, frameRows, kind, dataSize, alphaSize;
};

int32_t Int32At(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

[[noreturn]] void ThrowCorrupt() { throw YException(YString("YIMG file is corrupt.")); }

YimgHeader ReadHeader(YStream& stream)
{
    uint8_t h[kHeaderSize];
    if (stream.Read(h, kHeaderSize) != kHeaderSize) YStream::ThrowReadError();
    if (std::memcmp(h, "YIMG", 4) != 0) ThrowCorrupt();
    YimgHeader t{Int32At(h + 4), Int32At(h + 8), Int32At(h + 12), Int32At(h + 16), Int32At(h + 20), Int32At(h + 24)};
    if (t.width < 0 || t.width > kMaxSide || t.height < 0 || t.height > kMaxSide) ThrowCorrupt();
    return t;
}

// Alpha values from n on become (stored + value at (i mod n) + 128) mod 256; n < 1 decodes nothing.
void DecodeFirstFrameAlpha(uint32_t* pixels, int64_t total, int64_t n)
{
    if (n < 1 || n >= total) return;
    for (int64_t i = n; i < total; ++i)
    {
        const uint8_t stored = uint8_t(pixels[i] >> 24);
        const uint8_t reference = uint8_t(pixels[i % n] >> 24);
        const uint8_t value = uint8_t(stored + reference + kDeltaBias);
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | uint32_t(value) << 24;
    }
}

// Reads one alpha byte a pixel, in row order, in pieces of at most kChunk bytes.
void ReadAlphaPlane(YStream& stream, uint32_t* pixels, int64_t count)
{
    uint8_t chunk[kChunk];
    for (int64_t done = 0; done < count;)
    {
        const int64_t n = std::min(kChunk, count - done);
        if (stream.Read(chunk, n) != n) YStream::ThrowReadError();
        for (int64_t i = 0; i < n; ++i) pixels[done + i] = (pixels[done + i] & 0x00FFFFFFu) | uint32_t(chunk[i]) << 24;
        done += n;
    }
}

// Runs read on an inflater over the compressed data. A compressed part that is missing
// altogether (the data ends where it should begin) is a short read of the file, not damaged zlib.
template <class Read>
void ReadInflated(YStream& compressed, Read read)
{
    YZLibStream inflater;
    inflater.Attach(&compressed, false, 0);
    try
    {
        read(inflater);
    }
    catch (const YException&)
    {
        if (inflater.GetPosition() == 0 && compressed.IsEnd()) YStream::ThrowReadError();
        throw;
    }
}

// Reads what is left of a window, so that the stream below stands at its end.
void DrainWindow(YStream& window)
{
    uint8_t chunk[kChunk];
    while (window.Read(chunk, kChunk) > 0)
    {
    }
}
}  // namespace

void YBitmap::ReadYIMGSize(YStream& stream)
{
    const YimgHeader t = ReadHeader(stream);
    SetDeclaredSize(t.width, t.height);
}

void YBitmap::SetDeclaredSize(int32_t width, int32_t height)
{
    Free();
    m_Width = width;
    m_Height = height;
}

void YBitmap::LoadYIMG(YStream& stream)
{
    const YimgHeader t = ReadHeader(stream);
    switch (t.kind)
    {
    case kLossless:
    {
        Free();
        const int64_t bytes = int64_t(t.width) * t.height * 4;
        // Pixels the rest of the file cannot hold even at deflate's best are refused before the
        // bitmap is allocated.
        CheckSize(t.width, t.height);
        const int64_t left = stream.GetBytesLeft();
        if (left >= 0 && left < bytes / kMaxInflateRatio) YStream::ThrowReadError();
        SetSize(t.width, t.height);
        if (IsEmpty()) return;
        ReadInflated(stream, [&](YStream& in) {
            if (in.Read(GetPixels(), bytes) != bytes) YStream::ThrowReadError();
        });
        break;
    }
    case kJpeg:
        LoadJPEG(stream);
        break;
    case kJpegWithAlpha:
    {
        if (t.dataSize < 0 || t.alphaSize < 0) ThrowCorrupt();
        YSizeStream colour;
        colour.Attach(&stream, t.dataSize, false, false);
        LoadJPEG(colour);
        // The alpha plane and its frames follow the header's size; a colour part of another
        // size cannot belong to them.
        if (GetWidth() != t.width || GetHeight() != t.height) ThrowCorrupt();
        DrainWindow(colour);
        colour.Release();
        YSizeStream alphaWindow;
        alphaWindow.Attach(&stream, t.alphaSize, false, false);
        const int64_t total = int64_t(t.width) * t.height;
        ReadInflated(alphaWindow, [&](YStream& in) { ReadAlphaPlane(in, GetPixels(), total); });
        if (t.frameRows > 0) DecodeFirstFrameAlpha(GetPixels(), total, int64_t(t.frameRows) * t.width);
        break;
    }
    default:
        throw YException(YString("Unknown YIMG file type. Please update the software."));
    }
    MarkChanged();
}

void YBitmap::ReadFrameDeltaAlpha(YStream& stream, int32_t frameRows)
{
    ExpandPalette();
    if (IsEmpty()) return;
    const int64_t total = int64_t(m_Width) * m_Height;
    ReadAlphaPlane(stream, m_Pixels, total);
    if (frameRows < m_Height) DecodeFirstFrameAlpha(m_Pixels, total, int64_t(frameRows) * m_Width);
    MarkChanged();
}

void YBitmap::DecodeFrameDeltas(int32_t frameRows)
{
    ExpandPalette();
    if (IsEmpty() || frameRows < 1) return;
    const int64_t count = int64_t(m_Width) * m_Height;
    const int64_t d = int64_t(frameRows) * m_Width;
    auto* bytes = reinterpret_cast<uint8_t*>(m_Pixels);
    for (int64_t k = 0; k + d < count; ++k)
        for (int c = 0; c < 4; ++c)
            bytes[(k + d) * 4 + c] = uint8_t(bytes[(k + d) * 4 + c] + bytes[k * 4 + c] + kDeltaBias);
    MarkChanged();
}

void YBitmap::LoadYIMGFromMemory(const void* data, int64_t size)
{
    YMemoryStream stream;
    stream.Attach(const_cast<void*>(data), size);  // only read
    LoadYIMG(stream);
}
