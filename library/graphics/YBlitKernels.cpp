// The per-mode stretched, rotated and arc blits of the software drawer, each one template over
// the blend operator, reached through tables so the mode is chosen once per call. The mapping
// steps in single precision; every sample is read inside the source bitmap. Nothing allocated.
#include "graphics/YBitmap.h"
#include "graphics/YBlendOperators.h"
#include "graphics/YKernelTable.h"
#include "graphics/YStretchGeometry.h"

#include <cmath>
#include <numbers>

namespace
{
template <int Mode>
inline void Put(uint32_t* row, int32_t x, YColor sample, uint32_t globalAlpha)
{
    YBlendOperator<Mode>::Apply(reinterpret_cast<uint8_t*>(row + x), sample, YBlend::Weight(sample.m_Alpha, globalAlpha));
}

// The sample of a source position, nearest (halves to even) or bilinear, inside the bitmap.
YColor SampleAt(const YBitmap& source, float u, float v, bool nearest)
{
    const int32_t w = source.GetWidth(), h = source.GetHeight();
    if (nearest) return YColor::FromARGB(source.GetPixel(YNearestIndex(u, w), YNearestIndex(v, h)));
    return source.GetPixelBilinear(std::clamp(u, 0.0f, float(w - 1)), std::clamp(v, 0.0f, float(h - 1)));
}

bool TooSmallToMix(const YBitmap& source) { return source.GetWidth() < 2 || source.GetHeight() < 2; }

// The source rows (or columns) a repeated direction cycles through: first and count, count <= 0
// when the range holds none of the bitmap's.
struct RepeatBand
{
    int32_t first, count;
    RepeatBand(int32_t from, int32_t to, int32_t size) : first(std::max(from, 0)), count(std::min(to, size - 1) - first + 1) {}
    int32_t At(int32_t offset) const { return first + offset % count; }
};
}  // namespace

template <int Mode>
void YBitmap::StretchBltBlended(YRect dest, const YBitmap& source, float sl, float st, float sr, float sb, YColor color,
                                int32_t sampling)
{
    YStretchGeometry g;
    if (!m_Pixels || !source.m_Pixels || !g.Clip(dest, m_Clip, source.m_Width, source.m_Height, sl, st, sr, sb)) return;
    const bool nearest = sampling == kNearest || source.m_Width <= 1 || source.m_Height <= 1;
    const float maxU = float(source.m_Width - 1), maxV = float(source.m_Height - 1);
    for (int32_t y = g.dest.top; y <= g.dest.bottom; ++y)
    {
        const float v = g.V(y);
        uint32_t* row = Row(y);
        for (int32_t x = g.dest.left; x <= g.dest.right; ++x)
        {
            const float u = g.U(x);
            const YColor c = nearest || sampling == kBilinear
                                 ? SampleAt(source, u, v, nearest)
                                 : source.GetPixelBicubic(std::clamp(u, 0.0f, maxU), std::clamp(v, 0.0f, maxV));
            Put<Mode>(row, x, c, color.m_Alpha);
        }
    }
}

template <int Mode>
void YBitmap::StretchBltHBlended(YRect dest, const YBitmap& source, float sl, int32_t st, float sr, int32_t sb,
                                 YColor color)
{
    if (!m_Pixels || !source.m_Pixels || st > sb) return;
    const RepeatBand band(st, sb, source.m_Height);
    YStretchGeometry g;
    // A zero vertical range: the rows are only narrowed to the clip rectangle.
    if (band.count <= 0 || !g.Clip(dest, m_Clip, source.m_Width, 1, sl, 0, sr, 0)) return;
    const bool nearest = TooSmallToMix(source);
    for (int32_t y = g.dest.top; y <= g.dest.bottom; ++y)
    {
        const float v = float(band.At(y - dest.top));
        uint32_t* row = Row(y);
        for (int32_t x = g.dest.left; x <= g.dest.right; ++x) Put<Mode>(row, x, SampleAt(source, g.U(x), v, nearest), color.m_Alpha);
    }
}

template <int Mode>
void YBitmap::StretchBltVBlended(YRect dest, const YBitmap& source, int32_t sl, float st, int32_t sr, float sb,
                                 YColor color)
{
    if (!m_Pixels || !source.m_Pixels || sl > sr) return;
    const RepeatBand band(sl, sr, source.m_Width);
    YStretchGeometry g;
    if (band.count <= 0 || !g.Clip(dest, m_Clip, 1, source.m_Height, 0, st, 0, sb)) return;
    const bool nearest = TooSmallToMix(source);
    for (int32_t y = g.dest.top; y <= g.dest.bottom; ++y)
    {
        const float v = g.V(y);
        uint32_t* row = Row(y);
        for (int32_t x = g.dest.left; x <= g.dest.right; ++x)
            Put<Mode>(row, x, SampleAt(source, float(band.At(x - dest.left)), v, nearest), color.m_Alpha);
    }
}

template <int Mode>
void YBitmap::RotatedBltBlended(YRect dest, const YBitmap& source, float sl, float st, float sr, float sb, float angle,
                                YColor color)
{
    const YRect whole = dest;
    // One column or one row has no scale to map with.
    if (whole.right == whole.left || whole.bottom == whole.top) return;
    if (!m_Pixels || !source.m_Pixels || IntersectClip(dest)) return;
    const float s = std::sin(angle), c = std::cos(angle);
    const float cx = (sr + sl) / 2, cy = (sb + st) / 2;
    const float kx = (sr - sl) / float(whole.right - whole.left), ky = (sb - st) / float(whole.bottom - whole.top);
    // Samples stay inside the source area and inside the source bitmap.
    const float minX = std::max(sl, 0.0f), maxX = std::min(sr, float(source.m_Width - 1));
    const float minY = std::max(st, 0.0f), maxY = std::min(sb, float(source.m_Height - 1));
    for (int32_t y = dest.top; y <= dest.bottom; ++y)
    {
        const float dy = float(y - whole.top) * ky + (st - cy);
        uint32_t* row = Row(y);
        for (int32_t x = dest.left; x <= dest.right; ++x)
        {
            const float dx = float(x - whole.left) * kx + (sl - cx);
            const float px = dx * c + cx - dy * s;
            if (px < minX || px > maxX) continue;
            const float py = dy * c + (dx * s + cy);
            if (py < minY || py > maxY) continue;
            Put<Mode>(row, x, source.GetPixelBilinear(px, py), color.m_Alpha);
        }
    }
}

template <int Mode>
void YBitmap::StretchBltArcBlended(YRect dest, const YBitmap& source, float sl, float st, float sr, float sb,
                                   double angle1, double angle2, YColor color)
{
    YStretchGeometry g;
    if (!m_Pixels || !source.m_Pixels || !g.Clip(dest, m_Clip, source.m_Width, source.m_Height, sl, st, sr, sb)) return;
    const double cx = (double(dest.left) + dest.right) / 2, cy = (double(dest.top) + dest.bottom) / 2;
    const double lo = std::min(angle1, angle2), hi = std::max(angle1, angle2);
    constexpr double kPi = std::numbers::pi, kAtCentre = 1e-10;
    for (int32_t y = g.dest.top; y <= g.dest.bottom; ++y)
    {
        const double dy = y - cy;
        const int32_t sy = std::clamp(int32_t(g.V(y)), 0, source.m_Height - 1);
        uint32_t* row = Row(y);
        for (int32_t x = g.dest.left; x <= g.dest.right; ++x)
        {
            const double dx = x - cx;
            const double m = std::abs(dx) < kAtCentre && std::abs(dy) < kAtCentre ? 0.0 : std::atan2(dy, dx);
            // The angular position: 0 straight down, growing clockwise, in (0, 2 pi].
            double p = m + 1.5 * kPi;
            if (p > 2 * kPi) p = m - 0.5 * kPi;
            if (p < lo || p > hi) continue;
            const int32_t sx = std::clamp(int32_t(g.U(x)), 0, source.m_Width - 1);
            Put<Mode>(row, x, YColor::FromARGB(source.GetPixel(sx, sy)), color.m_Alpha);
        }
    }
}

namespace
{
constexpr auto kStretch = YMakeKernelTable<YBitmap::StretchKernel>([]<int M>() {
    return +[](YBitmap& b, YRect d, const YBitmap& s, float l, float t, float r, float o, YColor c, int32_t q) {
        b.StretchBltBlended<M>(d, s, l, t, r, o, c, q);
    };
});
constexpr auto kStretchH = YMakeKernelTable<YBitmap::StretchHKernel>([]<int M>() {
    return +[](YBitmap& b, YRect d, const YBitmap& s, float l, int32_t t, float r, int32_t o, YColor c) {
        b.StretchBltHBlended<M>(d, s, l, t, r, o, c);
    };
});
constexpr auto kStretchV = YMakeKernelTable<YBitmap::StretchVKernel>([]<int M>() {
    return +[](YBitmap& b, YRect d, const YBitmap& s, int32_t l, float t, int32_t r, float o, YColor c) {
        b.StretchBltVBlended<M>(d, s, l, t, r, o, c);
    };
});
constexpr auto kRotated = YMakeKernelTable<YBitmap::RotatedKernel>([]<int M>() {
    return +[](YBitmap& b, YRect d, const YBitmap& s, float l, float t, float r, float o, float a, YColor c) {
        b.RotatedBltBlended<M>(d, s, l, t, r, o, a, c);
    };
});
constexpr auto kArc = YMakeKernelTable<YBitmap::ArcKernel>([]<int M>() {
    return +[](YBitmap& b, YRect d, const YBitmap& s, float l, float t, float r, float o, double a1, double a2,
               YColor c) { b.StretchBltArcBlended<M>(d, s, l, t, r, o, a1, a2, c); };
});
}  // namespace

YBitmap::StretchKernel YBitmap::GetStretchKernel(int32_t mode) { return YLookupKernel(kStretch, mode); }
YBitmap::StretchHKernel YBitmap::GetStretchHKernel(int32_t mode) { return YLookupKernel(kStretchH, mode); }
YBitmap::StretchVKernel YBitmap::GetStretchVKernel(int32_t mode) { return YLookupKernel(kStretchV, mode); }
YBitmap::RotatedKernel YBitmap::GetRotatedKernel(int32_t mode) { return YLookupKernel(kRotated, mode); }
YBitmap::ArcKernel YBitmap::GetArcKernel(int32_t mode) { return YLookupKernel(kArc, mode); }

// The replacing forms of the bitmap are the Copy instances; they report the rectangle written.
void YBitmap::StretchFrom(YRect& dest, const YBitmap& source, float sx0, float sy0, float sx1, float sy1,
                          YColor color, int32_t sampling)
{
    YStretchGeometry g;
    const YRect whole = dest;
    if (!m_Pixels || !source.m_Pixels || !g.Clip(dest, m_Clip, source.m_Width, source.m_Height, sx0, sy0, sx1, sy1))
        return;
    dest = g.dest;
    StretchBltBlended<kBlendCopy>(whole, source, sx0, sy0, sx1, sy1, color, sampling);
}

void YBitmap::PaintRotated(YRect& dest, const YBitmap& source, float sx0, float sy0, float sx1, float sy1,
                           float angle, YColor color)
{
    const YRect whole = dest;
    if (!m_Pixels || !source.m_Pixels || IntersectClip(dest)) return;
    RotatedBltBlended<kBlendCopy>(whole, source, sx0, sy0, sx1, sy1, angle, color);
}
