// The Gaussian smoother against numpy: its kernel, the direct and FFT paths with edge and cyclic
// extension, the weighted maximum, and the audio path's allocations once reserved.
#include "dsp/YGaussianSmoother.h"
#include "support/AllocationCounter.h"
#include "PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

namespace gaussian_smoother_test
{

namespace
{
std::vector<float> Signal(int32_t n)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        v[size_t(i)] = float(std::sin(i * 0.05)) + 0.3f * u(rng);
    return v;
}

// Model: taps exp(-(2k/w)^2) mixed toward 1 by the flatness and normalised; the input extended
// by edge values or cyclically; a correlation with the taps, or the weighted maximum.
const char* kModel = R"(
import sys
import numpy as np
from numpy.lib.stride_tricks import sliding_window_view
lines = sys.stdin.read().strip().split('\n')
x = np.array([float(v) for v in lines[0].split()])
for line in lines[1:]:
    w, b = (float(v) for v in line.split())
    n = int(np.ceil(w))
    k = np.arange(-n, n + 1)
    t = np.exp(-(2.0 * k / w) ** 2)
    outer = k != 0
    t[outer] = t[outer] * (1 - b) + b
    total = t.sum()
    t = t / total
    edge = np.concatenate([np.full(n, x[0]), x, np.full(n, x[-1])])
    cyc = np.concatenate([x[-n:], x, x[:n]])
    for ext in (edge, cyc):
        print(' '.join(repr(v) for v in np.correlate(ext, t, 'valid')))
    print(' '.join(repr(v) for v in total * np.max(sliding_window_view(edge, 2 * n + 1) * t, axis=1)))
)";

struct Case
{
    double width;
    double flatness;
    bool fft;
};

TEST(GaussianSmoother, SmoothsLikeTheModel)
{
    const std::vector<float> x = Signal(300);
    const Case cases[] = {{5.5, 0.0, false}, {40.0, 0.0, true}, {40.0, 0.0, false}, {12.0, 0.3, false}, {31.0, 0.2, true}};
    std::ostringstream input;
    input.precision(9);
    for (float v : x)
        input << v << ' ';
    input << '\n';
    for (const Case& c : cases)
        input << c.width << ' ' << c.flatness << '\n';
    const PythonResult r = RunPython(kModel, input.str());
    ASSERT_EQ(r.status, 0);
    const auto rows = ParseRows(r.out);
    ASSERT_EQ(rows.size(), 3 * std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k)
    {
        const Case& c = cases[k];
        SCOPED_TRACE(c.width);
        YGaussianSmoother smoother;
        smoother.SetWidth(c.width, c.flatness);
        EXPECT_EQ(smoother.GetHalfWidth(), int32_t(std::ceil(c.width)));
        std::vector<float> out(x.size());
        const YGaussianSmoother::Extension extensions[2] = {YGaussianSmoother::Extension::kEdge,
                                                            YGaussianSmoother::Extension::kCyclic};
        for (int e = 0; e < 2; ++e)
        {
            smoother.Smooth(x.data(), out.data(), int32_t(x.size()), c.fft, extensions[e]);
            for (size_t j = 0; j < x.size(); ++j)
                ASSERT_NEAR(out[j], rows[3 * k + size_t(e)][j], 2e-5) << "extension " << e << " at " << j;
        }
        smoother.SmoothMax(x.data(), out.data(), int32_t(x.size()));
        for (size_t j = 0; j < x.size(); ++j)
            ASSERT_NEAR(out[j], rows[3 * k + 2][j], 2e-5) << "maximum at " << j;
    }
}

TEST(GaussianSmoother, NarrowKernelCopies)
{
    const std::vector<float> x = Signal(50);
    YGaussianSmoother smoother(1);
    std::vector<float> out(50);
    smoother.Smooth(x.data(), out.data(), 50, true);
    EXPECT_EQ(out, x);
}

TEST(GaussianSmoother, ReservedSmoothingAllocatesNothing)
{
    YGaussianSmoother smoother;
    smoother.Reserve(256, 8192);
    std::vector<float> x = Signal(8192);
    AllocationCounter counter;
    for (double width : {3.0, 30.5, 31.0, 100.0, 256.0, 7.0})
    {
        smoother.SetWidth(width, 0.0);
        smoother.Smooth(x.data(), x.data(), 8192, true, YGaussianSmoother::Extension::kCyclic);
    }
    EXPECT_EQ(counter.Count(), 0);
}
}  // namespace
}  // namespace gaussian_smoother_test
