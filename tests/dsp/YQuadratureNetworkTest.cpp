#include "dsp/YQuadratureNetwork.h"

#include "core/YException.h"
#include "simd/YSimdFilterKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace quadrature_network_test
{
namespace
{
constexpr double kPi = std::numbers::pi;
constexpr double kRate = 44100.0;

struct Phasor
{
    double amplitude, phase;  // phase relative to the input sine, radians
};

// Feeds a sine through one chain (sections first, first + 2, ...) and measures the output.
Phasor Measure(YFilterCascade8& c, int first, double f)
{
    const int n = 44100;
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[size_t(i)] = float(std::sin(2 * kPi * f * i / kRate));
    YBiquadState states[4];
    for (int k = 0; k < 4; ++k)
        YSimdKernelTable::VecBiquadFilter(&c.sections[first + 2 * k], &states[k], x.data(), x.data(), n);
    double s = 0, co = 0;
    const int from = n / 2;
    for (int i = from; i < n; ++i)
    {
        s += x[size_t(i)] * std::sin(2 * kPi * f * i / kRate);
        co += x[size_t(i)] * std::cos(2 * kPi * f * i / kRate);
    }
    // Over whole cycles (approximately) the projections give amplitude and phase.
    const double m = n - from;
    return {2.0 * std::hypot(s, co) / m, std::atan2(co, s)};
}
}  // namespace

TEST(YQuadratureNetwork, ChainsAreNinetyDegreesApartAcrossTheBand)
{
    YFilterCascade8 c;
    YQuadratureNetwork::Design(c, 0);
    for (double f : {50.0, 100.0, 300.0, 1000.0, 3000.0, 7000.0, 10000.0, 15000.0})
    {
        const Phasor a = Measure(c, 0, f), b = Measure(c, 1, f);
        EXPECT_NEAR(a.amplitude, 1.0, 0.01) << f;
        EXPECT_NEAR(b.amplitude, 1.0, 0.01) << f;
        double lag = (b.phase - a.phase) * 180.0 / kPi;
        lag = std::fmod(lag + 720.0, 360.0);
        EXPECT_NEAR(lag, 90.0, 1.5) << f;
    }
    // Designing again gives the same coefficients; no memory is involved.
    YFilterCascade8 again;
    YQuadratureNetwork::Design(again, 0);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(again.sections[k].b0, c.sections[k].b0);
        EXPECT_EQ(again.sections[k].a1n, c.sections[k].a1n);
        EXPECT_EQ(again.sections[k].Type, YBiquadDesign::kAllPass);
        EXPECT_EQ(again.sections[k].SampleRate, 44100.0);
    }
    EXPECT_THROW(YQuadratureNetwork::Design(c, 4), YException);
}
}  // namespace quadrature_network_test
