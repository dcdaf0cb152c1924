// The colorize and adjustment filter: the colour step, brightness and contrast, hue and
// saturation, and the key text that names an adjusted variant.
#include "GraphicsTestUtil.h"
#include "TestText.h"
#include "graphics/YImageAdjustments.h"

#include <gtest/gtest.h>

namespace image_adjustments_test
{
namespace
{
std::string Key(const YImageAdjustments& a) { return Utf8Of(U16(a.GetKeyText())); }
}  // namespace

TEST(ImageAdjustments, ColourStepTakesTheHueOfTheColour)
{
    YImageAdjustments a;
    a.enabled = true;
    a.color = YColor::FromARGB(0xFF0000FFu);
    // Grey keeps saturation 0; red (200, 0, 0) becomes (0, 2, 200): hue 170, saturation 255, value 200.
    YBitmap b = MakeBitmap(2, 1, [](int x, int) { return x == 0 ? 0x80646464u : 0xFFC80000u; });
    b.ClearChanged();
    b.ApplyAdjustments(a);
    EXPECT_EQ(b.GetPixel(0, 0), 0x80646464u);
    EXPECT_EQ(b.GetPixel(1, 0), 0xFF0002C8u);
    EXPECT_TRUE(b.IsChanged());
}

TEST(ImageAdjustments, InactiveRecordsLeaveTheBitmapUnmarked)
{
    YImageAdjustments disabled;
    disabled.brightness = 1.0;
    YImageAdjustments noStrength;
    noStrength.enabled = true;
    noStrength.color = YColor::FromARGB(0x000000FFu);
    for (const YImageAdjustments* a : {&disabled, &noStrength})
    {
        YBitmap b = Solid(3, 2, 0xFF123456u);
        b.ClearChanged();
        b.ApplyAdjustments(*a);
        EXPECT_EQ(b.GetPixel(2, 1), 0xFF123456u);
        EXPECT_FALSE(b.IsChanged());
    }
}

TEST(ImageAdjustments, BrightnessContrastAndHsvSteps)
{
    struct Case
    {
        const char* name;
        double contrast, brightness, hue, saturation;
        uint32_t in, out;
    } cases[] = {
        {"neutral", 1.0, 0.0, 0.0, 0.0, 0xFF102030u, 0xFF102030u},
        {"full brightness", 1.0, 1.0, 0.0, 0.0, 0x7F102030u, 0x7FFFFFFFu},
        {"contrast 0", 0.0, 0.1, 0.0, 0.0, 0xFF00FF10u, 0xFF999999u},  // 127 + round(25.5) = 127 + 26
        {"contrast 2", 2.0, 0.0, 0.0, 0.0, 0xFF7F8090u, 0xFF7F81A1u},
        {"saturation -1 is grey", 1.0, 0.0, 0.0, -1.0, 0xFFC80000u, 0xFFC8C8C8u},
        {"half turn of hue", 1.0, 0.0, 0.5, 0.0, 0xFFC80000u, 0xFF00C8C8u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YBitmap b = Solid(1, 1, c.in);
        b.AdjustBrightnessContrast(c.contrast, c.brightness);
        b.AdjustHSV(c.hue, c.saturation, 0.0);
        EXPECT_EQ(b.GetPixel(0, 0), c.out);
    }
}

TEST(ImageAdjustments, PaletteBitmapsAdjustTheirEntries)
{
    YBitmap b;
    uint8_t table[YBitmap::kPaletteBytes] = {};
    b.SetSizeSystemPalette(4, 4, table);
    b.GetPalette()[3] = 0xFF102030u;
    b.AdjustBrightnessContrast(1.0, 1.0);
    EXPECT_EQ(b.GetPalette()[3], 0xFFFFFFFFu);
    EXPECT_EQ(b.GetPalette()[0] & 0xFFFFFFu, 0xFFFFFFu);
}

TEST(ImageAdjustments, KeyText)
{
    YImageAdjustments a;
    a.brightness = 0.5;
    EXPECT_EQ(Key(a), "800000FF");  // disabled: the colour alone
    a.enabled = true;
    EXPECT_EQ(Key(a), "800000FF0.50001.00000.00000.0000");
    a.brightness = 0.0;
    a.colorizeBrightness = true;
    a.algorithm = YImageAdjustments::kLinearBrightness;
    EXPECT_EQ(Key(a), "800000FF011");
}
}  // namespace image_adjustments_test
