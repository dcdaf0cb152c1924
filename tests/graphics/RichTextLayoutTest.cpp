// Rich-text layout and painting through the software drawer: table column widths, row heights,
// box elements (horizontal line, rectangle, level indicator, images), empty lines, highlight and
// colour rules. A monospaced DejaVu face makes every text width a multiple of one character.
#include "FontTestUtil.h"
#include "GraphicsTestUtil.h"
#include "RichTextTestUtil.h"

#include "graphics/YFontFace.h"
#include "support/TestStyle.h"

#include <gtest/gtest.h>

namespace RichTextLayoutTest
{
using namespace rich_text_test_util;

class RichTextLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HaveDejaVu()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        LoadDejaVu(font, "DejaVuSansMono.ttf", 12);
        cw = font.GetCharWidth('a');
        lh = font.GetFace()->lineHeight;
        for (int32_t i = 0; i < 8; ++i) style.fonts[i] = &font;
        style.colors[0] = YColor(200, 200, 200);
        style.colors[1] = YColor(100, 100, 100, 250);
        style.colors[2] = YColor(255, 0, 0);
        style.colors[3] = YColor(0, 255, 0);
        style.colors[4] = YColor(0, 0, 255);
        target.SetSize(240, 120);
    }
    YRichText& Build(const char* markup)
    {
        document = std::make_unique<YRichText>();
        document->SetText(YString::FromCString(markup));
        return *document;
    }
    YRichTextPaintContext Context() { return document->MakeContext(drawer, -1, YColor()); }
    // Lays the document out in width x height and paints it at the origin.
    void Paint(int32_t width, int32_t height, bool highlighted = false)
    {
        drawer.calls.clear();
        PaintRichText(*document, drawer, YRect{0, 0, width - 1, height - 1}, -1, YColor(), highlighted);
    }

    FontLibraryUse library;
    YFont font;
    int32_t cw = 0, lh = 0;
    TestStyle style;
    YBitmap target;
    RecordingDrawer drawer{&target, YStyleContext{nullptr, 0, &style}};
    std::unique_ptr<YRichText> document;
};

TEST_F(RichTextLayout, RowsShareTheirWidthAmongCells)
{
    struct Case
    {
        const char* markup;
        std::vector<std::pair<int32_t, int32_t>> cells;  // left and right of each cell's fill
    };
    const Case cases[] = {
        {"<tr><td fill=ff0000><td fill=ff0000>", {{0, 99}, {100, 199}}},
        {"<tr><td fill=ff0000><td fill=ff0000><td fill=ff0000>", {{0, 65}, {66, 131}, {132, 199}}},
        {"<tr><td width=30% fill=ff0000><td fill=ff0000>", {{0, 59}, {60, 199}}},
        // Overfilled: both take 60% and the second runs past the right edge.
        {"<tr><td width=60% fill=ff0000><td width=60% fill=ff0000>", {{0, 119}, {120, 239}}},
        {"<tr cellspaces=4><td fill=ff0000><td fill=ff0000><td fill=ff0000>", {{0, 62}, {67, 129}, {134, 198}}},
        {"<tr padding=5 border=1><td fill=ff0000><td fill=ff0000>", {{6, 99}, {100, 193}}},
        {"<tr><td width=50 fill=ff0000><td fill=ff0000>", {{0, 53}, {54, 199}}},
    };
    for (const Case& c : cases)
    {
        Build(c.markup);
        Paint(200, 40);
        const auto fills = drawer.Of("gradient");
        ASSERT_EQ(fills.size(), 2 * c.cells.size()) << c.markup;
        for (size_t i = 0; i < c.cells.size(); ++i)
        {
            EXPECT_EQ(fills[2 * i].rect.left, c.cells[i].first) << c.markup << " cell " << i;
            EXPECT_EQ(fills[2 * i].rect.right, c.cells[i].second) << c.markup << " cell " << i;
        }
    }
}

TEST_F(RichTextLayout, OpenCellsKeepTheirShareAndAutosizeCellsCountPaddingTwice)
{
    YRichText& d = Build("<tr><td><td><td>");
    d.Layout(Context(), 200, 40);
    auto& row = static_cast<YRichTextRow&>(*d.children[0]);
    EXPECT_EQ(row.Cell(0).widthLength.value, 33);
    EXPECT_EQ(row.Cell(1).widthLength.value, 33);
    EXPECT_EQ(row.Cell(2).widthLength.value, 34);

    YRichText& a = Build("<tr><td autosize=1>abc<td>x");
    a.Layout(Context(), 200, 40);
    auto& autoRow = static_cast<YRichTextRow&>(*a.children[0]);
    EXPECT_EQ(autoRow.Cell(0).cellWidth, 3 * cw + 2 * 2 + 2 * 2);
    EXPECT_EQ(autoRow.Cell(1).cellWidth, 200 - autoRow.Cell(0).cellWidth);
}

TEST_F(RichTextLayout, RowHeights)
{
    // A row as high as its tallest cell plus padding; a percentage height fills the area.
    EXPECT_EQ(Build("<tr padding=3><td>a<td>b<p>c").Layout(Context(), 200, 100), 2 * lh + 2 * 2 + 2 * 3);
    EXPECT_EQ(Build("<tr height=100%><td valign=center fill=00ff00>a").Layout(Context(), 200, 40), 40);
    Paint(200, 40);
    // The centred cell's line starts (40 - (lh + 4)) / 2 rows down, glyphs inside it.
    const auto glyphs = drawer.Of("glyph");
    ASSERT_FALSE(glyphs.empty());
    const int32_t top = (0 + 39 - (lh + 4 - 2 * 2 - 1) + 1) / 2;
    EXPECT_GE(glyphs[0].rect.top, top);
    EXPECT_LT(glyphs[0].rect.bottom, top + lh);
    EXPECT_EQ(Build("<tr height=25><td>a").Layout(Context(), 200, 40), 25);
    // In too little height the cells are cut to it and the row is as high as the area.
    EXPECT_EQ(Build("<tr height=25><td>a").Layout(Context(), 200, 10), 10);
}

TEST_F(RichTextLayout, LinesAndGroups)
{
    // An empty paragraph is one line high; a group in too little height reports that height,
    // its children keep their own.
    EXPECT_EQ(Build("<p></p>").Layout(Context(), 200, 100), lh);
    YRichText& d = Build("a<p>b<p>c");
    EXPECT_EQ(d.Layout(Context(), 200, lh), lh);
    for (auto& child : d.children) EXPECT_EQ(child->height, lh);
    // Wrapping: "aaaa bbbb" in six characters takes two lines; single-line never wraps.
    EXPECT_EQ(Build("aaaa bbbb").Layout(Context(), 6 * cw, 100), 2 * lh);
    EXPECT_EQ(Build("<p singleline=1>aaaa bbbb").Layout(Context(), 6 * cw, 100), lh);
    int32_t used = 0;
    EXPECT_EQ(Build("aaaa bbbb").Measure(Context(), 6 * cw, used), 2 * lh);
    EXPECT_EQ(used, 4 * cw);
    EXPECT_EQ(Build("aaaa bbbbbb").GetMinWidth(Context()), 6 * cw);
    EXPECT_EQ(Build("<p singleline=1>aaaa bbbb").GetMinWidth(Context()), 9 * cw);
    EXPECT_TRUE(Build("x").IsMultiline());
    EXPECT_FALSE(Build("<p singleline=1>x").IsMultiline());
}

TEST_F(RichTextLayout, TheNarrowestWidthForAHeight)
{
    YRichText& d = Build("aaaa bbbb cccc");
    EXPECT_EQ(d.GetWidthForHeight(drawer, lh, -1), 14 * cw);
    EXPECT_EQ(d.GetWidthForHeight(drawer, 2 * lh, -1), 9 * cw);
    // The search never tries its lower end (the widest word), so a text that fits there gets
    // one pixel more.
    EXPECT_EQ(d.GetWidthForHeight(drawer, 3 * lh, -1), 4 * cw + 1);
    EXPECT_EQ(Build("").GetWidthForHeight(drawer, 100, -1), 0);
}

TEST_F(RichTextLayout, HorizontalLine)
{
    Build("<hline>");
    EXPECT_EQ(document->Layout(Context(), 200, 100), 13);
    Paint(200, 13);
    const auto fills = drawer.Of("fill");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect, (YRect{6, 6, 193, 6}));
    const YColor shape = style.colors[1];
    EXPECT_EQ(fills[0].color, YColor(100, 100, 100, uint8_t(200 * (shape.m_Alpha + 1) / 256)));
    // Highlighted, the line's colour is inverted; at alpha 0 nothing is drawn.
    Paint(200, 13, true);
    EXPECT_EQ(drawer.Of("fill")[0].color.m_Red, 155);
    Build("<hline alpha=0>");
    Paint(200, 13);
    EXPECT_TRUE(drawer.Of("fill").empty());
}

TEST_F(RichTextLayout, RectangleAndLevelIndicator)
{
    Build("<rectangle width=20 height=10 color=00ff00>");
    EXPECT_EQ(document->Layout(Context(), 200, 50), 10);
    Paint(200, 50);
    ASSERT_EQ(drawer.Of("fill").size(), 1u);
    EXPECT_EQ(drawer.Of("fill")[0].rect, (YRect{0, 0, 19, 9}));
    EXPECT_EQ(PixelAt(target, 19, 9), (Bgra{0, 255, 0, 255}));

    struct Case
    {
        const char* markup;
        int32_t barLeft, barRight;  // -1: no bar
        int32_t marker;
    };
    const Case cases[] = {
        {"<indicator width=100 height=8 value=0.75 min=0 max=1 middle=0.5>", 49, 74, 49},
        {"<indicator width=100 height=8 value=5 max=1>", 0, 99, 0},
        {"<indicator width=100 height=8 value=0.2 middle=0.6>", 19, 59, 59},
        {"<indicator width=100 height=8 value=1 min=1 max=1>", -1, -1, 0},
    };
    for (const Case& c : cases)
    {
        Build(c.markup);
        Paint(200, 8);
        const auto bars = drawer.Of("gradient");
        if (c.barLeft < 0)
            EXPECT_TRUE(bars.empty()) << c.markup;
        else
        {
            ASSERT_EQ(bars.size(), 2u) << c.markup;
            EXPECT_EQ(bars[0].rect, (YRect{c.barLeft, 1, c.barRight, 3})) << c.markup;
            EXPECT_EQ(bars[1].rect, (YRect{c.barLeft, 4, c.barRight, 6})) << c.markup;
            EXPECT_EQ(bars[0].color, YColor(255, 0, 0)) << c.markup;
        }
        const auto outline = drawer.Of("outline");
        ASSERT_EQ(outline.size(), 1u) << c.markup;
        EXPECT_EQ(outline[0].rect, (YRect{1, 1, 98, 6})) << c.markup;
        ASSERT_EQ(drawer.Of("fill").size(), 1u) << c.markup;
        EXPECT_EQ(drawer.Of("fill")[0].rect, (YRect{c.marker - 1, 2, c.marker + 1, 5})) << c.markup;
    }
}

TEST_F(RichTextLayout, ImagesTakeTheirScaledSize)
{
    YAlphaMask icon;
    FillMask(icon, 16, 12, [](int, int) { return 255; });
    icon.SetPixelDensity(2);
    style.masks[36] = &icon;
    YBitmap message = Solid(10, 6, 0xFF0000FF);
    style.bitmaps[3] = &message;
    Build("<img icon=save>");
    EXPECT_EQ(document->GetMinWidth(Context()), 8);
    EXPECT_EQ(document->Layout(Context(), 200, 100), 6);
    Build("<img bitmap=question width=40 align=right>");
    EXPECT_EQ(document->GetMinWidth(Context()), 10);
    style.zoom = 2.0;
    EXPECT_EQ(Build("<img icon=save>").GetMinWidth(Context()), 16);
    style.zoom = 1.0;
    // The stretched message bitmap lands in its cell: blue pixels from x = 0.
    Build("<p singleline=1><img bitmap=question>");
    Paint(100, lh);
    const int32_t y = (lh - 6) / 2;
    EXPECT_EQ(PixelAt(target, 0, y + 3)[0], 255);
    EXPECT_EQ(PixelAt(target, 9, y + 3)[0], 255);
}

TEST_F(RichTextLayout, HighlightAndColourRules)
{
    // An inverted run on a highlighted line without fill: a box in the inverted text colour
    // behind each glyph, the glyphs in the plain run colour.
    Build("<ci>xy");
    Paint(200, lh, true);
    const auto boxes = drawer.Of("fill");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].color, YColor(55, 55, 55));
    EXPECT_EQ(boxes[1].rect.left, boxes[0].rect.right + 1);
    const auto glyphs = drawer.Of("glyph");
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].color, YColor(200, 200, 200, 255));
    // A plain run on a highlight takes the contrast-normalised colour (light turns black).
    Build("x");
    Paint(200, lh, true);
    EXPECT_EQ(drawer.Of("glyph")[0].color, YColor(0, 0, 0, 255));
    // An explicit colour keeps its hue with the brightness of the default colour.
    Build("<c color=ff0000>x</c><alpha value=127>y");
    Paint(200, lh);
    ASSERT_EQ(drawer.Of("glyph").size(), 2u);
    EXPECT_EQ(drawer.Of("glyph")[0].color, YColor(200, 0, 0, 255));
    EXPECT_EQ(drawer.Of("glyph")[1].color, YColor(200, 200, 200, 127));
    // A line fill turns the highlight off for its content.
    Build("<p fill=000070>x");
    Paint(200, lh, true);
    EXPECT_EQ(drawer.Of("gradient")[0].color, YColor(0, 0, 255));
    EXPECT_EQ(drawer.Of("glyph")[0].color, YColor(200, 200, 200, 255));
}

TEST_F(RichTextLayout, ColourHelpers)
{
    using namespace YRichTextColors;
    EXPECT_EQ(ContrastNormalize(YColor(0, 32, 64, 7)), YColor(0, 127, 255, 7));
    EXPECT_EQ(ContrastNormalize(YColor(0, 0, 0, 9)), YColor(255, 255, 255, 9));
    EXPECT_EQ(ContrastNormalize(YColor(128, 1, 1)), YColor(0, 0, 0));
    EXPECT_EQ(BevelCompanion(YColor(200, 100, 0, 5)), YColor(184, 92, 0, 5));
    EXPECT_EQ(BevelCompanion(YColor(100, 50, 0)), YColor(116, 58, 0));
    EXPECT_EQ(BevelCompanion(YColor(0, 0, 0, 3)), YColor(16, 16, 16, 3));
}
}  // namespace RichTextLayoutTest
