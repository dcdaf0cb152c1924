// The software drawer: rasterises into a YBitmap with one kernel per blend mode, choosing the
// kernel once per call. The target's clip rectangle is the drawer's clip rectangle; every kernel
// limits its writes to it. Arithmetic is integer only, by the operators of YBlendOperators.h.
//
// A short-lived value: code that paints into a bitmap builds one on the stack around the bitmap
// (and, when it paints for a control, the control's style context), draws, and drops it. It owns
// nothing. Every drawing entry catches everything (a YException silently, anything else logged
// as "SYSTEM EXCEPTION! YDrawerToYBitmap::<operation>") and the blits, fills and mask paints
// allocate nothing.
//
// Built so far: clip, pattern fill, 1:1 copy, stretched, rotated and arc blits, mask paint, filled
// rectangles, single pixels, integer and anti-aliased lines, rectangle outlines. Text, gradients,
// round shapes, polygons and graphs come with their own kernels; until then those entries draw
// nothing.
//
// Threads: the GUI thread, while painting; no locks.
#pragma once

#include "graphics/YDrawer.h"
#include "graphics/YStyle.h"

class YDrawerToYBitmap : public YDrawer
{
public:
    // target: not owned; may be null (every call then does nothing).
    explicit YDrawerToYBitmap(YBitmap* target, const YStyleContext& style = {});

    int32_t GetWidth() override;
    int32_t GetHeight() override;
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

    YRect GetClipRect() override;
    void SetClipRect(YRect rect) override;
    void PatBlt(YRect dest, const YBitmap* pattern, YRect part, uint8_t alpha, YBlendMode mode) override;
    // Copy mode copies the source pixels exactly, alpha included, whatever the global alpha.
    void BitBlt(YRect dest, const YBitmap* source, YPoint sourceTopLeft, uint8_t alpha, YBlendMode mode) override;
    // Copy mode writes the colour with the coverage as alpha, also where the coverage is 0.
    void AlphaMask(YRect dest, const YAlphaMask* mask, YPoint maskTopLeft, YColor color, YBlendMode mode) override;
    void StretchBlt(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode) override;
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
    void EndLineStrip() override { m_StripCount = 0; }
    void Rectangle(YRect rect, YColor color, YBlendMode mode) override;
    // The rectangle is put in order first: (10, 20, 5, 8) fills (5, 8) to (10, 20).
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
    void PaintHorizontalGraph(const YPointFArray& points, int32_t baseLineY, const YGraphColorSource* colors,
                              YBlendMode mode, YPoint offset) override;
    void PaintHorizontalIntervalGraph(const YPointFArray& first, const YPointFArray& second, YColor color,
                                      YBlendMode mode, YPoint offset) override;
    void SetPixel(YPoint point, YColor color) override;

    YBitmap* GetTarget() const { return m_Target; }
    // LineTo and LineToF calls since the strip began; 0: no current point. The current points
    // themselves live in the target bitmap, so a strip and the polylines continue each other.
    int32_t GetStripCount() const { return m_StripCount; }

private:
    YBitmap* m_Target;
    int32_t m_StripCount = 0;
    YStyleContext m_Style;
};
