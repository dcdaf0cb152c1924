// Whole-image transforms of YBitmap: palette expansion, flip, quarter turn, inversion, halving,
// resampling, colour bleeding, the rotated paint and the vertical span blend.
#include "graphics/YBitmap.h"

#include "graphics/YBlendOperators.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

void YBitmap::ExpandPalette()
{
    if (!m_IsPalette || IsEmpty()) return;
    YBitmap temp;
    temp.SetSize(m_Width, m_Height);
    const size_t n = size_t(m_Width) * size_t(m_Height);
    const uint8_t* indices = GetIndices();
    const uint32_t* palette = GetPalette();
    for (size_t i = 0; i < n; ++i) temp.m_Pixels[i] = palette[indices[i]];
    SwapIn(temp);
    MarkChanged();
}

void YBitmap::FlipVertical()
{
    if (!IsEmpty())
    {
        const size_t rowBytes = m_IsPalette ? size_t(m_Width) : size_t(m_Width) * 4;
        auto* base = m_IsPalette ? GetIndices() : reinterpret_cast<uint8_t*>(m_Pixels);
        for (int32_t i = 0; i < m_Height / 2; ++i)
            std::swap_ranges(base + rowBytes * size_t(i), base + rowBytes * size_t(i + 1),
                             base + rowBytes * size_t(m_Height - 1 - i));
    }
    MarkChanged();
}

void YBitmap::RotateClockwise()
{
    if (IsEmpty())
    {
        MarkChanged();
        return;
    }
    const int32_t w = m_Height, h = m_Width;  // the new size
    YBitmap temp;
    if (m_IsPalette)
    {
        temp.SetSizePalette(w, h);
        std::memcpy(temp.GetPalette(), GetPalette(), kPaletteBytes);
        const uint8_t* src = GetIndices();
        uint8_t* dst = temp.GetIndices();
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) dst[size_t(y) * w + x] = src[size_t(m_Height - 1 - x) * m_Width + y];
    }
    else
    {
        temp.SetSize(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) temp.Row(y)[x] = GetPixel(y, m_Height - 1 - x);
    }
    SwapIn(temp);
    MarkChanged();
}

void YBitmap::InvertColors()
{
    uint32_t* p = nullptr;
    const size_t n = ColorWords(p);
    for (size_t i = 0; i < n; ++i) p[i] ^= 0x00FFFFFFu;
    MarkChanged();
}

void YBitmap::HalveFrom(const YBitmap& source)
{
    const int32_t w = source.m_Width / 2, h = source.m_Height / 2;
    if (source.m_IsPalette)
    {
        SetSizePalette(w, h);
        if (IsEmpty()) return;
        std::memcpy(GetPalette(), source.GetPalette(), kPaletteBytes);
        const uint8_t* src = source.GetIndices();
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) GetIndices()[size_t(y) * w + x] = src[size_t(2 * y) * source.m_Width + 2 * x];
        MarkChanged();
        return;
    }
    SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
    {
        const uint32_t* r0 = source.Row(2 * y);
        const uint32_t* r1 = source.Row(2 * y + 1);
        for (int32_t x = 0; x < w; ++x)
        {
            const uint32_t p[4] = {r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1]};
            uint32_t alpha[4], sum = 0;
            for (int k = 0; k < 4; ++k) sum += alpha[k] = p[k] >> 24;
            uint32_t out;
            if (sum == 4 * 255)
            {
                out = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8)
                {
                    uint32_t c = 0;
                    for (int k = 0; k < 4; ++k) c += (p[k] >> shift) & 0xFF;
                    out |= (c >> 2) << shift;
                }
            }
            else if (sum == 0)
                out = p[0] & 0x00FFFFFFu;
            else
            {
                out = (sum >> 2) << 24;
                for (int shift = 0; shift < 24; shift += 8)
                {
                    uint32_t c = 0;
                    for (int k = 0; k < 4; ++k) c += ((p[k] >> shift) & 0xFF) * alpha[k];
                    out |= (c / sum) << shift;
                }
            }
            Row(y)[x] = out;
        }
    }
    MarkChanged();
}

void YBitmap::ResampleFrom(const YBitmap& source, int32_t width, int32_t height, int32_t quality)
{
    if (source.m_IsPalette && !(width == source.m_Width / 2 && height == source.m_Height / 2))
    {
        // The stretch reads 32-bit pixels: a palette source is expanded first.
        YBitmap expanded(source);
        expanded.ExpandPalette();
        ResampleFrom(expanded, width, height, quality);
        return;
    }
    if (width == source.m_Width / 2 && height == source.m_Height / 2)
    {
        HalveFrom(source);
        return;
    }
    SetSize(width, height);
    YRect dest{0, 0, width - 1, height - 1};
    const int32_t sampling = source.m_Width < width && quality < kBicubic ? kBilinear : quality;
    StretchFrom(dest, source, 0.0f, 0.0f, float(source.m_Width - 1), float(source.m_Height - 1),
                YColor::FromARGB(0xFFFFFFFFu), sampling);
    MarkChanged();
}

void YBitmap::Resize(int32_t width, int32_t height, int32_t quality)
{
    if (width == m_Width && height == m_Height) return;
    YBitmap temp;
    temp.ResampleFrom(*this, width, height, quality);
    SwapIn(temp);
    MarkChanged();
}

void YBitmap::BleedIntoTransparent()
{
    if (m_IsPalette || IsEmpty()) return;
    constexpr uint32_t kMarker = 0x00FF0000u;  // red 255, green 0, blue 0, alpha 0
    constexpr int kNeighbours[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    const int32_t w = m_Width, h = m_Height;
    const size_t n = size_t(w) * size_t(h);
    for (size_t i = 0; i < n; ++i)
        if ((m_Pixels[i] >> 24) == 0) m_Pixels[i] = kMarker;

    std::vector<std::pair<int32_t, int32_t>> work;
    for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y)
        {
            uint32_t& pixel = Row(y)[x];
            if ((pixel >> 24) != 0) continue;
            uint32_t best = 0;
            for (const auto& d : kNeighbours)
            {
                const int32_t nx = x + d[0], ny = y + d[1];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                const uint32_t q = GetPixel(nx, ny);
                if ((q >> 24) <= best) continue;
                best = q >> 24;
                // A visible pixel of exactly the marker colour must not read as unreached.
                const uint32_t colour = q & 0x00FFFFFFu;
                pixel = colour == kMarker ? 0x00FE0000u : colour;
            }
            if (best > 0) work.emplace_back(x, y);
        }
    for (size_t i = 0; i < work.size() && i < n; ++i)
    {
        const auto [x, y] = work[i];
        const uint32_t c = GetPixel(x, y);
        for (const auto& d : kNeighbours)
        {
            const int32_t nx = x + d[0], ny = y + d[1];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || GetPixel(nx, ny) != kMarker) continue;
            Row(ny)[nx] = c;
            work.emplace_back(nx, ny);
        }
    }
}

void YBitmap::BlendVerticalSpan(int32_t x, int32_t y0, int32_t y1, YColor color)
{
    if (!m_Pixels || x < m_Clip.left || x > m_Clip.right) return;
    const int32_t top = std::max(std::min(y0, y1), m_Clip.top), bottom = std::min(std::max(y0, y1), m_Clip.bottom);
    // The Overlay operator at the colour's own alpha: a transparent pixel takes the colour whole.
    for (int32_t y = top; y <= bottom; ++y)
        YBlendOperator<kBlendOverlay>::Apply(reinterpret_cast<uint8_t*>(Row(y) + x), color, color.m_Alpha);
}
