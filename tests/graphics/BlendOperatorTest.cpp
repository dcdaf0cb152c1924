// The 26 blend operators through the software drawer's entries on 1 x 1 bitmaps: the defining
// cases exactly, then every mode 0..27 over a grid of destination, source and weight against the
// independent Python model (blend_model.py) for each drawing path.
#include "graphics/YDrawerToYBitmap.h"
#include "graphics/GraphicsTestUtil.h"

#include <gtest/gtest.h>

#include <sstream>

namespace blend_operator_test
{
namespace
{
// One pixel through one path; src alpha and m are the source's alpha and the coverage or global alpha.
Bgra DrawOne(const std::string& path, int mode, const Bgra& dst, const Bgra& src, int m)
{
    YBitmap target = Solid(1, 1, Word(dst));
    YDrawerToYBitmap drawer(&target);
    const YRect one{0, 0, 0, 0};
    if (path == "mask")
    {
        YAlphaMask mask;
        FillMask(mask, 1, 1, [&](int, int) { return m; });
        drawer.AlphaMask(one, &mask, {0, 0}, ColorOf(src), mode);
    }
    else if (path == "pattern")
    {
        YBitmap pattern = Solid(1, 1, Word(src));
        drawer.PatBlt(one, &pattern, one, uint8_t(m), mode);
    }
    else if (path == "copy")
    {
        YBitmap source = Solid(1, 1, Word(src));
        drawer.BitBlt(one, &source, {0, 0}, uint8_t(m), mode);
    }
    else
    {
        drawer.FillRectangle(one, ColorOf(src), mode);
    }
    return PixelAt(target, 0, 0);
}

struct OperatorCase
{
    const char* what;
    int mode;
    Bgra dst;
    Bgra src;  // alpha = the weight (mask coverage 255)
    Bgra expected;
};

const OperatorCase kOperatorCases[] = {
    {"AlphaBlend white at 128 over white", kBlendAlphaBlend, {255, 255, 255, 77}, {255, 255, 255, 128}, {254, 254, 254, 77}},
    {"AlphaBlend at 255 keeps the alpha", kBlendAlphaBlend, {9, 8, 7, 33}, {255, 255, 255, 255}, {255, 255, 255, 33}},
    {"AlphaBlend at 0 changes nothing", kBlendAlphaBlend, {9, 8, 7, 33}, {200, 200, 200, 0}, {9, 8, 7, 33}},
    {"Overlay a=100 on alpha 200", kBlendOverlay, {10, 20, 30, 200}, {40, 50, 60, 100}, {21, 31, 41, 255}},
    {"Overlay a=100 on alpha 100", kBlendOverlay, {10, 20, 30, 100}, {40, 50, 60, 100}, {21, 31, 41, 200}},
    {"Overlay into alpha 0 at weight 0", kBlendOverlay, {10, 20, 30, 0}, {40, 50, 60, 0}, {40, 50, 60, 0}},
    {"Average into alpha 0 at weight 0", kBlendAverage, {10, 20, 30, 0}, {40, 50, 60, 0}, {40, 50, 60, 0}},
    {"Copy at weight 0 writes alpha 0", kBlendCopy, {10, 20, 30, 200}, {40, 50, 60, 0}, {40, 50, 60, 0}},
    {"Add 255 onto 200", kBlendAdd, {200, 200, 200, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},
    {"Subtract 255 from 200", kBlendSubtract, {200, 200, 200, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}},
    {"Difference 100 over 150", kBlendDifference, {150, 150, 150, 255}, {100, 100, 100, 255}, {0, 0, 0, 255}},
    {"Difference 150 over 100", kBlendDifference, {100, 100, 100, 255}, {150, 150, 150, 255}, {50, 50, 50, 255}},
    {"IncContrast source 255 keeps", kBlendIncContrast, {137, 117, 3, 255}, {255, 255, 255, 255}, {137, 117, 3, 255}},
    {"IncContrast source 0: 137 -> 255, 117 -> 0", kBlendIncContrast, {137, 117, 127, 255}, {0, 0, 0, 255}, {255, 0, 127, 255}},
    {"DecContrast source 0 gives 127", kBlendDecContrast, {0, 255, 30, 255}, {0, 0, 0, 255}, {127, 127, 127, 255}},
    {"LightenByContrast source 255", kBlendLightenByContrast, {0, 1, 200, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},
    {"LightenByContrast source 254", kBlendLightenByContrast, {0, 1, 200, 255}, {254, 254, 254, 255}, {0, 255, 255, 255}},
    {"DarkenByContrast source 0", kBlendDarkenByContrast, {0, 1, 200, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}},
    {"Lighten onto black gives a grey", kBlendLighten, {0, 0, 0, 255}, {10, 99, 40, 255}, {99, 99, 99, 255}},
    {"mode 0 draws nothing", kBlendNone, {1, 2, 3, 4}, {200, 200, 200, 255}, {1, 2, 3, 4}},
    {"mode 27 draws nothing", 27, {1, 2, 3, 4}, {200, 200, 200, 255}, {1, 2, 3, 4}},
};

TEST(BlendOperators, DefiningCasesThroughTheMaskPaint)
{
    for (const auto& c : kOperatorCases) EXPECT_EQ(DrawOne("mask", c.mode, c.dst, c.src, 255), c.expected) << c.what;
}

TEST(BlendOperators, EveryModeAndPathMatchesThePythonModel)
{
    const Bgra kColours[] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {10, 128, 250, 0}, {200, 100, 50, 0}, {127, 127, 127, 0}, {1, 254, 77, 0}};
    const int kDestAlpha[] = {0, 200, 255};
    const int kSourceAlpha[] = {255, 128, 0};
    const int kWeights[] = {0, 1, 100, 128, 254, 255};
    const char* kPaths[] = {"mask", "pattern", "copy", "fill"};
    std::ostringstream input;
    std::vector<Bgra> drawn;
    for (const char* path : kPaths)
        for (int mode = 0; mode <= 27; ++mode)
            for (Bgra dst : kColours)
                for (int da : kDestAlpha)
                    for (Bgra src : kColours)
                        for (int sa : kSourceAlpha)
                            for (int m : kWeights)
                            {
                                if (std::string(path) == "fill" && m != 255) continue;  // a fill has no second factor
                                dst[3] = da;
                                src[3] = sa;
                                input << path << ' ' << mode << ' ' << dst[0] << ' ' << dst[1] << ' ' << dst[2] << ' '
                                      << dst[3] << ' ' << src[0] << ' ' << src[1] << ' ' << src[2] << ' ' << src[3]
                                      << ' ' << m << '\n';
                                drawn.push_back(DrawOne(path, mode, dst, src, m));
                            }
    const OracleResult model = RunOracle(BlendModelCommand("cases"), input.str());
    ASSERT_EQ(model.status, 0) << "python3 blend_model.py failed";
    std::istringstream expected(model.out), cases(input.str());
    int mismatches = 0;
    for (const Bgra& got : drawn)
    {
        Bgra want{};
        std::string line;
        std::getline(cases, line);
        ASSERT_TRUE(expected >> want[0] >> want[1] >> want[2] >> want[3]) << "model gave too few lines";
        if (got != want && ++mismatches <= 10)
            ADD_FAILURE() << line << " drew " << got[0] << ' ' << got[1] << ' ' << got[2] << ' ' << got[3]
                          << ", model " << want[0] << ' ' << want[1] << ' ' << want[2] << ' ' << want[3];
    }
    EXPECT_EQ(mismatches, 0) << "of " << drawn.size() << " cases";
}

TEST(BlendOperators, ModeNamesFindTheirNumbers)
{
    EXPECT_EQ(YFindBlendMode(YString("alphablend")), kBlendAlphaBlend);
    EXPECT_EQ(YFindBlendMode(YString("ALPHABLEND")), kBlendAlphaBlend);
    EXPECT_EQ(YFindBlendMode(YString("DarkenByContrast")), kBlendDarkenByContrast);
    EXPECT_EQ(YFindBlendMode(YString("None")), kBlendNone);
    // A longer text that shares the hashed prefix is still rejected by the full comparison.
    EXPECT_EQ(YFindBlendMode(YString("DarkenByContrastX")), -1);
    EXPECT_EQ(YFindBlendMode(YString("Glow")), -1);
    EXPECT_EQ(YBlendModeFromStyleName(YString("Glow")), kBlendAlphaBlend);
    EXPECT_EQ(YBlendModeFromStyleName(YString("screen")), kBlendScreen);
}
}  // namespace
}  // namespace blend_operator_test
