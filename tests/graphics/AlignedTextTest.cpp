// Aligned text: the software drawer's text primitive (alignment flags, blend modes) and the text
// output every caller uses (text offset, shadow, invisible colours).
#include "FontTestUtil.h"
#include "GraphicsTestUtil.h"

#include "graphics/YDrawerToYBitmap.h"
#include "graphics/YFontFace.h"
#include "graphics/YOffsetDrawer.h"
#include "graphics/YTextLayout.h"

#include <gtest/gtest.h>

namespace aligned_text_test
{
constexpr uint32_t kBlack = 0xFF000000u;
const YColor kWhite(255, 255, 255);

// The columns and rows where a text drawn on black left any light.
YRect InkBox(const YBitmap& b)
{
    YRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t y = 0; y < b.GetHeight(); ++y)
        for (int32_t x = 0; x < b.GetWidth(); ++x)
            if ((b.GetPixel(x, y) & 0xFFFFFF) != 0)
                box = YRect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    return box;
}

// The picture of a text drawn through the software drawer into a black bitmap.
YBitmap Draw(YFont& font, const YString& text, YRect rect, uint8_t flags, YColor color = kWhite,
             YBlendMode mode = kBlendAlphaBlend, int32_t width = 120, int32_t height = 60)
{
    YBitmap target = Solid(width, height, kBlack);
    YDrawerToYBitmap drawer(&target);
    drawer.AlignedTextOut(&font, rect, text, flags, color, mode);
    return target;
}

bool SamePixelsShifted(const YBitmap& a, const YBitmap& b, int32_t dx, int32_t dy)
{
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
        {
            const int32_t sx = x - dx, sy = y - dy;
            const uint32_t expected =
                (sx >= 0 && sy >= 0 && sx < a.GetWidth() && sy < a.GetHeight()) ? a.GetPixel(sx, sy) : kBlack;
            if (b.GetPixel(x, y) != expected) return false;
        }
    return true;
}

class AlignedText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HaveDejaVu()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        LoadDejaVu(font, "DejaVuSans.ttf", 12);
    }
    FontLibraryUse library;
    YFont font;
};

TEST_F(AlignedText, FlagsPlaceTheBlock)
{
    const YString text("Ab");
    const int32_t w = font.GetTextWidth(text), lh = font.GetFace()->lineHeight;
    const YBitmap plain = Draw(font, text, {10, 5, 10 + w + 10, 5 + lh - 1}, 0);
    EXPECT_GT(InkBox(plain).right, 10);
    // A line 11 pixels narrower than the rectangle, centred: ((11 + 1) >> 1) = 6 pixels in.
    EXPECT_TRUE(SamePixelsShifted(plain, Draw(font, text, {10, 5, 10 + w + 10, 5 + lh - 1}, kTextAlignCenter), 6, 0));
    EXPECT_TRUE(SamePixelsShifted(plain, Draw(font, text, {10, 5, 10 + w + 10, 5 + lh - 1}, kTextAlignRight), 11, 0));
    // Vertical centring of a block taller than the rectangle starts at the top.
    EXPECT_TRUE(SamePixelsShifted(plain, Draw(font, text, {10, 5, 10 + w + 10, 5 + 3}, kTextAlignVCenter), 0, 0));
    // 0x0C: vertical centring wins over the bottom.
    EXPECT_TRUE(SamePixelsShifted(Draw(font, text, {10, 5, 10 + w + 10, 5 + lh + 9}, kTextAlignVCenter),
                                  Draw(font, text, {10, 5, 10 + w + 10, 5 + lh + 9}, kTextAlignVCenter | kTextAlignBottom),
                                  0, 0));
    EXPECT_TRUE(SamePixelsShifted(plain, Draw(font, text, {10, 5, 10 + w + 10, 5 + lh + 9}, kTextAlignBottom), 0, 10));
    // Single line: no breaking at a rectangle narrower than the text.
    const YBitmap single = Draw(font, YString("Ab Ab"), {10, 5, 20, 5 + lh - 1}, kTextSingleLine);
    EXPECT_GT(InkBox(single).right, 20 + w);
    EXPECT_LT(InkBox(single).bottom, 5 + lh);
    // Wrapped, the same text takes two lines.
    EXPECT_GE(InkBox(Draw(font, YString("Ab Ab"), {10, 5, 10 + w + 2, 50}, 0)).bottom, 5 + lh);
}

TEST_F(AlignedText, CopyModeWritesWholeGlyphRectangles)
{
    YBitmap target = Solid(40, 30, 0xFFFF0000u);  // opaque red
    YDrawerToYBitmap drawer(&target);
    drawer.AlignedTextOut(&font, {2, 2, 39, 29}, YString("o"), 0, YColor(0, 0, 255, 255), kBlendCopy);
    const YGlyph& glyph = *font.GetFace()->GetGlyph('o');
    ASSERT_NE(glyph.mask, nullptr);
    const int32_t x0 = 2 + glyph.left, y0 = 2 + font.GetFace()->ascent - glyph.top;
    for (int32_t y = 0; y < glyph.mask->GetHeight(); ++y)
        for (int32_t x = 0; x < glyph.mask->GetWidth(); ++x)
            EXPECT_EQ(target.GetPixel(x0 + x, y0 + y) >> 24, glyph.mask->Row(y)[x]);  // alpha = coverage
    EXPECT_EQ(glyph.mask->Row(0)[0], 0);  // the corner is margin: now transparent
    EXPECT_EQ(target.GetPixel(0, 0), 0xFFFF0000u);
}

TEST_F(AlignedText, NothingWithoutFaceOrModeOrAlpha)
{
    const YBitmap untouched = Solid(120, 60, kBlack);
    YFont empty;
    EXPECT_TRUE(SamePixelsShifted(untouched, Draw(empty, YString("Ab"), {0, 0, 99, 40}, 0), 0, 0));
    EXPECT_TRUE(SamePixelsShifted(untouched, Draw(font, YString("Ab"), {0, 0, 99, 40}, 0, kWhite, 0), 0, 0));
    EXPECT_TRUE(SamePixelsShifted(untouched, Draw(font, YString("Ab"), {0, 0, 99, 40}, 0, kWhite, 27), 0, 0));
    EXPECT_FALSE(SamePixelsShifted(untouched, Draw(font, YString("Ab"), {0, 0, 99, 40}, 0, kWhite, kBlendAlphaBlend), 0, 0));
}

// A software drawer that records what reaches its text primitive.
class RecordingDrawer : public YDrawerToYBitmap
{
public:
    using YDrawerToYBitmap::YDrawerToYBitmap;
    void AlignedTextOut(YFont* f, YRect rect, const YString& text, uint8_t alignment, YColor color,
                        YBlendMode mode) override
    {
        calls.push_back({rect, color});
        YDrawerToYBitmap::AlignedTextOut(f, rect, text, alignment, color, mode);
    }
    struct Call
    {
        YRect rect;
        YColor color;
    };
    std::vector<Call> calls;
};

TEST_F(AlignedText, ShadowByLineHeightAndStrength)
{
    YFont small, large;
    LoadDejaVu(small, "DejaVuSans.ttf", 8);
    LoadDejaVu(large, "DejaVuSans.ttf", 9);
    ASSERT_EQ(small.GetFace()->lineHeight, 10);
    ASSERT_EQ(large.GetFace()->lineHeight, 12);
    struct Case
    {
        const char* name;
        YFont* font;
        uint8_t strength;
        YColor color;
        int shadowAlpha;  // -1: no shadow
    } cases[] = {
        {"line height 12, strength 128", &large, 128, YColor(255, 255, 255, 255), 128},
        {"line height 10", &small, 128, YColor(255, 255, 255, 255), -1},
        {"strength 1 at alpha 255", &large, 1, YColor(255, 255, 255, 255), 1},
        {"strength 1 at alpha 254", &large, 1, YColor(255, 255, 255, 254), -1},
        {"strength 0", &large, 0, YColor(255, 255, 255, 255), -1},
        {"inverted colour", &large, 255, YColor(10, 200, 30, 100), 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YBitmap target = Solid(80, 40, kBlack);
        RecordingDrawer drawer(&target);
        drawer.SetTextShadowStrength(c.strength);
        YRect rect{4, 5, 70, 30};
        EXPECT_TRUE(drawer.OutputAlignedText(c.font, rect, YString("Ab"), 0, c.color, kBlendAlphaBlend));
        ASSERT_EQ(drawer.calls.size(), c.shadowAlpha < 0 ? 1u : 2u);
        EXPECT_EQ(drawer.calls.back().rect, (YRect{4, 5, 70, 30}));
        EXPECT_EQ(drawer.calls.back().color, c.color);
        if (c.shadowAlpha >= 0)
        {
            EXPECT_EQ(drawer.calls.front().rect, (YRect{5, 6, 71, 31}));
            EXPECT_EQ(drawer.calls.front().color, YColor(uint8_t(255 - c.color.m_Red), uint8_t(255 - c.color.m_Green),
                                                         uint8_t(255 - c.color.m_Blue), uint8_t(c.shadowAlpha)));
        }
    }
}

TEST_F(AlignedText, TextOffsetMovesTheCallersRectangleAndInvisibleTextsDrawNothing)
{
    YBitmap target = Solid(80, 40, kBlack);
    RecordingDrawer base(&target);
    YOffsetDrawer outer(&base, {3, 4});
    YOffsetDrawer inner(&outer, {1, 2});
    inner.SetTextShadowStrength(255);
    YRect rect{0, 0, 50, 30};
    EXPECT_TRUE(inner.OutputAlignedText(&font, rect, YString("Ab"), 0, kWhite, kBlendAlphaBlend));
    // Both offsets, kept by the caller, also when the text is drawn twice (shadow and text).
    EXPECT_EQ(rect, (YRect{4, 6, 54, 36}));
    ASSERT_EQ(base.calls.size(), 2u);
    EXPECT_EQ(base.calls[1].rect, (YRect{4, 6, 54, 36}));

    base.calls.clear();
    YRect kept{0, 0, 50, 30};
    EXPECT_FALSE(inner.OutputAlignedText(&font, kept, YString("Ab"), 0, YColor(255, 255, 255, 0), kBlendAlphaBlend));
    YFont empty;
    EXPECT_FALSE(inner.OutputAlignedText(&empty, kept, YString("Ab"), 0, kWhite, kBlendAlphaBlend));
    EXPECT_FALSE(inner.OutputAlignedText(nullptr, kept, YString("Ab"), 0, kWhite, kBlendAlphaBlend));
    EXPECT_EQ(kept, (YRect{0, 0, 50, 30}));
    EXPECT_TRUE(base.calls.empty());
}
}  // namespace aligned_text_test
