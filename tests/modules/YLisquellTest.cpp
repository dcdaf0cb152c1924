// The volume and panorama module against its laws written out in numpy (oracles/volpan.py):
// gain, volume, trims, pan law and widening on one, two and three channels, through the block
// entry and the modulated entry; the pan ramp's end; texts; no allocation while automated.
#include "ModuleTestSupport.h"
#include "modules/YLisquell.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <random>

namespace YLisquellTest
{
using namespace module_test;

std::unique_ptr<YLisquell> Make() { return std::make_unique<YLisquell>(Descriptor()); }

Rig<YLisquell> MakeRig(int32_t channels, bool modulated)
{
    Rig<YLisquell> rig(Make(), channels, 48000.0, 1, false);
    rig.module.SetParameterModulation(modulated);
    rig.SetUp(48000.0);
    return rig;
}

TEST(YLisquell, RegistersItsSevenParametersInOrder)
{
    Rig<YLisquell> rig(Make());
    YLisquell& m = rig.module;
    struct Row
    {
        YParameterDouble* p;
        const char* id;
        const char* name;
        double min, max, def;
    };
    const Row rows[] = {
        {&m.m_Volume, "Volume", "Volume", 0, 1, 1},           {&m.m_Gain, "Gain", "Gain", -24, 24, 0},
        {&m.m_Panorama, "Panorama", "Panorama", -1, 1, 0},    {&m.m_PanoramaLaw, "PanoramaLaw", "Panorama law", -12, 12, 6},
        {&m.m_GainLeft, "GainLeft", "Gain left", -24, 24, 0}, {&m.m_GainRight, "GainRight", "Gain right", -24, 24, 0},
        {&m.m_Widening, "Widening", "Widening", -1, 2, 0},
    };
    const int32_t first = m.GetParameterCount() - 7;
    ASSERT_GE(first, 0);
    for (int32_t i = 0; i < 7; ++i)
    {
        const Row& r = rows[i];
        EXPECT_EQ(m.GetParameter(first + i), r.p) << r.id;
        EXPECT_EQ(Utf8(YString(r.p->GetId())), r.id);
        EXPECT_EQ(Utf8(YString(r.p->GetDisplayNameText())), r.name);
        EXPECT_DOUBLE_EQ(r.p->Value().GetMin(), r.min) << r.id;
        EXPECT_DOUBLE_EQ(r.p->Value().GetMax(), r.max) << r.id;
        EXPECT_DOUBLE_EQ(r.p->Value().GetDefault(), r.def) << r.id;
        // Read every block: a change does not ask for ApplyParameterChanges.
        EXPECT_FALSE(r.p->HasOption(YParameterBase::kOptionMarksOwner)) << r.id;
    }
    EXPECT_EQ(Utf8(m.m_Gain.GetName(true)), "Output");
    EXPECT_EQ(Utf8(m.GetIdentityText(1)), "YLisquell");
}

TEST(YLisquell, ShowsAndReadsItsTexts)
{
    Rig<YLisquell> rig(Make());
    YLisquell& m = rig.module;
    EXPECT_EQ(Utf8(m.m_Volume.NormalizedToText(0.0)), "silence");
    EXPECT_EQ(Utf8(m.m_Widening.NormalizedToText(0.0)), "Mono");
    EXPECT_EQ(Utf8(m.m_Widening.NormalizedToText(1e-11)), "Mono");
    EXPECT_EQ(Utf8(m.m_Panorama.NormalizedToText(0.5)), "center");
    EXPECT_EQ(Utf8(m.m_Panorama.NormalizedToText(0.75)), "50% right");
    EXPECT_EQ(Utf8(m.m_Panorama.NormalizedToText(0.375)), "25% left");
    EXPECT_NEAR(m.m_Panorama.TextToNormalized(Text("50")), 0.75, 1e-12);
    EXPECT_NEAR(m.m_Panorama.TextToNormalized(Text("-25")), 0.375, 1e-12);
    SetValue(m.m_Widening, -1.0);
    EXPECT_EQ(Utf8(m.m_Widening.GetValueText()), "Mono");
}

// One case: the parameter values, the entry, the channel count and a steady input frame.
struct Case
{
    double gain, volume, pan, law, left, right, widening;
    bool modulated;
    int32_t channels;
    float x[3];
};

std::string Line(const Case& c)
{
    std::ostringstream s;
    s.precision(17);
    s << c.gain << ' ' << c.volume << ' ' << c.pan << ' ' << c.law << ' ' << c.left << ' ' << c.right << ' '
      << c.widening << ' ' << (c.modulated ? 1 : 0) << ' ' << c.channels;
    for (int32_t k = 0; k < c.channels; ++k) s << ' ' << c.x[k];
    return s.str() + "\n";
}

TEST(YLisquell, FollowsItsLawsOnEveryChannelCountAndEntry)
{
    const Case cases[] = {
        // Pan +1: law 6 dB moves everything right (0 and 2x); law 0 dB leaves 1.0024x.
        {0, 1, 1, 6, 0, 0, 0, false, 2, {0.5f, 0.5f}},
        {0, 1, 1, 0, 0, 0, 0, false, 2, {0.5f, 0.5f}},
        {0, 1, -0.4, 3, 0, 0, 0, false, 2, {0.3f, -0.2f}},
        // Widening: "Mono", +1 and +2 (power-normalised).
        {0, 1, 0, 6, 0, 0, -1, false, 2, {0.6f, -0.2f}},
        {0, 1, 0, 6, 0, 0, 1, false, 2, {0.6f, -0.2f}},
        {0, 1, 0, 6, 0, 0, 2, false, 2, {0.6f, -0.2f}},
        // Gain, volume and trims together with pan and widening.
        {6, 0.7, 0.25, 6, -3, 4.5, 0.5, false, 2, {0.25f, 0.1f}},
        // One channel: gain, volume and the left trim; three: pan and widening on the first two.
        {-6, 0.8, 1, 0, 5, 7, 2, false, 1, {0.4f}},
        {3, 0.9, 0.5, 6, -2, 2, 1, false, 3, {0.2f, 0.3f, -0.4f}},
        // The modulated entry: widening with its level correction (0.6516 at -1, -7.5 dB at +2),
        // trims after the panorama, no panorama on three channels.
        {0, 1, 0, 6, 0, 0, -1, true, 2, {0.6f, -0.2f}},
        {0, 1, 0, 6, 0, 0, 2, true, 2, {0.6f, -0.2f}},
        {2, 0.6, -0.7, 0, 3, -5, 0.3, true, 2, {0.25f, 0.1f}},
        {3, 0.9, 0.5, 6, -2, 2, 1, true, 3, {0.2f, 0.3f, -0.4f}},
        {-6, 0.8, 1, 0, 5, 7, 2, true, 1, {0.4f}},
    };
    std::string lines;
    for (const Case& c : cases) lines += Line(c);
    const auto expected = Oracle("volpan.py", lines);
    ASSERT_EQ(expected.size(), std::size(cases)) << "python3 with numpy did not answer";

    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        auto rig = MakeRig(c.channels, c.modulated);
        YLisquell& m = rig.module;
        SetValue(m.m_Gain, c.gain);
        SetValue(m.m_Volume, c.volume);
        SetValue(m.m_Panorama, c.pan);
        SetValue(m.m_PanoramaLaw, c.law);
        SetValue(m.m_GainLeft, c.left);
        SetValue(m.m_GainRight, c.right);
        SetValue(m.m_Widening, c.widening);
        Signals in;
        for (int32_t k = 0; k < c.channels; ++k) in.push_back(Constant(512, c.x[k]));
        const Signals out = rig.Run(in);
        ASSERT_EQ(expected[i].size(), size_t(c.channels));
        for (int32_t k = 0; k < c.channels; ++k)
            for (size_t at : {size_t(0), size_t(300), size_t(511)})
                EXPECT_NEAR(out[size_t(k)][at], expected[i][size_t(k)], 2e-6)
                    << "case " << i << " channel " << k << " sample " << at;
    }
}

TEST(YLisquell, NamedFiguresOfTheLaws)
{
    // The figures a user reads about: checked directly as well as through the oracle.
    auto rig = MakeRig(2, false);
    SetValue(rig.module.m_Panorama, 1.0);
    SetValue(rig.module.m_PanoramaLaw, 0.0);
    Signals out = rig.Run({Constant(256, 1.0f), Constant(256, 1.0f)});
    EXPECT_NEAR(out[0][100], 0.0, 1e-7);
    EXPECT_NEAR(out[1][100], 1.0024, 5e-5);

    auto modulated = MakeRig(2, true);
    SetValue(modulated.module.m_Widening, -1.0);
    out = modulated.Run({Constant(256, 1.0f), Constant(256, 0.0f)});
    EXPECT_NEAR(out[0][100], 0.6516, 5e-5);
    EXPECT_NEAR(out[1][100], 0.6516, 5e-5);
    auto wide = MakeRig(2, true);
    SetValue(wide.module.m_Widening, 2.0);
    out = wide.Run({Constant(256, 1.0f), Constant(256, 1.0f)});  // a centred signal keeps its mid
    EXPECT_NEAR(Db(out[0][100]), -7.5, 1e-4);
}

TEST(YLisquell, APanRampFromLeftToRightEndsExactlyRight)
{
    auto rig = MakeRig(2, false);
    YLisquell& m = rig.module;
    SetValue(m.m_Panorama, -1.0);
    const int32_t n = 256;
    Signals out = rig.Run({Constant(size_t(n), 1.0f), Constant(size_t(n), 1.0f)}, {}, n);
    EXPECT_NEAR(out[0][n - 1], 2.0, 1e-6);
    EXPECT_NEAR(out[1][n - 1], 0.0, 1e-6);

    SetValue(m.m_Panorama, 1.0, true);
    out = rig.Run({Constant(size_t(2 * n), 1.0f), Constant(size_t(2 * n), 1.0f)}, {}, n);
    // Across the first block the position glides from -1 towards +1 (sample i at -1 + 2i/n).
    for (int32_t i : {0, 64, 128, 255})
    {
        const double p = -1.0 + 2.0 * i / n;
        // With the linear law both sides of the matrix reduce to 1 - p and 1 + p for equal inputs.
        EXPECT_NEAR(out[0][size_t(i)], 1.0 - p, 1e-5) << i;
        EXPECT_NEAR(out[1][size_t(i)], 1.0 + p, 1e-5) << i;
    }
    // The next block holds exactly +1.
    for (int32_t i = n; i < 2 * n; ++i)
    {
        ASSERT_EQ(out[0][size_t(i)], 0.0f) << i;
        ASSERT_EQ(out[1][size_t(i)], 2.0f) << i;
    }
}

TEST(YLisquell, DefaultsPassTheInputUnchanged)
{
    for (bool modulated : {false, true})
    {
        auto rig = MakeRig(2, modulated);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        Signals in(2, Signal(1000));
        for (auto& s : in)
            for (float& v : s) v = u(rng);
        const Signals out = rig.Run(in, {}, 300);
        EXPECT_EQ(out, in) << "modulated " << modulated;
    }
}

TEST(YLisquell, AutomatedBlocksAllocateNothing)
{
    for (bool modulated : {false, true})
    {
        auto rig = MakeRig(2, modulated);
        YLisquell& m = rig.module;
        Signals in = {Sine(256, 440.0, 0.5), Sine(256, 660.0, 0.5)};
        Signals out = in;
        float* ip[2] = {in[0].data(), in[1].data()};
        float* op[2] = {out[0].data(), out[1].data()};
        rig.Run(in);  // warm
        AllocationCounter counter;
        for (int32_t b = 0; b < 8; ++b)
        {
            const double t = b / 8.0;
            SetValue(m.m_Gain, -6.0 + 12.0 * t, true);
            SetValue(m.m_Volume, 0.5 + 0.4 * t, true);
            SetValue(m.m_Panorama, -1.0 + 2.0 * t, true);
            SetValue(m.m_PanoramaLaw, -12.0 + 24.0 * t, true);
            SetValue(m.m_GainLeft, 3.0 * t, true);
            SetValue(m.m_GainRight, -3.0 * t, true);
            SetValue(m.m_Widening, -1.0 + 3.0 * t, true);
            m.ProcessAudio_Gate(ip, op, 256, nullptr);
        }
        EXPECT_EQ(counter.Count(), 0) << "modulated " << modulated;
    }
}
}  // namespace YLisquellTest
