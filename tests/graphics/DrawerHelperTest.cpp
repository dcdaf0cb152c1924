// The drawer's helpers, drawn through the software drawer: clip guard, fitted and centred images,
// nine-piece skins, gradients and rectangle shapes.
#include "graphics/YDrawerToYBitmap.h"
#include "graphics/GraphicsTestUtil.h"

#include <gtest/gtest.h>

namespace drawer_helper_test
{

namespace
{
constexpr uint32_t kBack = 0xFF808080u;

// The painted bounding box: pixels that differ from the background.
YRect Painted(const YBitmap& b)
{
    YRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            if (b.GetPixel(x, y) != kBack)
                r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
    return r;
}

TEST(DrawerClipGuard, NarrowsAndRestores)
{
    YBitmap b = Solid(20, 20, kBack);
    b.SetClipRect({2, 2, 15, 15});
    YDrawerToYBitmap d(&b);
    {
        YDrawerClipGuard guard(&d, {10, 10, 30, 30}, true);
        EXPECT_FALSE(guard.IsEmpty());
        EXPECT_EQ(d.GetClipRect(), (YRect{10, 10, 15, 15}));
        guard.Set({16, 0, 19, 19}, true);  // outside the saved clip: empty, clip untouched
        EXPECT_TRUE(guard.IsEmpty());
        EXPECT_EQ(d.GetClipRect(), (YRect{10, 10, 15, 15}));
    }
    EXPECT_EQ(d.GetClipRect(), (YRect{2, 2, 15, 15}));
    YDrawerClipGuard outside(&d, {16, 16, 19, 19}, true);
    EXPECT_TRUE(outside.IsEmpty());
    outside.Restore();
    EXPECT_EQ(d.GetClipRect(), (YRect{2, 2, 15, 15}));
}

TEST(FittedImages, PlacementAndScaling)
{
    const YBitmap src = Solid(100, 50, 0xFF0000FFu);
    YBitmap b = Solid(120, 120, kBack);
    YDrawerToYBitmap d(&b);
    // 99 x 49 into 49 x 49: 49 x 24, centred vertically at top + 13.
    EXPECT_EQ(d.PaintImageFittedRect({10, 10, 59, 59}, &src, {0, 0, 99, 49}, 0, 255, kBlendCopy, {-1, -1}),
              (YRect{10, 23, 59, 47}));
    EXPECT_EQ(Painted(b), (YRect{10, 23, 59, 47}));
    // A larger target keeps the image size (drawn 1:1) and centres it; flags place it.
    const YBitmap small = Solid(10, 6, 0xFF00FF00u);
    EXPECT_EQ(d.PaintImageFittedRect({0, 60, 40, 100}, &small, {0, 0, 9, 5}, 0, 255, kBlendCopy, {-1, -1}),
              (YRect{16, 78, 25, 83}));
    EXPECT_EQ(d.PaintImageFittedRect({0, 60, 40, 100}, &small, {0, 0, 9, 5}, YDrawer::kFitRight | YDrawer::kFitTop, 255,
                                     kBlendCopy, {-1, -1}),
              (YRect{31, 60, 40, 65}));
    EXPECT_EQ(d.PaintImageFittedRect({0, 60, 40, 100}, &small, {0, 0, 9, 5}, YDrawer::kFitFullWidth | YDrawer::kFitBottom,
                                     255, kBlendCopy, {-1, -1}),
              (YRect{0, 95, 40, 100}));
    // A target one pixel wide paints nothing.
    EXPECT_EQ(d.PaintImageFittedRect({5, 5, 5, 40}, &small, {0, 0, 9, 5}, 0, 255, kBlendCopy, {-1, -1}), YRect{});

    YBitmap c = Solid(30, 30, kBack);
    YDrawerToYBitmap(&c).StretchBltCentered({10, 10}, &small, {5, 4}, 255, kBlendCopy);
    EXPECT_EQ(Painted(c), (YRect{8, 8, 12, 11}));
}

TEST(FittedImages, BitmapToWidthFillsBelow)
{
    const YBitmap src = Solid(10, 5, 0xFF0000FFu);
    YBitmap b = Solid(20, 30, kBack);
    YDrawerToYBitmap d(&b);
    d.PaintBitmapToWidth({0, 0, 19, 9}, &src, 0, YColor(0, 255, 0, 255), 255, kBlendCopy);  // exactly as tall
    EXPECT_EQ(Painted(b), (YRect{0, 0, 19, 9}));
    d.PaintBitmapToWidth({0, 0, 19, 20}, &src, 0, YColor(0, 255, 0, 255), 255, kBlendCopy);
    EXPECT_EQ(PixelAt(b, 5, 15), (Bgra{0, 255, 0, 255}));
    EXPECT_EQ(b.GetPixel(5, 21), kBack);
}

// A 20 x 20 skin whose columns 0..7 are red, 8..11 green and 12..19 blue.
YBitmap Skin(int w = 20)
{
    return MakeBitmap(w, 20, [w](int x, int) { return x < w * 2 / 5 ? 0xFFFF0000u : x < w * 3 / 5 ? 0xFF00FF00u : 0xFF0000FFu; });
}

// The strongest channel of a pixel: 0 blue, 1 green, 2 red; 3 for the background grey.
int Hue(const YBitmap& b, int x, int y)
{
    const Bgra p = PixelAt(b, x, y);
    if (b.GetPixel(x, y) == kBack) return 3;
    return int(std::max_element(p.begin(), p.begin() + 3) - p.begin());
}

TEST(SkinLayouts, CornersScaleTogetherWhenTheTargetIsSmall)
{
    const YBitmap skin = Skin();
    YBitmap b = Solid(10, 30, kBack);
    YDrawerToYBitmap d(&b);
    // cw = 8 into 10 columns: s = min(1, 9 / 16) = 0.5625, dw = 4.
    EXPECT_DOUBLE_EQ(d.PaintBitmapWithLayout({0, 0, 9, 29}, &skin, {0, 0, 19, 19}, {8, 0}, 0, 0, 0, 255, kBlendCopy, 1.0),
                     0.5625);
    EXPECT_EQ(Hue(b, 3, 15), 2);
    EXPECT_EQ(Hue(b, 4, 15), 1);
    EXPECT_EQ(Hue(b, 6, 15), 0);

    // Equal sizes draw 1:1, one piece.
    YBitmap e = Solid(20, 20, kBack);
    EXPECT_EQ(YDrawerToYBitmap(&e).PaintBitmapWithLayout({0, 0, 19, 19}, &skin, {0, 0, 19, 19}, {4, 4}, 0, 0, 0, 255,
                                                         kBlendCopy, 1.0),
              1.0);
    EXPECT_EQ(std::memcmp(e.GetPixels(), skin.GetPixels(), 20 * 20 * 4), 0);
}

TEST(SkinLayouts, CornerClampAndFillModes)
{
    // 5 columns: red red green blue blue; cw = 10 clamps to 2.
    const YBitmap skin = MakeBitmap(5, 5, [](int x, int) { return x < 2 ? 0xFFFF0000u : x == 2 ? 0xFF00FF00u : 0xFF0000FFu; });
    for (uint8_t centre : {0, 4, 5, 6})
    {
        YBitmap b = Solid(20, 5, kBack);
        YDrawerToYBitmap(&b).PaintBitmapWithLayout({0, 0, 19, 4}, &skin, {0, 0, 4, 4}, {10, 0}, centre, 0, 0, 255,
                                                   kBlendCopy, 1.0);
        EXPECT_EQ(Hue(b, 1, 2), 2);
        EXPECT_EQ(Hue(b, 18, 2), 0);
        EXPECT_EQ(Hue(b, 10, 2), centre == 0 ? 1 : 3) << int(centre);
    }
    YBitmap b = Solid(20, 5, kBack);
    YDrawerToYBitmap d(&b);
    try
    {
        d.PaintBitmapWithLayout({0, 0, 19, 4}, &skin, {0, 0, 4, 4}, {10, 0}, 8, 0, 0, 255, kBlendCopy, 1.0);
        FAIL() << "fill mode 8 must throw";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(e.GetMessage(), YString("Invalid bitmap layout flags specified for processing."));
    }
}

TEST(Gradients, ColumnsRowsAndTypes)
{
    YBitmap b = Solid(256, 4, kBack);
    YDrawerToYBitmap d(&b);
    d.FillRectangleGradient({0, 0, 255, 3}, YColor(0, 0, 0, 255), YColor(255, 255, 255, 255), 1, kBlendCopy);
    EXPECT_EQ(PixelAt(b, 0, 1), (Bgra{0, 0, 0, 255}));
    EXPECT_EQ(PixelAt(b, 255, 1), (Bgra{255, 255, 255, 255}));
    for (int k = 1; k < 255; ++k)
    {
        const int v = (255 * k) >> 8;
        ASSERT_EQ(PixelAt(b, k, 2), (Bgra{v, v, v, 254})) << k;
    }
    EXPECT_EQ(PixelAt(b, 128, 0)[0], 127);

    YBitmap two = Solid(2, 2, kBack);
    YDrawerToYBitmap(&two).FillRectangleGradient({0, 0, 1, 1}, YColor(10, 20, 30, 255), YColor(40, 50, 60, 255), 1, kBlendCopy);
    EXPECT_EQ(PixelAt(two, 0, 0), (Bgra{30, 20, 10, 255}));
    EXPECT_EQ(PixelAt(two, 1, 1), (Bgra{60, 50, 40, 255}));

    // Type 2 over rows 0..9: 0..4 first to second, 5..9 back.
    YBitmap t = Solid(3, 10, kBack);
    const YColor first(0, 0, 0, 255), second(200, 200, 200, 255);
    YDrawerToYBitmap(&t).FillGradientByType({0, 0, 2, 9}, first, second, 2, kBlendCopy);
    const int want[10] = {0, 0, 0, 0, 200, 200, 0, 0, 0, 0};
    for (int y : {0, 4, 5, 9}) EXPECT_EQ(PixelAt(t, 1, y)[2], want[y]) << y;
    EXPECT_GT(PixelAt(t, 1, 2)[2], 0);
    EXPECT_GT(PixelAt(t, 1, 7)[2], 0);
    // Unknown types draw nothing.
    YBitmap u = Solid(3, 10, kBack);
    YDrawerToYBitmap(&u).FillGradientByType({0, 0, 2, 9}, first, second, 8, kBlendCopy);
    EXPECT_EQ(Painted(u), (YRect{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}));
}

TEST(RectangleShapes, CornerTypes)
{
    const YColor border(255, 0, 0, 255), fill(0, 0, 255, 255);
    auto paint = [&](int32_t type, int32_t width, int32_t corner, YColor borderColor) {
        YBitmap b = Solid(20, 20, kBack);
        YRectangleShape s;
        s.rect = {2, 2, 17, 17};
        s.borderMode = s.fillMode = kBlendCopy;
        s.borderWidth = width;
        s.cornerSize = corner;
        s.borderColor = borderColor;
        s.fillColor = s.fillColor2 = fill;
        s.cornerType = type;
        YDrawerToYBitmap(&b).PaintRectangleShape(s);
        return b;
    };
    // Square, width 1: a one-pixel outline around a shrunk fill.
    YBitmap b = paint(0, 1, 0, border);
    EXPECT_EQ(Hue(b, 2, 9), 2);
    EXPECT_EQ(Hue(b, 3, 9), 0);
    // Width 4: four strips.
    b.CopyFrom(paint(0, 4, 0, border));
    EXPECT_EQ(Hue(b, 5, 9), 2);
    EXPECT_EQ(Hue(b, 6, 9), 0);
    EXPECT_EQ(Hue(b, 9, 5), 2);
    // Rounded with size 0 takes the square path.
    b.CopyFrom(paint(1, 1, 0, border));
    EXPECT_EQ(Hue(b, 2, 2), 2);
    EXPECT_EQ(Hue(b, 3, 3), 0);
    // Chamfered, width 3 over corner 2: the shrunk fill, no border.
    b.CopyFrom(paint(9, 3, 2, border));
    EXPECT_EQ(Painted(b), (YRect{5, 5, 14, 14}));
    // Transparent border: the fill covers the whole rectangle.
    b.CopyFrom(paint(0, 3, 0, YColor(255, 0, 0, 0)));
    EXPECT_EQ(Painted(b), (YRect{2, 2, 17, 17}));
    EXPECT_EQ(Hue(b, 2, 2), 0);
}
}  // namespace
}  // namespace drawer_helper_test
