// The visible result: a sheet of the 26 blend modes (a pattern fill and a masked disc over a
// colour gradient with varying alpha) drawn by the software drawer equals, pixel for pixel, the
// sheet the Python model computes. Both are written as PNG next to the test binary
// (blend_sheet_drawn.png, blend_sheet_model.png). The sheet's recipe is repeated in blend_model.py.
#include "graphics/YDrawerToYBitmap.h"
#include "graphics/GraphicsTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace blend_sheet_test
{
namespace
{
constexpr int kTile = 32, kColumns = 13, kRows = 2;
constexpr int kWidth = kTile * kColumns, kHeight = kTile * kRows;

YBitmap Background()
{
    static const int kAlpha[] = {255, 128, 0, 200};
    return MakeBitmap(kWidth, kHeight, [](int x, int y) {
        return Word({x * 255 / (kWidth - 1), y * 255 / (kHeight - 1), ((x + y) * 3) & 255, kAlpha[(x / 4 + y / 4) % 4]});
    });
}

YBitmap Pattern()
{
    static const int kAlpha[] = {255, 160, 60};
    return MakeBitmap(5, 3, [](int i, int j) { return Word({40 * i, 80 * j, 255 - 30 * (i + j), kAlpha[(i + j) % 3]}); });
}

TEST(BlendSheet, SoftwareDrawerMatchesTheModel)
{
    const YBitmap background = Background(), pattern = Pattern();
    YAlphaMask disc;
    disc.SetSize(kTile, kTile);
    disc.Fill(0);
    disc.PaintDisc({kTile / 2, kTile / 2}, 11, 255);

    YBitmap sheet;
    sheet.SetSize(kWidth, kHeight);
    YDrawerToYBitmap drawer(&sheet);
    drawer.BitBlt({0, 0, kWidth - 1, kHeight - 1}, &background, {0, 0}, 255, kBlendCopy);
    for (int k = 0; k < 26; ++k)
    {
        const int mode = k + 1, x0 = (k % kColumns) * kTile, y0 = (k / kColumns) * kTile;
        drawer.PatBlt({x0 + 2, y0 + 2, x0 + 29, y0 + 13}, &pattern, {0, 0, 4, 2}, 220, mode);
        drawer.AlphaMask({x0, y0, x0 + kTile - 1, y0 + kTile - 1}, &disc, {0, 0}, YColor(230, 90, 20, 200), mode);
    }

    const std::string folder = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    const std::string drawn(reinterpret_cast<const char*>(sheet.GetPixels()), size_t(kWidth) * kHeight * 4);
    const OracleResult model = RunOracle(BlendModelCommand("sheet '" + folder + "'"), drawn);
    ASSERT_EQ(model.status, 0) << "python3 blend_model.py sheet failed";
    ASSERT_EQ(model.out.size(), drawn.size());
    int mismatches = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        const uint32_t want = Word({uint8_t(model.out[4 * i]), uint8_t(model.out[4 * i + 1]),
                                    uint8_t(model.out[4 * i + 2]), uint8_t(model.out[4 * i + 3])});
        if (sheet.GetPixels()[i] != want && ++mismatches <= 10)
            ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth << " (mode " << 1 + (i % kWidth) / kTile +
                                 kColumns * ((i / kWidth) / kTile) << "): drawn " << std::hex << sheet.GetPixels()[i]
                          << ", model " << want;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(std::filesystem::exists(folder + "/blend_sheet_drawn.png"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/blend_sheet_model.png"));
}
}  // namespace
}  // namespace blend_sheet_test
