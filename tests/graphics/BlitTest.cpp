// Stretched, rotated and arc blits of the software drawer: the mapping's fixed points, the source
// edges, the repeated directions, the turn and the sectors; every case also drawn with the
// destination half outside the clip, where the visible pixels must not change.
#include "graphics/YDrawerToYBitmap.h"
#include "graphics/GraphicsTestUtil.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

namespace blit_test
{

namespace
{
constexpr double kPi = std::numbers::pi;
constexpr uint32_t kBack = 0x11223344u;

// Distinct opaque pixels.
YBitmap Picture(int w, int h)
{
    return MakeBitmap(w, h, [](int x, int y) { return 0xFF000000u | uint32_t(x * 23 + 5) << 16 | uint32_t(y * 19 + 7) << 8 | uint32_t((x + y) * 7); });
}

using Draw = std::function<void(YDrawer&)>;

// Draws on a 40 x 40 background, once unclipped and once with the left half clipped away; the
// clipped drawing must equal the unclipped one inside the clip and leave the rest untouched.
YBitmap DrawChecked(const Draw& draw)
{
    YBitmap full = Solid(40, 40, kBack);
    {
        YDrawerToYBitmap d(&full);
        draw(d);
    }
    YBitmap half = Solid(40, 40, kBack);
    half.SetClipRect({10, 0, 39, 39});
    {
        YDrawerToYBitmap d(&half);
        draw(d);
    }
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            EXPECT_EQ(half.GetPixel(x, y), x >= 10 ? full.GetPixel(x, y) : kBack) << "clipped drawing at " << x << "," << y;
    return full;
}

void Redraw(YBitmap& b, const Draw& draw) { b.CopyFrom(DrawChecked(draw)); }

TEST(StretchBlt, EndPixelsEdgesAndOneColumn)
{
    const YBitmap src = Picture(10, 10);
    YBitmap b = DrawChecked([&](YDrawer& d) { d.StretchBlt({0, 0, 19, 19}, &src, {0, 0, 9, 9}, 255, kBlendCopy); });
    EXPECT_EQ(b.GetPixel(0, 0), src.GetPixel(0, 0));
    EXPECT_EQ(b.GetPixel(19, 19), src.GetPixel(9, 9));
    EXPECT_EQ(b.GetPixel(19, 0), src.GetPixel(9, 0));

    // One destination column: step 0, every pixel samples the part's left column.
    Redraw(b, [&](YDrawer& d) { d.StretchBlt({12, 0, 12, 9}, &src, {2, 0, 7, 9}, 255, kBlendCopy); });
    for (int y = 0; y < 10; ++y) EXPECT_EQ(b.GetPixel(12, y), src.GetPixel(2, y));

    // A part past the bitmap's right edge shortens the destination: no sample beyond column 9.
    Redraw(b, [&](YDrawer& d) { d.StretchBlt({5, 5, 19, 14}, &src, {0, 0, 14, 9}, 255, kBlendCopy); });
    EXPECT_EQ(b.GetPixel(14, 5), src.GetPixel(9, 0));
    EXPECT_EQ(b.GetPixel(15, 5), kBack);

    // A source one pixel high is sampled nearest (halves to even), never mixed.
    const YBitmap strip = Picture(4, 1);
    Redraw(b, [&](YDrawer& d) { d.StretchBlt({11, 3, 17, 5}, &strip, {0, 0, 3, 0}, 255, kBlendCopy); });
    const int want[7] = {0, 0, 1, 2, 2, 2, 3};  // u = 0, .5, 1, 1.5, 2, 2.5, 3
    for (int i = 0; i < 7; ++i) EXPECT_EQ(b.GetPixel(11 + i, 4), strip.GetPixel(want[i], 0)) << i;
}

TEST(StretchBlt, GlobalAlphaAndModes)
{
    const YBitmap src = Picture(4, 4);
    YBitmap b = Solid(8, 8, kBack);
    YDrawerToYBitmap d(&b);
    d.StretchBlt({0, 0, 3, 3}, &src, {0, 0, 3, 3}, 0, kBlendAlphaBlend);
    EXPECT_EQ(b.GetPixel(1, 1), kBack);
    d.StretchBlt({0, 0, 3, 3}, &src, {0, 0, 3, 3}, 255, kBlendAlphaBlend);
    EXPECT_EQ(b.GetPixel(1, 1), (src.GetPixel(1, 1) & 0xFFFFFFu) | (kBack & 0xFF000000u));
    d.StretchBlt({4, 4, 7, 7}, &src, {0, 0, 3, 3}, 255, 27);
    EXPECT_EQ(b.GetPixel(5, 5), kBack);
    d.StretchBlt({4, 4, 7, 7}, nullptr, {0, 0, 3, 3}, 255, kBlendCopy);
    EXPECT_EQ(b.GetPixel(5, 5), kBack);
}

TEST(StretchBltRepeats, SourceBandsRepeatFromTheUnclippedEdge)
{
    // Rows of one value each: row r is r * 16 in every channel.
    const YBitmap rows = MakeBitmap(3, 10, [](int, int y) { return 0xFF000000u | uint32_t(y * 16) * 0x010101u; });
    YBitmap b = Solid(3, 10, 0);
    YDrawerToYBitmap(&b).StretchBltH({0, 0, 2, 9}, &rows, {0, 4, 2, 7}, 255, kBlendCopy);
    const int want[10] = {4, 5, 6, 7, 4, 5, 6, 7, 4, 5};
    for (int y = 0; y < 10; ++y) EXPECT_EQ(b.GetPixel(1, y), rows.GetPixel(1, want[y])) << y;

    YBitmap c = Solid(3, 10, 0);
    c.SetClipRect({0, 3, 2, 9});
    YDrawerToYBitmap(&c).StretchBltH({0, 0, 2, 9}, &rows, {0, 4, 2, 7}, 255, kBlendCopy);
    EXPECT_EQ(c.GetPixel(1, 3), rows.GetPixel(1, 7));
    EXPECT_EQ(c.GetPixel(1, 2), 0u);

    // The same across for StretchBltV; a band wholly outside the source draws nothing.
    const YBitmap columns = MakeBitmap(10, 3, [](int x, int) { return 0xFF000000u | uint32_t(x * 16) * 0x010101u; });
    YBitmap v = DrawChecked([&](YDrawer& d) {
        d.StretchBltV({0, 0, 19, 2}, &columns, {4, 0, 7, 2}, 255, kBlendCopy);
        d.StretchBltV({0, 5, 19, 7}, &columns, {12, 0, 15, 2}, 255, kBlendCopy);
    });
    for (int x = 0; x < 20; ++x) EXPECT_EQ(v.GetPixel(x, 1), columns.GetPixel(4 + x % 4, 1)) << x;
    EXPECT_EQ(v.GetPixel(3, 6), kBack);
}

TEST(RotatedBlt, TurnsAboutTheCentre)
{
    const YBitmap src = Picture(9, 9);
    YBitmap b = DrawChecked([&](YDrawer& d) { d.RotatedBlt({5, 5, 13, 13}, &src, {0, 0, 8, 8}, 0.0f, 255, kBlendCopy); });
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(b.GetPixel(5 + x, 5 + y), src.GetPixel(x, y));

    Redraw(b, [&](YDrawer& d) { d.RotatedBlt({5, 5, 13, 13}, &src, {0, 0, 8, 8}, float(kPi), 255, kBlendCopy); });
    // Mirrored both ways (the inner pixels; the edge samples may fall a rounding step outside).
    for (int y = 1; y < 8; ++y)
        for (int x = 1; x < 8; ++x) EXPECT_EQ(b.GetPixel(5 + x, 5 + y), src.GetPixel(8 - x, 8 - y)) << x << "," << y;

    Redraw(b, [&](YDrawer& d) { d.RotatedBlt({5, 5, 13, 13}, &src, {0, 0, 8, 8}, float(kPi / 4), 255, kBlendCopy); });
    for (const auto& [x, y] : {std::pair{5, 5}, {13, 5}, {5, 13}, {13, 13}}) EXPECT_EQ(b.GetPixel(x, y), kBack);
    EXPECT_NE(b.GetPixel(9, 9), kBack);

    // A positive angle turns counter-clockwise: at 90 degrees the pixel right of the centre shows
    // above it.
    Redraw(b, [&](YDrawer& d) { d.RotatedBlt({5, 5, 13, 13}, &src, {0, 0, 8, 8}, float(kPi / 2), 255, kBlendCopy); });
    EXPECT_EQ(b.GetPixel(9, 6), src.GetPixel(7, 4));

    // One column or one row: no scale, nothing drawn.
    Redraw(b, [&](YDrawer& d) {
        d.RotatedBlt({15, 5, 15, 13}, &src, {0, 0, 8, 8}, 0.3f, 255, kBlendCopy);
        d.RotatedBlt({5, 20, 13, 20}, &src, {0, 0, 8, 8}, 0.3f, 255, kBlendCopy);
    });
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(b.GetPixel(x, y), kBack);
    YBitmap p = Solid(20, 20, kBack);
    YRect one{3, 3, 3, 9};
    p.PaintRotated(one, src, 0, 0, 8, 8, 0.3f, YColor(255, 255, 255, 255));
    EXPECT_EQ(p.GetPixel(3, 5), kBack);
}

TEST(StretchBltArc, SectorsByAngularPosition)
{
    const YBitmap src = Picture(21, 21);
    struct Case { double a1, a2; bool ul, ur, ll, lr, below; };
    const Case cases[] = {
        {0, 2 * kPi, true, true, true, true, true},
        {kPi / 2, kPi, true, false, false, false, false},
        {kPi, kPi / 2, true, false, false, false, false},
        {3 * kPi / 2, 2 * kPi, false, false, false, true, true},
    };
    for (const auto& c : cases)
    {
        const YBitmap b = DrawChecked([&](YDrawer& d) { d.StretchBltArc({5, 5, 25, 25}, &src, {0, 0, 20, 20}, c.a1, c.a2, 255, kBlendCopy); });
        auto drawn = [&](int x, int y) { return b.GetPixel(x, y) == src.GetPixel(x - 5, y - 5); };
        EXPECT_EQ(drawn(8, 8), c.ul) << c.a1 << " " << c.a2;
        EXPECT_EQ(drawn(22, 8), c.ur) << c.a1 << " " << c.a2;
        EXPECT_EQ(drawn(8, 22), c.ll) << c.a1 << " " << c.a2;
        EXPECT_EQ(drawn(22, 22), c.lr) << c.a1 << " " << c.a2;
        EXPECT_EQ(drawn(15, 22), c.below) << c.a1 << " " << c.a2;
    }
}

TEST(SoftwareDrawer, LinesOutlinesStretchesAndGradientsAllocateNothing)
{
    YBitmap target = Solid(64, 64, 0x80402010u);
    const YBitmap source = Picture(16, 16);
    YDrawerToYBitmap drawer(&target);
    AllocationCounter counter;
    for (int mode = 0; mode <= 27; ++mode)
    {
        const YPen pen{YColor(200, 100, 50, 180), 1, mode};
        drawer.Line({-5, 3}, {70, 40}, pen);
        drawer.LineF({-5.5, 3.25}, {70.5, 40.75}, pen);
        drawer.LineTo({10, 10}, pen);
        drawer.LineToF({20.5, 30.5}, pen);
        drawer.Rectangle({50, 50, -3, 10}, YColor(90, 80, 70, 60), mode);
        drawer.StretchBlt({-3, 2, 50, 40}, &source, {1, 1, 14, 12}, 200, mode);
        drawer.StretchBltH({3, 2, 50, 40}, &source, {1, 1, 14, 12}, 200, mode);
        drawer.StretchBltV({3, 2, 50, 40}, &source, {1, 1, 14, 12}, 200, mode);
        drawer.RotatedBlt({3, 2, 50, 40}, &source, {1, 1, 14, 12}, 0.7f, 200, mode);
        drawer.StretchBltArc({3, 2, 50, 40}, &source, {1, 1, 14, 12}, 0.5, 4.0, 200, mode);
        drawer.FillRectangleGradient({-4, 5, 70, 30}, YColor(0, 0, 0, 255), YColor(255, 200, 100, 128), mode % 2 + 1, mode);
        target.DrawSmoothLine({-3, 60}, {70, 2}, YColor(200, 100, 50, 180), 240);
    }
    EXPECT_EQ(counter.Count(), 0);
}
}  // namespace
}  // namespace blit_test
