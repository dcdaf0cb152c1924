// Segment clipping of the line kernels: one Cohen-Sutherland pass, shared by the integer and the
// double form. The integer form forms each product in 64 bits, so far-off end points cannot
// overflow, and truncates once per cut.
#include "graphics/YGraphicsTypes.h"

#include <utility>

namespace
{
enum : unsigned
{
    kOutLeft = 1,
    kOutRight = 2,
    kOutAbove = 4,
    kOutBelow = 8
};

template <class R, class P>
unsigned OutCode(const R& r, const P& p)
{
    return (p.x < r.left ? kOutLeft : 0u) | (p.x > r.right ? kOutRight : 0u) | (p.y < r.top ? kOutAbove : 0u) |
           (p.y > r.bottom ? kOutBelow : 0u);
}

// a * b / c: integers in 64 bits, truncated towards zero; doubles as they are.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) { return int32_t(int64_t(a) * b / c); }
double MulDiv(double a, double b, double c) { return a * b / c; }

// Steps 2 to 9 of the pass; the caller has rejected an unusable rectangle. OutcodeBelow tells whether
// the bottom cut is decided by the outcodes taken before the top cut (double form) or by the
// points after it (integer form).
template <bool OutcodeBelow, class R, class P>
bool ClipSegment(const R& r, P& p, P& q)
{
    if (q.x < p.x) std::swap(p, q);
    if (OutCode(r, p) & OutCode(r, q)) return false;
    if (p.x < r.left) p.y = p.y + MulDiv(q.y - p.y, r.left - p.x, q.x - p.x), p.x = r.left;
    if (q.x > r.right) q.y = q.y - MulDiv(q.y - p.y, q.x - r.right, q.x - p.x), q.x = r.right;
    const unsigned cp = OutCode(r, p), cq = OutCode(r, q);
    if (cp & cq) return false;
    if (p.y < r.top || q.y < r.top)
    {
        if (p.y >= r.top)
            q.x = q.x + MulDiv(q.x - p.x, r.top - q.y, q.y - p.y), q.y = r.top;
        else
            p.x = p.x + MulDiv(r.top - p.y, q.x - p.x, q.y - p.y), p.y = r.top;
    }
    const bool below = OutcodeBelow ? ((cp | cq) & kOutBelow) != 0 : (p.y > r.bottom || q.y > r.bottom);
    if (below)
    {
        if (p.y > r.bottom)
            p.x = p.x - MulDiv(q.x - p.x, p.y - r.bottom, q.y - p.y), p.y = r.bottom;
        else
            q.x = q.x - MulDiv(q.x - p.x, q.y - r.bottom, q.y - p.y), q.y = r.bottom;
    }
    return true;
}
}  // namespace

bool YRect::ClipLine(YPoint& p, YPoint& q) const
{
    if (right < left || bottom < top) return false;
    return ClipSegment<false>(*this, p, q);
}

bool YRectF::ClipLine(YPointF& p, YPointF& q) const
{
    constexpr double kThinnest = 1e-10;
    if (right <= left + kThinnest || bottom <= top + kThinnest) return false;
    return ClipSegment<true>(*this, p, q);
}
