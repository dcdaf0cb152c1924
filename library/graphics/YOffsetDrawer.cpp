#include "graphics/YOffsetDrawer.h"

YOffsetDrawer::YOffsetDrawer(YDrawer* held, YPoint offset, int32_t fixedWidth, int32_t fixedHeight)
{
    m_Held = held;
    m_Origin = offset;
    SetFixedSize(fixedWidth, fixedHeight);
}

int32_t YOffsetDrawer::GetWidth()
{
    if (m_FixedWidth != 0) return m_FixedWidth;
    return m_Held ? m_Held->GetWidth() - m_Origin.x : 0;
}

int32_t YOffsetDrawer::GetHeight()
{
    if (m_FixedHeight != 0) return m_FixedHeight;
    return m_Held ? m_Held->GetHeight() - m_Origin.y : 0;
}

YRect YOffsetDrawer::GetClipRect()
{
    return m_Held ? m_Held->GetClipRect().Offset(-m_Origin.x, -m_Origin.y) : YRect{};
}

// Each forwarder is one line: the held drawer with the destination shifted.
#define Y_FORWARD(call)         \
    if (m_Held) m_Held->call;

void YOffsetDrawer::SetClipRect(YRect rect) { Y_FORWARD(SetClipRect(Shift(rect))) }
void YOffsetDrawer::PatBlt(YRect dest, const YBitmap* pattern, YRect part, uint8_t alpha, YBlendMode mode)
{
    Y_FORWARD(PatBlt(Shift(dest), pattern, part, alpha, mode))
}
void YOffsetDrawer::BitBlt(YRect dest, const YBitmap* source, YPoint sourceTopLeft, uint8_t alpha, YBlendMode mode)
{
    Y_FORWARD(BitBlt(Shift(dest), source, sourceTopLeft, alpha, mode))
}
void YOffsetDrawer::AlphaMask(YRect dest, const YAlphaMask* mask, YPoint maskTopLeft, YColor color, YBlendMode mode)
{
    Y_FORWARD(AlphaMask(Shift(dest), mask, maskTopLeft, color, mode))
}
void YOffsetDrawer::StretchBlt(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode)
{
    Y_FORWARD(StretchBlt(Shift(dest), source, part, alpha, mode))
}
void YOffsetDrawer::StretchBltF(YRectF dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode)
{
    const YRectF shifted{dest.left + m_Origin.x, dest.top + m_Origin.y, dest.right + m_Origin.x, dest.bottom + m_Origin.y};
    Y_FORWARD(StretchBltF(shifted, source, part, alpha, mode))
}
void YOffsetDrawer::StretchBltH(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode)
{
    Y_FORWARD(StretchBltH(Shift(dest), source, part, alpha, mode))
}
void YOffsetDrawer::StretchBltV(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode)
{
    Y_FORWARD(StretchBltV(Shift(dest), source, part, alpha, mode))
}
void YOffsetDrawer::RotatedBlt(YRect dest, const YBitmap* source, YRect part, float angle, uint8_t alpha,
                               YBlendMode mode)
{
    Y_FORWARD(RotatedBlt(Shift(dest), source, part, angle, alpha, mode))
}
void YOffsetDrawer::StretchBltArc(YRect dest, const YBitmap* source, YRect part, double angle1, double angle2,
                                  uint8_t alpha, YBlendMode mode)
{
    Y_FORWARD(StretchBltArc(Shift(dest), source, part, angle1, angle2, alpha, mode))
}
void YOffsetDrawer::AlignedTextOut(YFont* font, YRect rect, const YString& text, uint8_t alignment, YColor color,
                                   YBlendMode mode)
{
    Y_FORWARD(AlignedTextOut(font, rect, text, alignment, color, mode))
}
void YOffsetDrawer::LineTo(YPoint to, YPen pen) { Y_FORWARD(LineTo(Shift(to), pen)) }
void YOffsetDrawer::Line(YPoint from, YPoint to, YPen pen) { Y_FORWARD(Line(Shift(from), Shift(to), pen)) }
void YOffsetDrawer::LineToF(YPointF to, YPen pen) { Y_FORWARD(LineToF(Shift(to), pen)) }
void YOffsetDrawer::LineF(YPointF from, YPointF to, YPen pen) { Y_FORWARD(LineF(Shift(from), Shift(to), pen)) }
void YOffsetDrawer::EndLineStrip() { Y_FORWARD(EndLineStrip()) }
void YOffsetDrawer::Rectangle(YRect rect, YColor color, YBlendMode mode) { Y_FORWARD(Rectangle(Shift(rect), color, mode)) }
void YOffsetDrawer::FillRectangle(YRect rect, YColor color, YBlendMode mode)
{
    Y_FORWARD(FillRectangle(Shift(rect), color, mode))
}
void YOffsetDrawer::FillRectangleGradient(YRect rect, YColor first, YColor second, int32_t direction, YBlendMode mode)
{
    Y_FORWARD(FillRectangleGradient(Shift(rect), first, second, direction, mode))
}
void YOffsetDrawer::RoundRectangle(YRect rect, int32_t radius, YColor color, YBlendMode mode)
{
    Y_FORWARD(RoundRectangle(Shift(rect), radius, color, mode))
}
void YOffsetDrawer::FillRoundRectangle(YRect rect, int32_t radius, YColor color, YBlendMode mode)
{
    Y_FORWARD(FillRoundRectangle(Shift(rect), radius, color, mode))
}
void YOffsetDrawer::Circle(YPoint centre, int32_t radius, YColor color, YBlendMode mode)
{
    Y_FORWARD(Circle(Shift(centre), radius, color, mode))
}
void YOffsetDrawer::FillCircle(YPoint centre, int32_t radius, YColor color, YBlendMode mode)
{
    Y_FORWARD(FillCircle(Shift(centre), radius, color, mode))
}
void YOffsetDrawer::FillTriangle(YPoint a, YPoint b, YPoint c, YColor color, YBlendMode mode)
{
    Y_FORWARD(FillTriangle(Shift(a), Shift(b), Shift(c), color, mode))
}
void YOffsetDrawer::PolyLine(const YPointArray& points, YPen pen, YPoint offset)
{
    Y_FORWARD(PolyLine(points, pen, Shift(offset)))
}
void YOffsetDrawer::PolyLineF(const YPointFArray& points, YPen pen, YPoint offset)
{
    Y_FORWARD(PolyLineF(points, pen, Shift(offset)))
}
void YOffsetDrawer::FillPolygon(const YPointArray& points, YColor color, YBlendMode mode, YPoint offset)
{
    Y_FORWARD(FillPolygon(points, color, mode, Shift(offset)))
}
void YOffsetDrawer::FillPolygonF(const YPointFArray& points, YColor color, YBlendMode mode, YPoint offset)
{
    Y_FORWARD(FillPolygonF(points, color, mode, Shift(offset)))
}
void YOffsetDrawer::PaintHorizontalPolyLine(const YPointFArray& points, YPen pen, YPoint offset)
{
    Y_FORWARD(PaintHorizontalPolyLine(points, pen, Shift(offset)))
}
void YOffsetDrawer::PaintHorizontalGraph(const YPointFArray& points, int32_t baseLineY, const YGraphColorSource* colors,
                                         YBlendMode mode, YPoint offset)
{
    Y_FORWARD(PaintHorizontalGraph(points, baseLineY, colors, mode, Shift(offset)))
}
void YOffsetDrawer::PaintHorizontalIntervalGraph(const YPointFArray& first, const YPointFArray& second, YColor color,
                                                 YBlendMode mode, YPoint offset)
{
    Y_FORWARD(PaintHorizontalIntervalGraph(first, second, color, mode, Shift(offset)))
}
void YOffsetDrawer::SetPixel(YPoint point, YColor color) { Y_FORWARD(SetPixel(Shift(point), color)) }
#undef Y_FORWARD

YStyledOffsetDrawer::YStyledOffsetDrawer(YDrawer* held, YPoint offset, const YStyleContext& style, int32_t fixedWidth,
                                         int32_t fixedHeight)
    : YOffsetDrawer(held, offset, fixedWidth, fixedHeight), m_Style(style)
{
    if (style.style) SetTextShadowStrength(style.style->GetControlTypeValue(style.control));
}
