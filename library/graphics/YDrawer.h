// The one abstract pen of every control, window and editor: size and clip queries, style
// queries for the control being painted, blits, text, lines, rectangles, round shapes, polygons,
// graphs and single pixels. Every drawing operation but SetPixel takes a blend mode (1..26; 0 and
// anything else draw nothing) and a global alpha or a colour with its own alpha.
//
// Conventions: integer pixel coordinates of the target, x right, y down; rectangles inclusive
// (YGraphicsTypes.h). Rectangles, points, colours and pens pass by value: a back-end may clip its
// own copy, the caller's values never change. Drawing never reports failure: a back-end's entry
// drops a YException silently and logs any other exception as "SYSTEM EXCEPTION! ...".
//
// Back-ends: the software drawer YDrawerToYBitmap and the OpenGL drawer; wrappers: the offset
// drawers (YOffsetDrawer.h). The virtual operations keep this order, which wrappers follow.
//
// Threads: the GUI thread, while painting. No drawer takes a lock; a drawer is not shared.
#pragma once

#include "core/YColor.h"  // and YString
#include "core/YException.h"
#include "graphics/YGraphicsTypes.h"

#include <cstdint>

class YAlphaMask;
class YBitmap;
class YFont;
class YGraphColorSource;
template <class T, int R, bool Aligned>
class YArrayT;
using YPointArray = YArrayT<YPoint, 0, false>;
using YPointFArray = YArrayT<YPointF, 0, false>;

class YDrawer
{
public:
    YDrawer() = default;
    YDrawer(const YDrawer&) = delete;
    YDrawer& operator=(const YDrawer&) = delete;
    virtual ~YDrawer();

    // ---- size ----
    // The base answers the fixed size (0 when none).
    virtual int32_t GetWidth();
    virtual int32_t GetHeight();

    // ---- style queries (the base asks the held drawer; none: null, 0, unchanged) ----
    virtual YAlphaMask* GetStyleMask(int32_t index);
    virtual YBitmap* GetStyleBitmap(int32_t index);
    // -1: the control's own font.
    virtual YFont* GetFont(int32_t index);
    virtual YColor GetColor(int32_t index);
    virtual YColor AdjustColor(YColor color);
    virtual int32_t GetStyleMetric(int32_t index);
    virtual int32_t ScaleX(int32_t length);
    virtual int32_t ScaleY(int32_t length);
    virtual uint8_t GetDrawState();
    virtual void SetDrawState(uint8_t drawState);

    // ---- clip ----
    virtual YRect GetClipRect() = 0;
    // Replaces the clip (clamped to the surface; not intersected with the old one).
    virtual void SetClipRect(YRect rect) = 0;

    // ---- blits ----
    // Fills dest with the pattern part repeated, its top-left pixel at dest's top-left corner.
    virtual void PatBlt(YRect dest, const YBitmap* pattern, YRect part, uint8_t alpha, YBlendMode mode) = 0;
    // Copies a source rectangle of dest's size, starting at sourceTopLeft.
    virtual void BitBlt(YRect dest, const YBitmap* source, YPoint sourceTopLeft, uint8_t alpha, YBlendMode mode) = 0;
    // Paints colour through the mask; mask pixel maskTopLeft lands on dest's top-left pixel.
    virtual void AlphaMask(YRect dest, const YAlphaMask* mask, YPoint maskTopLeft, YColor color, YBlendMode mode) = 0;
    virtual void StretchBlt(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode) = 0;
    // Rounds the four coordinates to nearest (halves to even) and calls StretchBlt.
    virtual void StretchBltF(YRectF dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode);
    virtual void StretchBltH(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode) = 0;
    virtual void StretchBltV(YRect dest, const YBitmap* source, YRect part, uint8_t alpha, YBlendMode mode) = 0;
    virtual void RotatedBlt(YRect dest, const YBitmap* source, YRect part, float angle, uint8_t alpha,
                            YBlendMode mode) = 0;
    virtual void StretchBltArc(YRect dest, const YBitmap* source, YRect part, double angle1, double angle2,
                               uint8_t alpha, YBlendMode mode) = 0;

    // ---- text ----
    // Draws at rect as given: the framework's text output adds the origin offset before it calls this.
    virtual void AlignedTextOut(YFont* font, YRect rect, const YString& text, uint8_t alignment, YColor color,
                                YBlendMode mode) = 0;

    // ---- lines ----
    // Continues the strip; the first call after EndLineStrip only sets the current point.
    virtual void LineTo(YPoint to, YPen pen) = 0;
    virtual void Line(YPoint from, YPoint to, YPen pen) = 0;
    virtual void LineToF(YPointF to, YPen pen) = 0;
    virtual void LineF(YPointF from, YPointF to, YPen pen) = 0;
    virtual void EndLineStrip() = 0;

    // ---- rectangles and shapes ----
    virtual void Rectangle(YRect rect, YColor color, YBlendMode mode) = 0;
    virtual void FillRectangle(YRect rect, YColor color, YBlendMode mode) = 0;
    // Left to right when direction is 1, otherwise top to bottom.
    virtual void FillRectangleGradient(YRect rect, YColor first, YColor second, int32_t direction, YBlendMode mode) = 0;
    virtual void RoundRectangle(YRect rect, int32_t radius, YColor color, YBlendMode mode) = 0;
    virtual void FillRoundRectangle(YRect rect, int32_t radius, YColor color, YBlendMode mode) = 0;
    virtual void Circle(YPoint centre, int32_t radius, YColor color, YBlendMode mode) = 0;
    virtual void FillCircle(YPoint centre, int32_t radius, YColor color, YBlendMode mode) = 0;
    virtual void FillTriangle(YPoint a, YPoint b, YPoint c, YColor color, YBlendMode mode) = 0;

    // ---- polygons and graphs (points shifted by offset) ----
    virtual void PolyLine(const YPointArray& points, YPen pen, YPoint offset) = 0;
    virtual void PolyLineF(const YPointFArray& points, YPen pen, YPoint offset) = 0;
    virtual void FillPolygon(const YPointArray& points, YColor color, YBlendMode mode, YPoint offset) = 0;
    virtual void FillPolygonF(const YPointFArray& points, YColor color, YBlendMode mode, YPoint offset) = 0;
    // The curve of a graph whose points run left to right. The base calls PolyLineF.
    virtual void PaintHorizontalPolyLine(const YPointFArray& points, YPen pen, YPoint offset);
    // The area between the curve and the base line.
    virtual void PaintHorizontalGraph(const YPointFArray& points, int32_t baseLineY, const YGraphColorSource* colors,
                                      YBlendMode mode, YPoint offset) = 0;
    // The band between two curves.
    virtual void PaintHorizontalIntervalGraph(const YPointFArray& first, const YPointFArray& second, YColor color,
                                              YBlendMode mode, YPoint offset) = 0;

    // One pixel, written unchanged (no blending) when inside the clip.
    virtual void SetPixel(YPoint point, YColor color) = 0;

    // ---- state ----
    YDrawer* GetHeldDrawer() const { return m_Held; }
    YPoint GetOrigin() const { return m_Origin; }
    void SetFixedSize(int32_t width, int32_t height) { m_FixedWidth = width, m_FixedHeight = height; }
    uint8_t GetTextShadowStrength() const { return m_TextShadowStrength; }
    void SetTextShadowStrength(uint8_t strength) { m_TextShadowStrength = strength; }

protected:
    YDrawer* m_Held = nullptr;  // not owned: where a wrapper forwards to
    YPoint m_Origin;            // the offset drawers' shift
    int32_t m_FixedWidth = 0;
    int32_t m_FixedHeight = 0;
    uint8_t m_TextShadowStrength = 0;
};

// Runs one drawing entry of a back-end under the drawers' catch convention: a YException ends
// the operation silently, any other exception is logged as "SYSTEM EXCEPTION! <label>" (label:
// "YDrawerToYBitmap::PatBlt" and the like). The target keeps what was drawn before the failure.
template <class Body>
void YDrawingEntry(const char* label, Body&& body)
{
    YCatchConvention(label, body, [](const YException&) {});
}
