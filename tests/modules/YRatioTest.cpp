// The Ratio module: its eight crossfade laws against numpy (oracles/ratio.py) through the
// module's mix, the glide of a ratio change across one block, the main input's volume,
// position and gain, the path without a side chain, and the six-band form summing flat.
#include "ModuleTestSupport.h"
#include "modules/ratio/YRatio.h"
#include "modules/ratio/YRatioLaws.h"
#include "modules/ratio/YRatioMB.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>


namespace YRatioTest
{
using namespace module_test;

Rig<YRatio> MakeRig(int32_t channels = 2, bool modulated = false)
{
    Rig<YRatio> rig(std::make_unique<YRatio>(Descriptor()), channels, 48000.0, 2, false);
    rig.module.SetParameterModulation(modulated);
    rig.SetUp(48000.0);
    return rig;
}

void SetLaw(YRatio& m, int32_t law)
{
    m.m_Mode.Value().Set(law);
    m.m_Mode.NotifyChanged();
}

TEST(YRatio, RegistersItsFiveParameters)
{
    auto rig = MakeRig();
    YRatio& m = rig.module;
    const int32_t first = m.GetParameterCount() - 5;
    const char* const ids[] = {"Ratio", "Gain", "Volume", "panorama", "Mode"};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Utf8(YString(m.GetParameter(first + i)->GetId())), ids[i]);
    EXPECT_DOUBLE_EQ(m.m_Ratio.Value().GetDefault(), 0.5);
    EXPECT_EQ(int32_t(m.m_Mode.Value().Get()), YRatioLaw::kConstantPower);
    EXPECT_EQ(Utf8(m.m_Mode.GetValueText()), "Constant power");
    EXPECT_EQ(Utf8(m.m_Gain.GetName(true)), "Input");
    EXPECT_EQ(m.GetInputBusCount(), 2);
    EXPECT_EQ(m.GetTailLength(), 0);
}

// Main input 1 on the left only, side chain 1 on the right only: the output's left is the main
// weight and its right the side-chain weight.
TEST(YRatio, EveryLawWeighsBothInputsAsItsTableSays)
{
    const double ratios[] = {0.0, 0.25, 0.5, 0.75, 1.0};
    std::string lines;
    for (int32_t law = 0; law < YRatioLaw::kLawCount; ++law)
        for (double x : ratios) lines += std::to_string(law) + " " + std::to_string(x) + "\n";
    const auto expected = Oracle("ratio.py", lines);
    ASSERT_EQ(expected.size(), size_t(YRatioLaw::kLawCount * 5)) << "python3 with numpy did not answer";
    size_t row = 0;
    for (int32_t law = 0; law < YRatioLaw::kLawCount; ++law)
        for (double x : ratios)
        {
            auto rig = MakeRig();
            SetLaw(rig.module, law);
            SetValue(rig.module.m_Ratio, x);
            const Signals out = rig.Run({Constant(256, 1.0f), Constant(256, 0.0f)}, {Constant(256, 0.0f), Constant(256, 1.0f)});
            EXPECT_NEAR(out[0][200], expected[row][1], 1e-6) << "law " << law << " ratio " << x;
            EXPECT_NEAR(out[1][200], expected[row][0], 1e-6) << "law " << law << " ratio " << x;
            EXPECT_EQ(rig.module.GetActiveLaw(), law);
            ++row;
        }
}

TEST(YRatio, ARatioChangeGlidesAcrossOneBlock)
{
    auto rig = MakeRig();
    YRatio& m = rig.module;
    SetLaw(m, YRatioLaw::kLinear);
    SetValue(m.m_Ratio, 0.2);
    const Signals main = {Constant(256, 1.0f), Constant(256, 0.0f)}, side = {Constant(256, 0.0f), Constant(256, 1.0f)};
    rig.Run(main, side);
    SetValue(m.m_Ratio, 0.6, true);
    const Signals ramp = rig.Run({Constant(512, 1.0f), Constant(512, 0.0f)}, {Constant(512, 0.0f), Constant(512, 1.0f)});
    for (int32_t i : {0, 1, 100, 255})
    {
        const double x = 0.2 + 0.4 * i / 256.0;
        EXPECT_NEAR(ramp[1][size_t(i)], x, 1e-6) << i;
        EXPECT_NEAR(ramp[0][size_t(i)], 1.0 - x, 1e-6) << i;
    }
    for (size_t i = 256; i < 512; ++i) ASSERT_NEAR(ramp[1][i], 0.6, 1e-7) << i;
}

TEST(YRatio, WithoutASideChainOnlyTheMainPathActs)
{
    auto rig = MakeRig();
    YRatio& m = rig.module;
    SetLaw(m, YRatioLaw::kSquared);
    SetValue(m.m_Ratio, 0.9);
    SetValue(m.m_Gain, 6.0);
    const Signals in = {Sine(512, 300.0, 0.3), Sine(512, 500.0, 0.3)};
    const Signals out = rig.Run(in);  // bus 1 holds the main buffers again: no side chain
    const double g = std::pow(10.0, 6.0 / 20.0);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < 512; i += 37) ASSERT_NEAR(out[c][i], in[c][i] * g, 1e-6) << c << " " << i;
}

TEST(YRatio, PanoramaVolumeAndGainTreatTheMainInputOnly)
{
    auto rig = MakeRig();
    YRatio& m = rig.module;
    SetValue(m.m_Ratio, 0.0);
    SetValue(m.m_Panorama, 1.0);
    SetValue(m.m_Volume, 0.5);  // a quarter in amplitude
    SetValue(m.m_Gain, -6.0);
    const Signals out = rig.Run({Constant(256, 0.8f), Constant(256, 0.4f)}, {Constant(256, 0.0f), Constant(256, 0.0f)});
    const double g = 0.25 * std::pow(10.0, -6.0 / 20.0);
    EXPECT_NEAR(out[0][100], 0.0, 1e-7);  // the left goes wholly to the right
    EXPECT_NEAR(out[1][100], (0.8 + 0.4) * g, 1e-6);

    auto mono = MakeRig(1);
    SetValue(mono.module.m_Ratio, 0.0);
    SetValue(mono.module.m_Panorama, 1.0);
    SetValue(mono.module.m_Volume, 0.5);
    SetValue(mono.module.m_Gain, -6.0);
    const Signals one = mono.Run({Constant(256, 0.8f)}, {Constant(256, 0.0f)});
    EXPECT_NEAR(one[0][100], 0.8 * g, 1e-6);  // no panorama on one channel
}

TEST(YRatio, RampedBlocksAllocateNothing)
{
    for (bool modulated : {false, true})
    {
        auto rig = MakeRig(2, modulated);
        YRatio& m = rig.module;
        Signals in = {Sine(1024, 300.0, 0.3), Sine(1024, 500.0, 0.3)};
        Signals side = {Sine(1024, 700.0, 0.3), Sine(1024, 900.0, 0.3)};
        Signals out = in;
        const int32_t stride = m.GetChannelStride();
        const size_t inputs = size_t(2 * stride), outputs = size_t(stride);
        std::vector<float*> ip(inputs), op(outputs);
        ip[0] = in[0].data(), ip[1] = in[1].data(), ip[size_t(stride)] = side[0].data(), ip[size_t(stride) + 1] = side[1].data();
        op[0] = out[0].data(), op[1] = out[1].data();
        m.ProcessAudio_Gate(ip.data(), op.data(), 1024, nullptr);
        AllocationCounter counter;
        for (int32_t b = 0; b < 8; ++b)
        {
            SetLaw(m, b % YRatioLaw::kLawCount);
            SetValue(m.m_Ratio, b / 8.0, true);
            SetValue(m.m_Panorama, -1.0 + b / 4.0, true);
            SetValue(m.m_Volume, 0.5 + b / 16.0, true);
            SetValue(m.m_Gain, b - 4.0, true);
            m.ProcessAudio_Gate(ip.data(), op.data(), 1024, nullptr);
        }
        EXPECT_EQ(counter.Count(), 0) << "modulated " << modulated;
    }
}

TEST(YRatioMB, SixNeutralBandsSumFlat)
{
    auto mb = std::make_unique<YRatioMB>(Descriptor());
    YRatioMB& m = *mb;
    Rig<YRatioMB> rig(std::move(mb), 2, 48000.0, 2);
    m.ResetBands(6, true);
    m.ReInitializeCrossover(true);  // the crossover of the new band count
    ASSERT_EQ(m.GetActiveBandCount(), 6);
    ASSERT_EQ(m.GetBandProcessorCount(), 6);
    // Neutral: each band passes its main input alone.
    for (int32_t b = 0; b < 6; ++b) SetValue(static_cast<YRatio&>(m.GetBandProcessor(b)).m_Ratio, 0.0);
    Signal impulse(1 << 16);
    impulse[0] = 1.0f;
    const Signals out = rig.Run({impulse, impulse}, {Signal(impulse.size()), Signal(impulse.size())});
    const auto range = ResponseDb(out[0], 20.0, 20000.0);
    ASSERT_EQ(range.size(), 2u) << "python3 with scipy did not answer";
    EXPECT_GT(range[0], -0.1);
    EXPECT_LT(range[1], 0.1) << "from " << range[0];
}
}  // namespace YRatioTest
