// Drawers that draw nothing themselves: they forward every operation to a held drawer with the
// coordinates shifted by an origin offset, so that a control paints in its own coordinates (0, 0
// at its top-left corner). YOffsetDrawer forwards the style queries too; YStyledOffsetDrawer
// answers them from a style context of its own, so a control gets its own fonts, colours and
// metrics whatever drawer lies underneath. Nested offset drawers add their offsets.
//
// Destination rectangles and points shift by the offset; source rectangles and points do not;
// polygon and graph points stay and the offset is added to the call's own offset argument; text
// passes unshifted (the framework's text output has already added the offset). The clip query
// subtracts the offset, SetClipRect adds it. The size is the fixed size when set, otherwise the
// held drawer's size minus the offset.
//
// Both own nothing. GUI thread only, while painting.
#pragma once

#include "graphics/YDrawer.h"
#include "graphics/YStyle.h"

class YOffsetDrawer : public YDrawer
{
public:
    // held: where everything goes (not owned; may be null for a drawer that only answers style
    // queries, whose drawing calls then do nothing).
    YOffsetDrawer(YDrawer* held, YPoint offset, int32_t fixedWidth = 0, int32_t fixedHeight = 0);

    int32_t GetWidth() override;
    int32_t GetHeight() override;
    YRect GetClipRect() override;
    void SetClipRect(YRect rect) override;
    void PatBlt(YRect dest, const YBitmap* pattern, YRect part, uint8_t alpha, YBlendMode mode) override;
    void BitBlt(YRect dest, const YBitmap* source, YPoint sourceTopLeft, uint8_t alpha, YBlendMode mode) override;
    void AlphaMask(YRect dest, const YAlphaMask* mask, YPoint maskTopLeft, YColor color, YBlendMode mode) override;
    void StretchBlt(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode) override;
    void StretchBltF(YRectF dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode) override;
    void StretchBltH(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode) override;
    void StretchBltV(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode) override;
    void RotatedBlt(YRect dest, const YBitmap* source, YRect part, float angle, uint8_t alpha, YBlendMode mode) override;
    void StretchBltArc(YRect dest, const YBitmap* source, YRect part, double angle1, double angle2, uint8_t alpha,
                       YBlendMode mode) override;
    void AlignedTextOut(YFont* font, YRect rect, const YString& text, uint8_t alignment, YColor color,
                        YBlendMode mode) override;
    void LineTo(YPoint to, YPen pen) override;
    void Line(YPoint from, YPoint to, YPen pen) override;
    void LineToF(YPointF to, YPen pen) override;
    void LineF(YPointF from, YPointF to, YPen pen) override;
    void EndLineStrip() override;
    void Rectangle(YRect rect, YColor color, YBlendMode mode) override;
    void FillRectangle(YRect rect, YColor color, YBlendMode mode) override;
    void FillRectangleGradient(YRect rect, YColor first, YColor second, int32_t direction, YBlendMode mode) override;
    void RoundRectangle(YRect rect, int32_t radius, YColor color, YBlendMode mode) override;
    void FillRoundRectangle(YRect rect, int32_t radius, YColor color, YBlendMode mode) override;
    void Circle(YPoint centre, int32_t radius, YColor color, YBlendMode mode) override;
    void FillCircle(YPoint centre, int32_t radius, YColor color, YBlendMode mode) override;
    void FillTriangle(YPoint a, YPoint b, YPoint c, YColor color, YBlendMode mode) override;
    void PolyLine(const YPointArray& points, YPen pen, YPoint offset) override;
    void PolyLineF(const YPointFArray& points, YPen pen, YPoint offset) override;
    void FillPolygon(const YPointArray& points, YColor color, YBlendMode mode, YPoint offset) override;
    void FillPolygonF(const YPointFArray& points, YColor color, YBlendMode mode, YPoint offset) override;
    void PaintHorizontalPolyLine(const YPointFArray& points, YPen pen, YPoint offset) override;
    void PaintHorizontalGraph(const YPointFArray& points, int32_t baseLineY, const YGraphColorSource* colors,
                              YBlendMode mode, YPoint offset) override;
    void PaintHorizontalIntervalGraph(const YPointFArray& first, const YPointFArray& second, YColor color,
                                      YBlendMode mode, YPoint offset) override;
    void SetPixel(YPoint point, YColor color) override;

private:
    YRect Shift(YRect r) const { return r.Offset(m_Origin.x, m_Origin.y); }
    YPoint Shift(YPoint p) const { return {p.x + m_Origin.x, p.y + m_Origin.y}; }
    YPointF Shift(YPointF p) const { return {p.x + m_Origin.x, p.y + m_Origin.y}; }
};

class YStyledOffsetDrawer : public YOffsetDrawer
{
public:
    YStyledOffsetDrawer(YDrawer* held, YPoint offset, const YStyleContext& style, int32_t fixedWidth = 0,
                        int32_t fixedHeight = 0);

    YAlphaMask* GetStyleMask(int32_t index) override { return m_Style.GetMask(index); }
    YBitmap* GetStyleBitmap(int32_t index) override { return m_Style.GetBitmap(index); }
    YFont* GetFont(int32_t index) override { return m_Style.GetFont(index); }
    YColor GetColor(int32_t index) override { return m_Style.GetColor(index); }
    YColor AdjustColor(YColor color) override { return m_Style.AdjustColor(color); }
    int32_t GetStyleMetric(int32_t index) override { return m_Style.GetMetric(index); }
    int32_t ScaleX(int32_t length) override { return m_Style.ScaleX(length); }
    int32_t ScaleY(int32_t length) override { return m_Style.ScaleY(length); }
    uint8_t GetDrawState() override { return m_Style.drawState; }
    void SetDrawState(uint8_t drawState) override { m_Style.drawState = drawState; }

private:
    YStyleContext m_Style;
};
