// Block conversions of a linked value: a block of normalized positions becomes the plain values of
// the value it is linked to, with that value's curve and range, in both precisions.
#include "parameters/YLinkedValue.h"
#include "parameters/YLinkedValueParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace YLinkedValueTest
{
namespace
{
const std::vector<double> kPositions = {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0};

// The referred value's single conversion, position by position: the plain reference.
std::vector<double> OneByOne(const YValueDouble& value)
{
    std::vector<double> out;
    for (double x : kPositions) out.push_back(value.NormalizedToValue(x));
    return out;
}
}  // namespace

TEST(LinkedValue, BlocksConvertThroughTheLinkedValueInBothPrecisions)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<YValueDouble> referred;
    };
    Case cases[] = {
        {"frequency", std::make_unique<YValueFrequency>(YValueBinding{}, 20.0, 20000.0)},
        {"time", std::make_unique<YValueTime>()},
        {"ratio", std::make_unique<YValueRatio>()},
        {"plain", std::make_unique<YValueDouble>(YValueBinding{}, -12.0, 12.0, YString4("{0.2}"))},
    };
    for (Case& c : cases)
    {
        YLinkedValue linked;  // 0..1, linear: its own conversion would give the positions back
        linked.Link(c.referred.get());
        const std::vector<double> expected = OneByOne(*c.referred);

        std::vector<double> block = kPositions;
        linked.NormalizedToValueArray(block.data(), int32_t(block.size()));
        std::vector<float> blockFloat(kPositions.begin(), kPositions.end());
        linked.NormalizedToValueArrayFloat(blockFloat.data(), int32_t(blockFloat.size()));
        for (size_t i = 0; i < kPositions.size(); ++i)
        {
            EXPECT_NEAR(block[i], expected[i], 1e-9 * std::max(1.0, std::fabs(expected[i]))) << c.name << " " << i;
            EXPECT_NEAR(blockFloat[i], expected[i], 1e-5 * std::max(1.0, std::fabs(expected[i]))) << c.name << " " << i;
        }
    }
}

TEST(LinkedValue, WithoutALinkItConvertsWithItsOwnRange)
{
    YLinkedValue linked(YValueBinding{}, 2.0, 4.0, YString4("{0.2}"));
    std::vector<double> block = kPositions;
    linked.NormalizedToValueArray(block.data(), int32_t(block.size()));
    for (size_t i = 0; i < block.size(); ++i) EXPECT_DOUBLE_EQ(block[i], 2.0 + 2.0 * kPositions[i]);
    // Linked to itself: no endless forwarding.
    linked.Link(&linked);
    std::vector<float> blockFloat = {0.5f};
    linked.NormalizedToValueArrayFloat(blockFloat.data(), 1);
    EXPECT_FLOAT_EQ(blockFloat[0], 3.0f);
}

TEST(LinkedValue, ALinkedValueParameterCarriesOne)
{
    double target = 0.0;
    YLinkedValueParameter parameter(0.0, 1.0, 0.25, &target);
    YValueFrequency cutoff(YValueBinding{}, 20.0, 20000.0);
    parameter.GetLinkedValue().Link(&cutoff);
    std::vector<double> block = {0.5};
    parameter.Value().NormalizedToValueArray(block.data(), 1);
    EXPECT_NEAR(block[0], cutoff.NormalizedToValue(0.5), 1e-9);
    // Its own number, texts and target are untouched by the link.
    EXPECT_DOUBLE_EQ(parameter.Value().Get(), 0.25);
    EXPECT_DOUBLE_EQ(target, 0.25);
}
}  // namespace YLinkedValueTest
