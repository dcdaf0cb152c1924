// The specimen sheet: decoded images (PNG and JPEG made by Pillow, the built-in YIMG icons), text
// in three alignments and a caption with its shadow, drawn by the software drawer and saved as PNG.
// pngcheck checks the file and Pillow reads back exactly what the drawer holds. Set
// SIRELO_SPECIMEN_PNG to a path to keep the sheet.
#include "FontTestUtil.h"
#include "GraphicsTestUtil.h"

#include "graphics/YDrawerToYBitmap.h"
#include "graphics/YFileIcons.h"
#include "graphics/YTextLayout.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace specimen_sheet_test
{
YString Text(const std::string& s) { return YString::FromCString(s.c_str()); }

bool HasCommand(const std::string& command) { return RunOracle(command + " >/dev/null 2>&1").status == 0; }

// Pillow writes a 48 x 48 colour wheel as PNG and as JPEG.
bool MakeImages(const std::string& png, const std::string& jpeg)
{
    const std::string script =
        "import sys, math\n"
        "from PIL import Image\n"
        "im = Image.new('RGB', (48, 48))\n"
        "for y in range(48):\n"
        "    for x in range(48):\n"
        "        a = math.atan2(y - 24, x - 24)\n"
        "        im.putpixel((x, y), (int(127 + 127 * math.cos(a)), int(127 + 127 * math.sin(a)), x * 5))\n"
        "im.save(sys.argv[1])\n"
        "im.save(sys.argv[2], quality=90)\n";
    WriteFileBytes(TempPath("specimen_images.py"), script);
    const bool ok = RunOracle("/usr/bin/python3 '" + TempPath("specimen_images.py") + "' '" + png + "' '" + jpeg + "'").status == 0;
    std::remove(TempPath("specimen_images.py").c_str());
    return ok;
}

TEST(SpecimenSheet, DrawnSavedCheckedAndReadBack)
{
    if (!HaveDejaVu()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    if (!HasCommand("pngcheck -h") && !HasCommand("command -v pngcheck")) GTEST_SKIP() << "pngcheck missing";
    FontLibraryUse library;
    YFont body, caption;
    LoadDejaVu(body, "DejaVuSans.ttf", 12);
    LoadDejaVu(caption, "DejaVuSans-Bold.ttf", 17);

    const std::string png = TempPath("specimen_in") + ".png", jpeg = TempPath("specimen_in") + ".jpg";
    ASSERT_TRUE(MakeImages(png, jpeg));
    YBitmap wheelPng, wheelJpeg;
    wheelPng.LoadImageFile(Text(png));
    wheelJpeg.LoadImageFile(Text(jpeg));
    std::remove(png.c_str());
    std::remove(jpeg.c_str());

    YBitmap sheet = Solid(400, 260, 0xFFF4F1EAu);
    YDrawerToYBitmap drawer(&sheet);
    // The caption bar with a shadowed title.
    drawer.FillRectangle({0, 0, 399, 31}, YColor(40, 70, 120), kBlendAlphaBlend);
    drawer.SetTextShadowStrength(255);
    YRect title{0, 0, 399, 31};
    drawer.OutputAlignedText(&caption, title, YString("Sirelo specimen"), kTextAlignCenter | kTextAlignVCenter,
                             YColor(255, 255, 255), kBlendAlphaBlend);
    drawer.SetTextShadowStrength(0);
    // Decoded images: PNG, JPEG and the nine YIMG icons.
    drawer.BitBlt({10, 42, 57, 89}, &wheelPng, {0, 0}, 255, kBlendAlphaBlend);
    drawer.BitBlt({66, 42, 113, 89}, &wheelJpeg, {0, 0}, 255, kBlendAlphaBlend);
    for (int32_t k = 0; k < int32_t(YFileIconKind::kCount); ++k)
    {
        const int32_t x = 124 + (k % 5) * 36, y = 42 + (k / 5) * 36;
        drawer.BitBlt({x, y, x + 31, y + 31}, GetBuiltInFileIcon(YFileIconKind(k)), {0, 0}, 255, kBlendAlphaBlend);
    }
    // One paragraph in three alignments.
    const YString paragraph("Pitch, time and tone: the quick brown fox jumps over the lazy dog.");
    const uint8_t alignments[] = {kTextAlignLeft, kTextAlignCenter, kTextAlignRight};
    for (int32_t i = 0; i < 3; ++i)
    {
        const YRect box{10 + i * 130, 124, 10 + i * 130 + 119, 250};
        drawer.Rectangle(box, YColor(180, 170, 160), kBlendAlphaBlend);
        drawer.AlignedTextOut(&body, {box.left + 4, box.top + 4, box.right - 4, box.bottom - 4}, paragraph,
                              alignments[i], YColor(30, 30, 30), kBlendAlphaBlend);
    }

    const char* keep = std::getenv("SIRELO_SPECIMEN_PNG");
    const std::string out = keep && *keep ? std::string(keep) : TempPath("specimen") + ".png";
    sheet.SaveToPNGFile(Text(out));
    const OracleResult check = RunOracle("pngcheck '" + out + "'");
    EXPECT_EQ(check.status, 0) << check.out;

    // Pillow's pixels, as bytes blue, green, red, alpha, against the drawer's.
    const std::string readBack =
        RunOracle("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                  "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGBA').tobytes('raw', 'BGRA'))\" '" +
                  out + "'")
            .out;
    std::string held(size_t(sheet.GetWidth()) * size_t(sheet.GetHeight()) * 4, '\0');
    for (int32_t y = 0; y < sheet.GetHeight(); ++y)
        for (int32_t x = 0; x < sheet.GetWidth(); ++x)
        {
            const uint32_t p = sheet.GetPixel(x, y);
            for (int c = 0; c < 4; ++c) held[(size_t(y) * size_t(sheet.GetWidth()) + size_t(x)) * 4 + size_t(c)] = char(p >> (8 * c));
        }
    EXPECT_TRUE(readBack == held) << "Pillow read " << readBack.size() << " bytes";
    // Text really reached every box: dark pixels inside each.
    for (int32_t i = 0; i < 3; ++i)
    {
        int32_t dark = 0;
        for (int32_t y = 128; y < 246; ++y)
            for (int32_t x = 14 + i * 130; x < 126 + i * 130; ++x) dark += (sheet.GetPixel(x, y) & 0xFF) < 100;
        EXPECT_GT(dark, 50) << "box " << i;
    }
    if (!(keep && *keep)) std::remove(out.c_str());
}
}  // namespace specimen_sheet_test
