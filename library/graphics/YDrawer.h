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
struct YRectangleShape;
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
    // The text output every caller uses: nothing for a colour of alpha 0 or a font without face;
    // otherwise rect moves by the text offset (the caller keeps the move), a font whose line is
    // taller than 10 pixels first gets a shadow one pixel right and down in the inverted colour
    // at alpha ((alpha + 1) * shadow strength) >> 8 when that reaches 1, then the text is drawn
    // through AlignedTextOut. Exceptions end it (others logged). True when the text was drawn.
    bool OutputAlignedText(YFont* font, YRect& rect, const YString& text, uint8_t alignment, const YColor& color,
                           YBlendMode mode);
    // What text rectangles move by: this drawer's origin and those of the drawers it holds.
    YPoint GetTextOffset() const;
    static constexpr int32_t kShadowMinLineHeight = 10;
    // The back-end's text primitive: lays the text out in rect (layout flags as alignment) and
    // paints every glyph mask in the colour. Draws at rect as given.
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

    // ---- helpers over the operations above (YDrawerHelpers.cpp) ----
    // Fitting flags of the fitted painters: without a horizontal (vertical) bit the image is
    // centred; full width (height) is tested first, then left (top), then right (bottom).
    enum : int32_t
    {
        kFitLeft = 1,
        kFitRight = 2,
        kFitFullWidth = 4,
        kFitTop = 8,
        kFitBottom = 0x10,
        kFitFullHeight = 0x20
    };
    // StretchBlt of the whole bitmap into the size.x x size.y rectangle centred on centre.
    void StretchBltCentered(YPoint centre, const YBitmap* bitmap, YPoint size, uint8_t alpha, YBlendMode mode);
    // Fits the part (or an image of size.x x size.y when size.x >= 0) into target, aspect ratio
    // kept and never enlarged, placed by the flags; draws 1:1 when no scaling is needed. Returns
    // the rectangle painted, or the empty rectangle.
    YRect PaintImageFittedRect(YRect target, const YBitmap* bitmap, YRect part, int32_t flags, uint8_t alpha,
                               YBlendMode mode, YPoint size);
    // The same for a mask painted in a colour (scaled through the mask's coloured bitmap).
    YRect PaintImageFitted(YRect target, YAlphaMask* mask, YRect part, int32_t flags, YColor color, YBlendMode mode,
                           YPoint size);
    // The bitmap scaled to target's width at its top; below it the last stretchRows rows of the
    // bitmap stretched to the bottom, or (stretchRows <= 0) a fill in fillColor.
    void PaintBitmapToWidth(YRect target, const YBitmap* bitmap, int32_t stretchRows, YColor fillColor, uint8_t alpha,
                            YBlendMode mode);

    // Fill modes of skin pieces, as style definitions name them (kSkinFillModeNames). Any value
    // with kSkinFillOff set draws nothing; another value outside 0..3 throws.
    enum : uint8_t
    {
        kSkinFillStretch = 0,   // StretchBlt
        kSkinFillHPattern = 1,  // StretchBltV: scaled down, repeated across
        kSkinFillVPattern = 2,  // StretchBltH: scaled across, repeated down
        kSkinFillPattern = 3,   // PatBlt
        kSkinFillOff = 4        // "Disabled"
    };
    static const char* const kSkinFillModeNames[5];
    // One piece of a skin in its fill mode. Throws "Invalid bitmap layout flags specified for
    // processing." for an unknown mode.
    void PaintBitmapPiece(YRect dest, const YBitmap* bitmap, YRect part, uint8_t fillMode, uint8_t alpha, YBlendMode mode);
    // The part as nine pieces: corners of corner size (kept, or scaled together when dest is too
    // small or the skin zoomed), edges and centre in their fill modes. Returns the corner scale.
    double PaintBitmapWithLayout(YRect dest, const YBitmap* bitmap, YRect part, YPoint corner, uint8_t centreMode,
                                 uint8_t topBottomMode, uint8_t leftRightMode, uint8_t alpha, YBlendMode mode,
                                 double scale);

    // Gradients: one-pixel filled rectangles, only over visible columns (direction 1, first colour
    // at the left) or rows (first at the top). By type: 0/1 down, 2/3 mirrored down, 4/5 across,
    // 6/7 mirrored across (odd types exchange the colours); other types draw nothing.
    void FillGradientBySpans(YRect rect, YColor first, YColor second, int32_t direction, YBlendMode mode);
    void FillGradientByType(YRect rect, YColor first, YColor second, int32_t type, YBlendMode mode);
    // Direction 2: down then back up; any other: across and back.
    void FillMirrorGradient(YRect rect, YColor first, YColor second, int32_t direction, YBlendMode mode);
    void PaintRectangleShape(const YRectangleShape& shape);
    // Border strips of the shape's width, inset from the corners.
    void PaintVerticalSides(const YRectangleShape& shape, int32_t inset, bool left, bool right);
    void PaintHorizontalSides(const YRectangleShape& shape, int32_t inset, bool top, bool bottom);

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

// A rectangle shape of a style: fill (plain or gradient), border and corners.
struct YRectangleShape
{
    // The border drawn by corner type.
    enum : int32_t
    {
        kSquare = 0,
        kRounded = 1,
        kRoundedThick = 2,
        kLeftSide = 3,
        kRightSide = 4,
        kLeftRightSides = 5,
        kTopSide = 6,
        kBottomSide = 7,
        kTopBottomSides = 8,
        kChamfered = 9,
        kBevelled = 10
    };
    YRect rect;
    int32_t borderMode = kBlendAlphaBlend;
    int32_t fillMode = kBlendAlphaBlend;
    int32_t borderWidth = 1;
    int32_t cornerSize = 0;
    YColor borderColor{0, 0, 0, 0};
    YColor fillColor{0, 0, 0, 0};
    YColor fillColor2{0, 0, 0, 0};  // equal to fillColor: a plain fill, else a gradient to it
    int32_t gradientType = 0;
    int32_t cornerType = kSquare;
};

// Narrows a drawer's clip for a while and gives the saved one back on Restore or destruction.
// Empty: the last request had nothing visible (the drawer's clip then stays as it was) and the
// caller skips its drawing. A stack value of one paint method.
class YDrawerClipGuard
{
public:
    YDrawerClipGuard(YDrawer* drawer, YRect rect, bool intersect);
    ~YDrawerClipGuard() { Restore(); }
    YDrawerClipGuard(const YDrawerClipGuard&) = delete;
    YDrawerClipGuard& operator=(const YDrawerClipGuard&) = delete;
    // The requested clip: rect, intersected with the saved clip when intersect is set.
    void Set(YRect rect, bool intersect);
    void Restore();
    bool IsEmpty() const { return m_Empty; }

private:
    YDrawer* m_Drawer;
    YRect m_Saved;
    bool m_Empty = false;
    bool m_Armed = false;
};

// Runs one drawing entry of a back-end under the drawers' catch convention: a YException ends
// the operation silently, any other exception is logged as "SYSTEM EXCEPTION! <label>" (label:
// "YDrawerToYBitmap::PatBlt" and the like). The target keeps what was drawn before the failure.
template <class Body>
void YDrawingEntry(const char* label, Body&& body)
{
    YCatchConvention(label, body, [](const YException&) {});
}
