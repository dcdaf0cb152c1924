// The drawer's helpers over its virtual operations: the clip guard, fitted and centred images,
// nine-piece skin layouts, gradients and rectangle shapes. They work unchanged on every drawer.
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"

#include "core/YArray.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
YRect Intersection(const YRect& a, const YRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Scales differing from 1 by less than this draw corners 1:1.
bool IsUnitScale(double scale) { return std::abs(scale - 1.0) < 1e-10; }

// The start of an image of extent `extent` on one axis of the target (from..to): the full
// extent first, then the near edge, then the far edge, else centred.
int32_t PlaceOnAxis(int32_t from, int32_t to, int32_t& extent, int32_t flags, int32_t full, int32_t nearEdge,
                    int32_t farEdge)
{
    if (flags & full)
    {
        extent = to - from;
        return from;
    }
    if (flags & nearEdge) return from;
    if (flags & farEdge) return to - extent;
    return from + (to - from - extent + 1) / 2;
}

// The image rectangle of the fitted painters: extents w x h fitted into target by the flags.
// False when nothing is to be painted.
bool FitImage(const YRect& target, int32_t w, int32_t h, int32_t flags, YRect& out)
{
    const int32_t W = target.right - target.left, H = target.bottom - target.top;
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return false;
    if (W < w || H < h)
    {
        if (int64_t(H) * w < int64_t(h) * W)
            w = int32_t(int64_t(w) * H / h), h = H;
        else
            h = int32_t(int64_t(h) * W / w), w = W;
    }
    const int32_t x = PlaceOnAxis(target.left, target.right, w, flags, YDrawer::kFitFullWidth, YDrawer::kFitLeft,
                                  YDrawer::kFitRight);
    const int32_t y = PlaceOnAxis(target.top, target.bottom, h, flags, YDrawer::kFitFullHeight, YDrawer::kFitTop,
                                  YDrawer::kFitBottom);
    out = {x, y, x + w, y + h};
    return true;
}

// The image extents of a fitted painter: the part's own, or those of the given size.
std::pair<int32_t, int32_t> ImageExtents(const YRect& part, YPoint size)
{
    if (size.x < 0) return {part.right - part.left, part.bottom - part.top};
    return {size.x - 1, size.y - 1};
}

bool IsOneToOne(const YRect& r, const YRect& part)
{
    return r.right - r.left == part.right - part.left && r.bottom - r.top == part.bottom - part.top;
}

// One gradient colour: first at t = 0, second at t = 255, else each byte mixed.
YColor GradientColor(YColor first, YColor second, int32_t t)
{
    if (t == 0) return first;
    if (t == 255) return second;
    auto mix = [t](uint8_t a, uint8_t b) { return uint8_t((b * t + a * (255 - t)) >> 8); };
    return YColor(mix(first.m_Red, second.m_Red), mix(first.m_Green, second.m_Green), mix(first.m_Blue, second.m_Blue),
                  mix(first.m_Alpha, second.m_Alpha));
}
}  // namespace

// ---- clip guard ----

YDrawerClipGuard::YDrawerClipGuard(YDrawer* drawer, YRect rect, bool intersect)
    : m_Drawer(drawer), m_Saved(drawer->GetClipRect())
{
    Set(rect, intersect);
}

void YDrawerClipGuard::Set(YRect rect, bool intersect)
{
    const YRect wanted = intersect ? Intersection(rect, m_Saved) : rect;
    m_Empty = wanted.IsEmpty();
    if (m_Empty) return;
    m_Armed = true;
    m_Drawer->SetClipRect(wanted);
}

void YDrawerClipGuard::Restore()
{
    if (!m_Armed) return;
    m_Drawer->SetClipRect(m_Saved);
    m_Armed = false;
}

// ---- fitted and centred images ----

void YDrawer::StretchBltCentered(YPoint centre, const YBitmap* bitmap, YPoint size, uint8_t alpha, YBlendMode mode)
{
    if (!bitmap) return;
    const int32_t left = centre.x - size.x / 2, top = centre.y - size.y / 2;
    StretchBlt({left, top, left + size.x - 1, top + size.y - 1}, bitmap,
               {0, 0, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1}, alpha, mode);
}

YRect YDrawer::PaintImageFittedRect(YRect target, const YBitmap* bitmap, YRect part, int32_t flags, uint8_t alpha,
                                    YBlendMode mode, YPoint size)
{
    const auto [w, h] = ImageExtents(part, size);
    YRect r;
    if (!bitmap || !FitImage(target, w, h, flags, r)) return {};
    if (IsOneToOne(r, part))
        BitBlt(r, bitmap, {part.left, part.top}, alpha, mode);
    else
        StretchBlt(r, bitmap, part, alpha, mode);
    return r;
}

YRect YDrawer::PaintImageFitted(YRect target, YAlphaMask* mask, YRect part, int32_t flags, YColor color,
                                YBlendMode mode, YPoint size)
{
    const auto [w, h] = ImageExtents(part, size);
    YRect r;
    if (!mask || !FitImage(target, w, h, flags, r)) return {};
    if (IsOneToOne(r, part))
        AlphaMask(r, mask, {part.left, part.top}, color, mode);
    else
        StretchBlt(r, mask->GetColoredBitmap(color), part, 255, mode);
    return r;
}

void YDrawer::PaintBitmapToWidth(YRect target, const YBitmap* bitmap, int32_t stretchRows, YColor fillColor,
                                 uint8_t alpha, YBlendMode mode)
{
    if (!bitmap || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0) return;
    const int32_t bw = bitmap->GetWidth(), bh = bitmap->GetHeight(), tw = target.right - target.left + 1;
    const int32_t m = int32_t(int64_t(bh) * tw / bw);
    int32_t imageBottom = target.top + m - 1, sourceBottom = bh - 1;
    if (stretchRows > 0)
    {
        imageBottom -= int32_t(int64_t(stretchRows) * m / bh);
        sourceBottom -= stretchRows;
    }
    StretchBlt({target.left, target.top, target.right, imageBottom}, bitmap, {0, 0, bw - 1, sourceBottom}, alpha, mode);
    if (target.right < target.left || imageBottom >= target.bottom) return;
    const YRect below{target.left, imageBottom + 1, target.right, target.bottom};
    if (stretchRows > 0)
        StretchBlt(below, bitmap, {0, sourceBottom + 1, bw - 1, bh - 1}, alpha, mode);
    else if (fillColor.m_Alpha != 0)
    {
        fillColor.m_Alpha = uint8_t(((fillColor.m_Alpha + 1) * alpha) >> 8);
        FillRectangle(below, fillColor, mode);
    }
}

// ---- skin layouts ----

const char* const YDrawer::kSkinFillModeNames[5] = {"Stretch", "HPattern", "VPattern", "Pattern", "Disabled"};

void YDrawer::PaintBitmapPiece(YRect dest, const YBitmap* bitmap, YRect part, uint8_t fillMode, uint8_t alpha,
                               YBlendMode mode)
{
    if (!bitmap || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0 || (fillMode & kSkinFillOff)) return;
    switch (fillMode)
    {
    case kSkinFillStretch: return StretchBlt(dest, bitmap, part, alpha, mode);
    case kSkinFillHPattern: return StretchBltV(dest, bitmap, part, alpha, mode);
    case kSkinFillVPattern: return StretchBltH(dest, bitmap, part, alpha, mode);
    case kSkinFillPattern: return PatBlt(dest, bitmap, part, alpha, mode);
    default: throw YException(YString("Invalid bitmap layout flags specified for processing."));
    }
}

double YDrawer::PaintBitmapWithLayout(YRect dest, const YBitmap* bitmap, YRect src, YPoint corner, uint8_t centreMode,
                                      uint8_t topBottomMode, uint8_t leftRightMode, uint8_t alpha, YBlendMode mode,
                                      double scale)
{
    if (!bitmap || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0) return 1;
    if (IsOneToOne(dest, src) && ((corner.x == 0 && corner.y == 0) || IsUnitScale(scale)))
    {
        BitBlt(dest, bitmap, {src.left, src.top}, alpha, mode);
        return 1;
    }
    const int32_t cw = std::min(corner.x, (bitmap->GetWidth() - 1) / 2);
    const int32_t ch = std::min(corner.y, (bitmap->GetHeight() - 1) / 2);
    if (cw <= 0 && ch <= 0)
    {
        PaintBitmapPiece(dest, bitmap, src, centreMode, alpha, mode);
        return 1;
    }
    // Corners 1:1 when they fit and the skin is not zoomed, else scaled together.
    double s = scale;
    int32_t dw = cw, dh = ch;
    const bool oneToOne = dest.Width() >= 2 * cw && dest.Height() >= 2 * ch && IsUnitScale(scale);
    if (!oneToOne)
    {
        if (cw > 0) s = std::min(s, double(dest.right - dest.left) / (2 * cw));
        if (ch > 0) s = std::min(s, double(dest.bottom - dest.top) / (2 * ch));
        dw = int32_t(cw * s);
        dh = int32_t(ch * s);
    }
    if (dh >= 1)
    {
        PaintBitmapPiece({dest.left + dw, dest.top, dest.right - dw, dest.top + dh - 1}, bitmap,
                         {src.left + cw, src.top, src.right - cw, src.top + ch - 1}, topBottomMode, alpha, mode);
        PaintBitmapPiece({dest.left + dw, dest.bottom - dh + 1, dest.right - dw, dest.bottom}, bitmap,
                         {src.left + cw, src.bottom - ch + 1, src.right - cw, src.bottom}, topBottomMode, alpha, mode);
        if (dw >= 1)
        {
            // Top-left, bottom-left, top-right, bottom-right: dest corner, source corner.
            const YPoint destCorners[4] = {{dest.left, dest.top},
                                           {dest.left, dest.bottom - dh + 1},
                                           {dest.right - dw + 1, dest.top},
                                           {dest.right - dw + 1, dest.bottom - dh + 1}};
            const bool right[4] = {false, false, true, true}, bottom[4] = {false, true, false, true};
            for (int i = 0; i < 4; ++i)
            {
                const YRect d{destCorners[i].x, destCorners[i].y, destCorners[i].x + dw - 1, destCorners[i].y + dh - 1};
                if (oneToOne)
                    BitBlt(d, bitmap, {right[i] ? src.right - dw + 1 : src.left, bottom[i] ? src.bottom - dh + 1 : src.top},
                           alpha, mode);
                else
                {
                    const int32_t sl = right[i] ? src.right - cw + 1 : src.left;
                    const int32_t st = bottom[i] ? src.bottom - ch + 1 : src.top;
                    StretchBlt(d, bitmap, {sl, st, sl + cw - 1, st + ch - 1}, alpha, mode);
                }
            }
        }
    }
    if (dw >= 1)
    {
        PaintBitmapPiece({dest.left, dest.top + dh, dest.left + dw - 1, dest.bottom - dh}, bitmap,
                         {src.left, src.top + ch, src.left + cw - 1, src.bottom - ch}, leftRightMode, alpha, mode);
        PaintBitmapPiece({dest.right - dw + 1, dest.top + dh, dest.right, dest.bottom - dh}, bitmap,
                         {src.right - cw + 1, src.top + ch, src.right, src.bottom - ch}, leftRightMode, alpha, mode);
    }
    PaintBitmapPiece({dest.left + dw, dest.top + dh, dest.right - dw, dest.bottom - dh}, bitmap,
                     {src.left + cw, src.top + ch, src.right - cw, src.bottom - ch}, centreMode, alpha, mode);
    return s;
}

// ---- gradients ----

void YDrawer::FillGradientBySpans(YRect rect, YColor first, YColor second, int32_t direction, YBlendMode mode)
{
    if (rect.IsEmpty()) return;
    const YRect clip = GetClipRect();
    const bool across = direction == 1;
    const int32_t start = across ? rect.left : rect.top, end = across ? rect.right : rect.bottom;
    const int32_t d = std::max(end - start, 1);
    const int32_t from = std::max(start, across ? clip.left : clip.top), to = std::min(end, across ? clip.right : clip.bottom);
    for (int32_t i = from; i <= to; ++i)
    {
        const YColor c = GradientColor(first, second, int32_t(int64_t(i - start) * 255 / d));
        FillRectangle(across ? YRect{i, rect.top, i, rect.bottom} : YRect{rect.left, i, rect.right, i}, c, mode);
    }
}

void YDrawer::FillMirrorGradient(YRect rect, YColor first, YColor second, int32_t direction, YBlendMode mode)
{
    constexpr int32_t kDown = 2;
    if (direction == kDown)
    {
        const int32_t m = (rect.top + rect.bottom) / 2;
        FillRectangleGradient({rect.left, rect.top, rect.right, m}, first, second, direction, mode);
        FillRectangleGradient({rect.left, m + 1, rect.right, rect.bottom}, second, first, direction, mode);
    }
    else
    {
        const int32_t m = (rect.left + rect.right) / 2;
        FillRectangleGradient({rect.left, rect.top, m, rect.bottom}, first, second, direction, mode);
        FillRectangleGradient({m + 1, rect.top, rect.right, rect.bottom}, second, first, direction, mode);
    }
}

void YDrawer::FillGradientByType(YRect rect, YColor first, YColor second, int32_t type, YBlendMode mode)
{
    if (type < 0 || type > 7) return;
    const int32_t direction = type < 4 ? 2 : 1;
    if (type & 1) std::swap(first, second);
    if (type & 2)
        FillMirrorGradient(rect, first, second, direction, mode);
    else
        FillRectangleGradient(rect, first, second, direction, mode);
}

// ---- rectangle shapes ----

void YDrawer::PaintVerticalSides(const YRectangleShape& shape, int32_t inset, bool left, bool right)
{
    const YRect& r = shape.rect;
    const int32_t w = shape.borderWidth;
    if (left) FillRectangle({r.left, r.top + inset, r.left + w - 1, r.bottom - inset}, shape.borderColor, shape.borderMode);
    if (right) FillRectangle({r.right - w + 1, r.top + inset, r.right, r.bottom - inset}, shape.borderColor, shape.borderMode);
}

void YDrawer::PaintHorizontalSides(const YRectangleShape& shape, int32_t inset, bool top, bool bottom)
{
    const YRect& r = shape.rect;
    const int32_t w = shape.borderWidth;
    if (top) FillRectangle({r.left + inset, r.top, r.right - inset, r.top + w - 1}, shape.borderColor, shape.borderMode);
    if (bottom) FillRectangle({r.left + inset, r.bottom - w + 1, r.right - inset, r.bottom}, shape.borderColor, shape.borderMode);
}

namespace
{
YPointArray Points(std::initializer_list<YPoint> list)
{
    YPointArray a;
    for (const YPoint& p : list) a.Append(p);
    return a;
}

// The single sides of corner types 3..8; false for the other types.
bool PaintSideTypes(YDrawer& d, const YRectangleShape& s)
{
    const int32_t w = s.borderWidth;
    switch (s.cornerType)
    {
    case YRectangleShape::kLeftSide: d.PaintVerticalSides(s, w, true, false); return true;
    case YRectangleShape::kRightSide: d.PaintVerticalSides(s, w, false, true); return true;
    case YRectangleShape::kLeftRightSides: d.PaintVerticalSides(s, w, true, true); return true;
    case YRectangleShape::kTopSide: d.PaintHorizontalSides(s, w, true, false); return true;
    case YRectangleShape::kBottomSide: d.PaintHorizontalSides(s, w, false, true); return true;
    case YRectangleShape::kTopBottomSides: d.PaintHorizontalSides(s, w, true, true); return true;
    default: return false;
    }
}
}  // namespace

void YDrawer::PaintRectangleShape(const YRectangleShape& s)
{
    const bool border = s.borderColor.m_Alpha != 0, fill = s.fillColor.m_Alpha != 0;
    if (!border && !fill) return;
    const YRect& r = s.rect;
    const int32_t w = s.borderWidth, c = s.cornerSize;
    auto paintFill = [&] {
        if (!fill) return;
        const YRect inner = border ? YRect{r.left + w, r.top + w, r.right - w, r.bottom - w} : r;
        if (s.fillColor == s.fillColor2)
            FillRectangle(inner, s.fillColor, s.fillMode);
        else
            FillGradientByType(inner, s.fillColor, s.fillColor2, s.gradientType, s.fillMode);
    };
    const bool cornerSized = s.cornerType == YRectangleShape::kRounded || s.cornerType == YRectangleShape::kChamfered;
    const bool shaped = s.cornerType != YRectangleShape::kSquare && (cornerSized ? c > 0 : w > 1);
    if (!shaped)
    {
        paintFill();
        if (!border || PaintSideTypes(*this, s)) return;
        if (w > 1)
        {
            PaintVerticalSides(s, 0, true, true);
            PaintHorizontalSides(s, w, true, true);
        }
        else
            Rectangle(r, s.borderColor, s.borderMode);
        return;
    }
    if (s.cornerType == YRectangleShape::kChamfered && w < c)
    {
        if (w > 1)
        {
            if (fill)
                FillPolygon(Points({{r.left + w, r.top + c}, {r.left + w, r.bottom - c}, {r.left + c, r.bottom - w},
                                    {r.right - c, r.bottom - w}, {r.right - w + 1, r.bottom - c}, {r.right - w + 1, r.top + c},
                                    {r.right - c, r.top + w - 1}, {r.left + c, r.top + w - 1}}),
                            s.fillColor, s.fillMode, {});
            if (border)
            {
                const YPointArray corners[4] = {
                    Points({{r.left, r.top + c}, {r.left + w, r.top + c}, {r.left + c + 1, r.top + w}, {r.left + c + 1, r.top}}),
                    Points({{r.left, r.bottom - c - 1}, {r.left + w, r.bottom - c - 1}, {r.left + c + 1, r.bottom - w},
                            {r.left + c + 1, r.bottom}}),
                    Points({{r.right, r.bottom - c - 1}, {r.right - w, r.bottom - c - 1}, {r.right - c, r.bottom - w},
                            {r.right - c, r.bottom}}),
                    Points({{r.right, r.top + c}, {r.right - w, r.top + c}, {r.right - c, r.top + w}, {r.right - c, r.top}})};
                for (const auto& quad : corners) FillPolygon(quad, s.borderColor, s.borderMode, {});
                PaintVerticalSides(s, c + 1, true, true);
                PaintHorizontalSides(s, c + 1, true, true);
            }
            return;
        }
        const YPointArray octagon = Points({{r.left, r.top + c}, {r.left, r.bottom - c}, {r.left + c, r.bottom},
                                            {r.right - c, r.bottom}, {r.right, r.bottom - c}, {r.right, r.top + c},
                                            {r.right - c, r.top}, {r.left + c, r.top}});
        if (fill) FillPolygon(octagon, s.fillColor, s.fillMode, {});
        if (border)
        {
            YPointArray closed = octagon;
            closed.Append(octagon[0]);
            PolyLine(closed, YPen{s.borderColor, 1, s.borderMode}, {});
        }
        return;
    }
    if (s.cornerType == YRectangleShape::kRounded)
    {
        if (fill) FillRoundRectangle(r, c, s.fillColor, s.fillMode);
        if (border) RoundRectangle(r, c, s.borderColor, s.borderMode);
        return;
    }
    paintFill();
    if (!border || PaintSideTypes(*this, s)) return;
    if (s.cornerType == YRectangleShape::kRoundedThick)
    {
        const YPoint centres[4] = {{r.left + w, r.top + w}, {r.left + w, r.bottom - w}, {r.right - w, r.bottom - w},
                                   {r.right - w, r.top + w}};
        const YRect squares[4] = {{r.left, r.top, r.left + w - 1, r.top + w - 1},
                                  {r.left, r.bottom - w + 1, r.left + w - 1, r.bottom},
                                  {r.right - w + 1, r.bottom - w + 1, r.right, r.bottom},
                                  {r.right - w + 1, r.top, r.right, r.top + w - 1}};
        YDrawerClipGuard guard(this, squares[0], true);
        for (int i = 0; i < 4; ++i)
        {
            if (i > 0) guard.Set(squares[i], true);
            if (!guard.IsEmpty()) FillCircle(centres[i], w, s.borderColor, s.borderMode);
        }
        guard.Restore();
        PaintVerticalSides(s, w, true, true);
        PaintHorizontalSides(s, w, true, true);
    }
    else if (s.cornerType == YRectangleShape::kBevelled)
    {
        for (int32_t k = 0; k < w; ++k)
        {
            const int32_t a = r.left + w - 1 - k, b = r.right - w + k;
            FillRectangle({std::min(a, b), r.top + k, std::max(a, b), r.top + k}, s.borderColor, s.borderMode);
            FillRectangle({std::min(a, b), r.bottom - k, std::max(a, b), r.bottom - k}, s.borderColor, s.borderMode);
        }
        PaintVerticalSides(s, w, true, true);
    }
}
