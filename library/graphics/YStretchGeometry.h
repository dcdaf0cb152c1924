// The clipping and stepping shared by the bitmap and mask stretch-copies: a floating-point source
// area mapped onto an integer destination rectangle, clipped to the destination's clip rectangle
// and to the source's edges. Internal to the graphics area.
#pragma once

#include "graphics/YGraphicsTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

struct YStretchGeometry
{
    YRect dest;
    float sx0 = 0, sy0 = 0;  // source point of dest's top-left pixel
    float fx = 0, fy = 0;    // source step per destination pixel

    // False when nothing is to be drawn. sw, sh: the source size.
    bool Clip(YRect r, const YRect& clip, int32_t sw, int32_t sh, float x0, float y0, float x1, float y1)
    {
        if (r.IsEmpty() || x0 > x1 || y0 > y1 || sw <= 0 || sh <= 0) return false;
        fx = r.left == r.right ? 0.0f : (x1 - x0) / float(r.right - r.left);
        fy = r.top == r.bottom ? 0.0f : (y1 - y0) / float(r.bottom - r.top);
        const float ix = fx == 0 ? 0.0f : 1.0f / fx, iy = fy == 0 ? 0.0f : 1.0f / fy;
        if (r.left < clip.left) x0 += float(clip.left - r.left) * fx, r.left = clip.left;
        if (r.top < clip.top) y0 += float(clip.top - r.top) * fy, r.top = clip.top;
        if (x0 < 0) r.left -= int32_t(x0 * ix), x0 = 0;
        if (y0 < 0) r.top -= int32_t(y0 * iy), y0 = 0;
        if (clip.right < r.right) x1 -= float(r.right - clip.right) * fx, r.right = clip.right;
        if (clip.bottom < r.bottom) y1 -= float(r.bottom - clip.bottom) * fy, r.bottom = clip.bottom;
        if (float(sw) <= x1) r.right = r.left + int32_t((float(sw - 1) - x0) * ix);
        if (float(sh) <= y1) r.bottom = r.top + int32_t((float(sh - 1) - y0) * iy);
        // Rounding of the steps must never carry a sample past the clip rectangle.
        r.right = std::min(r.right, clip.right);
        r.bottom = std::min(r.bottom, clip.bottom);
        dest = r;
        sx0 = x0;
        sy0 = y0;
        return !r.IsEmpty();
    }
    float U(int32_t x) const { return float(x - dest.left) * fx + sx0; }
    float V(int32_t y) const { return float(y - dest.top) * fy + sy0; }
};

// The nearest source index of a sample (halves to even), kept inside 0..n-1.
inline int32_t YNearestIndex(float u, int32_t n) { return std::clamp(int32_t(std::nearbyint(u)), 0, n - 1); }
