// The crossover slope and type names of the multiband settings and their look-up.
#include "engine/YCrossoverNames.h"

#include <gtest/gtest.h>

namespace crossover_names_test
{
TEST(YCrossoverNames, TypesAreFoundWithoutCaseAndOnlyWhole)
{
    struct Case
    {
        const char* text;
        int32_t index;
    };
    for (const Case& k : {Case{"Analog LP", 1}, Case{"analog lp", 1}, Case{"ANALOG LP", 1}, Case{"Analog", 0},
                          Case{"Tonal/Transient", 9}, Case{"reserved 4", 13}, Case{"Levels", -1}, Case{"Level", 4},
                          Case{"", -1}, Case{"Analog LPF", -1}, Case{"Crossover", -1}})
        EXPECT_EQ(YCrossoverNames::FindType(YString::FromCString(k.text)), k.index) << k.text;
    for (int32_t i = 0; i < YCrossoverNames::kTypeCount; ++i)
        EXPECT_EQ(YCrossoverNames::FindType(YString::FromCString(YCrossoverNames::kTypes[i])), i);
}

TEST(YCrossoverNames, SlopesAreFoundWithoutCase)
{
    for (int32_t i = 0; i < YCrossoverNames::kSlopeCount; ++i)
        EXPECT_EQ(YCrossoverNames::FindSlope(YString::FromCString(YCrossoverNames::kSlopes[i])), i);
    EXPECT_EQ(YCrossoverNames::FindSlope(YString("6DB/OCT b")), 1);
    EXPECT_EQ(YCrossoverNames::FindSlope(YString("12 dB/oct")), -1);
    // Wide text finds the same names.
    EXPECT_EQ(YCrossoverNames::FindSlope(YString::FromUTF16(u"120dB/oct")), 7);
}
}  // namespace crossover_names_test
