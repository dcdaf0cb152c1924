// The per-mode line and outline kernels of the software drawer: integer lines with light
// anti-aliasing, anti-aliased lines with double end points and rectangle outlines. Each is one
// template over the blend operator, instantiated for modes 1..26 and reached through a table, so
// the mode is chosen once per segment. Integer arithmetic in the pixel work; nothing allocated.
#include "graphics/YBitmap.h"
#include "graphics/YBlendOperators.h"
#include "graphics/YKernelTable.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Draws pixel (x, y) at coverage k when it lies inside the clip rectangle.
template <int Mode>
inline void PlotCovered(YBitmap& b, const YRect& clip, int32_t x, int32_t y, const YColor& color, uint32_t k)
{
    if (!clip.Contains(x, y)) return;
    YBlendOperator<Mode>::Apply(reinterpret_cast<uint8_t*>(b.Row(y) + x), color, YBlend::Weight(color.m_Alpha, k));
}

int32_t Sign(int32_t v) { return (v > 0) - (v < 0); }

// One span of full-coverage pixels along a row (horizontal) or a column, already clipped.
template <int Mode>
inline void Span(YBitmap& b, bool horizontal, int32_t fixed, int32_t from, int32_t to, const YColor& color)
{
    for (int32_t i = from; i <= to; ++i)
    {
        uint32_t* p = horizontal ? b.Row(fixed) + i : b.Row(i) + fixed;
        YBlendOperator<Mode>::Apply(reinterpret_cast<uint8_t*>(p), color, color.m_Alpha);
    }
}
}  // namespace

template <int Mode>
void YBitmap::LineBlended(YPoint p, YPoint q, const YColor& color)
{
    if (!m_Pixels) return;
    const YRect clip = m_Clip;
    if (!clip.ClipLine(p, q)) return;
    const int32_t dx = q.x - p.x, dy = q.y - p.y, adx = std::abs(dx), ady = std::abs(dy);
    const int32_t sx = Sign(dx), sy = Sign(dy);
    // q / 256 is the signed distance from the main pixel to the exact line, across the walk.
    if (adx > ady)
    {
        const int32_t t = sy != 0 ? sy : 1;
        int32_t y = p.y, e = -adx;
        for (int32_t x = p.x; x != q.x; x += sx)
        {
            const int32_t d = ((e + adx) * 256) / (2 * adx);
            PlotCovered<Mode>(*this, clip, x, y, color, uint32_t(255 - std::abs(d)));
            if (d != 0) PlotCovered<Mode>(*this, clip, x, d < 0 ? y - t : y + t, color, uint32_t(std::abs(d)));
            e += 2 * ady;
            if (e >= 0) e -= 2 * adx, y += t;
        }
    }
    else
    {
        const int32_t t = sx != 0 ? sx : 1;
        int32_t x = p.x, e = -ady;
        for (int32_t y = p.y; y != q.y; y += sy)
        {
            const int32_t d = ((e + ady) * 256) / (2 * ady);
            PlotCovered<Mode>(*this, clip, x, y, color, uint32_t(255 - std::abs(d)));
            if (d != 0) PlotCovered<Mode>(*this, clip, d < 0 ? x - t : x + t, y, color, uint32_t(std::abs(d)));
            e += 2 * adx;
            if (e >= 0) e -= 2 * ady, x += t;
        }
    }
    PlotCovered<Mode>(*this, clip, q.x, q.y, color, 255);
}

template <int Mode>
void YBitmap::DrawLineAntialiased(YPointF p, YPointF q, const YColor& color)
{
    if (!m_Pixels) return;
    const YRect clip = m_Clip;
    const YRectF clipF{double(clip.left), double(clip.top), double(clip.right), double(clip.bottom)};
    if (!clipF.ClipLine(p, q)) return;
    const double dx = q.x - p.x, dy = q.y - p.y, len = std::sqrt(dx * dx + dy * dy);
    const double sx = len == 0 ? 1.0 : dx / len, sy = len == 0 ? 0.0 : dy / len;
    // One sample spread over its 2 x 2 pixels; weights below 256 give coverage 0 and are skipped.
    auto sample = [&](double x, double y) {
        const int32_t x0 = int32_t(x), y0 = int32_t(y);
        const uint32_t fx = uint32_t((x - x0) * 255), fy = uint32_t((y - y0) * 255);
        const uint32_t w[4] = {(fx + 1) * fy, (fx + 1) * (255 - fy), (256 - fx) * fy, (256 - fx) * (255 - fy)};
        const int32_t px[4] = {x0 + 1, x0 + 1, x0, x0}, py[4] = {y0 + 1, y0, y0 + 1, y0};
        for (int i = 0; i < 4; ++i)
            if (w[i] >= 256) PlotCovered<Mode>(*this, clip, px[i], py[i], color, w[i] >> 8);
    };
    constexpr double kNearlyVertical = 0.001;
    if (std::abs(sx) >= kNearlyVertical)
    {
        for (double x = p.x, y = p.y; x <= q.x; x += sx, y += sy) sample(x, y);
        return;
    }
    // Nearly vertical: walked downwards from the upper end, x following the segment.
    const YPointF top = sy < 0 ? q : p, bottom = sy < 0 ? p : q;
    const double stepX = sy < 0 ? -sx : sx, stepY = std::abs(sy);
    for (double x = top.x, y = top.y; y <= bottom.y; x += stepX, y += stepY) sample(x, y);
}

template <int Mode>
void YBitmap::RectangleBlended(const YRect& r, const YColor& color)
{
    if (!m_Pixels) return;
    const YRect& c = m_Clip;
    const int32_t x0 = std::max(r.left, c.left), x1 = std::min(r.right, c.right);
    if (r.top >= c.top && r.top <= c.bottom) Span<Mode>(*this, true, r.top, x0, x1, color);
    if (r.bottom >= c.top && r.bottom <= c.bottom) Span<Mode>(*this, true, r.bottom, x0, x1, color);
    if (r.bottom - r.top < 2) return;
    const int32_t y0 = std::max(r.top + 1, c.top), y1 = std::min(r.bottom - 1, c.bottom);
    if (r.left >= c.left && r.left <= c.right) Span<Mode>(*this, false, r.left, y0, y1, color);
    if (r.right >= c.left && r.right <= c.right) Span<Mode>(*this, false, r.right, y0, y1, color);
}

namespace
{
constexpr auto kLine = YMakeKernelTable<YBitmap::LineKernel>([]<int M>() {
    return +[](YBitmap& b, YPoint p, YPoint q, const YColor& c) { b.LineBlended<M>(p, q, c); };
});
constexpr auto kLineF = YMakeKernelTable<YBitmap::LineFKernel>([]<int M>() {
    return +[](YBitmap& b, YPointF p, YPointF q, const YColor& c) { b.DrawLineAntialiased<M>(p, q, c); };
});
constexpr auto kRectangle = YMakeKernelTable<YBitmap::RectangleKernel>([]<int M>() {
    return +[](YBitmap& b, const YRect& r, const YColor& c) { b.RectangleBlended<M>(r, c); };
});
}  // namespace

YBitmap::LineKernel YBitmap::GetLineKernel(int32_t mode) { return YLookupKernel(kLine, mode); }
YBitmap::LineFKernel YBitmap::GetLineFKernel(int32_t mode) { return YLookupKernel(kLineF, mode); }
YBitmap::RectangleKernel YBitmap::GetRectangleKernel(int32_t mode) { return YLookupKernel(kRectangle, mode); }

void YBitmap::AveragePixel(uint32_t& pixel, YColor color, uint32_t f)
{
    uint8_t* p = reinterpret_cast<uint8_t*>(&pixel);
    const uint8_t src[3] = {color.m_Blue, color.m_Green, color.m_Red};
    if (p[3] == 0)
    {
        p[0] = src[0], p[1] = src[1], p[2] = src[2], p[3] = uint8_t(f);
        return;
    }
    for (int c = 0; c < 3; ++c)
    {
        const uint32_t m = (p[c] + src[c]) / 2;
        if (f == 255)
            p[c] = uint8_t(m);
        else if (f != 0)
            p[c] = uint8_t((p[c] * (255 - f) + m * f) / 256);
    }
}

void YBitmap::DrawSmoothLine(YPoint p, YPoint q, YColor color, uint8_t edgeAlpha)
{
    if (!m_Pixels) return;
    const YRect clip = m_Clip;
    if (!clip.ClipLine(p, q)) return;
    // Coverage k: blend alpha (A + 1) * k / 256, the colour averaged in; alpha raised to at least
    // (edge + 1) * k / 256 (at k = 255 both equal (v * 255 + 255) / 256).
    auto paint = [&](int32_t x, int32_t y, uint32_t k) {
        if (!clip.Contains(x, y)) return;
        uint32_t& pixel = Row(y)[x];
        AveragePixel(pixel, color, (color.m_Alpha + 1u) * k / 256u);
        uint8_t* px = reinterpret_cast<uint8_t*>(&pixel);
        px[3] = uint8_t(std::max<uint32_t>(px[3], (edgeAlpha + 1u) * k / 256u));
    };
    const int32_t dx = q.x - p.x, dy = q.y - p.y, adx = std::abs(dx), ady = std::abs(dy);
    const bool xMajor = ady < adx;
    const int32_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    const int32_t stepMajor = xMajor ? Sign(dx) : Sign(dy), stepMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
    int32_t a = xMajor ? p.x : p.y, b = xMajor ? p.y : p.x, e = -major;
    const int32_t end = xMajor ? q.x : q.y;
    auto at = [&](int32_t along, int32_t across, uint32_t k) { xMajor ? paint(along, across, k) : paint(across, along, k); };
    for (; a != end; a += stepMajor)
    {
        const int32_t d = (e + major) * 256 / (2 * major);
        const uint32_t c = uint32_t(std::abs(d));
        if (c <= 254) at(a, b, 255 - c);
        if (d > 0) at(a, b + stepMinor, c);
        if (d < 0) at(a, b - stepMinor, c);
        if (e + 2 * minor >= 0)
            b += stepMinor, e += 2 * minor - 2 * major;
        else
            e += 2 * minor;
    }
    paint(q.x, q.y, 255);
}
