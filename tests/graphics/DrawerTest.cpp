// The software drawer's clip, pattern fill, copy, mask paint, rectangle fill and pixel entries,
// the offset drawers, the entries' catch convention and their allocation-free paths.
#include "core/YArray.h"
#include "graphics/YDrawerToYBitmap.h"
#include "graphics/YOffsetDrawer.h"
#include "graphics/GraphicsTestUtil.h"
#include "support/AllocationCounter.h"
#include "support/TestStyle.h"
#include "support/TestWatchdog.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace drawer_test
{
namespace
{
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Pixel (x, y) of a source or pattern: its coordinates in blue and green, opaque.
uint32_t Coordinates(int x, int y) { return 0xFF000000u | uint32_t(y) << 8 | uint32_t(x); }

// Which pixels of the bitmap differ from `background`.
std::vector<YPoint> Changed(const YBitmap& b, uint32_t background)
{
    std::vector<YPoint> out;
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            if (b.GetPixel(x, y) != background) out.push_back({x, y});
    return out;
}

TEST(SoftwareDrawer, MaskCoverageIsColourAlphaTimesMaskByte)
{
    struct Case
    {
        int maskByte, colourAlpha, coverage;
    };
    const Case kCases[] = {{255, 255, 255}, {255, 254, 254}, {128, 255, 128}, {1, 255, 1}, {0, 255, 0}, {255, 0, 0}};
    for (const Case& c : kCases)
        for (int mode : {int(kBlendCopy), int(kBlendOverlay)})  // the fill, and a blended kernel onto alpha 0
        {
            YBitmap target = Solid(1, 1, 0x00000000u);
            YAlphaMask mask;
            FillMask(mask, 1, 1, [&](int, int) { return c.maskByte; });
            YDrawerToYBitmap(&target).AlphaMask({0, 0, 0, 0}, &mask, {0, 0}, YColor(30, 20, 10, uint8_t(c.colourAlpha)), mode);
            EXPECT_EQ(PixelAt(target, 0, 0), (Bgra{10, 20, 30, c.coverage})) << c.maskByte << " x " << c.colourAlpha << " mode " << mode;
        }
}

TEST(SoftwareDrawer, MaskGeometry)
{
    // Mask bytes 10, 20, 30, ... by column (and + 100 per row); each case lists the columns of
    // row 0 that change and the mask byte that lands on the first of them.
    struct Case
    {
        const char* what;
        YRect dest;
        YPoint source;
        YRect clip;
        int firstX, lastX, firstByte, lastY;
    };
    const Case kCases[] = {
        {"plain", {2, 0, 6, 1}, {0, 0}, {0, 0, 11, 3}, 2, 6, 10, 1},
        {"source point (-3, 0) starts 3 columns in", {2, 0, 9, 0}, {-3, 0}, {0, 0, 11, 3}, 5, 9, 10, 0},
        {"cut at the mask's right and bottom edge", {0, 0, 11, 3}, {2, 1}, {0, 0, 11, 3}, 0, 2, 130, 0},
        {"clip cuts the left part, alignment kept", {2, 0, 6, 1}, {0, 0}, {4, 0, 11, 3}, 4, 6, 30, 1},
        {"wholly outside the clip", {2, 0, 6, 1}, {0, 0}, {8, 0, 11, 3}, 0, -1, 0, -1},
        {"empty rectangle", {6, 0, 2, 1}, {0, 0}, {0, 0, 11, 3}, 0, -1, 0, -1},
    };
    YAlphaMask mask;
    FillMask(mask, 5, 2, [](int x, int y) { return 10 * (x + 1) + 100 * y; });
    for (const Case& c : kCases)
    {
        YBitmap target = Solid(12, 4, 0x00000000u);
        target.SetClipRect(c.clip);
        YDrawerToYBitmap(&target).AlphaMask(c.dest, &mask, c.source, YColor(1, 2, 3, 255), kBlendCopy);
        const auto changed = Changed(target, 0x00000000u);
        if (c.lastX < c.firstX)
        {
            EXPECT_TRUE(changed.empty()) << c.what;
            continue;
        }
        ASSERT_FALSE(changed.empty()) << c.what;
        EXPECT_EQ(changed.front(), (YPoint{c.firstX, c.dest.top})) << c.what;
        EXPECT_EQ(PixelAt(target, c.firstX, c.dest.top)[3], c.firstByte) << c.what;
        int lastX = 0;
        for (const YPoint& p : changed)
            if (p.y == c.dest.top) lastX = p.x;
        EXPECT_EQ(lastX, c.lastX) << c.what;
        EXPECT_EQ(changed.back().y, c.lastY) << c.what;
    }
}

TEST(SoftwareDrawer, FillRectanglePutsItsRectangleInOrder)
{
    struct Case
    {
        YRect rect;
        YRect filled;
    };
    const Case kCases[] = {{{10, 20, 5, 8}, {5, 8, 10, 20}}, {{0, 0, 0, 0}, {0, 0, 0, 0}}, {{-4, 3, 2, -1}, {0, 0, 2, 3}}};
    for (const Case& c : kCases)
        for (int mode : {int(kBlendCopy), int(kBlendAlphaBlend), int(kBlendInvert)})
        {
            YBitmap target = Solid(30, 30, kBlack);
            YDrawerToYBitmap(&target).FillRectangle(c.rect, YColor(255, 255, 255, 255), mode);
            const auto changed = Changed(target, kBlack);
            ASSERT_EQ(int(changed.size()), c.filled.Width() * c.filled.Height()) << "mode " << mode;
            EXPECT_EQ(changed.front(), (YPoint{c.filled.left, c.filled.top}));
            EXPECT_EQ(changed.back(), (YPoint{c.filled.right, c.filled.bottom}));
        }
}

TEST(SoftwareDrawer, BitBltGeometry)
{
    struct Case
    {
        const char* what;
        YRect dest;
        YPoint source;
        YPoint firstWritten;
        YPoint readFrom;
        int count;
    };
    const Case kCases[] = {
        {"destination at (-3, -3) reads from (3, 3)", {-3, -3, 4, 4}, {0, 0}, {0, 0}, {3, 3}, 25},
        {"source point (-2, 0) writes from column 12", {10, 10, 19, 19}, {-2, 0}, {12, 10}, {0, 0}, 64},
        {"cut at the source's right edge", {0, 0, 29, 0}, {6, 0}, {0, 0}, {6, 0}, 2},
        {"source point beyond the source", {0, 0, 9, 9}, {8, 0}, {0, 0}, {0, 0}, 0},
    };
    const YBitmap source = MakeBitmap(8, 8, Coordinates);
    const uint32_t kGrey = 0x00808080u;  // no source pixel has this colour
    for (const Case& c : kCases)
        for (int mode : {int(kBlendCopy), int(kBlendAlphaBlend)})
        {
            YBitmap target = Solid(30, 30, kGrey);
            YDrawerToYBitmap(&target).BitBlt(c.dest, &source, c.source, 255, mode);
            const auto changed = Changed(target, kGrey);
            ASSERT_EQ(int(changed.size()), c.count) << c.what << " mode " << mode;
            if (c.count == 0) continue;
            EXPECT_EQ(changed.front(), c.firstWritten) << c.what;
            const Bgra p = PixelAt(target, c.firstWritten.x, c.firstWritten.y);
            EXPECT_EQ((YPoint{p[0], p[1]}), c.readFrom) << c.what;
        }
}

TEST(SoftwareDrawer, GlobalAlphaZero)
{
    const YBitmap source = Solid(4, 4, 0x80102030u);
    YBitmap target = Solid(4, 4, kWhite);
    YDrawerToYBitmap drawer(&target);
    drawer.BitBlt({0, 0, 3, 3}, &source, {0, 0}, 0, kBlendAlphaBlend);
    EXPECT_TRUE(Changed(target, kWhite).empty());
    drawer.PatBlt({0, 0, 3, 3}, &source, {0, 0, 3, 3}, 0, kBlendAlphaBlend);
    EXPECT_TRUE(Changed(target, kWhite).empty());
    // Copy copies the source pixels exactly, alpha included, whatever the global alpha.
    drawer.BitBlt({0, 0, 3, 3}, &source, {0, 0}, 0, kBlendCopy);
    EXPECT_EQ(target.GetPixel(3, 3), 0x80102030u);
    // The pattern fill in Copy writes the pattern colours with alpha 0.
    drawer.PatBlt({0, 0, 3, 3}, &source, {0, 0, 3, 3}, 0, kBlendCopy);
    EXPECT_EQ(target.GetPixel(3, 3), 0x00102030u);
}

TEST(SoftwareDrawer, PatternPhaseFollowsTheAnchorUnderAClip)
{
    const YBitmap pattern = MakeBitmap(5, 5, Coordinates);
    const YRect part{1, 1, 3, 3};  // 3 x 3
    YBitmap whole = Solid(20, 20, kBlack), clipped = Solid(20, 20, kBlack);
    YDrawerToYBitmap(&whole).PatBlt({5, 5, 14, 14}, &pattern, part, 255, kBlendAlphaBlend);
    clipped.SetClipRect({6, 6, 19, 19});
    YDrawerToYBitmap(&clipped).PatBlt({5, 5, 14, 14}, &pattern, part, 255, kBlendAlphaBlend);
    for (int y = 5; y <= 14; ++y)
        for (int x = 5; x <= 14; ++x)
        {
            // Period 3, the part's top-left pixel at (5, 5).
            EXPECT_EQ(whole.GetPixel(x, y), Coordinates(1 + (x - 5) % 3, 1 + (y - 5) % 3)) << x << "," << y;
            EXPECT_EQ(clipped.GetPixel(x, y), x >= 6 && y >= 6 ? whole.GetPixel(x, y) : kBlack) << x << "," << y;
        }
}

TEST(SoftwareDrawer, PatternPartsAreClampedToThePattern)
{
    const YBitmap pattern = MakeBitmap(2, 2, Coordinates);
    struct Case
    {
        YRect part;
        uint32_t atOrigin;
        uint32_t atThree;  // column 3 of row 0
        bool draws;
    };
    const Case kCases[] = {
        {{0, 0, 9, 9}, Coordinates(0, 0), Coordinates(1, 0), true},    // cut to 2 x 2
        {{-5, 1, 1, 1}, Coordinates(0, 1), Coordinates(1, 1), true},   // cut to columns 0..1 of row 1
        {{3, 0, 1, 1}, kBlack, kBlack, false},                          // inverted
        {{4, 4, 6, 6}, kBlack, kBlack, false},                          // wholly outside
    };
    for (const Case& c : kCases)
    {
        YBitmap target = Solid(6, 2, kBlack);
        YDrawerToYBitmap(&target).PatBlt({0, 0, 5, 0}, &pattern, c.part, 255, kBlendAlphaBlend);
        EXPECT_EQ(target.GetPixel(0, 0), c.atOrigin);
        EXPECT_EQ(target.GetPixel(3, 0), c.atThree);
        EXPECT_EQ(Changed(target, kBlack).empty(), !c.draws);
    }
}

TEST(SoftwareDrawer, ClipRectangleAndPixels)
{
    YBitmap target = Solid(100, 50, kBlack);
    YDrawerToYBitmap drawer(&target);
    drawer.SetClipRect({-5, -5, 10000, 10000});
    EXPECT_EQ(drawer.GetClipRect(), (YRect{0, 0, 99, 49}));
    drawer.SetClipRect({10, 10, 20, 20});
    drawer.SetPixel({9, 10}, YColor(1, 2, 3, 4));
    drawer.SetPixel({10, 10}, YColor(1, 2, 3, 4));
    EXPECT_EQ(target.GetPixel(9, 10), kBlack);
    EXPECT_EQ(target.GetPixel(10, 10), 0x04010203u);  // all four bytes, no blending
    // A clip wholly outside the bitmap is empty: nothing draws until it is set again.
    drawer.SetClipRect({200, 0, 300, 10});
    EXPECT_TRUE(drawer.GetClipRect().IsEmpty());
    drawer.FillRectangle({0, 0, 99, 49}, YColor(255, 255, 255), kBlendCopy);
    drawer.SetPixel({0, 0}, YColor(255, 255, 255));
    EXPECT_EQ(Changed(target, kBlack).size(), 1u);
}

TEST(SoftwareDrawer, StyleQueriesGoToTheStyleWithTheControlAndState)
{
    TestStyle style;
    style.colors[1] = YColor(10, 20, 30);
    style.zoom = 1.5;
    const auto* control = reinterpret_cast<const YControl*>(&style);  // any address stands for a control
    YBitmap target = Solid(1, 1, kBlack);
    YDrawerToYBitmap drawer(&target, {control, 5, &style});
    EXPECT_EQ(drawer.GetColor(1), YColor(10, 20, 30));
    EXPECT_EQ(style.lastControl, control);
    EXPECT_EQ(style.lastDrawState, 5);
    drawer.SetDrawState(7);
    EXPECT_EQ(drawer.GetColor(2), YColor());
    EXPECT_EQ(style.lastDrawState, 7);
    EXPECT_EQ(drawer.GetStyleMetric(4), 40);
    EXPECT_EQ(drawer.ScaleX(10), 15);
    style.zoom = 1.005;  // within 0.01 of 1: unchanged
    EXPECT_EQ(drawer.ScaleY(333), 333);
    EXPECT_EQ(drawer.GetTextShadowStrength(), 255);  // the style's default per-control value
    EXPECT_EQ(YDrawerToYBitmap(&target).GetColor(1), YColor());  // no style
}

// A software drawer that also records what reached the entries this area does not rasterise yet.
class RecordingDrawer : public YDrawerToYBitmap
{
public:
    using YDrawerToYBitmap::YDrawerToYBitmap;
    void StretchBlt(YRect dest, const YBitmap*, YRect, uint8_t, YBlendMode) override { stretched = dest; }
    void PolyLine(const YPointArray&, YPen, YPoint offset) override { polyOffset = offset; }
    void AlignedTextOut(YFont*, YRect rect, const YString&, uint8_t, YColor, YBlendMode) override { textRect = rect; }
    YRect stretched, textRect;
    YPoint polyOffset;
};

TEST(SoftwareDrawer, FractionalStretchRoundsHalvesToEven)
{
    YBitmap target = Solid(20, 20, kBlack);
    RecordingDrawer drawer(&target);
    drawer.StretchBltF({0.5, 0.5, 10.4, 10.6}, &target, {0, 0, 1, 1}, 255, kBlendAlphaBlend);
    EXPECT_EQ(drawer.stretched, (YRect{0, 0, 10, 11}));
    drawer.StretchBltF({1.5, 2.5, -0.5, 3.5}, &target, {0, 0, 1, 1}, 255, kBlendAlphaBlend);
    EXPECT_EQ(drawer.stretched, (YRect{2, 2, 0, 4}));
}

TEST(OffsetDrawer, SizeClipAndShifts)
{
    YBitmap target = Solid(200, 100, kBlack);
    RecordingDrawer base(&target);
    YOffsetDrawer offset(&base, {10, 20});
    EXPECT_EQ(offset.GetWidth(), 190);
    EXPECT_EQ(offset.GetHeight(), 80);
    EXPECT_EQ(YOffsetDrawer(&base, {10, 20}, 33, 44).GetWidth(), 33);
    offset.SetClipRect({0, 0, 9, 9});
    EXPECT_EQ(base.GetClipRect(), (YRect{10, 20, 19, 29}));
    EXPECT_EQ(offset.GetClipRect(), (YRect{0, 0, 9, 9}));
    base.SetClipRect({0, 0, 199, 99});

    // Nested offsets add: (10, 20) + (3, 4).
    YOffsetDrawer inner(&offset, {3, 4});
    inner.FillRectangle({0, 0, 0, 0}, YColor(255, 255, 255), kBlendCopy);
    EXPECT_EQ(Changed(target, kBlack), (std::vector<YPoint>{{13, 24}}));
    inner.SetPixel({1, 0}, YColor(255, 255, 255));
    EXPECT_EQ(target.GetPixel(14, 24), kWhite);

    // Polygon points stay: the offset joins the call's own offset argument.
    YArrayT<YPoint, 0, false> points;
    offset.PolyLine(points, YPen{}, {1, 1});
    EXPECT_EQ(base.polyOffset, (YPoint{11, 21}));
    // Text passes unshifted (the text output has added the offset already).
    offset.AlignedTextOut(nullptr, {1, 2, 3, 4}, YString("x"), 0, YColor(), kBlendAlphaBlend);
    EXPECT_EQ(base.textRect, (YRect{1, 2, 3, 4}));
    // Source rectangles do not shift; the destination does.
    offset.StretchBltF({0.0, 0.0, 4.0, 4.0}, &target, {0, 0, 1, 1}, 255, kBlendAlphaBlend);
    EXPECT_EQ(base.stretched, (YRect{10, 20, 14, 24}));
}

TEST(OffsetDrawer, StyleQueriesForwardedOrAnsweredFromItsOwnStyle)
{
    TestStyle under, own;
    under.colors[0] = YColor(1, 1, 1);
    own.colors[0] = YColor(2, 2, 2);
    YBitmap target = Solid(4, 4, kBlack);
    YDrawerToYBitmap base(&target, {nullptr, 0, &under});
    YOffsetDrawer plain(&base, {1, 1});
    EXPECT_EQ(plain.GetColor(0), YColor(1, 1, 1));
    YStyledOffsetDrawer styled(&base, {1, 1}, {nullptr, 3, &own});
    EXPECT_EQ(styled.GetColor(0), YColor(2, 2, 2));
    EXPECT_EQ(own.lastDrawState, 3);
    // Without a held drawer it only answers style queries; drawing does nothing.
    YStyledOffsetDrawer answering(nullptr, {0, 0}, {nullptr, 0, &own});
    answering.FillRectangle({0, 0, 3, 3}, YColor(255, 255, 255), kBlendCopy);
    EXPECT_EQ(answering.GetStyleMetric(2), 20);
    EXPECT_TRUE(Changed(target, kBlack).empty());
}

TEST(SoftwareDrawer, EntriesDropFrameworkExceptionsAndLogOthers)
{
    TestDebugLog log;
    bool after = false;
    YDrawingEntry("YDrawerToYBitmap::PatBlt", [&] {
        throw YException(YString("quiet"));
        after = true;
    });
    EXPECT_TRUE(log.Take().empty());
    YDrawingEntry("YDrawerToYBitmap::BitBlt", [] { throw std::runtime_error("foreign"); });
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"SYSTEM EXCEPTION! YDrawerToYBitmap::BitBlt"}));
    EXPECT_FALSE(after);
}

TEST(SoftwareDrawer, BlitsFillsAndMaskPaintsAllocateNothing)
{
    YBitmap target = Solid(64, 64, 0x80402010u);
    const YBitmap source = MakeBitmap(16, 16, [](int x, int y) { return uint32_t(x * 16 | y << 12 | (x + y) << 24); });
    YAlphaMask mask;
    FillMask(mask, 16, 16, [](int x, int y) { return x * y; });
    YDrawerToYBitmap drawer(&target);
    AllocationCounter counter;
    for (int mode = 0; mode <= 27; ++mode)
    {
        drawer.PatBlt({3, 3, 40, 40}, &source, {1, 1, 9, 7}, 200, mode);
        drawer.BitBlt({-2, 5, 20, 30}, &source, {0, 0}, 150, mode);
        drawer.AlphaMask({5, -3, 30, 20}, &mask, {0, 0}, YColor(200, 100, 50, 180), mode);
        drawer.FillRectangle({50, 50, 10, 10}, YColor(90, 80, 70, 60), mode);
    }
    EXPECT_EQ(counter.Count(), 0);
}
}  // namespace
}  // namespace drawer_test
