// Lines, rectangles, gradients, rounded shapes, circles, triangles and pixels of the OpenGL
// drawer. Filled shapes reach half a pixel beyond their corner coordinates so that they cover
// whole pixels; outlines run through pixel centres. Small rounded shapes draw cached
// anti-aliased masks, large ones are tessellated one arc point per pixel of radius per quadrant.
#include "gui/draw/YDrawerOpenGL.h"

#include "platform/win32/Win32WglFunctions.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kHalfPi = 1.5707963267948966;

YRect Normalised(YRect r)
{
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    return r;
}

// An anti-aliased filled rounded rectangle of strength b painted into the mask (replacing what
// was there), only within the mask's clip rectangle.
void FillRoundRectMask(YAlphaMask& mask, YRect rect, int32_t radius, uint8_t b)
{
    const int32_t L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const int32_t r = std::min({radius, (R - L) / 2, (B - T) / 2});
    const uint8_t full = uint8_t((b * 255 + 255) >> 8);
    const YRect clip = mask.GetClipRect();
    auto put = [&](int32_t x, int32_t y, uint8_t value) {
        if (clip.Contains(x, y)) mask.Row(y)[x] = value;
    };
    auto coverage = [&](int32_t x, int32_t y) {
        const double c = std::max(0.0, std::min(1.0, r - std::sqrt(double(x * x + y * y)) + 1));
        return uint8_t(((b + 1) * int32_t(std::lround(c * 255))) >> 8);
    };
    auto extent = [&](int32_t y) {
        const double dy = std::abs(y) - 0.5;
        return int32_t(std::sqrt(std::max(0.0, double(r * r) - dy * dy)) + 0.99);
    };
    for (int32_t y = T; y <= T + r - 1; ++y)
        for (int32_t x = L + r; x <= R - r - 1; ++x) put(x, y, full);
    for (int32_t y = B - r; y <= B; ++y)
        for (int32_t x = L + r; x <= R - r - 1; ++x) put(x, y, full);
    for (int32_t y = T + r; y <= B - r - 1; ++y)
        for (int32_t x = L; x <= R; ++x) put(x, y, full);
    const int32_t u = L + r, w = R - r;
    auto edgeRow = [&](int32_t row, int32_t y) {
        const int32_t e = extent(y);
        for (int32_t x = -e; x <= -1; ++x) put(u + x, row, coverage(x, y));
        for (int32_t x = 0; x <= e; ++x) put(w + x, row, coverage(x, y));
    };
    auto innerRow = [&](int32_t row, int32_t y) {
        const int32_t e = extent(y);
        put(u - e, row, coverage(e, y));
        for (int32_t x = u - e + 1; x <= u - 1; ++x) put(x, row, full);
        for (int32_t x = w; x <= w + e - 1; ++x) put(x, row, full);
        put(w + e, row, coverage(e, y));
    };
    if (r > 0) edgeRow(T, -r);
    for (int32_t row = T + 1; row <= T + r - 1; ++row) innerRow(row, row - (T + r));
    for (int32_t row = B - r; row <= B - 1; ++row) innerRow(row, row - (B - r));
    if (r > 0) edgeRow(B, r);
}
}  // namespace

// ---- lines ----

void YDrawerOpenGL::LineTo(YPoint to, YPen pen) { LineToF({double(to.x), double(to.y)}, pen); }

void YDrawerOpenGL::LineToF(YPointF to, YPen pen)
{
    YDrawingEntry("YDrawerOpenGL::LineToF", [&] {
        if (m_Strip.empty())
        {
            ApplyPendingClip();
            SetBlendMode(pen.mode);
            Win32::Gl().LineWidth(float(pen.width));
        }
        m_Strip.push_back({float(to.x), float(to.y)});
        m_StripColors.push_back(ToRGBA(pen.color));
    });
}

void YDrawerOpenGL::EndLineStrip()
{
    YDrawingEntry("YDrawerOpenGL::LineToF", [&] {
        if (m_Strip.size() >= 2) Draw(GL_LINE_STRIP, m_Strip.data(), int32_t(m_Strip.size()), m_StripColors.data());
        m_Strip.clear();
        m_StripColors.clear();
    });
}

void YDrawerOpenGL::Line(YPoint from, YPoint to, YPen pen)
{
    YDrawingEntry("YDrawerOpenGL::Line", [&] { LineF({double(from.x), double(from.y)}, {double(to.x), double(to.y)}, pen); });
}

void YDrawerOpenGL::LineF(YPointF from, YPointF to, YPen pen)
{
    YDrawingEntry("YDrawerOpenGL::LineToF", [&] {
        ApplyPendingClip();
        SetColor(pen.color);
        SetBlendMode(pen.mode);
        Win32::Gl().LineWidth(float(pen.width));
        const Vertex line[2] = {{float(from.x), float(from.y)}, {float(to.x), float(to.y)}};
        Draw(GL_LINES, line, 2);
    });
}

// ---- rectangles ----

void YDrawerOpenGL::PixelQuad(const YRect& r, Vertex quad[4])
{
    quad[0] = {r.left - 0.5f, r.top - 0.5f};
    quad[1] = {r.right + 0.5f, r.top - 0.5f};
    quad[2] = {r.right + 0.5f, r.bottom + 0.5f};
    quad[3] = {r.left - 0.5f, r.bottom + 0.5f};
}

void YDrawerOpenGL::Rectangle(YRect rect, YColor color, YBlendMode mode)
{
    YDrawingEntry("YDrawerOpenGL::Rectangle", [&] {
        ApplyPendingClip();
        SetColor(color);
        SetBlendMode(mode);
        const YRect r = Normalised(rect);
        Win32::Gl().LineWidth(1);
        const Vertex loop[4] = {{float(r.left), float(r.top)},
                                {float(r.right), float(r.top)},
                                {float(r.right), float(r.bottom)},
                                {float(r.left), float(r.bottom)}};
        Draw(GL_LINE_LOOP, loop, 4);
    });
}

void YDrawerOpenGL::FillRectangle(YRect rect, YColor color, YBlendMode mode)
{
    YDrawingEntry("YDrawerOpenGL::FillRectangle", [&] {
        ApplyPendingClip();
        SetColor(color);
        SetBlendMode(mode);
        Vertex quad[4];
        PixelQuad(Normalised(rect), quad);
        DrawQuad(quad, nullptr);
    });
}

void YDrawerOpenGL::FillRectangleGradient(YRect r, YColor first, YColor second, int32_t direction, YBlendMode mode)
{
    YDrawingEntry("YDrawerOpenGL::FillRectangleGradient", [&] {
        if (r.right < r.left || r.bottom < r.top) return;
        ApplyPendingClip();
        SetBlendMode(mode);
        Vertex quad[4];
        PixelQuad(r, quad);
        const uint32_t a = ToRGBA(first), b = ToRGBA(second);
        const uint32_t across[4] = {a, b, b, a}, down[4] = {a, a, b, b};
        Draw(GL_QUADS, quad, 4, direction == 1 ? across : down);
    });
}

// ---- round shapes ----

void YDrawerOpenGL::BuildQuarterArc(double radius, int32_t count, bool cornerForm)
{
    m_ArcA.resize(size_t(std::max(count, 0)));
    m_ArcB.resize(size_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
    {
        const double t = (i + 1) * kHalfPi / (count + 1);
        if (cornerForm)
        {
            m_ArcA[size_t(i)] = radius - radius * std::cos(t);
            m_ArcB[size_t(i)] = radius - radius * std::sin(t);
        }
        else
        {
            m_ArcA[size_t(i)] = radius * std::sin(t);
            m_ArcB[size_t(i)] = radius * std::cos(t);
        }
    }
}

void YDrawerOpenGL::RoundRectangle(YRect rect, int32_t r, YColor color, YBlendMode mode)
{
    YDrawingEntry("YDrawerOpenGL::RoundRectangle", [&] {
        if (r < 1)
        {
            Rectangle(rect, color, mode);
            return;
        }
        ApplyPendingClip();
        SetColor(color);
        SetBlendMode(mode);
        Win32::Gl().LineWidth(1);
        BuildQuarterArc(r, r, true);
        const double L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
        m_Vertices.clear();
        auto add = [&](double x, double y) { m_Vertices.push_back({float(x), float(y)}); };
        add(L + r, T), add(R - r, T);
        for (int32_t i = 0; i < r; ++i) add(R - m_ArcB[size_t(i)], T + m_ArcA[size_t(i)]);
        add(R, T + r), add(R, B - r);
        for (int32_t i = 0; i < r; ++i) add(R - m_ArcA[size_t(i)], B - m_ArcB[size_t(i)]);
        add(R - r, B), add(L + r, B);
        for (int32_t i = 0; i < r; ++i) add(L + m_ArcB[size_t(i)], B - m_ArcA[size_t(i)]);
        add(L, B - r), add(L, T + r);
        for (int32_t i = 0; i < r; ++i) add(L + m_ArcA[size_t(i)], T + m_ArcB[size_t(i)]);
        Draw(GL_LINE_LOOP, m_Vertices.data(), int32_t(m_Vertices.size()));
    });
}

void YDrawerOpenGL::FillRoundRectangleMasked(YRect q, int32_t r, YColor color, YBlendMode mode)
{
    YAlphaMask& mask = m_CornerMasks[r - 1];
    if (mask.GetWidth() == 0 || mask.GetHeight() == 0)
    {
        mask.SetSize(2 * r, 2 * r);
        mask.Fill(0);
        FillRoundRectMask(mask, {0, 0, 2 * r - 1, 2 * r - 1}, r, 255);
    }
    const int32_t L = q.left, T = q.top, R = q.right, B = q.bottom;
    AlphaMask({L, T, L + r - 1, T + r - 1}, &mask, {0, 0}, color, mode);
    AlphaMask({L, B - r + 1, L + r - 1, B}, &mask, {0, r}, color, mode);
    AlphaMask({R - r + 1, T, R, T + r - 1}, &mask, {r, 0}, color, mode);
    AlphaMask({R - r + 1, B - r + 1, R, B}, &mask, {r, r}, color, mode);
    FillRectangle({L + r, T, R - r, T + r - 1}, color, mode);
    FillRectangle({L + r, B - r + 1, R - r, B}, color, mode);
    FillRectangle({L, T + r, R, B - r}, color, mode);
}

void YDrawerOpenGL::FillRoundRectangle(YRect rect, int32_t radius, YColor color, YBlendMode mode)
{
    YDrawingEntry("YDrawerOpenGL::FillRoundRectangle", [&] {
        const YRect q = Normalised(rect);
        const int32_t r = std::min(radius, (std::min(q.Width(), q.Height()) - 1) / 2);
        if (r < 1)
        {
            FillRectangle(q, color, mode);
            return;
        }
        if (r <= kMaskedRadiusLimit)
        {
            FillRoundRectangleMasked(q, r, color, mode);
            return;
        }
        ApplyPendingClip();
        SetColor(color);
        SetBlendMode(mode);
        BuildQuarterArc(r, r, true);
        const double L = q.left - 0.5, T = q.top - 0.5, R = q.right + 0.5, B = q.bottom + 0.5;
        m_Vertices.clear();
        auto add = [&](double x, double y) { m_Vertices.push_back({float(x), float(y)}); };
        add(L, T + r), add(L, B - r);
        for (int32_t i = 0; i < r; ++i) add(L + m_ArcA[size_t(i)], T + m_ArcB[size_t(i)]), add(L + m_ArcA[size_t(i)], B - m_ArcB[size_t(i)]);
        for (int32_t i = 0; i < r; ++i) add(R - m_ArcB[size_t(i)], T + m_ArcA[size_t(i)]), add(R - m_ArcB[size_t(i)], B - m_ArcA[size_t(i)]);
        add(R, T + r), add(R, B - r);
        Draw(GL_TRIANGLE_STRIP, m_Vertices.data(), int32_t(m_Vertices.size()));
    });
}

namespace
{
// The 4n + 4 points of a circle, clockwise from the top, from plain quarter-arc tables.
template <class Add>
void CirclePoints(double cx, double cy, double r, const std::vector<double>& A, const std::vector<double>& B,
                  double scale, Add&& add)
{
    const size_t n = A.size();
    r *= scale;
    add(cx, cy - r);
    for (size_t i = 0; i < n; ++i) add(cx + A[i] * scale, cy - B[i] * scale);
    add(cx + r, cy);
    for (size_t i = 0; i < n; ++i) add(cx + B[i] * scale, cy + A[i] * scale);
    add(cx, cy + r);
    for (size_t i = 0; i < n; ++i) add(cx - A[i] * scale, cy + B[i] * scale);
    add(cx - r, cy);
    for (size_t i = 0; i < n; ++i) add(cx - B[i] * scale, cy - A[i] * scale);
}
}  // namespace

void YDrawerOpenGL::Circle(YPoint centre, int32_t r, YColor color, YBlendMode mode)
{
    YDrawingEntry("YDrawerOpenGL::Circle", [&] {
        if (r < 1)
        {
            SetPixel(centre, color);
            return;
        }
        ApplyPendingClip();
        SetColor(color);
        SetBlendMode(mode);
        Win32::Gl().LineWidth(1);
        BuildQuarterArc(r, r, false);
        m_Vertices.clear();
        CirclePoints(centre.x, centre.y, r, m_ArcA, m_ArcB, 1.0,
                     [&](double x, double y) { m_Vertices.push_back({float(x), float(y)}); });
        Draw(GL_LINE_LOOP, m_Vertices.data(), int32_t(m_Vertices.size()));
    });
}

void YDrawerOpenGL::FillCircle(YPoint centre, int32_t r, YColor color, YBlendMode mode)
{
    YDrawingEntry("YDrawerOpenGL::FillCircle", [&] {
        if (r < 1)
        {
            SetPixel(centre, color);
            return;
        }
        if (r <= kMaskedRadiusLimit)
        {
            YAlphaMask& mask = m_DiscMasks[r - 1];
            if (mask.GetWidth() == 0 || mask.GetHeight() == 0)
            {
                mask.SetSize(2 * r + 1, 2 * r + 1);
                mask.Fill(0);
                mask.PaintDisc({r, r}, r, 255);
            }
            AlphaMask({centre.x - r, centre.y - r, centre.x + r, centre.y + r}, &mask, {0, 0}, color, mode);
            return;
        }
        ApplyPendingClip();
        SetColor(color);
        SetBlendMode(mode);
        const double ri = r - 0.5, ro = r + 0.5;
        BuildQuarterArc(ri, r, false);
        m_Vertices.clear();
        m_Vertices2.clear();
        CirclePoints(centre.x, centre.y, ri, m_ArcA, m_ArcB, 1.0,
                     [&](double x, double y) { m_Vertices.push_back({float(x), float(y)}); });
        CirclePoints(centre.x, centre.y, ri, m_ArcA, m_ArcB, ro / ri,
                     [&](double x, double y) { m_Vertices2.push_back({float(x), float(y)}); });
        Draw(GL_POLYGON, m_Vertices.data(), int32_t(m_Vertices.size()));
        // The soft edge: a strip between the inner ring in the colour and the outer ring in the
        // colour with alpha 0.
        YColor clear = color;
        clear.m_Alpha = 0;
        const uint32_t solid = ToRGBA(color), faded = ToRGBA(clear);
        std::vector<Vertex> ring;
        ring.swap(m_TexCoords);  // reuse the scratch storage
        ring.clear();
        m_Colors.clear();
        for (size_t k = 0; k < m_Vertices.size(); ++k)
        {
            ring.push_back(m_Vertices[k]), m_Colors.push_back(solid);
            ring.push_back(m_Vertices2[k]), m_Colors.push_back(faded);
        }
        ring.push_back(m_Vertices[0]), m_Colors.push_back(solid);
        ring.push_back(m_Vertices2[0]), m_Colors.push_back(faded);
        Draw(GL_TRIANGLE_STRIP, ring.data(), int32_t(ring.size()), m_Colors.data());
        ring.swap(m_TexCoords);
    });
}

void YDrawerOpenGL::FillTriangle(YPoint a, YPoint b, YPoint c, YColor color, YBlendMode mode)
{
    YDrawingEntry("YDrawerOpenGL::FillTriangle", [&] {
        ApplyPendingClip();
        SetColor(color);
        SetBlendMode(mode);
        auto unit = [](double x, double y, double& ux, double& uy) {
            const double l = std::sqrt(x * x + y * y);
            ux = l > 0 ? x / l : 0;
            uy = l > 0 ? y / l : 0;
        };
        auto moved = [&](YPoint p, YPoint q1, YPoint q2) {
            double ax, ay, bx, by;
            unit(p.x - q1.x, p.y - q1.y, ax, ay);
            unit(p.x - q2.x, p.y - q2.y, bx, by);
            return Vertex{float(p.x + 0.5 * (ax + bx)), float(p.y + 0.5 * (ay + by))};
        };
        const Vertex t[3] = {moved(a, c, b), moved(b, a, c), moved(c, b, a)};
        Draw(GL_TRIANGLES, t, 3);
    });
}

void YDrawerOpenGL::SetPixel(YPoint point, YColor color)
{
    YDrawingEntry("YDrawerOpenGL::SetPixel", [&] {
        ApplyPendingClip();
        SetColor(color);
        Win32::Gl().BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const Vertex p{float(point.x), float(point.y)};
        Draw(GL_POINTS, &p, 1);
    });
}
