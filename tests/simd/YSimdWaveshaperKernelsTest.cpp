// The waveshaper's routine selector, the anti-aliased routines' state handling and the even
// term's threshold in the plain routines. Their agreement with the waveshaper's per-sample
// functions is tested with the waveshaper (tests/dsp).
#include "simd/YSimdWaveshaperKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace simd_waveshaper_kernels_test
{
namespace {

YWaveshaperCurve WetCurve()
{
    YWaveshaperCurve c;
    c.Mix = 1.0f;
    c.Even = 0.0f;
    c.OutputScale = 1.0f;
    return c;
}

TEST(YSimdWaveshaperKernels, SelectorMapsTypesAndSwitches)
{
    using YSimdKernelTable::GetShaperKernel;
    std::set<YShaperKernel> distinct;
    for (int type = 0; type <= 6; ++type)
        for (int variant = 0; variant < 5; ++variant)
        {
            const YShaperKernel k = variant == 0 ? GetShaperKernel(true, false, false, type)
                                                 : GetShaperKernel(false, variant >= 3, (variant - 1) % 2 == 1, type);
            ASSERT_NE(k, nullptr);
            distinct.insert(k);
        }
    EXPECT_EQ(distinct.size(), 35u);
    // The folders share the Soft 2 and Clip 3 routines; anti-aliasing wins over the other switches.
    EXPECT_EQ(GetShaperKernel(false, true, true, 7), GetShaperKernel(false, true, true, 1));
    EXPECT_EQ(GetShaperKernel(false, false, true, 8), GetShaperKernel(false, false, true, 6));
    EXPECT_EQ(GetShaperKernel(true, true, true, 4), GetShaperKernel(true, false, false, 4));
    for (int type : {-1, 9, 12})
    {
        EXPECT_EQ(GetShaperKernel(false, false, false, type), nullptr);
        EXPECT_EQ(GetShaperKernel(true, false, false, type), nullptr);
    }
}

struct Integral
{
    int type;
    double k;
    double (*F)(double);
};
const Integral kIntegrals[] = {
    {0, 1.5707963267948966, [](double b) { return 1.0 - std::cos(b); }},
    {3, 1.0, [](double b) { return 0.5 * std::log(1.0 + b * b); }},
    {4, 3.1415926535897931, [](double b) { return std::log(std::cosh(std::fabs(b))); }},
    {6, 6.2831853071795862, [](double b) { return std::fabs(b) * std::atan(std::fabs(b)) - 0.5 * std::log(b * b + 1.0); }},
};

TEST(YSimdWaveshaperKernels, AntialiasedRoutinesCarryTheirState)
{
    const YWaveshaperCurve curve = WetCurve();
    for (int type = 0; type <= 6; ++type)
    {
        const YShaperKernel k = YSimdKernelTable::GetShaperKernel(true, false, false, type);
        // Silence stays silent.
        YShaperChannelState state;
        std::vector<float> zeros(8, 0.0f), out(8, 5.0f);
        k(&curve, &state, zeros.data(), out.data(), 8);
        for (float v : out)
            EXPECT_EQ(v, 0.0f) << type;
        // A jump between equal magnitudes of opposite sign: the antiderivative is even.
        for (float m : {2.0f, 0.5f})
        {
            const float jump[2] = {-m, m};
            float y[2];
            k(&curve, &state, jump, y, 2);
            EXPECT_NEAR(y[1], 0.0f, 1e-6f) << type << " " << m;
        }
        // Count 0 or less leaves the state as it was.
        const YShaperChannelState before = state;
        k(&curve, &state, zeros.data(), out.data(), 0);
        k(&curve, &state, zeros.data(), out.data(), -3);
        EXPECT_EQ(state.previousInput, before.previousInput);
        EXPECT_EQ(state.previousIntegral, before.previousIntegral);
        EXPECT_EQ(state.previousOutput, before.previousOutput);
        // Mix 0 passes the input while the state advances.
        YWaveshaperCurve dry = curve;
        dry.Mix = 0.0f;
        const float x = 0.3f;
        float y = 0.0f;
        k(&dry, &state, &x, &y, 1);
        EXPECT_EQ(y, x);
        EXPECT_NE(state.previousInput, before.previousInput);
    }
    // A held input keeps the secant of the antiderivative from 0: F(v k) / (v k).
    for (const Integral& i : kIntegrals)
    {
        const YShaperKernel k = YSimdKernelTable::GetShaperKernel(true, false, false, i.type);
        YShaperChannelState state;
        const float v = 0.4f;
        std::vector<float> held(6, v), out(6);
        k(&curve, &state, held.data(), out.data(), 6);
        const double b = double(v) * i.k;
        for (float y : out)
            EXPECT_NEAR(y, i.F(b) / b, 1e-6) << "type " << i.type;
    }
    // Beyond full scale the curve is flat: Soft 1's line has slope 1.
    const YShaperKernel soft1 = YSimdKernelTable::GetShaperKernel(true, false, false, 0);
    YShaperChannelState state;
    const float high[3] = {1.5f, 2.0f, 3.0f};
    float out[3];
    soft1(&curve, &state, high, out, 3);
    EXPECT_NEAR(out[1], 1.0f, 1e-6f);
    EXPECT_NEAR(out[2], 1.0f, 1e-6f);
    const float low[2] = {-1.5f, -2.5f};
    soft1(&curve, &state, low, out, 2);
    EXPECT_NEAR(out[1], -1.0f, 1e-6f);
}

TEST(YSimdWaveshaperKernels, EvenTermStartsAboveItsThreshold)
{
    // A large output scale makes the even term A m^2 visible next to the output.
    YWaveshaperCurve curve = WetCurve();
    curve.OutputScale = 1e6f;
    curve.InputScale = 1.5707964f;
    curve.CurveScale = 0.63661975f;
    const std::vector<float> in = {0.5f, -0.5f, 0.25f, 0.75f, 0.5f, 0.1f};  // groups and rest
    for (int type = 0; type <= 6; ++type)
    {
        const YShaperKernel k = YSimdKernelTable::GetShaperKernel(false, false, false, type);
        std::vector<float> none(in.size()), off(in.size()), on(in.size());
        YShaperChannelState state;
        curve.Even = 0.0f;
        k(&curve, &state, in.data(), none.data(), int32_t(in.size()));
        curve.Even = 1e-8f;
        k(&curve, &state, in.data(), off.data(), int32_t(in.size()));
        curve.Even = 2e-8f;
        k(&curve, &state, in.data(), on.data(), int32_t(in.size()));
        for (size_t i = 0; i < in.size(); ++i)
        {
            EXPECT_EQ(off[i], none[i]) << "type " << type << " sample " << i;
            const double y = none[i];
            const double m = std::min(std::fabs(y - in[i]), std::fabs(y));
            EXPECT_NEAR(on[i] - none[i], 2e-8 * m * m, 1e-3 * 2e-8 * m * m + std::fabs(y) * 1.2e-7)
                << "type " << type << " sample " << i;
        }
    }
}

}  // namespace
}  // namespace simd_waveshaper_kernels_test
