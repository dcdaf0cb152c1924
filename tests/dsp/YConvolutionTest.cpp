// The zero-latency convolution engine against numpy's full linear convolution, its partitioning
// table, the pooled tiers against the single-threaded run, and its audio path's allocations.
#include "core/YWorkerPool.h"
#include "dsp/convolution/YConvolution.h"
#include "dsp/convolution/YConvolutionStage.h"
#include "support/AllocationCounter.h"
#include "support/Oracle.h"
#include "PythonOracle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace convolution_test
{

namespace
{
std::vector<float> Noise(size_t n, uint32_t seed, double decaySamples = 0.0)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = u(rng) * float(decaySamples > 0 ? std::exp(-double(i) / decaySamples) : 1.0);
    return v;
}

std::string FloatBytes(const std::vector<float>& v)
{
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float));
}

// numpy's full linear convolution in double precision, cut to each input's length; one Python
// run for all pairs.
std::vector<std::vector<double>> NumpyConvolve(const std::vector<std::pair<std::vector<float>, std::vector<float>>>& pairs)
{
    std::string paths;
    std::vector<std::string> files;
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        const std::string k = TempPath("conv_kernel" + std::to_string(i)), x = TempPath("conv_input" + std::to_string(i)),
                          y = TempPath("conv_output" + std::to_string(i));
        WriteFileBytes(k, FloatBytes(pairs[i].first));
        WriteFileBytes(x, FloatBytes(pairs[i].second));
        paths += k + " " + x + " " + y + "\n";
        files.insert(files.end(), {k, x, y});
    }
    const PythonResult r = RunPython(R"(
import sys
import numpy as np
from scipy.signal import fftconvolve
for line in sys.stdin.read().splitlines():
    k, x, y = line.split()
    h = np.fromfile(k, dtype=np.float32).astype(np.float64)
    s = np.fromfile(x, dtype=np.float32).astype(np.float64)
    fftconvolve(s, h)[:len(s)].tofile(y)
)",
                                     paths);
    EXPECT_EQ(r.status, 0);
    std::vector<std::vector<double>> results;
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        const std::string bytes = ReadFileBytes(files[3 * i + 2]);
        std::vector<double> out(bytes.size() / sizeof(double));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(double));
        results.push_back(std::move(out));
    }
    for (const std::string& f : files)
        std::remove(f.c_str());
    return results;
}

// Runs the engine over the input in blocks of random length 1 .. maxBlock.
std::vector<float> Convolve(YConvolution& engine, const std::vector<float>& input, uint32_t seed, int32_t maxBlock)
{
    YConvolution::State state;
    engine.InitializeState(state);
    std::vector<float> out(input.size());
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> block(1, maxBlock);
    for (size_t done = 0; done < input.size();)
    {
        const int32_t n = int32_t(std::min<size_t>(size_t(block(rng)), input.size() - done));
        engine.ProcessChannel(state, input.data() + done, out.data() + done, n);
        done += size_t(n);
    }
    return out;
}

struct PlanCase
{
    int32_t length;
    int32_t tiers;
    std::vector<int32_t> counts;
    std::vector<int32_t> delays;  // of stages 1, 2, ...
    int32_t headLength;
};

class ConvolutionPlan : public ::testing::TestWithParam<PlanCase>
{
};

TEST_P(ConvolutionPlan, PartitionsTheKernelIntoGrowingTiers)
{
    const PlanCase& c = GetParam();
    const std::vector<float> kernel = Noise(size_t(c.length), 7);
    YConvolution engine(c.tiers, nullptr);
    engine.Initialize(kernel.data(), c.length, true);
    ASSERT_EQ(engine.GetStageCount(), int32_t(c.counts.size()));
    EXPECT_EQ(engine.GetHeadLength(), c.headLength);
    int32_t covered = YConvolution::kHeadTaps;
    for (int32_t s = 0; s < engine.GetStageCount(); ++s)
    {
        EXPECT_EQ(engine.GetPartitionCount(s), c.counts[size_t(s)]) << "stage " << s;
        EXPECT_EQ(engine.GetBlockSize(s), 128 << (2 * s));
        if (s > 0)
            EXPECT_EQ(engine.GetDelayBlocks(s), c.delays[size_t(s - 1)]) << "stage " << s;
        covered += engine.GetPartitionCount(s) * engine.GetBlockSize(s);
    }
    if (engine.GetStageCount() > 0)
        EXPECT_EQ(covered, (c.length + 127) / 128 * 128);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ConvolutionPlan,
    ::testing::Values(PlanCase{100, 3, {}, {}, 112}, PlanCase{256, 6, {}, {}, 256}, PlanCase{257, 3, {1}, {}, 256},
                      PlanCase{1535, 6, {10}, {}, 256}, PlanCase{1536, 3, {6, 1}, {0}, 256},
                      PlanCase{1600, 3, {7, 1}, {1}, 256}, PlanCase{1920, 6, {9, 1}, {3}, 256},
                      PlanCase{2048, 3, {6, 2}, {0}, 256}, PlanCase{6144, 3, {6, 6, 1}, {0, 0}, 256},
                      PlanCase{7000, 6, {9, 7, 1}, {3, 1}, 256}, PlanCase{48000, 3, {9, 7, 21}, {3, 1}, 256},
                      PlanCase{48000, 6, {9, 7, 9, 3}, {3, 1, 3}, 256},
                      PlanCase{393216, 6, {6, 6, 6, 6, 6, 1}, {0, 0, 0, 0, 0}, 256},
                      PlanCase{1000000, 6, {7, 7, 6, 8, 8, 5}, {1, 1, 0, 2, 2}, 256}));

struct OracleCase
{
    int32_t length;
    int32_t tiers;
};

const OracleCase kOracleCases[] = {{1, 3},     {256, 3},  {257, 3},  {384, 3},   {1535, 3},    {1536, 3},
                                   {6143, 3},  {6144, 3}, {48000, 3}, {48000, 6}, {393216, 6}};

std::vector<float> OracleKernel(const OracleCase& c)
{
    return Noise(size_t(c.length), uint32_t(c.length), c.length / 3.0 + 1.0);
}

std::vector<float> OracleInput(const OracleCase& c) { return Noise(size_t(c.length) + 20000, 99); }

class ConvolutionOracle : public ::testing::TestWithParam<int>
{
public:
    static void SetUpTestSuite()
    {
        std::vector<std::pair<std::vector<float>, std::vector<float>>> pairs;
        for (const OracleCase& c : kOracleCases)
            pairs.emplace_back(OracleKernel(c), OracleInput(c));
        s_Expected = NumpyConvolve(pairs);
    }
    static void TearDownTestSuite() { s_Expected.clear(); }

protected:
    static inline std::vector<std::vector<double>> s_Expected;
};

// Full convolution, sample for sample from the first output: no latency at any block length.
TEST_P(ConvolutionOracle, EqualsFullConvolution)
{
    const OracleCase& c = kOracleCases[GetParam()];
    YWorkerPool pool;
    pool.SetThreadCount(2);
    const std::vector<float> kernel = OracleKernel(c), input = OracleInput(c);
    YConvolution engine(c.tiers, &pool);
    engine.Initialize(kernel.data(), c.length, true);
    const std::vector<float> out = Convolve(engine, input, uint32_t(c.length) + 1, 4096);
    const std::vector<double>& expected = s_Expected[size_t(GetParam())];
    ASSERT_EQ(expected.size(), out.size());
    double peak = 0.0, worst = 0.0;
    for (double v : expected)
        peak = std::max(peak, std::fabs(v));
    for (size_t i = 0; i < out.size(); ++i)
        worst = std::max(worst, std::fabs(double(out[i]) - expected[i]));
    EXPECT_LT(worst, 1e-5 * peak) << "length " << c.length << ", peak " << peak;
    // The start of the output is exact from the very first sample.
    EXPECT_NEAR(out[0], expected[0], 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ConvolutionOracle, ::testing::Range(0, int(std::size(kOracleCases))));

TEST(Convolution, WithoutKernelPassesInputThrough)
{
    const std::vector<float> input = Noise(1000, 3);
    for (int32_t length : {0, -5})
    {
        YConvolution engine(3, nullptr);
        const float one = 1.0f;
        engine.Initialize(&one, length, true);
        EXPECT_EQ(engine.GetHeadLength(), 0);
        EXPECT_EQ(Convolve(engine, input, 1, 300), input);
    }
}

TEST(Convolution, ShorterKernelAfterLongerOneTrimsTheTiers)
{
    const std::vector<float> longKernel = Noise(48000, 1), shortKernel = Noise(2000, 2, 500.0);
    YConvolution engine(6, nullptr);
    engine.Initialize(longKernel.data(), 48000, true);
    engine.Initialize(shortKernel.data(), 2000, true);
    ASSERT_EQ(engine.GetStageCount(), 2);
    const std::vector<float> input = Noise(12000, 5);
    YConvolution fresh(6, nullptr);
    fresh.Initialize(shortKernel.data(), 2000, true);
    EXPECT_EQ(Convolve(engine, input, 3, 700), Convolve(fresh, input, 3, 700));
    // The last partition holds only the kernel's remaining taps, zero-padded.
    const int32_t last = engine.GetPartitionCount(1) - 1;
    EXPECT_EQ(engine.GetPartition(1, last).taps, 2000 - 256 - 128 * engine.GetPartitionCount(0) - 512 * last);
}

// A task that keeps the pool's only worker busy for a while, so that tier jobs start late.
class BusyTask : public YTask
{
public:
    void Run(YWorkerPool*, YWorkerThread*) override { std::this_thread::sleep_for(std::chrono::microseconds(300)); }
};

TEST(Convolution, PooledTiersGiveTheSingleThreadedOutputAlsoWhenLate)
{
    const int32_t length = 100000;
    const std::vector<float> kernel = Noise(size_t(length), 11, 20000.0);
    const std::vector<float> input = Noise(200000, 12);

    YConvolution single(6, nullptr);
    single.Initialize(kernel.data(), length, true);
    EXPECT_FALSE(single.IsMultithreaded());
    const std::vector<float> reference = Convolve(single, input, 4, 1024);

    YWorkerPool pool;
    pool.SetThreadCount(2);
    YConvolution pooled(6, &pool);
    pooled.Initialize(kernel.data(), length, true);
    EXPECT_TRUE(pooled.IsMultithreaded());
    EXPECT_EQ(Convolve(pooled, input, 4, 1024), reference);

    // One worker, kept busy in the queue served first: the tier jobs wait behind it and the
    // audio thread waits for them when their results are due.
    YWorkerPool slow;
    slow.SetThreadCount(1);
    YConvolution late(6, &slow);
    late.Initialize(kernel.data(), length, true);
    YConvolution::State state;
    late.InitializeState(state);
    BusyTask busy;
    std::vector<float> out(input.size());
    std::mt19937 rng(4);
    std::uniform_int_distribution<int32_t> block(1, 1024);
    for (size_t done = 0; done < input.size();)
    {
        slow.AddTask(&busy, 4, false);
        const int32_t n = int32_t(std::min<size_t>(size_t(block(rng)), input.size() - done));
        late.ProcessChannel(state, input.data() + done, out.data() + done, n);
        done += size_t(n);
    }
    EXPECT_EQ(out, reference);
    slow.CancelTask(&busy, 1000);
    busy.WaitUntilIdle(false);
}

TEST(Convolution, ProcessChannelAllocatesNothing)
{
    YWorkerPool pool;
    pool.SetThreadCount(2);
    const std::vector<float> kernel = Noise(48000, 21, 10000.0);
    YConvolution engine(6, &pool);
    engine.Initialize(kernel.data(), 48000, true);
    YConvolution::State state;
    engine.InitializeState(state);
    const std::vector<float> input = Noise(4096, 22);
    std::vector<float> out(4096);
    AllocationCounter counter;
    for (int i = 0; i < 60; ++i)
        engine.ProcessChannel(state, input.data(), out.data(), 4096 - 37 * (i % 50));
    EXPECT_EQ(counter.Count(), 0);
}

TEST(Convolution, ClearStateStopsQueuedJobs)
{
    YWorkerPool pool;
    pool.SetThreadCount(1);
    const std::vector<float> kernel = Noise(48000, 31);
    YConvolution engine(6, &pool);
    engine.Initialize(kernel.data(), 48000, true);
    YConvolution::State state;
    engine.InitializeState(state);
    const std::vector<float> input = Noise(8192, 32);
    std::vector<float> out(8192);
    engine.ProcessChannel(state, input.data(), out.data(), 8192);
    YConvolution::ClearState(state);
    EXPECT_EQ(state.stages.GetCount(), 0);
    // A state that never ran stops at once as well.
    YConvolution::State idle;
    engine.InitializeState(idle);
    YConvolution::ClearState(idle);
}
}  // namespace
}  // namespace convolution_test
