// Segment clipping, the integer and anti-aliased line kernels and rectangle outlines of the
// software drawer. Coverage maps are checked against an independent Python model of the walks
// (line_model.py): lines drawn in Copy with opaque white onto transparent black leave the
// coverage of each pixel's last write as its alpha.
#include "graphics/YDrawerToYBitmap.h"
#include "graphics/GraphicsTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace line_test
{

namespace
{
const YColor kWhite(255, 255, 255, 255);
YPen Pen(YColor color, int32_t mode = kBlendCopy, int32_t width = 1) { return YPen{color, width, mode}; }

// Coverage of every pixel (alpha plane).
std::vector<int> Alphas(const YBitmap& b)
{
    std::vector<int> out;
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x) out.push_back(int(b.GetPixel(x, y) >> 24));
    return out;
}

struct ClipCase
{
    YRect rect;
    YPoint p, q;
    bool visible;
    YPoint wantP, wantQ;
};

TEST(LineClip, IntegerAndDoubleFormsCutAndReject)
{
    const ClipCase cases[] = {
        {{0, 0, 9, 9}, {2, 3}, {7, 8}, true, {2, 3}, {7, 8}},        // inside: unchanged
        {{0, 0, 9, 9}, {7, 8}, {2, 3}, true, {2, 3}, {7, 8}},        // inside, exchanged
        {{0, 0, 9, 9}, {-10, 5}, {10, 5}, true, {0, 5}, {9, 5}},
        {{0, 0, 9, 9}, {5, -10}, {5, 20}, true, {5, 0}, {5, 9}},
        {{0, 0, 9, 9}, {-5, -5}, {-1, 20}, false, {}, {}},           // both left
        {{0, 0, 9, 9}, {-10, 0}, {0, -10}, false, {}, {}},           // above after the left cut
        {{0, 0, 9, 9}, {4, 4}, {4, 4}, true, {4, 4}, {4, 4}},        // a point inside
        {{0, 0, 9, 9}, {12, 4}, {12, 4}, false, {}, {}},             // a point outside
        {{0, 0, 9, 9}, {-2, 12}, {12, -8}, true, {}, {}},             // sloped: checked for staying inside
        {{5, 5, 4, 9}, {0, 0}, {9, 9}, false, {}, {}},               // unusable rectangle
    };
    for (const auto& c : cases)
    {
        YPoint p = c.p, q = c.q;
        ASSERT_EQ(c.rect.ClipLine(p, q), c.visible) << c.p.x << "," << c.p.y << " " << c.q.x << "," << c.q.y;
        YPointF pf{double(c.p.x), double(c.p.y)}, qf{double(c.q.x), double(c.q.y)};
        const YRectF rf{double(c.rect.left), double(c.rect.top), double(c.rect.right), double(c.rect.bottom)};
        EXPECT_EQ(rf.ClipLine(pf, qf), c.visible);
        if (!c.visible) continue;
        EXPECT_LE(p.x, q.x);
        // The sloped case is checked for staying inside; the others for their exact ends.
        if (c.p.y == 12)
        {
            EXPECT_TRUE(c.rect.Contains(p.x, p.y) && c.rect.Contains(q.x, q.y));
            continue;
        }
        EXPECT_EQ(p, c.wantP);
        EXPECT_EQ(q, c.wantQ);
        EXPECT_EQ(pf, (YPointF{double(c.wantP.x), double(c.wantP.y)}));
        EXPECT_EQ(qf, (YPointF{double(c.wantQ.x), double(c.wantQ.y)}));
    }
}

TEST(LineClip, IntegerCutsTruncateOnceAndDoubleRectanglesNeedWidth)
{
    // Left cut: y = 0 + (3 - 0) * (0 - -1) / (2 - -1) = 1 (3 / 3), then right cut of a 7/3 slope.
    YPoint p{-1, 0}, q{2, 7};
    ASSERT_TRUE((YRect{0, 0, 1, 9}).ClipLine(p, q));
    EXPECT_EQ(p, (YPoint{0, 2}));                                   // 7 * 1 / 3 = 2 (truncated)
    EXPECT_EQ(q, (YPoint{1, 7 - (7 - 2) * 1 / 2}));                 // 5 / 2 = 2

    YPointF a{0.5, 0.5}, b{0.7, 0.9};
    EXPECT_FALSE((YRectF{0, 0, 1e-10, 5}).ClipLine(a, b));
    EXPECT_FALSE((YRectF{0, 0, 5, 1e-10}).ClipLine(a, b));
    EXPECT_TRUE((YRectF{0, 0, 2e-10 + 1, 5}).ClipLine(a, b));
}

TEST(IntegerLines, WorkedCoverages)
{
    struct Want { int x, y, k; };
    const struct { YPoint p, q; std::vector<Want> want; } cases[] = {
        {{0, 0}, {2, 1}, {{0, 0, 255}, {1, 1, 127}, {1, 0, 128}, {2, 1, 255}}},
        {{0, 0}, {4, 1}, {{0, 0, 255}, {1, 0, 191}, {1, 1, 64}, {2, 1, 127}, {2, 0, 128}, {3, 1, 191}, {3, 0, 64}, {4, 1, 255}}},
        {{3, 3}, {3, 3}, {{3, 3, 255}}},
        {{0, 0}, {3, 3}, {{0, 0, 255}, {1, 1, 255}, {2, 2, 255}, {3, 3, 255}}},
    };
    for (const auto& c : cases)
    {
        YBitmap b = Solid(8, 8, 0);
        YDrawerToYBitmap(&b).Line(c.p, c.q, Pen(kWhite));
        std::vector<int> want(64, 0);
        for (const auto& w : c.want) want[size_t(w.y * 8 + w.x)] = w.k;
        EXPECT_EQ(Alphas(b), want) << c.q.x << "," << c.q.y;
    }
}

TEST(IntegerLines, DirectionPenWidthAndModeDoNotChangeThePixels)
{
    YBitmap a = Solid(12, 12, 0), b = Solid(12, 12, 0), c = Solid(12, 12, 0);
    YDrawerToYBitmap(&a).Line({5, 0}, {0, 2}, Pen(kWhite));
    YDrawerToYBitmap(&b).Line({0, 2}, {5, 0}, Pen(kWhite));
    YDrawerToYBitmap(&c).Line({5, 0}, {0, 2}, Pen(kWhite, kBlendCopy, 5));
    EXPECT_EQ(Alphas(a), Alphas(b));
    EXPECT_EQ(Alphas(a), Alphas(c));
    // Modes outside 1..26 draw nothing.
    for (int mode : {0, 27, -1})
    {
        YBitmap d = Solid(12, 12, 0);
        YDrawerToYBitmap(&d).Line({0, 0}, {9, 4}, Pen(kWhite, mode));
        YDrawerToYBitmap(&d).LineF({0, 0}, {9, 4}, Pen(kWhite, mode));
        EXPECT_EQ(Alphas(d), std::vector<int>(144, 0));
    }
}

TEST(IntegerLines, OpaqueAlphaBlendKeepsAlphaAndCopyWritesTheWeight)
{
    YBitmap b = Solid(6, 3, 0x40102030u);
    YDrawerToYBitmap drawer(&b);
    drawer.Line({0, 0}, {5, 0}, Pen(YColor(200, 100, 50, 255), kBlendAlphaBlend));
    EXPECT_EQ(PixelAt(b, 3, 0), (Bgra{50, 100, 200, 0x40}));
    drawer.Line({0, 1}, {5, 1}, Pen(YColor(200, 100, 50, 90), kBlendCopy));
    EXPECT_EQ(PixelAt(b, 3, 1), (Bgra{50, 100, 200, 90}));
}

TEST(IntegerLines, StripsStartAfterEndLineStripAndDrawInnerVerticesTwice)
{
    YBitmap b = Solid(10, 10, 0xFF204060u);
    const YBitmap before(b);
    YDrawerToYBitmap drawer(&b);
    const YPen invert = Pen(YColor(0, 0, 0, 255), kBlendInvert);
    drawer.LineTo({1, 1}, invert);  // only moves
    EXPECT_EQ(std::memcmp(b.GetPixels(), before.GetPixels(), 400), 0);
    EXPECT_EQ(b.GetCurrentPoint(), (YPoint{1, 1}));
    drawer.LineTo({6, 1}, invert);
    drawer.LineTo({6, 6}, invert);
    drawer.LineTo({6, 6}, invert);  // same point: nothing, still counted
    EXPECT_EQ(drawer.GetStripCount(), 4);
    // The inner vertex (6, 1) was inverted twice, the ends once.
    EXPECT_EQ(b.GetPixel(6, 1), before.GetPixel(6, 1));
    EXPECT_EQ(PixelAt(b, 1, 1), (Bgra{255 - 0x60, 255 - 0x40, 255 - 0x20, 255}));
    EXPECT_EQ(PixelAt(b, 6, 6), (Bgra{255 - 0x60, 255 - 0x40, 255 - 0x20, 255}));

    drawer.EndLineStrip();
    const YBitmap ended(b);
    drawer.LineTo({0, 9}, invert);
    EXPECT_EQ(std::memcmp(b.GetPixels(), ended.GetPixels(), 400), 0);
    drawer.LineTo({9, 9}, invert);
    EXPECT_NE(b.GetPixel(4, 9), ended.GetPixel(4, 9));
}

TEST(IntegerLines, ClippedEndsKeepTheirMainPixelsAndSidePixelsStayInside)
{
    YBitmap b = Solid(20, 20, 0);
    b.SetClipRect({5, 5, 14, 14});
    YDrawerToYBitmap(&b).Line({0, 4}, {19, 9}, Pen(kWhite));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (!b.GetClipRect().Contains(x, y)) { EXPECT_EQ(b.GetPixel(x, y), 0u) << x << "," << y; }
    // The clipped ends are whole pixels drawn at full coverage.
    YPoint p{0, 4}, q{19, 9};
    ASSERT_TRUE(b.GetClipRect().ClipLine(p, q));
    EXPECT_EQ(b.GetPixel(p.x, p.y) >> 24, 255u);
    EXPECT_EQ(b.GetPixel(q.x, q.y) >> 24, 255u);
}

TEST(AntialiasedLines, SamplesAndStrips)
{
    // A vertical segment between integral points 100 rows apart: 101 full samples.
    YBitmap b = Solid(8, 110, 0);
    YDrawerToYBitmap drawer(&b);
    drawer.LineF({3, 2}, {3, 102}, Pen(kWhite));
    int full = 0, other = 0;
    for (int v : Alphas(b)) full += v == 255, other += v != 255 && v != 0;
    EXPECT_EQ(full, 101);
    EXPECT_EQ(other, 0);

    // The worked sample: (10.25, 20.75) at alpha 128 gives weights 23, 8, 72, 24 (Copy writes them).
    YBitmap s = Solid(30, 30, 0);
    YDrawerToYBitmap(&s).LineF({10.25, 20.75}, {10.25, 20.75}, Pen(YColor(255, 255, 255, 128)));
    EXPECT_EQ(s.GetPixel(11, 21) >> 24, 23u);
    EXPECT_EQ(s.GetPixel(11, 20) >> 24, 8u);
    EXPECT_EQ(s.GetPixel(10, 21) >> 24, 72u);
    EXPECT_EQ(s.GetPixel(10, 20) >> 24, 24u);

    // A half-pixel row spreads 128 / 127.
    YBitmap h = Solid(10, 4, 0);
    YDrawerToYBitmap(&h).LineF({1, 1.5}, {8, 1.5}, Pen(kWhite));
    EXPECT_EQ(h.GetPixel(4, 1) >> 24, 128u);
    EXPECT_EQ(h.GetPixel(4, 2) >> 24, 127u);

    // Strips: the first LineToF only moves, the same point draws nothing but counts.
    YBitmap t = Solid(10, 10, 0);
    YDrawerToYBitmap strip(&t);
    EXPECT_EQ(t.GetCurrentPointF(), (YPointF{0, 0}));
    strip.LineToF({2, 2}, Pen(kWhite));
    EXPECT_EQ(Alphas(t), std::vector<int>(100, 0));
    strip.LineToF({2, 2 + 1e-11}, Pen(kWhite));
    EXPECT_EQ(Alphas(t), std::vector<int>(100, 0));
    strip.LineToF({7, 2}, Pen(kWhite));
    EXPECT_EQ(strip.GetStripCount(), 3);
    EXPECT_EQ(t.GetPixel(5, 2) >> 24, 255u);
    EXPECT_EQ(t.GetCurrentPointF(), (YPointF{7, 2}));
}

TEST(AntialiasedLines, DirectionWidthAndThinClipsChangeNothing)
{
    const YPointF p{1.3, 7.9}, q{17.6, 2.2};
    YBitmap a = Solid(20, 12, 0), b = Solid(20, 12, 0), c = Solid(20, 12, 0);
    YDrawerToYBitmap(&a).LineF(p, q, Pen(kWhite));
    YDrawerToYBitmap(&b).LineF(q, p, Pen(kWhite));
    YDrawerToYBitmap(&c).LineF(p, q, Pen(kWhite, kBlendCopy, 5));
    EXPECT_EQ(Alphas(a), Alphas(b));
    EXPECT_EQ(Alphas(a), Alphas(c));
    for (const YRect clip : {YRect{5, 0, 5, 11}, YRect{0, 0, -1, -1}})
    {
        YBitmap d = Solid(20, 12, 0);
        d.SetClipRect(clip);
        YDrawerToYBitmap(&d).LineF(p, q, Pen(kWhite));
        YDrawerToYBitmap(&d).LineF({5, 0}, {5, 11}, Pen(kWhite));
        EXPECT_EQ(Alphas(d), std::vector<int>(240, 0));
    }
}

// The model draws the same segments; every octant, near-vertical and clipped ends included.
TEST(Lines, CoverageMapsMatchTheModel)
{
    constexpr int kW = 64, kH = 48;
    const YRect clip{3, 2, 58, 44};
    std::ostringstream script;
    YBitmap b = Solid(kW, kH, 0);
    b.SetClipRect(clip);
    YDrawerToYBitmap drawer(&b);
    // Each segment in its own patch of the picture so that the last write is the only one.
    int k = 0;
    for (double angle = 0.1; angle < 6.28; angle += 0.52, ++k)
    {
        const int cx = 10 + (k % 4) * 15, cy = 9 + (k / 4) * 15;
        const YPoint p{cx, cy}, q{cx + int(std::lround(9 * std::cos(angle))), cy + int(std::lround(9 * std::sin(angle)))};
        drawer.Line(p, q, Pen(kWhite));
        script << "int " << p.x << ' ' << p.y << ' ' << q.x << ' ' << q.y << '\n';
    }
    YBitmap f = Solid(kW, kH, 0);
    f.SetClipRect(clip);
    YDrawerToYBitmap fdrawer(&f);
    std::ostringstream fscript;
    k = 0;
    for (double angle = 0.05; angle < 6.28; angle += 0.47, ++k)
    {
        const double cx = 8.3 + (k % 4) * 15, cy = 7.6 + (k / 4) * 14;
        const YPointF p{cx, cy}, q{cx + 8.7 * std::cos(angle), cy + 8.7 * std::sin(angle)};
        fdrawer.LineF(p, q, Pen(kWhite));
        fscript.precision(17);
        fscript << "aa " << p.x << ' ' << p.y << ' ' << q.x << ' ' << q.y << '\n';
    }
    fdrawer.LineF({30.2, -5.0}, {30.2004, 60.0}, Pen(kWhite));  // nearly vertical, cut at both clip edges
    fscript << "aa 30.2 -5.0 30.2004 60.0\n";

    const std::string size = std::to_string(kW) + " " + std::to_string(kH) + " 3 2 58 44";
    for (const auto& [bitmap, text] : {std::pair{&b, script.str()}, std::pair{&f, fscript.str()}})
    {
        const OracleResult model = RunOracle(PythonCommand("tests/graphics/line_model.py", size), text);
        ASSERT_EQ(model.status, 0);
        ASSERT_EQ(model.out.size(), size_t(kW * kH));
        const std::vector<int> drawn = Alphas(*bitmap);
        EXPECT_GT(std::count_if(drawn.begin(), drawn.end(), [](int v) { return v != 0; }), 100);
        int mismatches = 0;
        for (int i = 0; i < kW * kH; ++i)
            if (drawn[size_t(i)] != uint8_t(model.out[size_t(i)]) && ++mismatches <= 8)
                ADD_FAILURE() << "pixel " << i % kW << "," << i / kW << ": drawn " << drawn[size_t(i)] << ", model "
                              << int(uint8_t(model.out[size_t(i)]));
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(RectangleOutlines, EdgesDrawnOnceOrTwice)
{
    const YColor invert(0, 0, 0, 255);
    // Pixel values after Invert of an opaque black: the count of writes shows as odd (changed) or
    // even (unchanged).
    struct Case { YRect rect; std::vector<YPoint> changed; std::vector<YPoint> unchanged; };
    const Case cases[] = {
        {{2, 2, 2, 2}, {}, {{2, 2}}},                                   // 1x1: twice
        {{1, 3, 4, 3}, {}, {{1, 3}, {4, 3}, {2, 3}}},                    // one row: twice
        {{1, 3, 4, 4}, {{1, 3}, {4, 4}, {2, 4}}, {{2, 5}}},              // two rows: once
        {{3, 1, 3, 5}, {{3, 1}, {3, 5}}, {{3, 2}, {3, 4}}},              // one column: ends once, inner twice
        {{5, 4, 1, 1}, {{1, 1}, {5, 4}, {1, 3}, {5, 2}}, {{3, 2}}},      // unordered: orders itself
    };
    for (const auto& c : cases)
    {
        YBitmap b = Solid(8, 8, 0xFF102030u);
        YDrawerToYBitmap(&b).Rectangle(c.rect, invert, kBlendInvert);
        for (const auto& p : c.changed) EXPECT_NE(b.GetPixel(p.x, p.y), 0xFF102030u) << p.x << "," << p.y;
        for (const auto& p : c.unchanged) EXPECT_EQ(b.GetPixel(p.x, p.y), 0xFF102030u) << p.x << "," << p.y;
    }
}

TEST(RectangleOutlines, ClipCopyAndAlphaBlend)
{
    YBitmap b = Solid(10, 10, 0x40000000u);
    b.SetClipRect({3, 0, 9, 9});
    YDrawerToYBitmap drawer(&b);
    drawer.Rectangle({1, 1, 6, 6}, YColor(200, 100, 50, 90), kBlendCopy);
    // Only the visible edges: rows from the clip's left, the right column; the left column cut away.
    EXPECT_EQ(b.GetPixel(2, 1), 0x40000000u);
    EXPECT_EQ(b.GetPixel(1, 3), 0x40000000u);
    EXPECT_EQ(PixelAt(b, 3, 1), (Bgra{50, 100, 200, 90}));
    EXPECT_EQ(PixelAt(b, 6, 6), (Bgra{50, 100, 200, 90}));
    EXPECT_EQ(PixelAt(b, 6, 3), (Bgra{50, 100, 200, 90}));
    EXPECT_EQ(b.GetPixel(4, 3), 0x40000000u);
    drawer.Rectangle({3, 8, 8, 9}, YColor(200, 100, 50, 255), kBlendAlphaBlend);
    EXPECT_EQ(PixelAt(b, 5, 8), (Bgra{50, 100, 200, 0x40}));
    drawer.Rectangle({3, 8, 8, 9}, YColor(200, 100, 50, 0), 0);  // no mode: nothing
    EXPECT_EQ(PixelAt(b, 5, 8), (Bgra{50, 100, 200, 0x40}));
}
}  // namespace

namespace
{
TEST(FilledRectangles, AlphaByteRules)
{
    const uint32_t back = 0x40102030u;  // alpha 0x40
    const struct { YColor color; int mode; Bgra want; } cases[] = {
        {YColor(200, 100, 50, 255), kBlendAlphaBlend, {50, 100, 200, 255}},  // plain fill: alpha written
        {YColor(200, 100, 50, 254), kBlendAlphaBlend, {49, 99, 198, 0x40}},  // blended: alpha kept
        {YColor(200, 100, 50, 0), kBlendAlphaBlend, {0x30, 0x20, 0x10, 0x40}},
        {YColor(200, 100, 50, 0), kBlendCopy, {50, 100, 200, 0}},
        {YColor(255, 255, 255, 255), kBlendAdd, {255, 255, 255, 0x40}},
        {YColor(200, 100, 50, 255), 0, {0x30, 0x20, 0x10, 0x40}},
        {YColor(200, 100, 50, 255), 27, {0x30, 0x20, 0x10, 0x40}},
    };
    for (const auto& c : cases)
    {
        YBitmap b = Solid(4, 4, back);
        YDrawerToYBitmap(&b).FillRectangle({3, 3, 1, 1}, c.color, c.mode);
        EXPECT_EQ(PixelAt(b, 2, 2), c.want) << c.mode << " alpha " << int(c.color.m_Alpha);
        EXPECT_EQ(b.GetPixel(0, 0), back);
    }
}
}  // namespace
}  // namespace line_test
