#include "dsp/YHarmonicsShaper.h"
#include "support/AllocationCounter.h"

#include "PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace harmonics_shaper_test
{
namespace {

TEST(YHarmonicsShaper, SecondHarmonicOfASine)
{
    YHarmonicsShaper h;
    h.amounts[0] = 0.0;
    h.amounts[1] = 1.0;
    std::vector<float> s(1000);
    for (int t = 0; t < 1000; ++t)
        s[size_t(t)] = float(std::sin(0.01 * t));
    h.Process(s.data(), 1000);
    for (int t = 0; t < 1000; ++t)
        ASSERT_NEAR(s[size_t(t)], 1.0 - std::cos(0.02 * t), 2e-6) << t;
}

TEST(YHarmonicsShaper, SilenceAndPlainGain)
{
    YHarmonicsShaper none;
    none.amounts[0] = 0.0;
    std::vector<float> s = {0.5f, -2.0f};
    none.Process(s.data(), 2);
    EXPECT_EQ(s, (std::vector<float>{0.0f, 0.0f}));
    // a1 alone: a gain of a1 g, not clipped.
    YHarmonicsShaper gain;
    gain.gain = 2.0;
    gain.amounts[0] = 0.75;
    std::vector<float> g = {0.5f, -2.0f};
    gain.Process(g.data(), 2);
    EXPECT_EQ(g, (std::vector<float>{0.75f, -3.0f}));
    // Zero input stays zero for every set of amounts.
    YHarmonicsShaper all;
    for (double& a : all.amounts)
        a = 0.7;
    std::vector<float> z(5, 0.0f);
    all.Process(z.data(), 5);
    for (float v : z)
        EXPECT_EQ(v, 0.0f);
}

// Random amounts and inputs beyond 1/g against numpy's Chebyshev series.
TEST(YHarmonicsShaper, MatchesNumpysChebyshevPolynomials)
{
    const double sets[][6] = {
        {1.5, 0.8, -0.4, 0.3, 0.0, 0.0},
        {0.7, 0.2, 0.5, -0.6, 0.35, -0.25},
        {2.0, 0.0, 0.0, 0.0, 0.0, 1.0},
    };
    std::ostringstream input;
    input.precision(9);
    std::vector<std::vector<float>> results;
    for (const auto& set : sets)
    {
        YHarmonicsShaper h;
        h.gain = set[0];
        for (int k = 0; k < 5; ++k)
            h.amounts[k] = set[k + 1];
        std::vector<float> x(3000);
        for (int t = 0; t < 3000; ++t)
            x[size_t(t)] = float(1.3 * std::sin(0.0037 * t) * std::cos(0.011 * t));  // up to 1.3: clipped above 1/g
        input << set[0];
        for (int k = 1; k < 6; ++k)
            input << ' ' << set[k];
        input << '\n';
        for (float v : x)
            input << v << ' ';
        input << '\n';
        h.Process(x.data(), 3000);
        results.push_back(x);
    }
    static const char* kScript = R"(
import sys, numpy as np
from numpy.polynomial import chebyshev as C
lines = [l for l in sys.stdin if l.strip()]
for i in range(0, len(lines), 2):
    p = list(map(float, lines[i].split()))
    x = np.clip(p[0] * np.array(list(map(float, lines[i + 1].split()))), -1, 1)
    c = [0.0] + p[1:]
    y = C.chebval(x, c) - C.chebval(0.0, c)
    print(' '.join('%.9g' % v for v in y))
)";
    const PythonResult r = RunPython(kScript, input.str());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto rows = ParseRows(r.out);
    ASSERT_EQ(rows.size(), results.size());
    for (size_t s = 0; s < results.size(); ++s)
        for (size_t t = 0; t < results[s].size(); ++t)
            ASSERT_NEAR(results[s][t], rows[s][t], 1e-5) << "set " << s << " sample " << t;
}

TEST(YHarmonicsShaper, ProcessAllocatesNothing)
{
    YHarmonicsShaper h;
    for (double& a : h.amounts)
        a = 0.3;
    std::vector<float> s(5000, 0.2f);
    AllocationCounter counter;
    h.Process(s.data(), 5000);
    EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
}  // namespace harmonics_shaper_test
