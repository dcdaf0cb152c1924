// Point lists of the OpenGL drawer: polylines, thick anti-aliased polylines, filled polygons and
// the horizontal-graph curves. Thick lines are triangle strips: a solid core and a one-pixel
// fringe on each side whose outer vertices are transparent.
#include "core/YArray.h"
#include "gui/draw/YDrawerOpenGL.h"
#include "platform/win32/Win32WglFunctions.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace
{
// The fringe's outer colour: the pen's with alpha 0.
YColor Faded(YColor c)
{
    c.m_Alpha = 0;
    return c;
}
}  // namespace

template <class Points>
void YDrawerOpenGL::LoadVertices(const Points& points, int32_t count, YPoint offset)
{
    m_Vertices.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        m_Vertices[size_t(i)] = {float(points[i].x + offset.x), float(points[i].y + offset.y)};
}

void YDrawerOpenGL::PolyLine(const YPointArray& points, YPen pen, YPoint offset)
{
    YDrawingEntry("YDrawerOpenGL::PolyLine", [&] {
        const int32_t n = points.GetCount();
        if (n < kMinPolyLinePoints) return;
        ApplyPendingClip();
        SetColor(pen.color);
        SetBlendMode(pen.mode);
        Win32::Gl().LineWidth(float(pen.width));
        LoadVertices(points, n, offset);
        Draw(GL_LINE_STRIP, m_Vertices.data(), n);
    });
}

void YDrawerOpenGL::ComputeLineNormals(const YPointF* p, int32_t n, double d)
{
    m_Normals.assign(size_t(2 * n), 0.0);
    if (n < 2) return;
    auto nx = [&](int32_t i) -> double& { return m_Normals[size_t(2 * i)]; };
    auto ny = [&](int32_t i) -> double& { return m_Normals[size_t(2 * i + 1)]; };
    // Unit segment vectors turned a right angle: (x, y) -> (-y, x).
    for (int32_t i = 1; i < n; ++i)
    {
        const double x = p[i].x - p[i - 1].x, y = p[i].y - p[i - 1].y;
        const double l = std::sqrt(std::max(x * x + y * y, 1e-10));
        nx(i) = -y / l;
        ny(i) = x / l;
    }
    nx(0) = nx(1), ny(0) = ny(1);
    // Inner points take the mean direction of their two segments, unless those nearly cancel.
    std::vector<double>& before = m_NormalsBefore;
    before = m_Normals;
    for (int32_t i = 1; i <= n - 2; ++i)
    {
        const double sx = before[size_t(2 * i)] + before[size_t(2 * i + 2)];
        const double sy = before[size_t(2 * i + 1)] + before[size_t(2 * i + 3)];
        if (std::fabs(sx) + std::fabs(sy) > 0.5)
        {
            const double l = std::sqrt(std::max(sx * sx + sy * sy, 1e-10));
            nx(i) = sx / l, ny(i) = sy / l;
        }
    }
    if (std::fabs(d - 1) >= 1e-10)
        for (double& v : m_Normals) v *= d;
}

void YDrawerOpenGL::StripOfThickLine(const YPointF* p, int32_t n, YPoint offset, YPen pen)
{
    SetBlendMode(pen.mode);
    const double w = pen.width;
    const double d = w / 2 - 0.5;
    ComputeLineNormals(p, n, d);
    const double e = (w / 2 + 0.5) / d;
    const uint32_t solid = ToRGBA(pen.color), faded = ToRGBA(Faded(pen.color));
    m_Vertices.resize(size_t(2 * n));
    m_Colors.resize(size_t(2 * n));
    for (int side = 1; side >= -1; side -= 2)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const double qx = p[i].x + offset.x, qy = p[i].y + offset.y;
            const double mx = m_Normals[size_t(2 * i)] * side, my = m_Normals[size_t(2 * i + 1)] * side;
            m_Vertices[size_t(2 * i)] = {float(qx + e * mx), float(qy + e * my)};
            m_Colors[size_t(2 * i)] = faded;
            m_Vertices[size_t(2 * i + 1)] = {float(qx + mx), float(qy + my)};
            m_Colors[size_t(2 * i + 1)] = solid;
        }
        Draw(GL_TRIANGLE_STRIP, m_Vertices.data(), 2 * n, m_Colors.data());
    }
    SetColor(pen.color);
    for (int32_t i = 0; i < n; ++i)
    {
        const double qx = p[i].x + offset.x, qy = p[i].y + offset.y;
        const double mx = m_Normals[size_t(2 * i)], my = m_Normals[size_t(2 * i + 1)];
        m_Vertices[size_t(2 * i)] = {float(qx + mx), float(qy + my)};
        m_Vertices[size_t(2 * i + 1)] = {float(qx - mx), float(qy - my)};
    }
    Draw(GL_TRIANGLE_STRIP, m_Vertices.data(), 2 * n);
}

void YDrawerOpenGL::PolyLineF(const YPointFArray& points, YPen pen, YPoint offset)
{
    YDrawingEntry("YDrawerOpenGL::PolyLineF", [&] {
        const int32_t n = points.GetCount();
        if (n < kMinPolyLinePoints) return;
        ApplyPendingClip();
        if (pen.width > 1)
        {
            StripOfThickLine(points.GetData(), n, offset, pen);
            return;
        }
        SetColor(pen.color);
        SetBlendMode(pen.mode);
        Win32::Gl().LineWidth(float(pen.width));
        LoadVertices(points, n, offset);
        Draw(GL_LINE_STRIP, m_Vertices.data(), n);
    });
}

template <class Points>
void YDrawerOpenGL::FillPointList(const Points& points, YColor color, YBlendMode mode, YPoint offset)
{
    YDrawingEntry("YDrawerOpenGL::FillPolygon", [&] {
        const int32_t n = points.GetCount();
        if (n < kMinPolygonPoints) return;
        ApplyPendingClip();
        SetColor(color);
        SetBlendMode(mode);
        LoadVertices(points, n, offset);
        Draw(GL_POLYGON, m_Vertices.data(), n);
    });
}

void YDrawerOpenGL::FillPolygon(const YPointArray& points, YColor color, YBlendMode mode, YPoint offset)
{
    FillPointList(points, color, mode, offset);
}

void YDrawerOpenGL::FillPolygonF(const YPointFArray& points, YColor color, YBlendMode mode, YPoint offset)
{
    FillPointList(points, color, mode, offset);
}

void YDrawerOpenGL::PaintHorizontalPolyLine(const YPointFArray& points, YPen pen, YPoint offset)
{
    YDrawingEntry("YDrawerOpenGL::PaintHorizontalPolyLine", [&] {
        const int32_t n = points.GetCount();
        if (n < kMinGraphPoints) return;
        if (pen.width <= 1)
        {
            PolyLineF(points, pen, offset);
            return;
        }
        ApplyPendingClip();
        SetColor(pen.color);
        SetBlendMode(pen.mode);
        const double h = pen.width / 2.0 - 0.5;
        std::vector<double>& top = m_ArcA;
        std::vector<double>& bottom = m_ArcB;
        top.resize(size_t(n));
        bottom.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i)
        {
            top[size_t(i)] = points[i].y + offset.y - h;
            bottom[size_t(i)] = points[i].y + offset.y + h;
        }
        // Steep parts stay closed: with points one pixel apart the spans widen to reach their
        // neighbours, alternating direction pass by pass.
        if (n >= 2 && points[1].x == points[0].x + 1)
        {
            for (int32_t pass = 2; pass <= pen.width; ++pass)
            {
                if (pass % 2 == 0)
                    for (int32_t i = n - 2; i >= 0; --i)
                    {
                        const size_t a = size_t(i), b = size_t(i + 1);
                        top[b] = std::min({top[b], top[a], bottom[a]});
                        bottom[b] = std::max({bottom[b], top[a], bottom[a]});
                    }
                else
                    for (int32_t i = 0; i <= n - 2; ++i)
                    {
                        const size_t a = size_t(i), b = size_t(i + 1);
                        top[a] = std::min({top[a], top[b], bottom[b]});
                        bottom[a] = std::max({bottom[a], top[b], bottom[b]});
                    }
            }
        }
        ComputeLineNormals(points.GetData(), n, 1.0);
        const uint32_t solid = ToRGBA(pen.color), faded = ToRGBA(Faded(pen.color));
        m_Vertices.resize(size_t(2 * n));
        m_Colors.resize(size_t(2 * n));
        for (int edge = 0; edge < 2; ++edge)
        {
            const std::vector<double>& ys = edge == 0 ? top : bottom;
            const double sign = edge == 0 ? -1 : 1;
            for (int32_t i = 0; i < n; ++i)
            {
                const double x = points[i].x + offset.x;
                m_Vertices[size_t(2 * i)] = {float(x), float(ys[size_t(i)])};
                m_Colors[size_t(2 * i)] = solid;
                m_Vertices[size_t(2 * i + 1)] = {float(x + sign * m_Normals[size_t(2 * i)]),
                                                 float(ys[size_t(i)] + sign * m_Normals[size_t(2 * i + 1)])};
                m_Colors[size_t(2 * i + 1)] = faded;
            }
            Draw(GL_TRIANGLE_STRIP, m_Vertices.data(), 2 * n, m_Colors.data());
        }
        SetColor(pen.color);
        for (int32_t i = 0; i < n; ++i)
        {
            const float x = float(points[i].x + offset.x);
            m_Vertices[size_t(2 * i)] = {x, float(top[size_t(i)])};
            m_Vertices[size_t(2 * i + 1)] = {x, float(bottom[size_t(i)])};
        }
        Draw(GL_TRIANGLE_STRIP, m_Vertices.data(), 2 * n);
    });
}

// The graph fill's colour source belongs to the graph controls, which do not exist yet; until
// then a filled graph draws nothing here, as in the software drawer.
void YDrawerOpenGL::PaintHorizontalGraph(const YPointFArray&, int32_t, const YGraphColorSource*, YBlendMode, YPoint) {}

void YDrawerOpenGL::PaintHorizontalIntervalGraph(const YPointFArray& first, const YPointFArray& second, YColor color,
                                                 YBlendMode mode, YPoint offset)
{
    YDrawingEntry("YDrawerOpenGL::PaintHorizontalIntervalGraph", [&] {
        const int32_t n = first.GetCount();
        if (n < kMinGraphPoints || second.GetCount() < n) return;
        ApplyPendingClip();
        SetColor(color);
        SetBlendMode(mode);
        m_Vertices.resize(size_t(2 * n));
        for (int32_t i = 0; i < n; ++i)
        {
            m_Vertices[size_t(2 * i)] = {float(first[i].x + offset.x), float(first[i].y + offset.y)};
            m_Vertices[size_t(2 * i + 1)] = {float(second[i].x + offset.x), float(second[i].y + offset.y)};
        }
        Draw(GL_TRIANGLE_STRIP, m_Vertices.data(), 2 * n);
    });
}
