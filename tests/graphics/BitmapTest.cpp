// YBitmap: storage and the pixel cap, clip, copies and fills, samplers, stretching, filters and
// whole-image transforms.
#include "graphics/GraphicsTestUtil.h"

#include "TestText.h"
#include "core/YException.h"

#include <gtest/gtest.h>

#include <cstring>

namespace bitmap_test
{
namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFFu;

TEST(Bitmap, SizingAndFree)
{
    YBitmap b;
    EXPECT_EQ(b.GetClipRect(), YRect{});
    EXPECT_EQ(b.GetAttributes(), YBitmapBase::kConstructed);
    b.SetSize(3, 2);
    EXPECT_EQ(b.GetPixel(2, 1), kWhite);
    EXPECT_EQ(b.GetClipRect(), (YRect{0, 0, 2, 1}));
    EXPECT_TRUE(b.IsChanged());
    // The same size keeps the pixels and marks the bitmap changed.
    b.Row(1)[2] = 0x01020304u;
    b.ClearChanged();
    const uint32_t* storage = b.GetPixels();
    b.SetSize(3, 2);
    EXPECT_EQ(b.GetPixels(), storage);
    EXPECT_EQ(b.GetPixel(2, 1), 0x01020304u);
    EXPECT_TRUE(b.IsChanged());
    // A non-positive side leaves an empty bitmap.
    b.SetSize(0, 5);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.GetClipRect(), YRect{});
    EXPECT_EQ(b.GetPixels(), nullptr);
}

TEST(Bitmap, PixelCapIsCheckedBeforeAllocating)
{
    // Sizes whose products overflow 32 bits, or merely exceed the cap: a clear exception, the
    // bitmap stays empty, nothing was allocated.
    const std::pair<int32_t, int32_t> kSizes[] = {{65536, 65536}, {INT32_MAX, 2}, {8193, 8192}, {1, (1 << 26) + 1}};
    for (auto [w, h] : kSizes)
    {
        YBitmap b;
        b.SetSize(2, 2);
        try
        {
            b.SetSize(w, h);
            ADD_FAILURE() << w << " x " << h << " was accepted";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(Utf8(e.GetMessage()), "Image size " + std::to_string(w) + " x " + std::to_string(h) +
                                                " is over the limit of 67108864 pixels.");
        }
        EXPECT_TRUE(b.IsEmpty());
        YBitmap p;
        EXPECT_THROW(p.SetSizePalette(w, h), YException);
        YAlphaMask m;
        EXPECT_THROW(m.SetSize(w, h), YException);
    }
    YBitmap atCap;
    EXPECT_NO_THROW(atCap.SetSizePalette(8192, 8192));  // exactly the cap (64 MB of index bytes)
}

TEST(Bitmap, ClipRectangleIsClampedNotIntersected)
{
    YBitmap b;
    b.SetSize(100, 50);
    b.SetClipRect({-5, -5, 1000, 1000});
    EXPECT_EQ(b.GetClipRect(), (YRect{0, 0, 99, 49}));
    b.SetClipRect({60, 0, 40, 10});
    EXPECT_TRUE(b.GetClipRect().IsEmpty());
    YRect r{0, 0, 99, 49};
    b.FillRect(r, YColor(1, 2, 3));
    EXPECT_EQ(b.GetPixel(50, 5), kWhite);
    b.Fill(YColor(1, 2, 3));  // ignores the clip
    EXPECT_EQ(b.GetPixel(50, 5), 0xFF010203u);
}

TEST(Bitmap, PaletteFillAndCopies)
{
    YBitmap p;
    p.SetSizePalette(4, 3);
    std::memset(p.GetIndices(), 7, 12);
    p.Fill(YColor(10, 20, 30, 40));
    EXPECT_EQ(p.GetPalette()[255], 0x280A141Eu);
    EXPECT_EQ(p.GetIndices()[11], 7);
    auto copy = std::make_unique<YBitmap>(p);
    p.Free();
    EXPECT_TRUE(copy->IsPalette());
    EXPECT_EQ(copy->GetIndices()[5], 7);
    EXPECT_EQ(copy->GetClipRect(), (YRect{0, 0, 3, 2}));
    EXPECT_TRUE(copy->IsChanged());
    copy->ExpandPalette();
    EXPECT_FALSE(copy->IsPalette());
    EXPECT_EQ(copy->GetPixel(3, 2), 0x280A141Eu);
}

TEST(Bitmap, CopyRectClipping)
{
    const YBitmap source = MakeBitmap(5, 5, [](int x, int y) { return uint32_t(0xFF000000u | y << 8 | x); });
    struct Case
    {
        YRect dest;
        YPoint origin;
        YRect clip;
        YRect written;
        YPoint firstRead;
    };
    const Case kCases[] = {
        {{-2, 0, 3, 0}, {0, 0}, {0, 0, 9, 9}, {0, 0, 2, 0}, {2, 0}},      // left of the clip: reads further right
        {{0, 0, 9, 0}, {-3, 0}, {0, 0, 9, 9}, {3, 0, 7, 0}, {0, 0}},      // origin -3 skips three columns
        {{0, 0, 9, 9}, {1, 2}, {0, 0, 9, 9}, {0, 0, 3, 2}, {1, 2}},       // stops at the source's edges
    };
    for (const Case& c : kCases)
    {
        YBitmap target = Solid(10, 10, 0);
        target.SetClipRect(c.clip);
        YRect r = c.dest;
        target.CopyRect(r, source, c.origin.x, c.origin.y);
        EXPECT_EQ(r, c.written);
        EXPECT_EQ(target.GetPixel(r.left, r.top), 0xFF000000u | c.firstRead.y << 8 | c.firstRead.x);
    }
}

TEST(Bitmap, Samplers)
{
    const YBitmap white = Solid(2, 1, kWhite);
    EXPECT_EQ(white.GetPixelBilinear(0.5f, 0.0f), YColor(254, 254, 254, 254));
    const YBitmap b = MakeBitmap(3, 3, [](int x, int y) { return uint32_t(0xFF000000u | (x * 40 + y * 7)); });
    EXPECT_EQ(b.GetPixelBilinear(2.0f, 2.0f).ToARGB(), b.GetPixel(2, 2));
    EXPECT_EQ(b.GetPixelBilinear(0.0f, 0.0f).ToARGB(), b.GetPixel(0, 0));
    const YBitmap constant = Solid(4, 4, 0x80406080u);
    for (float x : {0.0f, 0.3f, 1.5f, 2.99f, 3.0f})
        EXPECT_EQ(constant.GetPixelBicubic(x, x * 0.7f).ToARGB(), 0x80406080u) << x;
    // Near an edge the border repeats: a ramp sampled exactly on a pixel returns it.
    EXPECT_EQ(b.GetPixelBicubic(0.0f, 0.0f).ToARGB(), b.GetPixel(0, 0));
    EXPECT_EQ(b.GetPixelBicubic(2.0f, 2.0f).ToARGB(), b.GetPixel(2, 2));
}

TEST(Bitmap, StretchFromSamplingAndClipping)
{
    const YBitmap source = MakeBitmap(4, 1, [](int x, int) { return uint32_t(0xFF000000u | x * 50); });
    YBitmap target = Solid(8, 2, 0);
    // One pixel high: nearest whatever the sampling, halves to even.
    YRect r{0, 0, 7, 0};
    target.StretchFrom(r, source, 0.0f, 0.0f, 3.0f, 0.0f, YColor(255, 255, 255, 128), YBitmap::kBicubic);
    EXPECT_EQ(r, (YRect{0, 0, 7, 0}));
    const int expected[] = {0, 0, 1, 1, 2, 2, 3, 3};  // u = x * 3 / 7 rounded
    for (int x = 0; x < 8; ++x)
    {
        EXPECT_EQ(int(target.GetPixel(x, 0) & 0xFF), expected[x] * 50) << x;
        EXPECT_EQ(target.GetPixel(x, 0) >> 24, 128u);  // alpha ((255 + 1) * 128) >> 8
    }
    // A one-pixel-wide destination samples column sx0 only.
    YRect narrow{0, 1, 0, 1};
    target.StretchFrom(narrow, source, 2.0f, 0.0f, 3.0f, 0.0f, YColor(255, 255, 255, 255), YBitmap::kNearest);
    EXPECT_EQ(target.GetPixel(0, 1) & 0xFF, 100u);
    // A source area past the source's right edge is cut there; nothing is read beyond it.
    YRect wide{0, 0, 7, 0};
    target.StretchFrom(wide, source, 0.0f, 0.0f, 7.0f, 0.0f, YColor(255, 255, 255, 255), YBitmap::kBilinear);
    EXPECT_EQ(wide, (YRect{0, 0, 3, 0}));
}

TEST(Bitmap, Filters)
{
    YBitmap b = MakeBitmap(3, 1, [](int x, int) { return std::array<uint32_t, 3>{0xFF000000u, 0xFFFFFFFFu, 0x80FF0000u}[x]; });
    b.InvertBrightness();
    EXPECT_EQ(b.GetPixel(0, 0), 0xFFFFFFFFu);  // black -> white
    EXPECT_EQ(b.GetPixel(1, 0), 0xFF000000u);  // white -> black
    EXPECT_EQ(b.GetPixel(2, 0), 0x80000000u);  // pure red -> black, alpha kept
    YBitmap c = MakeBitmap(2, 1, [](int x, int) { return x ? 0xFF3080C0u : 0xFFFF0000u; });
    c.ChangeSaturation(0, 0.0f);
    for (int x = 0; x < 2; ++x)
    {
        const Bgra p = PixelAt(c, x, 0);
        EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x;
    }
    c.InvertColors();
    EXPECT_EQ(c.GetPixel(0, 0), 0xFF000000u);  // FF FF FF grey of red -> black
}

TEST(Bitmap, HalveFrom)
{
    // 5 x 5: the last row and column are dropped.
    YBitmap source = Solid(5, 5, 0xFF000000u);
    const uint32_t block[4] = {0xFF00000Au, 0xFF00000Bu, 0xFF00000Cu, 0xFF00000Du};
    source.Row(0)[0] = block[0], source.Row(0)[1] = block[1], source.Row(1)[0] = block[2], source.Row(1)[1] = block[3];
    // Alphas 255, 0, 0, 0: the opaque pixel's colour, alpha 63.
    source.Row(0)[2] = 0xFF112233u, source.Row(0)[3] = 0x00FFFFFFu, source.Row(1)[2] = 0x00FFFFFFu,
    source.Row(1)[3] = 0x00FFFFFFu;
    // All transparent: the top-left pixel's colour with alpha 0.
    source.Row(2)[0] = 0x00445566u, source.Row(2)[1] = 0, source.Row(3)[0] = 0, source.Row(3)[1] = 0;
    YBitmap half;
    half.HalveFrom(source);
    EXPECT_EQ(half.GetWidth(), 2);
    EXPECT_EQ(half.GetHeight(), 2);
    EXPECT_EQ(half.GetPixel(0, 0), 0xFF00000Bu);  // (10 + 11 + 12 + 13) >> 2 = 11
    EXPECT_EQ(half.GetPixel(1, 0), 0x3F112233u);
    EXPECT_EQ(half.GetPixel(0, 1), 0x00445566u);
    // ResampleFrom to exactly half takes the same path.
    YBitmap resampled;
    resampled.ResampleFrom(source, 2, 2, YBitmap::kBicubic);
    EXPECT_EQ(resampled.GetPixel(1, 0), 0x3F112233u);
}

TEST(Bitmap, RotateFlipAndResize)
{
    const YBitmap original = MakeBitmap(3, 2, [](int x, int y) { return uint32_t(0xFF000000u | y << 8 | x); });
    YBitmap b(original);
    b.RotateClockwise();
    ASSERT_EQ(b.GetWidth(), 2);
    ASSERT_EQ(b.GetHeight(), 3);
    EXPECT_EQ(b.GetPixel(1, 0), original.GetPixel(0, 0));  // old top-left becomes new top-right
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(b.GetPixel(x, y), original.GetPixel(y, 1 - x));
    EXPECT_EQ(b.GetClipRect(), (YRect{0, 0, 1, 2}));
    b.FlipVertical();
    EXPECT_EQ(b.GetPixel(1, 2), original.GetPixel(0, 0));
    b.Resize(4, 6, YBitmap::kNearest);
    EXPECT_EQ(b.GetWidth(), 4);
    EXPECT_EQ(b.GetPixel(3, 5), original.GetPixel(0, 0));
}

TEST(Bitmap, BleedIntoTransparent)
{
    YBitmap none = Solid(3, 3, 0x00123456u);
    none.BleedIntoTransparent();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(none.GetPixels()[i], 0x00FF0000u);  // the marker everywhere
    YBitmap one = Solid(5, 4, 0x00000000u);
    one.Row(1)[1] = 0xFF204060u;
    one.BleedIntoTransparent();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(one.GetPixel(x, y), x == 1 && y == 1 ? 0xFF204060u : 0x00204060u);
    // A visible pixel of exactly the marker colour spreads as red 254, so it never reads as unreached.
    YBitmap red = Solid(3, 1, 0);
    red.Row(0)[0] = 0xFFFF0000u;
    red.BleedIntoTransparent();
    EXPECT_EQ(red.GetPixel(2, 0), 0x00FE0000u);
}

TEST(Bitmap, PaintRotatedAndVerticalSpan)
{
    const YBitmap source = MakeBitmap(6, 6, [](int x, int y) { return uint32_t(0xFF000000u | y << 8 | x); });
    YBitmap target = Solid(6, 6, 0);
    YRect r{0, 0, 5, 5};
    target.PaintRotated(r, source, 0, 0, 5, 5, 0.0f, YColor(255, 255, 255, 255));
    for (int i = 0; i < 36; ++i) EXPECT_EQ(target.GetPixels()[i], source.GetPixels()[i]) << i;
    // Starting left of the clip shows the same part of the picture, cut at the clip.
    YBitmap clipped = Solid(6, 6, 0);
    clipped.SetClipRect({2, 0, 5, 5});
    YRect c{0, 0, 5, 5};
    clipped.PaintRotated(c, source, 0, 0, 5, 5, 0.0f, YColor(255, 255, 255, 255));
    EXPECT_EQ(c, (YRect{2, 0, 5, 5}));
    EXPECT_EQ(clipped.GetPixel(2, 3), source.GetPixel(2, 3));
    EXPECT_EQ(clipped.GetPixel(1, 3), 0u);

    YBitmap a = Solid(1, 5, 0x00000000u), b = Solid(1, 5, 0x00000000u);
    a.Row(2)[0] = 0x64102030u;  // alpha 100
    b.Row(2)[0] = 0x64102030u;
    a.BlendVerticalSpan(0, 1, 3, YColor(200, 100, 50, 100));
    b.BlendVerticalSpan(0, 3, 1, YColor(200, 100, 50, 100));
    for (int y = 0; y < 5; ++y) EXPECT_EQ(a.GetPixel(0, y), b.GetPixel(0, y)) << y;
    EXPECT_EQ(a.GetPixel(0, 1), 0x64C86432u);  // transparent: the colour with its alpha
    EXPECT_EQ(a.GetPixel(0, 2) >> 24, 200u);   // alpha 100 + 100
    EXPECT_EQ(a.GetPixel(0, 0), 0u);
}
}  // namespace
}  // namespace bitmap_test
