#include "core/YColor.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace color_test
{
namespace
{
YString W(const std::u16string& s) { return YString::FromUTF16(s.data(), int32_t(s.size())); }

std::string Describe(const YColor& c)
{
    char text[40];
    std::snprintf(text, sizeof(text), "r%d g%d b%d a%d", c.m_Red, c.m_Green, c.m_Blue, c.m_Alpha);
    return text;
}

// Runs a Python program that reads `input` on standard input and returns its standard output.
std::string RunPython(const std::string& program, const std::string& input)
{
    const std::string base = testing::TempDir() + "ycolor_oracle_" + std::to_string(::getpid());
    std::ofstream(base + ".py") << program;
    std::ofstream(base + ".in") << input;
    const std::string command = "python3 '" + base + ".py' < '" + base + ".in' > '" + base + ".out'";
    const int status = std::system(command.c_str());
    std::ifstream in(base + ".out");
    std::stringstream out;
    out << in.rdbuf();
    std::remove((base + ".py").c_str());
    std::remove((base + ".in").c_str());
    std::remove((base + ".out").c_str());
    EXPECT_EQ(status, 0) << command;
    return out.str();
}

int HueDistance(int a, int b)
{
    const int d = std::abs(a - b) % 256;
    return std::min(d, 256 - d);
}
}  // namespace

TEST(YColor, MemoryOrderIsBlueGreenRedAlpha)
{
    const YColor c(0x11, 0x22, 0x33, 0x44);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&c);
    EXPECT_EQ(bytes[0], 0x33);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x11);
    EXPECT_EQ(bytes[3], 0x44);
    EXPECT_EQ(c.ToARGB(), 0x44112233u);
    EXPECT_EQ(YColor::FromARGB(0x44112233u), c);
}

TEST(YColor, ToHexTextIsRedGreenBlueAlphaInUpperCase)
{
    EXPECT_EQ(U16(YColor(0xFF, 0x80, 0x00, 0xFF).ToHexText()), u"FF8000FF");
    EXPECT_EQ(U16(YColor(0x0a, 0xb0, 0x0c, 0x01).ToHexText()), u"0AB00C01");
    EXPECT_EQ(U16(YColor(0, 0, 0, 0).ToHexText()), u"00000000");
}

TEST(YColor, FromHexTextCases)
{
    struct Case
    {
        std::u16string text;
        YColor expected;
    };
    const Case cases[] = {
        {u"ff8000", YColor(0xFF, 0x80, 0x00, 0xFF)},
        {u"FF800080", YColor(0xFF, 0x80, 0x00, 0x80)},
        {u"12", YColor(0, 0, 0x12, 0xFF)},
        {u"xyz", YColor(0, 0, 0, 0xFF)},
        {u"", YColor(0, 0, 0, 0xFF)},
        // The whole text's length decides the layout, not the digits read.
        {u"#FF0000", YColor(0, 0, 0, 0xFF)},
        {u"12zz5678", YColor(0, 0, 0, 0x12)},
        {u"ABCDEF;x", YColor(0, 0xAB, 0xCD, 0xEF)},
        {u"aBcDeF", YColor(0xAB, 0xCD, 0xEF, 0xFF)},
        // Seven digits: RGB from the low 24 bits.
        {u"1234567", YColor(0x23, 0x45, 0x67, 0xFF)},
        // More than 16 digits: the 64-bit number keeps the last 16.
        {u"1234567890ABCDEF12", YColor(0xCD, 0xEF, 0x12, 0xFF)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YColor::FromHexText(W(c.text)), c.expected)
            << Utf8Of(c.text) << " gave " << Describe(YColor::FromHexText(W(c.text)));
    // A narrow (literal) text reads the same.
    EXPECT_EQ(YColor::FromHexText(YString("FF800080")), YColor(0xFF, 0x80, 0x00, 0x80));
}

TEST(YColor, HexTextRoundTrips)
{
    for (uint32_t argb : {0u, 0xFFFFFFFFu, 0x80FF8000u, 0x01020304u, 0xDEADBEEFu, 0x7F00FF10u})
    {
        const YColor c = YColor::FromARGB(argb);
        EXPECT_EQ(YColor::FromHexText(c.ToHexText()), c) << std::hex << argb;
    }
}

TEST(YColor, ToHSVCases)
{
    struct Case
    {
        YColor color;
        int h, s, v;
    };
    const Case cases[] = {
        {YColor(255, 0, 0), 0, 255, 255},
        {YColor(0, 255, 0), 85, 255, 255},
        {YColor(0, 0, 255), 170, 255, 255},
        {YColor(0x80, 0x80, 0x80), 0, 0, 128},
        {YColor(0, 0, 0), 0, 0, 0},
        // -2550 / 1530 truncates to -1, taken modulo 256.
        {YColor(255, 0, 10), 255, 255, 255},
        // Red and green tie for the maximum: red is tested first.
        {YColor(200, 200, 0), 42, 255, 200},
        {YColor(0, 200, 200), 127, 255, 200},
        {YColor(200, 100, 50), 14, 191, 200},
    };
    for (const Case& c : cases)
    {
        uint8_t h = 1, s = 1, v = 1;
        c.color.ToHSV(h, s, v);
        EXPECT_EQ(int(h), c.h) << Describe(c.color);
        EXPECT_EQ(int(s), c.s) << Describe(c.color);
        EXPECT_EQ(int(v), c.v) << Describe(c.color);
    }
}

// Python's colorsys is the outside reference; the integer hue has 256 steps and truncates, so
// it may lie up to 2 steps from the float hue scaled to 256, saturation 1 step below.
TEST(YColor, ToHSVAgreesWithColorsys)
{
    std::vector<YColor> colors;
    std::string input;
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 51)
            {
                colors.push_back(YColor(uint8_t(r), uint8_t(g), uint8_t(b)));
                input += std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + "\n";
            }
    const std::string program =
        "import colorsys, sys\n"
        "for line in sys.stdin:\n"
        "    r, g, b = (int(x) / 255 for x in line.split())\n"
        "    h, s, v = colorsys.rgb_to_hsv(r, g, b)\n"
        "    print(h * 256, s * 255, v * 255)\n";
    std::istringstream out(RunPython(program, input));
    for (const YColor& c : colors)
    {
        double h, s, v;
        ASSERT_TRUE(out >> h >> s >> v) << "python3 did not answer for " << Describe(c);
        uint8_t ih, is, iv;
        c.ToHSV(ih, is, iv);
        EXPECT_EQ(iv, int(std::lround(v))) << Describe(c);
        EXPECT_LE(std::fabs(is - s), 1.0) << Describe(c);
        if (is > 0)
        {
            EXPECT_LE(HueDistance(ih, int(std::floor(h)) % 256), 2) << Describe(c) << " hue " << h;
        }
    }
}

TEST(YColor, FromHSVCases)
{
    struct Case
    {
        int h, s, v;
        YColor expected;
    };
    const Case cases[] = {
        {0, 255, 255, YColor(255, 0, 0)},
        {128, 255, 255, YColor(0, 255, 255)},  // sector 3, f 0
        {43, 255, 255, YColor(253, 255, 0)},   // sector 1, f 2
        {200, 100, 50, YColor(44, 30, 50)},    // sector 4
        {255, 255, 255, YColor(255, 0, 5)},    // sector 5, f 250
        {77, 0, 99, YColor(99, 99, 99)},       // no saturation: grey of the value, any hue
        {0, 0, 0, YColor(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        YColor color(1, 2, 3, 0x5A);
        color.FromHSV(uint8_t(c.h), uint8_t(c.s), uint8_t(c.v));
        YColor expected = c.expected;
        expected.m_Alpha = 0x5A;  // alpha untouched
        EXPECT_EQ(color, expected) << c.h << " " << c.s << " " << c.v << " gave " << Describe(color);
    }
}

TEST(YColor, FromHSVKeepsTheValueAsTheMaximumAndRoundTripsClosely)
{
    for (int h = 0; h < 256; h += 3)
        for (int s = 0; s < 256; s += 5)
            for (int v = 0; v < 256; v += 7)
            {
                YColor c;
                c.FromHSV(uint8_t(h), uint8_t(s), uint8_t(v));
                ASSERT_EQ(std::max({c.m_Red, c.m_Green, c.m_Blue}), v) << h << " " << s << " " << v;
            }
    // Colour -> HSV -> colour: the hue is truncated on the way there and its sector position on
    // the way back, and one of the 256 hue steps moves a component by up to 6, so a component
    // may move by up to two steps' worth.
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 7)
            for (int b = 0; b < 256; b += 11)
            {
                const YColor c{uint8_t(r), uint8_t(g), uint8_t(b)};
                uint8_t h, s, v;
                c.ToHSV(h, s, v);
                YColor back;
                back.FromHSV(h, s, v);
                ASSERT_LE(std::abs(back.m_Red - r), 12) << Describe(c) << " -> " << Describe(back);
                ASSERT_LE(std::abs(back.m_Green - g), 12) << Describe(c) << " -> " << Describe(back);
                ASSERT_LE(std::abs(back.m_Blue - b), 12) << Describe(c) << " -> " << Describe(back);
            }
    // Reds and greys come back exactly; green (85) and blue (170) do not, because the sectors
    // are 256/6 hue steps wide and their edges fall between steps.
    for (uint32_t rgb : {0xFF0000u, 0x400000u, 0x808080u, 0xFFFFFFu, 0u})
    {
        const YColor c = YColor::FromARGB(0xFF000000u | rgb);
        uint8_t h, s, v;
        c.ToHSV(h, s, v);
        YColor back(0, 0, 0, 255);
        back.FromHSV(h, s, v);
        EXPECT_EQ(back, c) << Describe(c) << " -> " << Describe(back);
    }
}

TEST(YColor, FromHSVFloatEdges)
{
    YColor c(1, 2, 3, 4);
    c.FromHSVFloat(1.0f, 0.5f, 0.5f);  // hue 1: sector 6, nothing happens
    EXPECT_EQ(c, YColor(1, 2, 3, 4));
    c.FromHSVFloat(std::nanf(""), 0.5f, 0.5f);
    EXPECT_EQ(c, YColor(1, 2, 3, 4));

    c.FromHSVFloat(0.3f, 0.0f, 0.5f);  // 127.5 truncated
    EXPECT_EQ(c, YColor(127, 127, 127, 4));

    c.FromHSVFloat(0.0f, 0.0001f, 0.5f);  // 127.5 rounds to even 128; the others to 127
    EXPECT_EQ(c, YColor(128, 127, 127, 4));

    c.FromHSVFloat(0.5f, 1.0f, 1.0f);
    EXPECT_EQ(c, YColor(0, 255, 255, 4));
}

// Palettes use hue i/n with saturation and value 0.5; colorsys in double precision with
// Python's round (ties to even) agrees to within one step.
TEST(YColor, FromHSVFloatPaletteAgreesWithColorsys)
{
    std::string input;
    std::vector<float> hues;
    for (int n : {3, 6, 7, 12})
        for (int i = 0; i < n; ++i)
        {
            hues.push_back(float(i) / float(n));
            input += std::to_string(i) + " " + std::to_string(n) + "\n";
        }
    hues.push_back(0.97f);
    input += "97 100\n";
    const std::string program =
        "import colorsys, sys\n"
        "for line in sys.stdin:\n"
        "    i, n = (int(x) for x in line.split())\n"
        "    print(*(round(c * 255) for c in colorsys.hsv_to_rgb(i / n, 0.5, 0.5)))\n";
    std::istringstream out(RunPython(program, input));
    for (float h : hues)
    {
        int r, g, b;
        ASSERT_TRUE(out >> r >> g >> b) << "python3 did not answer for hue " << h;
        YColor c(0, 0, 0, 9);
        c.FromHSVFloat(h, 0.5f, 0.5f);
        EXPECT_LE(std::abs(c.m_Red - r), 1) << h << ": " << Describe(c);
        EXPECT_LE(std::abs(c.m_Green - g), 1) << h << ": " << Describe(c);
        EXPECT_LE(std::abs(c.m_Blue - b), 1) << h << ": " << Describe(c);
        EXPECT_EQ(c.m_Alpha, 9);
    }
}

TEST(YColor, ColorizeCases)
{
    struct Case
    {
        YColor pixel, target;
        bool keep, brightness;
        int mode;
        YColor pixelAfter, targetAfter;
    };
    const YColor p(200, 100, 50, 77);  // value 200, saturation 191
    const Case cases[] = {
        // Mode 1, target maximum 128: brightness stays the pixel's value 200; hue of blue.
        {p, YColor(0, 0, 128, 255), false, true, 1, YColor(50, 51, 200, 77), YColor(50, 51, 200, 255)},
        // Mode 0, dark target: ((200 + 1) * 129) / 256 = 101.
        {p, YColor(0, 0, 64, 255), false, true, 0, YColor(25, 26, 101, 77), YColor(25, 26, 101, 255)},
        // Mode 0, brightest target: 255 - (56 * 1) / 256 = 255.
        {p, YColor(255, 0, 0, 255), false, true, 0, YColor(255, 64, 64, 77), YColor(255, 64, 64, 255)},
        // Mode 2, black target: 200 + (-128 * 191 * 191) / 32768 truncates towards zero to 58.
        {p, YColor(0, 0, 0, 255), false, true, 2, YColor(58, 58, 58, 77), YColor(58, 58, 58, 255)},
        // Mode 2 clamps at 255.
        {YColor(255, 0, 0, 9), YColor(255, 255, 255, 255), true, true, 2, YColor(255, 255, 255, 9),
         YColor(255, 255, 255, 255)},
        // Half alpha mixes (pixel * 127 + tint * 128) / 256.
        {p, YColor(0, 200, 0, 128), true, false, 0, YColor(99, 149, 24, 77), YColor(0, 200, 0, 128)},
        // An unknown mode leaves the brightness alone.
        {p, YColor(0, 200, 0, 128), true, true, 3, YColor(99, 149, 24, 77), YColor(0, 200, 0, 128)},
        // Alpha 0 leaves the pixel as it was, though the target still takes the tint.
        {YColor(10, 20, 30, 40), YColor(90, 60, 30, 0), false, true, 1, YColor(10, 20, 30, 40), YColor(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        YColor pixel = c.pixel, target = c.target;
        YColor::Colorize(pixel, target, c.keep, c.brightness, c.mode);
        EXPECT_EQ(pixel, c.pixelAfter) << Describe(c.pixel) << " to " << Describe(c.target) << " gave "
                                       << Describe(pixel);
        EXPECT_EQ(target, c.targetAfter) << Describe(c.pixel) << " to " << Describe(c.target) << " left "
                                         << Describe(target);
    }
}

TEST(YColor, ColorizeMode1WithMidTargetKeepsEveryPixelsValue)
{
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 51)
            {
                YColor pixel(uint8_t(r), uint8_t(g), uint8_t(b), 3);
                YColor target(128, 40, 90, 255);
                YColor::Colorize(pixel, target, false, true, 1);
                EXPECT_EQ(std::max({pixel.m_Red, pixel.m_Green, pixel.m_Blue}), std::max({r, g, b}));
                EXPECT_EQ(pixel.m_Alpha, 3);
            }
}

TEST(YColor, FromCategoryName)
{
    struct Case
    {
        std::u16string name;
        uint32_t rgb;
    };
    const Case cases[] = {
        {u"Dynamics", 0x7F5D00},
        {u"dynamics", 0x7F5D00},
        {u"STÉREO", 0x007F7D},  // accents and case are ignored for the exact names
        {u"YPallowin", 0x00497F},
        {u"Stomps FX", 0x7F5D00},  // an exact name wins over the word "FX"
        {u"Stomps Main", 0x007F1B},
        {u"Big Reverb", 0x727F00},
        {u"Stereo Delay", 0x727F00},  // not an exact name, so the word table applies
        {u"Pitch FX", 0x7F0032},      // "Pitch" is tried before "FX"
        {u"Frequency Shifter", 0x007F1B},  // "EQ" is found inside "Frequency"
        {u"Saturation", 0x7F0000},
        {u"Soft Limiter", 0x7F0000},
        {u"Time Stretch", 0x7F2A6E},
        {u"Noise Generator", 0x7F2A6E},
        {u"Stereo ", 0x4F6C7F},
        {u"Utility", 0x4F6C7F},
        {u"", 0x4F6C7F},
    };
    for (const Case& c : cases)
    {
        const YColor color = YColor::FromCategoryName(W(c.name));
        EXPECT_EQ(color.ToARGB(), 0xFF000000u | c.rgb) << Utf8Of(c.name) << " gave " << Describe(color);
    }
    EXPECT_EQ(YColor::FromCategoryName(YString("Modulation")).ToARGB(), 0xFF00497Fu);
    EXPECT_EQ(YColor::FromCategoryName(YString("Plate reverb")).ToARGB(), 0xFF727F00u);
    EXPECT_EQ(YColor::FromCategoryName(YString("Utility")).ToARGB(), YColor::kCategoryFallback);
}
}  // namespace color_test
