// A whole help page (heading, coloured runs through the help tag sets, a table, bullets, an icon
// and a level indicator) painted by the software drawer, probed at pixels inside the rectangles
// the layout gave its elements, and kept as help_page.png next to the test program.
#include "FontTestUtil.h"
#include "GraphicsTestUtil.h"
#include "RichTextTestUtil.h"

#include "graphics/YFontFace.h"
#include "support/TestStyle.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace RichTextPageTest
{
using namespace rich_text_test_util;

TEST(RichTextPage, AHelpPagePaintsItsElementsWhereTheLayoutPutThem)
{
    if (!HaveDejaVu()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    FontLibraryUse library;
    YFont regular, large;
    LoadDejaVu(regular, "DejaVuSans.ttf", 12);
    LoadDejaVu(large, "DejaVuSans.ttf", 18);
    TestStyle style;
    for (int32_t i = 0; i < 8; ++i) style.fonts[i] = i >= 4 ? &large : &regular;
    style.colors[0] = YColor(230, 230, 230);
    style.colors[1] = YColor(160, 160, 160);
    style.colors[2] = YColor(255, 60, 60);
    style.colors[3] = YColor(60, 220, 60);
    style.colors[4] = YColor(60, 60, 255);
    YAlphaMask bullet, help;
    FillMask(bullet, 8, 8, [](int x, int y) { return (x - 4) * (x - 4) + (y - 4) * (y - 4) <= 9 ? 255 : 0; });
    FillMask(help, 16, 16, [](int, int) { return 255; });
    style.masks[90] = &bullet;
    style.masks[30] = &help;

    const int32_t w = 320, h = 300;
    YBitmap page;
    page.SetSize(w, h);
    const uint32_t background = 0xFF202830;
    for (int32_t y = 0; y < h; ++y) std::fill(page.Row(y), page.Row(y) + w, background);
    YDrawerToYBitmap drawer(&page, YStyleContext{nullptr, 0, &style});

    YRichText document;
    document.SetText(YString::FromCString(
        (std::string(kRichTextHelpTagSets) +
         "<header1>Correction</header1>"
         "Turn <name>Speed</name> up for a <control>hard</control> tune."
         "<tr cellspaces=4><td fill=3050c0 width=40%><center>Key</center></td><td fill=c05030><left>Scale</td></tr>"
         "<li>First point</li><li>Second point</li>"
         "<p><img icon=help> Help"
         "<indicator width=200 height=12 value=0.75 middle=0 color=ffd000>")
            .c_str()));
    PaintRichText(document, drawer, YRect{0, 0, w - 1, h - 1}, -1, YColor(), false);
    const std::string folder = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    page.SaveToPNGFile(YString::FromCString((folder + "/help_page.png").c_str()));
    EXPECT_TRUE(std::filesystem::exists(folder + "/help_page.png"));

    // The top of every top-level element, from the heights the layout stored.
    std::vector<int32_t> tops;
    int32_t y = 0;
    for (const auto& child : document.children)
    {
        tops.push_back(y);
        y += child->height;
    }
    // Heading, the empty line and the text line after it, the table row, two list rows, the
    // icon line and the indicator.
    ASSERT_EQ(tops.size(), 8u) << Tree(document);
    auto anyPixel = [&](YRect r, auto&& test) {
        for (int32_t py = r.top; py <= r.bottom; ++py)
            for (int32_t px = r.left; px <= r.right; ++px)
                if (test(PixelAt(page, px, py))) return true;
        return false;
    };
    auto red = [](const Bgra& p) { return p[2] > 150 && p[1] < 120; };
    auto green = [](const Bgra& p) { return p[1] > 150 && p[2] < 120; };
    auto light = [](const Bgra& p) { return p[0] > 150 && p[1] > 150 && p[2] > 150; };
    const int32_t line = regular.GetFace()->lineHeight;
    // Heading: light glyphs in the first band, as high as the large font.
    EXPECT_EQ(document.children[0]->height, large.GetFace()->lineHeight);
    EXPECT_TRUE(anyPixel(YRect{0, tops[0], w - 1, tops[0] + document.children[0]->height - 1}, light));
    // The text line after the heading's closing lines holds red and green runs.
    const YRect text{0, tops[2], w - 1, tops[2] + document.children[2]->height - 1};
    EXPECT_TRUE(anyPixel(text, red));
    EXPECT_TRUE(anyPixel(text, green));
    // The table row: two filled cells, 40% and the rest of 316 pixels, 4 apart.
    const int32_t rowTop = tops[3], rowMid = tops[3] + document.children[3]->height / 2;
    const int32_t first = 316 * 40 / 100;
    auto blue = [](const Bgra& p) { return p[0] > 0xA0 && p[2] < 0x40; };
    auto orange = [](const Bgra& p) { return p[2] > 0xA0 && p[0] < 0x40; };
    EXPECT_TRUE(blue(PixelAt(page, 1, rowTop)));
    EXPECT_TRUE(blue(PixelAt(page, first - 1, rowTop)));
    EXPECT_EQ(PixelAt(page, first + 1, rowMid), (Bgra{0x30, 0x28, 0x20, 0xFF}));  // the space between
    EXPECT_TRUE(orange(PixelAt(page, first + 4, rowTop)));
    EXPECT_TRUE(orange(PixelAt(page, w - 3, rowTop)));
    // Bullets: the icon's centre, tinted with the text colour, left of each item's text.
    for (int32_t k : {4, 5})
    {
        const int32_t cy = tops[size_t(k)] + document.children[size_t(k)]->height / 2;
        bool found = false;
        for (int32_t x = 0; x < 16 && !found; ++x) found = light(PixelAt(page, x, cy));
        EXPECT_TRUE(found) << "bullet " << k;
    }
    // The alignment a tag sets stays for later lines: "left" in the second cell puts the icon
    // line back at the left edge. Then the indicator bar: 75% of 200 from the left.
    EXPECT_TRUE(light(PixelAt(page, 8, tops[6] + document.children[6]->height / 2)));
    const int32_t barY = tops[7] + document.children[7]->height / 2;
    EXPECT_EQ(document.children[7]->height, 12);
    const Bgra bar = PixelAt(page, 100, barY);
    EXPECT_GT(bar[2], 200);
    EXPECT_GT(bar[1], 150);
    EXPECT_LT(bar[0], 60);
    EXPECT_EQ(PixelAt(page, 160, barY), (Bgra{0x30, 0x28, 0x20, 0xFF}));
    EXPECT_LE(line, document.children[2]->height);
}
}  // namespace RichTextPageTest
