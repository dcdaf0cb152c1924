#include "graphics/YAlphaMask.h"

#include "core/YException.h"
#include "core/YMemoryStream.h"
#include "core/YStream.h"
#include "core/YZLibStream.h"
#include "graphics/YBitmap.h"
#include "graphics/YBlendOperators.h"
#include "graphics/YStretchGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr char kMagic[4] = {'M', 'A', 'S', 'K'};
constexpr size_t kFirstReadPiece = 64 * 1024;

void ReadExactly(YStream& stream, void* buffer, int64_t n)
{
    if (stream.Read(buffer, n) != n) YStream::ThrowReadError();
}

int32_t ReadInt32(YStream& stream)
{
    uint8_t b[4];
    ReadExactly(stream, b, 4);
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

[[noreturn]] void ThrowInvalidStream() { throw YException(YString("Alphamask stream content is invalid.")); }
}  // namespace

YAlphaMask::YAlphaMask() = default;

YAlphaMask::~YAlphaMask() { Free(); }

void YAlphaMask::TakeData(std::unique_ptr<uint8_t[]> data, int32_t width, int32_t height)
{
    Free();
    m_Data = std::move(data);
    m_Width = width;
    m_Height = height;
    SetFullClip();
}

void YAlphaMask::SetSize(int32_t width, int32_t height)
{
    Free();
    if (width <= 0 || height <= 0) return;
    CheckSize(width, height);
    TakeData(std::unique_ptr<uint8_t[]>(new uint8_t[size_t(width) * size_t(height)]), width, height);
}

void YAlphaMask::Fill(uint8_t value)
{
    if (m_Data) std::memset(m_Data.get(), value, size_t(m_Width) * size_t(m_Height));
    m_ColoredBitmap.reset();
    m_Spans.reset();
}

void YAlphaMask::Free()
{
    m_Data.reset();
    m_Spans.reset();
    m_ColoredBitmap.reset();
    ReleaseTexture();
    ClearGeometry();
}

void YAlphaMask::SetSpans(std::vector<YMaskSpan> spans)
{
    m_Spans = std::make_unique<std::vector<YMaskSpan>>(std::move(spans));
}

void YAlphaMask::LoadFromStream(YStream& stream)
{
    char magic[4];
    ReadExactly(stream, magic, 4);
    if (std::memcmp(magic, kMagic, 4) != 0) ThrowInvalidStream();
    const int32_t width = ReadInt32(stream), height = ReadInt32(stream);
    ReadInt32(stream);  // reserved
    ReadInt32(stream);  // reserved
    if (width < 0 || height < 0 || !IsWithinPixelCap(width, height)) ThrowInvalidStream();
    // The bytes are read into fresh memory first, so that a short stream leaves the mask as it
    // was, and in growing pieces, so that a header claiming millions of pixels costs memory only
    // as far as the stream really holds them.
    const size_t n = size_t(width) * size_t(height);
    std::vector<uint8_t> bytes;
    while (bytes.size() < n)
    {
        const size_t piece = std::min(n - bytes.size(), std::max<size_t>(bytes.size(), kFirstReadPiece));
        bytes.resize(bytes.size() + piece);
        ReadExactly(stream, bytes.data() + bytes.size() - piece, int64_t(piece));
    }
    if (n == 0)
    {
        // A side of 0 is an empty mask, 0 x 0, not a mask 0 pixels wide and millions high.
        Free();
        return;
    }
    std::unique_ptr<uint8_t[]> data(new uint8_t[n]);
    std::memcpy(data.get(), bytes.data(), n);
    TakeData(std::move(data), width, height);
}

void YAlphaMask::Load(const void* data, int64_t count, bool compressed)
{
    if (compressed)
    {
        try
        {
            YMemoryStream memory;
            memory.Attach(const_cast<void*>(data), count);
            YZLibStream inflate;
            inflate.Attach(&memory, false, 100);
            LoadFromStream(inflate);
            return;
        }
        catch (const YException&)
        {
            // Not compressed after all: read the bytes as they are.
        }
    }
    YMemoryStream memory;
    memory.Attach(const_cast<void*>(data), count);
    LoadFromStream(memory);
}

void YAlphaMask::ResampleFrom(const YAlphaMask& source, int32_t width, int32_t height, int32_t quality)
{
    SetSize(width, height);
    if (IsEmpty()) return;
    std::memset(m_Data.get(), 0, size_t(width) * size_t(height));
    YRect dest{0, 0, width - 1, height - 1};
    const int32_t sampling = source.m_Width < width && quality < YBitmap::kBicubic ? YBitmap::kBilinear : quality;
    StretchFrom(dest, source, 0.0f, 0.0f, float(source.m_Width - 1), float(source.m_Height - 1), 255, sampling);
    MarkChanged();
}

void YAlphaMask::Resize(int32_t width, int32_t height, int32_t quality)
{
    if (width == m_Width && height == m_Height) return;
    YAlphaMask temp;
    temp.ResampleFrom(*this, width, height, quality);
    TakeData(std::move(temp.m_Data), temp.m_Width, temp.m_Height);
    temp.ClearGeometry();
    MarkChanged();
}

YBitmap* YAlphaMask::GetColoredBitmap(YColor color)
{
    if (m_ColoredBitmap && m_ColoredBitmapColor == color.ToARGB()) return m_ColoredBitmap.get();
    auto bitmap = YBitmap::CreateWithSize(m_Width, m_Height);
    const uint32_t rgb = color.ToARGB() & 0x00FFFFFFu;
    const size_t n = size_t(std::max(m_Width, 0)) * size_t(std::max(m_Height, 0));
    for (size_t i = 0; i < n && bitmap->GetPixels(); ++i)
        bitmap->GetPixels()[i] = rgb | YBlend::Weight(color.m_Alpha, m_Data[i]) << 24;
    m_ColoredBitmap = std::move(bitmap);
    m_ColoredBitmapColor = color.ToARGB();
    return m_ColoredBitmap.get();
}

void YAlphaMask::PaintDisc(YPoint centre, int32_t radius, uint8_t strength)
{
    const int32_t cx = centre.x, cy = centre.y, r = radius;
    if (!m_Data || cx + r < m_Clip.left || cx - r > m_Clip.right || cy + r < m_Clip.top || cy - r > m_Clip.bottom) return;
    const int32_t firstRow = std::max(-r, m_Clip.top - cy), lastRow = std::min(r, m_Clip.bottom - cy);
    const uint32_t inner = YBlend::Weight(strength, 255);
    auto edge = [&](int32_t j, int32_t i) {
        const float c = std::min(1.0f, float(r + 1) - std::sqrt(float(i * i + j * j)));
        const int32_t n = int32_t(std::lrint(std::max(c, 0.0f) * 255.0f));
        return uint8_t(YBlend::Weight(strength, uint32_t(n & 255)));
    };
    for (int32_t i = firstRow; i <= lastRow; ++i)
    {
        const float arg = float(r) * float(r) - (float(std::abs(i)) - 0.5f) * (float(std::abs(i)) - 0.5f);
        if (arg < 0) continue;
        const int32_t w = int32_t(std::sqrt(arg) + 0.5f);
        const int32_t first = std::max(-w, m_Clip.left - cx), last = std::min(w, m_Clip.right - cx);
        if (last < first) continue;
        uint8_t* row = Row(cy + i);
        const bool edgeRow = (i == firstRow && i < 0) || i == lastRow;
        for (int32_t j = first; j <= last; ++j)
            row[cx + j] = edgeRow || j == first || j == last ? edge(j, i) : uint8_t(inner);
    }
}

void YAlphaMask::StretchFrom(YRect& dest, const YAlphaMask& source, float sx0, float sy0, float sx1, float sy1,
                             uint8_t alpha, int32_t sampling)
{
    YStretchGeometry g;
    if (!m_Data || !source.m_Data || !g.Clip(dest, m_Clip, source.m_Width, source.m_Height, sx0, sy0, sx1, sy1)) return;
    dest = g.dest;
    const int32_t sw = source.m_Width, sh = source.m_Height;
    const bool nearest = sampling == YBitmap::kNearest || sw == 1 || sh == 1;
    for (int32_t y = dest.top; y <= dest.bottom; ++y)
    {
        const float v = g.V(y);
        uint8_t* out = Row(y);
        for (int32_t x = dest.left; x <= dest.right; ++x)
        {
            const float u = g.U(x);
            uint32_t value;
            if (nearest)
                value = source.Row(YNearestIndex(v, sh))[YNearestIndex(u, sw)];
            else
            {
                const int32_t i = std::clamp(int32_t(u), 0, sw - 2), j = std::clamp(int32_t(v), 0, sh - 2);
                const float a = u - float(i);
                const uint8_t* r0 = source.Row(j);
                const uint8_t* r1 = source.Row(j + 1);
                const uint8_t top = uint8_t(int32_t((1 - a) * r0[i] + a * r0[i + 1]));
                const uint8_t bottom = uint8_t(int32_t((1 - a) * r1[i] + a * r1[i + 1]));
                value = uint8_t(int32_t(float(top) + float(bottom - top) * (v - float(j))));
            }
            out[x] = uint8_t(YBlend::Weight(value, alpha));
        }
    }
}

void YAlphaMask::AddMask(YRect& dest, const YAlphaMask& source, int32_t sx, int32_t sy, uint8_t alpha, bool invert)
{
    YPoint origin{sx, sy};
    if (!m_Data || !source.m_Data || ClipBlit(dest, source, origin)) return;
    auto add = [&](int32_t x, int32_t y, uint32_t s) {
        uint8_t& d = Row(y)[x];
        d = uint8_t(std::min<uint32_t>(255, d + YBlend::Weight(alpha, s)));
    };
    if (!invert && source.m_Spans)
    {
        source.ForEachSpanPixel(dest, origin, add);
        return;
    }
    for (int32_t y = dest.top; y <= dest.bottom; ++y)
    {
        const uint8_t* src = source.Row(origin.y + y - dest.top) + origin.x - dest.left;
        for (int32_t x = dest.left; x <= dest.right; ++x) add(x, y, invert ? 255 - src[x] : src[x]);
    }
}
