// The colorize and adjustment filter: the colour step, brightness and contrast, hue and
// saturation, and the key text that names an adjusted variant.
#include "GraphicsTestUtil.h"
#include "TestText.h"
#include "core/YVariant.h"
#include "graphics/YImageAdjustments.h"
#include "io/YDataTreeNode.h"
#include "io/YStoreContext.h"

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

namespace
{
std::string AttributeText(YDataTreeNode& node, const char* key)
{
    return Utf8Of(U16(node.GetAttributeString(YHashedKey::FromLiteral(key), YString("(missing)"))));
}
int CountAttributes(const YDataTreeNode& node)
{
    int n = 0;
    for (const YDataTreeAttribute* a = node.m_Attributes.m_First; a; a = a->m_Next) ++n;
    return n;
}
void Store(YImageAdjustments& a, YDataTreeNode& node) { a.Serialize(YStoreContext{YStoreContext::kStore, &node}); }
void Load(YImageAdjustments& a, YDataTreeNode& node) { a.Serialize(YStoreContext{0, &node}); }
}  // namespace

TEST(ImageAdjustments, StoredOnlyAwayFromDefaultsAndLoadedBack)
{
    YDataTreeNode empty{YString("image")};
    YImageAdjustments defaults;
    Store(defaults, empty);
    EXPECT_EQ(CountAttributes(empty), 0);

    YImageAdjustments a;
    a.enabled = true;
    a.color = YColor(255, 0, 0, 128);
    a.brightness = 0.25;
    a.contrast = 1.5;
    a.saturation = -0.75;
    a.hue = 0.125;
    a.keepColorSaturation = true;
    a.colorizeBrightness = true;
    a.algorithm = YImageAdjustments::kBrightnessOnlySaturated;
    YDataTreeNode node{YString("image")};
    Store(a, node);
    EXPECT_EQ(CountAttributes(node), 9);
    EXPECT_EQ(AttributeText(node, "Colorize"), "FF000080");  // red, green, blue, alpha
    EXPECT_EQ(AttributeText(node, "ColorizeAlgorithm"), "Brightness only saturated");

    YImageAdjustments back;
    back.hue = 0.9;  // overwritten
    Load(back, node);
    EXPECT_EQ(Key(back), Key(a));
    EXPECT_EQ(back.color, a.color);
    EXPECT_EQ(back.algorithm, a.algorithm);
    EXPECT_NEAR(back.saturation, -0.75, 1e-10);

    // Missing attributes load as defaults; attributes of default fields stay when storing.
    Load(back, empty);
    EXPECT_EQ(Key(back), Key(defaults));
    EXPECT_FALSE(back.enabled);
    Store(defaults, node);
    EXPECT_EQ(CountAttributes(node), 9);
}

TEST(ImageAdjustments, AlgorithmNamesInAnyCase)
{
    struct Case
    {
        const char* text;
        int32_t algorithm;
    } cases[] = {{"linear BRIGHTNESS", 1}, {"Full brightness", 0}, {"brightness only saturated", 2}, {"Sharpen", 0}, {"", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        YDataTreeNode node{YString("image")};
        YVariant v;
        v.SetText(YString::FromCString(c.text));
        node.SetAttribute(YHashedKey::FromLiteral("ColorizeAlgorithm"), v);
        YImageAdjustments a;
        a.algorithm = 2;
        Load(a, node);
        EXPECT_EQ(a.algorithm, c.algorithm);
    }
}
}  // namespace image_adjustments_test
