#include "graphics/YDrawerToYBitmap.h"

#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"

#include <algorithm>

namespace
{
// The colour that carries a global alpha: white, alpha in the top byte.
YColor GlobalAlphaColor(uint8_t alpha) { return YColor(255, 255, 255, alpha); }
}  // namespace

YDrawerToYBitmap::YDrawerToYBitmap(YBitmap* target, const YStyleContext& style) : m_Target(target), m_Style(style)
{
    if (style.style) SetTextShadowStrength(style.style->GetControlTypeValue(style.control));
}

int32_t YDrawerToYBitmap::GetWidth() { return m_Target ? m_Target->GetWidth() : 0; }
int32_t YDrawerToYBitmap::GetHeight() { return m_Target ? m_Target->GetHeight() : 0; }

YRect YDrawerToYBitmap::GetClipRect() { return m_Target ? m_Target->GetClipRect() : YRect{}; }

void YDrawerToYBitmap::SetClipRect(YRect rect)
{
    if (m_Target) m_Target->SetClipRect(rect);
}

void YDrawerToYBitmap::PatBlt(YRect dest, const YBitmap* pattern, YRect part, uint8_t alpha, YBlendMode mode)
{
    if (!m_Target) return;
    YDrawingEntry("YDrawerToYBitmap::PatBlt", [&] {
        if (!pattern || pattern->GetWidth() <= 0 || pattern->GetHeight() <= 0) return;
        if (const auto kernel = YBitmap::GetPatBltKernel(mode))
            kernel(*m_Target, dest, *pattern, part, GlobalAlphaColor(alpha), {dest.left, dest.top});
    });
}

void YDrawerToYBitmap::BitBlt(YRect dest, const YBitmap* source, YPoint sourceTopLeft, uint8_t alpha, YBlendMode mode)
{
    if (!m_Target) return;
    YDrawingEntry("YDrawerToYBitmap::BitBlt", [&] {
        if (!source) return;
        if (mode == kBlendCopy)
            m_Target->CopyRect(dest, *source, sourceTopLeft.x, sourceTopLeft.y);
        else if (const auto kernel = YBitmap::GetBitBltKernel(mode))
            kernel(*m_Target, dest, *source, sourceTopLeft, GlobalAlphaColor(alpha));
    });
}

void YDrawerToYBitmap::AlphaMask(YRect dest, const YAlphaMask* mask, YPoint maskTopLeft, YColor color, YBlendMode mode)
{
    if (!m_Target) return;
    YDrawingEntry("YDrawerToYBitmap::AlphaMask", [&] {
        if (!mask) return;
        if (mode == kBlendCopy)
            m_Target->AlphaMaskFill(dest, *mask, maskTopLeft, color);
        else if (const auto kernel = YBitmap::GetAlphaMaskKernel(mode))
            kernel(*m_Target, dest, *mask, maskTopLeft, color);
    });
}

void YDrawerToYBitmap::FillRectangle(YRect rect, YColor color, YBlendMode mode)
{
    if (!m_Target) return;
    YDrawingEntry("YDrawerToYBitmap::FillRectangle", [&] {
        rect = {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                std::max(rect.top, rect.bottom)};
        // Copy, and an opaque AlphaBlend, are a plain fill.
        if (mode == kBlendCopy || (mode == kBlendAlphaBlend && color.m_Alpha == 255))
            m_Target->FillRect(rect, color);
        else if (const auto kernel = YBitmap::GetFillRectKernel(mode))
            kernel(*m_Target, rect, color);
    });
}

void YDrawerToYBitmap::SetPixel(YPoint point, YColor color)
{
    if (m_Target && m_Target->GetPixels() && m_Target->GetClipRect().Contains(point.x, point.y))
        m_Target->Row(point.y)[point.x] = color.ToARGB();
}

void YDrawerToYBitmap::LineTo(YPoint to, YPen)
{
    m_StripPoint = {double(to.x), double(to.y)};
    ++m_StripCount;
}

void YDrawerToYBitmap::LineToF(YPointF to, YPen)
{
    m_StripPoint = to;
    ++m_StripCount;
}

// The primitives below get their kernels with the line, stretch, text and shape rasterisers;
// until then they draw nothing.
void YDrawerToYBitmap::StretchBlt(YRect, const YBitmap*, YRect, uint8_t, YBlendMode) {}
void YDrawerToYBitmap::StretchBltH(YRect, const YBitmap*, YRect, uint8_t, YBlendMode) {}
void YDrawerToYBitmap::StretchBltV(YRect, const YBitmap*, YRect, uint8_t, YBlendMode) {}
void YDrawerToYBitmap::RotatedBlt(YRect, const YBitmap*, YRect, float, uint8_t, YBlendMode) {}
void YDrawerToYBitmap::StretchBltArc(YRect, const YBitmap*, YRect, double, double, uint8_t, YBlendMode) {}
void YDrawerToYBitmap::AlignedTextOut(YFont*, YRect, const YString&, uint8_t, YColor, YBlendMode) {}
void YDrawerToYBitmap::Line(YPoint, YPoint, YPen) {}
void YDrawerToYBitmap::LineF(YPointF, YPointF, YPen) {}
void YDrawerToYBitmap::Rectangle(YRect, YColor, YBlendMode) {}
void YDrawerToYBitmap::FillRectangleGradient(YRect, YColor, YColor, int32_t, YBlendMode) {}
void YDrawerToYBitmap::RoundRectangle(YRect, int32_t, YColor, YBlendMode) {}
void YDrawerToYBitmap::FillRoundRectangle(YRect, int32_t, YColor, YBlendMode) {}
void YDrawerToYBitmap::Circle(YPoint, int32_t, YColor, YBlendMode) {}
void YDrawerToYBitmap::FillCircle(YPoint, int32_t, YColor, YBlendMode) {}
void YDrawerToYBitmap::FillTriangle(YPoint, YPoint, YPoint, YColor, YBlendMode) {}
void YDrawerToYBitmap::PolyLine(const YPointArray&, YPen, YPoint) {}
void YDrawerToYBitmap::PolyLineF(const YPointFArray&, YPen, YPoint) {}
void YDrawerToYBitmap::FillPolygon(const YPointArray&, YColor, YBlendMode, YPoint) {}
void YDrawerToYBitmap::FillPolygonF(const YPointFArray&, YColor, YBlendMode, YPoint) {}
void YDrawerToYBitmap::PaintHorizontalGraph(const YPointFArray&, int32_t, const YGraphColorSource*, YBlendMode, YPoint) {}
void YDrawerToYBitmap::PaintHorizontalIntervalGraph(const YPointFArray&, const YPointFArray&, YColor, YBlendMode,
                                                    YPoint)
{
}
