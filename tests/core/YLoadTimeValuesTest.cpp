#include "core/YLoadTimeValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace load_time_values_test
{
namespace
{
int HueDistance(int a, int b)
{
    const int d = std::abs(a - b) % 256;
    return std::min(d, 256 - d);
}
}  // namespace

TEST(YLoadTimeValues, FrequencyAxisBounds)
{
    EXPECT_EQ(g_YLogFrequencyMin, std::log10(20.0));
    EXPECT_EQ(g_YLogFrequencyMax, std::log10(20000.0));
}

TEST(YLoadTimeValues, BandColorsAreOpaqueHSVColours)
{
    const int hues[] = {192, 160, 128, 96, 64, 32, 255, 224, 192, 160};
    for (int i = 0; i < kYBandColorCount; ++i)
    {
        const YColor c = g_YBandColors[i];
        const int value = i % 2 == 0 ? 120 : 60;
        EXPECT_EQ(c.m_Alpha, 255);
        EXPECT_EQ(std::max({c.m_Red, c.m_Green, c.m_Blue}), value) << i;
        uint8_t h, s, v;
        c.ToHSV(h, s, v);
        EXPECT_LE(HueDistance(h, hues[i]), 3) << i;
        YColor expected(0, 0, 0, 255);
        expected.FromHSV(uint8_t(hues[i]), 255, uint8_t(value));
        EXPECT_EQ(c, expected) << i;
    }
    // Written out: band 0 is hue 192 (sector 4), band 6 hue 255 (sector 5).
    EXPECT_EQ(g_YBandColors[0], YColor(60, 0, 120));
    EXPECT_EQ(g_YBandColors[6], YColor(120, 0, 2));
}
}  // namespace load_time_values_test
