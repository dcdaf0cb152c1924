// Storage, whole-image fills, clipping, samplers and the rectangle copies and filters of YBitmap.
#include "graphics/YBitmap.h"

#include "graphics/YBitmapPaletteBlock.h"

#include "graphics/YBlendOperators.h"
#include "graphics/YGdi.h"
#include "graphics/YStretchGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>


YBitmap::YBitmap() = default;

YBitmap::YBitmap(const YBitmap& source) : YBitmapBase() { CopyContents(source); }

YBitmap::~YBitmap() { Free(); }

std::unique_ptr<YBitmap> YBitmap::CreateWithSize(int32_t width, int32_t height)
{
    auto bitmap = std::make_unique<YBitmap>();
    bitmap->SetSize(width, height);
    return bitmap;
}

uint32_t* YBitmap::GetPalette() { return m_PaletteBlock ? m_PaletteBlock->palette : nullptr; }
const uint32_t* YBitmap::GetPalette() const { return m_PaletteBlock ? m_PaletteBlock->palette : nullptr; }
uint8_t* YBitmap::GetIndices() { return m_PaletteBlock ? m_PaletteBlock->indices : nullptr; }
const uint8_t* YBitmap::GetIndices() const { return m_PaletteBlock ? m_PaletteBlock->indices : nullptr; }

void YBitmap::Allocate32(int32_t width, int32_t height)
{
    CheckSize(width, height);
    m_OwnedPixels.reset(new uint32_t[size_t(width) * size_t(height)]);
    m_Pixels = m_OwnedPixels.get();
    m_Width = width;
    m_Height = height;
    SetFullClip();
}

void YBitmap::AllocatePalette(int32_t width, int32_t height, bool ownIndexPlane)
{
    CheckSize(width, height);
    auto block = std::make_unique<PaletteBlock>();
    if (ownIndexPlane)
    {
        block->ownIndices.reset(new uint8_t[size_t(width) * size_t(height)]);
        block->indices = block->ownIndices.get();
    }
    m_PaletteBlock = std::move(block);
    m_IsPalette = true;
    m_Width = width;
    m_Height = height;
    SetFullClip();
}

void YBitmap::SetSize(int32_t width, int32_t height)
{
    if (width == m_Width && height == m_Height && !m_IsPalette && m_Pixels)
    {
        MarkChanged();
        return;
    }
    Free();
    if (width <= 0 || height <= 0) return;
    Allocate32(width, height);
    std::memset(m_Pixels, 0xFF, size_t(width) * size_t(height) * 4);
    MarkChanged();
}

void YBitmap::SetSizePalette(int32_t width, int32_t height)
{
    if (width == m_Width && height == m_Height && m_IsPalette)
    {
        MarkChanged();
        return;
    }
    Free();
    if (width <= 0 || height <= 0) return;
    AllocatePalette(width, height, true);
    MarkChanged();
}

void YBitmap::Free()
{
    m_SystemBitmapWithAlpha.reset();
    // A direct-access system bitmap owns the 32-bit pixels: deleting it releases them.
    m_SystemBitmap.reset();
    ReleaseTexture();
    m_OwnedPixels.reset();
    m_PaletteBlock.reset();
    m_Pixels = nullptr;
    m_IsPalette = false;
    ClearGeometry();
}

void YBitmap::CopyFrom(const YBitmap& source)
{
    if (&source == this) return;
    Free();
    CopyContents(source);
}

void YBitmap::CopyContents(const YBitmap& source)
{
    if (source.IsEmpty()) return;
    const size_t n = size_t(source.m_Width) * size_t(source.m_Height);
    if (source.m_IsPalette)
    {
        AllocatePalette(source.m_Width, source.m_Height, true);
        std::memcpy(m_PaletteBlock->palette, source.m_PaletteBlock->palette, kPaletteBytes);
        if (source.m_PaletteBlock->indices) std::memcpy(m_PaletteBlock->indices, source.m_PaletteBlock->indices, n);
    }
    else
    {
        Allocate32(source.m_Width, source.m_Height);
        std::memcpy(m_Pixels, source.m_Pixels, n * 4);
    }
    MarkChanged();
}

void YBitmap::SwapIn(YBitmap& temp)
{
    Free();
    m_Width = temp.m_Width;
    m_Height = temp.m_Height;
    m_IsPalette = temp.m_IsPalette;
    m_Pixels = temp.m_Pixels;
    m_OwnedPixels = std::move(temp.m_OwnedPixels);
    m_PaletteBlock = std::move(temp.m_PaletteBlock);
    m_SystemBitmap = std::move(temp.m_SystemBitmap);
    m_SystemBitmapWithAlpha = std::move(temp.m_SystemBitmapWithAlpha);
    temp.m_Pixels = nullptr;
    temp.m_IsPalette = false;
    temp.ClearGeometry();
    SetFullClip();
}

size_t YBitmap::ColorWords(uint32_t*& words)
{
    words = m_IsPalette ? m_PaletteBlock->palette : m_Pixels;
    return m_IsPalette ? kPaletteEntries : (m_Pixels ? size_t(m_Width) * size_t(m_Height) : 0);
}

void YBitmap::Fill(YColor color)
{
    uint32_t* p = nullptr;
    const size_t n = ColorWords(p);
    std::fill_n(p, n, color.ToARGB());
    MarkChanged();
}

void YBitmap::SetAlpha(uint8_t alpha)
{
    uint32_t* p = nullptr;
    const size_t n = ColorWords(p);
    for (size_t i = 0; i < n; ++i) p[i] = (p[i] & 0x00FFFFFFu) | uint32_t(alpha) << 24;
    MarkChanged();
}

void YBitmap::SetClipRect(YRect rect)
{
    if (m_SystemBitmap) m_SystemBitmap->SetClipRect(rect);
    m_Clip = {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, m_Width - 1),
              std::min(rect.bottom, m_Height - 1)};
}

// ---- samplers ----

namespace
{
uint32_t MixWord(uint32_t a, uint32_t b, uint32_t w)
{
    if (w == 0) return a;
    if (w == 255) return b;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= (((cb * w + ca * (255 - w)) >> 8) & 0xFF) << shift;
    }
    return out;
}

int32_t BilinearBase(float v, int32_t n)
{
    const int32_t i = int32_t(v);
    if (i < 0) return 0;
    return n >= 2 ? std::min(i, n - 2) : 0;
}

float CatmullRom(float p0, float p1, float p2, float p3, float t)
{
    return p1 + 0.5f * t * (p2 - p0) + t * t * (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) +
           t * t * t * (1.5f * (p1 - p2) + 0.5f * (p3 - p0));
}

uint32_t CubicWord(const uint32_t p[4], float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float v = CatmullRom(float((p[0] >> shift) & 0xFF), float((p[1] >> shift) & 0xFF),
                                   float((p[2] >> shift) & 0xFF), float((p[3] >> shift) & 0xFF), t);
        out |= uint32_t(std::clamp(v, 0.0f, 255.0f)) << shift;
    }
    return out;
}
}  // namespace

YColor YBitmap::GetPixelBilinear(float x, float y) const
{
    const int32_t ix = BilinearBase(x, m_Width), iy = BilinearBase(y, m_Height);
    const uint32_t wx = uint8_t(std::lrint(255.0f * (x - float(ix))));
    const uint32_t wy = uint8_t(std::lrint(255.0f * (y - float(iy))));
    const uint32_t* r0 = Row(iy);
    const uint32_t* r1 = m_Height >= 2 ? Row(iy + 1) : r0;
    const uint32_t top = m_Width >= 2 ? MixWord(r0[ix], r0[ix + 1], wx) : r0[0];
    const uint32_t bottom = m_Width >= 2 ? MixWord(r1[ix], r1[ix + 1], wx) : r1[0];
    return YColor::FromARGB(MixWord(top, bottom, wy));
}

YColor YBitmap::GetPixelBicubic(float x, float y) const
{
    const int32_t ix = int32_t(x), iy = int32_t(y);
    const float tx = std::clamp(x - float(ix), 0.0f, 1.0f), ty = std::clamp(y - float(iy), 0.0f, 1.0f);
    uint32_t rows[4];
    for (int j = 0; j < 4; ++j)
    {
        const uint32_t* row = Row(std::clamp(iy - 1 + j, 0, m_Height - 1));
        uint32_t p[4];
        for (int i = 0; i < 4; ++i) p[i] = row[std::clamp(ix - 1 + i, 0, m_Width - 1)];
        rows[j] = CubicWord(p, tx);
    }
    return YColor::FromARGB(CubicWord(rows, ty));
}

// ---- rectangles ----

void YBitmap::CopyRect(YRect& dest, const YBitmap& source, int32_t sx, int32_t sy)
{
    YPoint origin{sx, sy};
    if (!m_Pixels || !source.m_Pixels || ClipBlit(dest, source, origin)) return;
    for (int32_t y = dest.top; y <= dest.bottom; ++y)
        std::memcpy(Row(y) + dest.left, source.Row(origin.y + y - dest.top) + origin.x, size_t(dest.Width()) * 4);
    MarkChanged();
}

void YBitmap::FillRect(YRect& rect, YColor color)
{
    if (!m_Pixels || IntersectClip(rect)) return;
    const uint32_t value = color.ToARGB();
    for (int32_t y = rect.top; y <= rect.bottom; ++y) std::fill_n(Row(y) + rect.left, rect.Width(), value);
    MarkChanged();
}

void YBitmap::ChangeSaturation(int32_t offset, float factor)
{
    uint32_t* p = nullptr;
    const size_t n = ColorWords(p);
    for (size_t i = 0; i < n; ++i)
    {
        YColor c = YColor::FromARGB(p[i]);
        uint8_t h, s, v;
        c.ToHSV(h, s, v);
        c.FromHSV(h, uint8_t(std::clamp(offset + int32_t(float(s) * factor), 0, 255)), v);
        p[i] = c.ToARGB();
    }
    MarkChanged();
}

void YBitmap::InvertBrightness()
{
    uint32_t* p = nullptr;
    const size_t n = ColorWords(p);
    for (size_t i = 0; i < n; ++i)
    {
        YColor c = YColor::FromARGB(p[i]);
        const int32_t m = std::max({c.m_Red, c.m_Green, c.m_Blue});
        if (m == 0)
            c.m_Red = c.m_Green = c.m_Blue = 255;
        else
        {
            c.m_Red = uint8_t(c.m_Red * (255 - m) / m);
            c.m_Green = uint8_t(c.m_Green * (255 - m) / m);
            c.m_Blue = uint8_t(c.m_Blue * (255 - m) / m);
        }
        p[i] = c.ToARGB();
    }
    MarkChanged();
}
