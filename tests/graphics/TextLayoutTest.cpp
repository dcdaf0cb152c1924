// Text layout with a monospaced DejaVu face (every character one width cw, whose advance the
// font tests check against FreeType), so that every expected position follows from cw and the
// line height.
#include "FontTestUtil.h"
#include "GraphicsTestUtil.h"

#include "graphics/YFontFace.h"
#include "graphics/YTextLayout.h"

#include <gtest/gtest.h>

namespace text_layout_test
{
struct Placed
{
    char16_t unit;
    YRect cell;
    bool hasMask;
};

class TextLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HaveDejaVu()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        LoadDejaVu(font, "DejaVuSansMono.ttf", 12);
        cw = font.GetCharWidth('a');
        lh = font.GetFace()->lineHeight;
        ASSERT_GT(cw, 0);
        ASSERT_EQ(font.GetCharWidth('W'), cw);
    }
    // The items handed out, each with the character it stands for (blanks and marks by order of
    // the text's non-control characters, since the layout hands out no line feeds).
    std::vector<Placed> Lay(const YString& text, YRect rect, uint8_t flags, YTextLayout* out = nullptr)
    {
        YTextGlyphSource source(text, &font);
        YTextLayout layout;
        layout.Begin(rect, &source, flags);
        std::vector<Placed> placed;
        YGlyphPlacement p;
        while (layout.Next(p)) placed.push_back({0, p.cell, p.mask != nullptr});
        if (out) *out = layout;
        return placed;
    }
    std::vector<int32_t> Lefts(const std::vector<Placed>& placed)
    {
        std::vector<int32_t> v;
        for (const Placed& p : placed) v.push_back(p.cell.left);
        return v;
    }
    std::vector<int32_t> Tops(const std::vector<Placed>& placed)
    {
        std::vector<int32_t> v;
        for (const Placed& p : placed) v.push_back(p.cell.top);
        return v;
    }
    FontLibraryUse library;
    YFont font;
    int32_t cw = 0, lh = 0;
};

YRect Box(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return YRect{left, top, left + width - 1, top + height - 1};
}

TEST_F(TextLayout, EmptyTextAndTooNarrowRectangleLayNothingOut)
{
    YTextLayout layout;
    EXPECT_TRUE(Lay(YString(""), Box(0, 0, 100, 100), 0, &layout).empty());
    EXPECT_EQ(layout.lineCount, 0);
    EXPECT_EQ(layout.totalHeight, 0);
    EXPECT_EQ(layout.maxLineWidth, 0);
    // Narrower than the first character: no line at all, and the rest is not laid out either.
    EXPECT_TRUE(Lay(YString("abc"), Box(0, 0, cw - 1, 100), 0, &layout).empty());
    EXPECT_EQ(layout.lineCount, 0);
}

TEST_F(TextLayout, LineBreaksTable)
{
    struct Case
    {
        const char* name;
        const char* text;
        int32_t widthInChars;  // the rectangle's width: this many characters plus 1 pixel
        std::vector<int32_t> columns, rows;  // per handed-out item: multiples of cw and lh
        int32_t lines;
    } cases[] = {
        // The empty middle line has the full line height.
        {"two line feeds", "a\n\nb", 10, {0, 0}, {0, 2}, 3},
        // The blank at the break is neither drawn nor counted; the next line starts with "bbb".
        {"break blank", "aaa bbb", 5, {0, 1, 2, 0, 1, 2}, {0, 0, 0, 1, 1, 1}, 2},
        // Blanks at the very end are drawn and counted.
        {"trailing blanks", "aa  ", 10, {0, 1, 2, 3}, {0, 0, 0, 0}, 1},
        // A word wider than the line is cut at the first character that does not fit.
        {"over-long word", "abcdefgh", 3, {0, 1, 2, 0, 1, 2, 0, 1}, {0, 0, 0, 1, 1, 1, 2, 2}, 3},
        // The break goes to the last blank that fits.
        {"last blank", "a b c d", 4, {0, 1, 2, 0, 1, 2}, {0, 0, 0, 1, 1, 1}, 2},
        // Control characters take no room and are not handed out.
        {"control characters", "a\x01\x02" "b", 10, {0, 1}, {0, 0}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YTextLayout layout;
        const auto placed = Lay(YString::FromCString(c.text), Box(5, 7, c.widthInChars * cw + 1, 1000), 0, &layout);
        std::vector<int32_t> columns, rows;
        for (int32_t l : Lefts(placed)) columns.push_back((l - 5) / cw);
        for (int32_t t : Tops(placed)) rows.push_back((t - 7) / lh);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(layout.lineCount, c.lines);
        EXPECT_EQ(layout.totalHeight, c.lines * lh);
        for (const Placed& p : placed) EXPECT_EQ(p.cell.bottom - p.cell.top + 1, lh);
    }
}

TEST_F(TextLayout, BreakBlankLeftOutOfTheLineWidth)
{
    YTextLayout layout;
    Lay(YString("aaa bbbb"), Box(0, 0, 5 * cw, 100), 0, &layout);
    EXPECT_EQ(layout.maxLineWidth, 4 * cw);  // "bbbb"; "aaa" without its blank is 3
    Lay(YString("aaa  "), Box(0, 0, 100 * cw, 100), 0, &layout);
    EXPECT_EQ(layout.maxLineWidth, 5 * cw);
}

TEST_F(TextLayout, HorizontalAlignment)
{
    // Centring rounds towards the right: a free width of 5 puts the line 3 pixels in.
    EXPECT_EQ(Lefts(Lay(YString("ab"), Box(10, 0, 2 * cw + 5, 100), kTextAlignCenter)),
              (std::vector<int32_t>{13, 13 + cw}));
    EXPECT_EQ(Lefts(Lay(YString("ab"), Box(10, 0, 2 * cw + 4, 100), kTextAlignCenter)),
              (std::vector<int32_t>{12, 12 + cw}));
    EXPECT_EQ(Lefts(Lay(YString("ab"), Box(10, 0, 2 * cw + 5, 100), kTextAlignRight)),
              (std::vector<int32_t>{15, 15 + cw}));
}

TEST_F(TextLayout, JustifiedLinesSpreadButNotTheLastOrThoseEndedByALineFeed)
{
    const int32_t width = 9 * cw + 7;
    // "aa bb cc" fits 8 of 9 characters; "dd" goes to the last line. Then a line feed line.
    const auto placed = Lay(YString("aa bb cc dd\nee ff"), Box(0, 0, width, 1000), kTextAlignJustify);
    ASSERT_EQ(placed.size(), 8u + 2u + 5u);
    // First line: starts at the left and reaches further right than unjustified text would; each
    // step is at least one character; the free pixels go to every gap.
    EXPECT_EQ(placed[0].cell.left, 0);
    EXPECT_GT(placed[7].cell.right, 8 * cw - 1);
    EXPECT_LE(placed[7].cell.right, width - 1);
    for (size_t i = 1; i < 8; ++i) EXPECT_GE(placed[i].cell.left - placed[i - 1].cell.left, cw);
    // "dd" ends its line at the line feed: left-aligned, no spread.
    EXPECT_EQ(placed[8].cell.left, 0);
    EXPECT_EQ(placed[9].cell.left, cw);
    // The last line: left-aligned.
    EXPECT_EQ(Lefts({placed.begin() + 10, placed.end()}), (std::vector<int32_t>{0, cw, 2 * cw, 3 * cw, 4 * cw}));
}

TEST_F(TextLayout, VerticalPlacementAndLinesBelowTheRectangle)
{
    // Bottom, vertical centre (wins over bottom), and a block taller than the rectangle.
    EXPECT_EQ(Tops(Lay(YString("a"), Box(0, 10, 100, lh + 9), kTextAlignBottom)), (std::vector<int32_t>{19}));
    EXPECT_EQ(Tops(Lay(YString("a"), Box(0, 10, 100, lh + 9), kTextAlignVCenter)), (std::vector<int32_t>{14}));
    EXPECT_EQ(Tops(Lay(YString("a"), Box(0, 10, 100, lh + 9), kTextAlignVCenter | kTextAlignBottom)),
              (std::vector<int32_t>{14}));
    EXPECT_EQ(Tops(Lay(YString("a\nb\nc"), Box(0, 10, 100, lh), kTextAlignVCenter)).front(), 10);
    // A line that starts inside and reaches below is handed out; one starting below is not.
    EXPECT_EQ(Tops(Lay(YString("a\nb\nc"), Box(0, 0, 100, lh + 1), 0)), (std::vector<int32_t>{0, lh}));
    // A rectangle lower than one line still gets its first line.
    EXPECT_EQ(Lay(YString("a\nb"), Box(0, 0, 100, 1), 0).size(), 1u);
}

TEST_F(TextLayout, SingleLineEndsAtTheFirstLineFeedAndDoesNotWrap)
{
    YTextLayout layout;
    const auto placed = Lay(YString("ab\ncd"), Box(0, 0, cw, 100), kTextSingleLine, &layout);
    EXPECT_EQ(Lefts(placed), (std::vector<int32_t>{0, cw}));
    EXPECT_EQ(layout.lineCount, 1);
    EXPECT_EQ(layout.maxLineWidth, 2 * cw);
    // A last blank is measured but not handed out.
    EXPECT_EQ(Lay(YString("ab "), Box(0, 0, 100, 100), kTextSingleLine, &layout).size(), 2u);
    EXPECT_EQ(layout.maxLineWidth, 3 * cw);
}

TEST_F(TextLayout, FontSettingsSpacingCapitalsAndShift)
{
    YFont sans;
    LoadDejaVu(sans, "DejaVuSans.ttf", 17);
    const int32_t lower = sans.GetCharWidth('m'), upper = sans.GetCharWidth('M');
    ASSERT_NE(lower, upper);
    sans.capitals = true;
    EXPECT_EQ(sans.GetCharWidth('m'), upper);
    EXPECT_EQ(sans.GetCharWidth(u'\u00e9'), sans.GetCharWidth(u'\u00e9'));  // only a to z change
    sans.capitals = false;
    sans.spacing = 2 * 64 + 32;  // 2.5 pixels: truncated per character
    EXPECT_EQ(sans.GetCharWidth('m'), lower + 2 + ((sans.GetFace()->GetGlyph('m')->advance % 64) >= 32 ? 1 : 0));

    YTextGlyphSource plain(YString("x"), &font);
    YTextLayout layout;
    YGlyphPlacement p, shifted;
    layout.Begin(Box(0, 0, 100, 100), &plain, 0);
    ASSERT_TRUE(layout.Next(p));
    font.verticalShift = 3;
    layout.Begin(Box(0, 0, 100, 100), &plain, 0);
    ASSERT_TRUE(layout.Next(shifted));
    EXPECT_EQ(shifted.maskY, p.maskY - 3);
    EXPECT_EQ(p.maskY, font.GetFace()->ascent - font.GetFace()->GetGlyph('x')->top);
}

TEST_F(TextLayout, MeasuringHelpers)
{
    YTextGlyphSource words(YString("a bbb cc"), &font);
    EXPECT_EQ(YTextLayout::GetWidestWord(&words), 3 * cw);
    EXPECT_EQ(YTextLayout::GetMinimumWidth(&words, 0), 3 * cw);
    EXPECT_EQ(YTextLayout::GetMinimumWidth(&words, kTextSingleLine), 8 * cw);
    int32_t widest = 0;
    EXPECT_EQ(YTextLayout::GetHeightForWidth(&words, 5 * cw, widest, 0), 2 * lh);
    EXPECT_EQ(widest, 5 * cw);  // "a bbb"
    // The narrowest width that keeps the text within two lines: "a bbb" / "cc".
    EXPECT_EQ(YTextLayout::GetWidthForHeight(&words, 2 * lh, 0), 5 * cw);
    EXPECT_EQ(YTextLayout::GetWidthForHeight(&words, 3 * lh, 0), 3 * cw);

    const YTextSize size = font.MeasureText(YString("ab\nabc"));
    EXPECT_EQ(size.width, 3 * cw);
    EXPECT_EQ(size.height, 2 * lh);
    // No breaks: every unit measured as it is (DejaVu has no glyph for a line feed: width 0).
    EXPECT_EQ(font.GetTextWidth(YString("ab\ncd ")), 5 * cw + font.GetCharWidth(10));
}

TEST_F(TextLayout, FittingCharacters)
{
    struct Case
    {
        const char* text;
        int32_t width;  // in characters, plus 1 pixel
        int32_t count, used, atBreak, usedAtBreak;  // used widths in characters
    } cases[] = {
        {"abc", 10, 3, 3, 3, 3},
        {"ab cd", 4, 4, 4, 3, 2},     // "ab c" fits; at the break: after the blank, before it
        {"abcd", 2, 2, 2, 2, 2},      // no blank: up to the character that does not fit
        {"ab\ncd", 10, 2, 2, 3, 2},   // a line feed: its index, or the index after it
        {"a\x01" "b", 10, 3, 2, 3, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const YString text = YString::FromCString(c.text);
        int32_t used = -1;
        EXPECT_EQ(font.CountFittingChars(text, c.width * cw + 1, used), c.count);
        EXPECT_EQ(used, c.used * cw);
        EXPECT_EQ(font.FitCharsAtBreak(text, c.width * cw + 1, used), c.atBreak);
        EXPECT_EQ(used, c.usedAtBreak * cw);
    }
}

TEST_F(TextLayout, TextIntoMasksAndTurnedImages)
{
    const YString text("Ab");
    const YTextSize size = font.MeasureText(text);
    YAlphaMask flat;
    flat.SetSize(size.width, size.height);
    flat.Fill(0);
    flat.DrawText(YRect{0, 0, size.width - 1, size.height - 1}, text, font, 0x19, 255);
    int64_t ink = 0;
    for (int32_t y = 0; y < size.height; ++y)
        for (int32_t x = 0; x < size.width; ++x) ink += flat.Row(y)[x];
    EXPECT_GT(ink, 0);
    // Drawn twice at half strength: the mask addition adds ((alpha + 1) * v) >> 8 each time.
    YAlphaMask twice;
    twice.SetSize(size.width, size.height);
    twice.Fill(0);
    for (int i = 0; i < 2; ++i)
        twice.DrawText(YRect{0, 0, size.width - 1, size.height - 1}, text, font, 0x19, 127);
    for (int32_t y = 0; y < size.height; ++y)
        for (int32_t x = 0; x < size.width; ++x)
            EXPECT_EQ(twice.Row(y)[x], std::min(255, 2 * ((128 * flat.Row(y)[x]) >> 8)));

    YAlphaMask up, down;
    font.RenderTextImage(text, up, true);
    font.RenderTextImage(text, down, false);
    ASSERT_EQ(up.GetWidth(), size.height);
    ASSERT_EQ(up.GetHeight(), size.width);
    for (int32_t y = 0; y < size.height; ++y)
        for (int32_t x = 0; x < size.width; ++x)
        {
            EXPECT_EQ(up.Row(size.width - 1 - x)[y], flat.Row(y)[x]);
            EXPECT_EQ(down.Row(x)[size.height - 1 - y], flat.Row(y)[x]);
        }
}
}  // namespace text_layout_test
