// The small value types of drawing: integer and fractional points and rectangles, the line pen
// and the blend modes. Rectangles are inclusive: a 10-pixel-wide rectangle at x = 0 has right = 9;
// right < left or bottom < top is empty, and the empty result is 0, 0, -1, -1.
#pragma once

#include "core/YColor.h"  // and YString

#include <cstdint>

struct YPoint
{
    int32_t x = 0;
    int32_t y = 0;
    constexpr bool operator==(const YPoint&) const = default;
};

struct YPointF
{
    double x = 0;
    double y = 0;
    constexpr bool operator==(const YPointF&) const = default;
};

struct YRect
{
    // Cuts the segment p-q to this rectangle (one Cohen-Sutherland pass: left and right edges,
    // then top and bottom). False when nothing is inside; true with p and q the visible ends, p
    // the left one (p.x <= q.x). Each cut forms its product first and truncates once.
    bool ClipLine(YPoint& p, YPoint& q) const;

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;

    constexpr bool IsEmpty() const { return right < left || bottom < top; }
    constexpr int32_t Width() const { return right - left + 1; }
    constexpr int32_t Height() const { return bottom - top + 1; }
    constexpr YRect Offset(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    constexpr bool Contains(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    constexpr bool operator==(const YRect&) const = default;
};

struct YRectF
{
    // The double form of YRect::ClipLine; a rectangle no more than 1e-10 wide or high holds nothing.
    bool ClipLine(YPointF& p, YPointF& q) const;

    double left = 0;
    double top = 0;
    double right = -1;
    double bottom = -1;
    constexpr bool operator==(const YRectF&) const = default;
};

// The blend mode of a drawing call. 0 and any value outside 1..26 draw nothing.
using YBlendMode = int32_t;
enum : int32_t
{
    kBlendNone = 0,
    kBlendAlphaBlend = 1,
    kBlendCombine = 2,
    kBlendModulate = 3,
    kBlendScreen = 4,
    kBlendModulateScreen = 5,
    kBlendScreenModulate = 6,
    kBlendColor = 7,
    kBlendColorWithSaturation = 8,
    kBlendColorMulSaturation = 9,
    kBlendCopyS = 10,
    kBlendCopyV = 11,
    kBlendCopy = 12,
    kBlendOverlay = 13,
    kBlendInvert = 14,
    kBlendAdd = 15,
    kBlendSubtract = 16,
    kBlendAverage = 17,
    kBlendMin = 18,
    kBlendMax = 19,
    kBlendLighten = 20,
    kBlendDarken = 21,
    kBlendDifference = 22,
    kBlendIncContrast = 23,
    kBlendDecContrast = 24,
    kBlendLightenByContrast = 25,
    kBlendDarkenByContrast = 26,
    kBlendModeCount = 27,  // names, "None" included
};

constexpr bool IsDrawingBlendMode(int32_t mode) { return mode >= kBlendAlphaBlend && mode <= kBlendDarkenByContrast; }

// The texts by which style definitions name the modes, "None" to "DarkenByContrast", index = mode.
extern const char* const kBlendModeNames[kBlendModeCount];

// The mode named by text (case and accents ignored), or -1.
int32_t YFindBlendMode(const YString& text);
// A style definition's "op" attribute: a name not in the table counts as AlphaBlend.
int32_t YBlendModeFromStyleName(const YString& text);

// The line pen: the software drawer draws every line one pixel wide; the width serves OpenGL.
struct YPen
{
    YColor color;
    int32_t width = 1;
    int32_t mode = kBlendAlphaBlend;
};
