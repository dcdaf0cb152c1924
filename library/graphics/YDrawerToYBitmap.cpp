#include "graphics/YDrawerToYBitmap.h"

#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "graphics/YTextLayout.h"

#include <algorithm>
#include <cmath>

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

// ---- stretched, rotated and arc blits ----

namespace
{
bool HasPixels(const YBitmap* source) { return source && source->GetWidth() > 0 && source->GetHeight() > 0; }
}  // namespace

void YDrawerToYBitmap::StretchBlt(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode)
{
    if (!m_Target) return;
    YDrawingEntry("YDrawerToYBitmap::StretchBlt", [&] {
        if (!HasPixels(source)) return;
        if (const auto kernel = YBitmap::GetStretchKernel(mode))
            kernel(*m_Target, dest, *source, float(part.left), float(part.top), float(part.right), float(part.bottom),
                   GlobalAlphaColor(alpha), YBitmap::kBilinear);
    });
}

void YDrawerToYBitmap::StretchBltH(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode)
{
    if (!m_Target) return;
    YDrawingEntry("YDrawerToYBitmap::StretchBltH", [&] {
        if (!HasPixels(source)) return;
        if (const auto kernel = YBitmap::GetStretchHKernel(mode))
            kernel(*m_Target, dest, *source, float(part.left), part.top, float(part.right), part.bottom,
                   GlobalAlphaColor(alpha));
    });
}

void YDrawerToYBitmap::StretchBltV(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode)
{
    if (!m_Target) return;
    YDrawingEntry("YDrawerToYBitmap::StretchBltV", [&] {
        if (!HasPixels(source)) return;
        if (const auto kernel = YBitmap::GetStretchVKernel(mode))
            kernel(*m_Target, dest, *source, part.left, float(part.top), part.right, float(part.bottom),
                   GlobalAlphaColor(alpha));
    });
}

void YDrawerToYBitmap::RotatedBlt(YRect dest, const YBitmap* source, YRect part, float angle, uint8_t alpha,
                                  YBlendMode mode)
{
    if (!m_Target) return;
    YDrawingEntry("YDrawerToYBitmap::RotatedBlt", [&] {
        if (!HasPixels(source)) return;
        if (const auto kernel = YBitmap::GetRotatedKernel(mode))
            kernel(*m_Target, dest, *source, float(part.left), float(part.top), float(part.right), float(part.bottom),
                   angle, GlobalAlphaColor(alpha));
    });
}

void YDrawerToYBitmap::StretchBltArc(YRect dest, const YBitmap* source, YRect part, double angle1, double angle2,
                                     uint8_t alpha, YBlendMode mode)
{
    if (!m_Target) return;
    YDrawingEntry("YDrawerToYBitmap::StretchBltArc", [&] {
        if (!HasPixels(source)) return;
        if (const auto kernel = YBitmap::GetArcKernel(mode))
            kernel(*m_Target, dest, *source, float(part.left), float(part.top), float(part.right), float(part.bottom),
                   angle1, angle2, GlobalAlphaColor(alpha));
    });
}

void YDrawerToYBitmap::FillRectangleGradient(YRect rect, YColor first, YColor second, int32_t direction,
                                             YBlendMode mode)
{
    if (!m_Target) return;
    YDrawingEntry("YDrawerToYBitmap::FillRectangleGradient",
                  [&] { FillGradientBySpans(rect, first, second, direction, mode); });
}

// ---- lines and outlines ----

void YDrawerToYBitmap::LineTo(YPoint to, YPen pen)
{
    if (!m_Target) return;
    YDrawingEntry("YDrawerToYBitmap::LineTo", [&] {
        if (m_StripCount <= 0)
            m_Target->SetCurrentPoint(to);
        else if (const auto kernel = YBitmap::GetLineKernel(pen.mode); kernel && !(to == m_Target->GetCurrentPoint()))
        {
            kernel(*m_Target, m_Target->GetCurrentPoint(), to, pen.color);
            m_Target->SetCurrentPoint(to);
        }
        ++m_StripCount;
    });
}

void YDrawerToYBitmap::Line(YPoint from, YPoint to, YPen pen)
{
    if (!m_Target) return;
    YDrawingEntry("YDrawerToYBitmap::Line", [&] {
        if (const auto kernel = YBitmap::GetLineKernel(pen.mode)) kernel(*m_Target, from, to, pen.color);
    });
}

void YDrawerToYBitmap::LineToF(YPointF to, YPen pen)
{
    if (!m_Target) return;
    YDrawingEntry("YDrawerToYBitmap::LineToF", [&] {
        // Points closer than this in both coordinates count as the same point.
        constexpr double kSamePoint = 1e-10;
        const YPointF from = m_Target->GetCurrentPointF();
        if (m_StripCount <= 0)
            m_Target->SetCurrentPointF(to);
        else if (const auto kernel = YBitmap::GetLineFKernel(pen.mode);
                 kernel && (std::abs(to.x - from.x) >= kSamePoint || std::abs(to.y - from.y) >= kSamePoint))
        {
            kernel(*m_Target, from, to, pen.color);
            m_Target->SetCurrentPointF(to);
        }
        ++m_StripCount;
    });
}

void YDrawerToYBitmap::LineF(YPointF from, YPointF to, YPen pen)
{
    if (!m_Target) return;
    YDrawingEntry("YDrawerToYBitmap::Line", [&] {
        if (const auto kernel = YBitmap::GetLineFKernel(pen.mode)) kernel(*m_Target, from, to, pen.color);
    });
}

void YDrawerToYBitmap::Rectangle(YRect rect, YColor color, YBlendMode mode)
{
    if (!m_Target) return;
    YDrawingEntry("YDrawerToYBitmap::Rectangle", [&] {
        rect = {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                std::max(rect.top, rect.bottom)};
        if (const auto kernel = YBitmap::GetRectangleKernel(mode)) kernel(*m_Target, rect, color);
    });
}

// Each glyph of the layout is one mask paint in the mode's kernel; Copy writes the whole glyph
// rectangle, so a glyph's uncovered margin becomes transparent in the target.
void YDrawerToYBitmap::AlignedTextOut(YFont* font, YRect rect, const YString& text, uint8_t alignment, YColor color,
                                      YBlendMode mode)
{
    if (!m_Target || font == nullptr || font->GetFace() == nullptr) return;
    const YBitmap::AlphaMaskKernel kernel = YBitmap::GetAlphaMaskKernel(mode);
    if (kernel == nullptr) return;
    YDrawingEntry("YDrawerToYBitmap::AlignedTextOut", [&] {
        YTextGlyphSource source(text, font);
        YTextLayout layout;
        layout.Begin(rect, &source, alignment);
        YGlyphPlacement placement;
        while (layout.Next(placement))
        {
            if (placement.mask == nullptr) continue;
            const YRect dest{placement.maskX, placement.maskY, placement.maskX + placement.mask->GetWidth() - 1,
                             placement.maskY + placement.mask->GetHeight() - 1};
            if (mode == kBlendCopy)
                m_Target->AlphaMaskFill(dest, *placement.mask, YPoint{0, 0}, color);
            else
                kernel(*m_Target, dest, *placement.mask, YPoint{0, 0}, color);
        }
    });
}

// The primitives below get their kernels with the shape rasterisers; until then they draw nothing.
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
