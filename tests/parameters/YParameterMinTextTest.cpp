// The percent parameter whose minimum shows a text, and the plain ranged value of module
// constructors.
#include "TestText.h"
#include "parameters/YParameterMinText.h"
#include "parameters/YValueDouble.h"

#include <gtest/gtest.h>

#include <string>

namespace YParameterMinTextTest
{
TEST(ParameterMinText, TextsOfTheWideningRange)
{
    auto mono = YParameterMinText::Mono();
    const struct
    {
        double x;
        const char* text;
    } cases[] = {{0.0, "Mono"}, {1e-11, "Mono"}, {1e-9, "-100.0%"}, {0.5, "50.0%"}, {1.0, "200.0%"}};
    for (const auto& c : cases) EXPECT_EQ(Utf8(mono->NormalizedToText(c.x)), c.text) << c.x;
    mono->Value().Set(-1.0);
    EXPECT_EQ(Utf8(mono->GetValueText()), "Mono");
    mono->Value().Set(0.25);
    EXPECT_EQ(Utf8(mono->GetValueText()), "25.0%");
}

// Typing a number is a percentage; typing the minimum's own text gives the minimum (not the
// number 0, which for -1..2 lies a third of the way up).
TEST(ParameterMinText, TypedTexts)
{
    auto mono = YParameterMinText::Mono();
    EXPECT_NEAR(mono->TextToNormalized(YString("25")), (0.25 + 1.0) / 3.0, 1e-12);
    EXPECT_EQ(mono->TextToNormalized(YString("Mono")), 0.0);
    EXPECT_EQ(mono->TextToNormalized(YString(" mono ")), 0.0);
    EXPECT_NEAR(mono->TextToNormalized(YString("0")), 1.0 / 3.0, 1e-12);
    mono->Value().Set(1.0);
    EXPECT_TRUE(mono->Value().ParseText(YString("Mono")));
    EXPECT_EQ(mono->Value().Get(), -1.0);
    EXPECT_TRUE(mono->Value().ParseText(YString("25")));
    EXPECT_DOUBLE_EQ(mono->Value().Get(), 0.25);

    YParameterMinText off;
    EXPECT_EQ(Utf8(off.NormalizedToText(0.0)), "Off");
    EXPECT_EQ(off.TextToNormalized(YString("off")), 0.0);
}

TEST(ValueConstructRanged, DefaultIsTheNumberBeforeClamping)
{
    const struct
    {
        double variable, min, max;
        double value, fine, coarse;
    } cases[] = {
        {5.0, 0.0, 1.0, 1.0, 0.00025, 0.0025},
        {-3.0, 0.0, 4.0, 0.0, 0.001, 0.01},
        {0.5, 0.5, 0.5, 0.5, 1.0, 10.0},
    };
    for (const auto& c : cases)
    {
        double variable = c.variable;
        YValueBinding binding;
        binding.m_Pointer = &variable;
        YValueDouble value;
        YValueDouble::ConstructRanged(value, binding, c.min, c.max);
        EXPECT_EQ(variable, c.value);
        EXPECT_EQ(value.GetDefault(), c.variable);
        EXPECT_DOUBLE_EQ(value.m_Fine, c.fine);
        EXPECT_DOUBLE_EQ(value.m_Coarse, c.coarse);
        EXPECT_EQ(Utf8(YString(value.GetFormat())), "{0.2}");
        EXPECT_EQ(Utf8(YString(value.GetName())), "value");
        EXPECT_EQ(value.GetStepCount(), 0);
    }
}
}  // namespace YParameterMinTextTest
