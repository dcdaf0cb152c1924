// Throughput of the multichannel dynamics processor (stereo, 48 kHz, 256-sample blocks, RMS
// detection, side-chain equaliser on, compressor curve) next to a plain copy of the same stereo
// buffers in the same run, in samples per second per channel.
#include "dsp/YDynamicsCore.h"
#include "dsp/YLevelDetector.h"
#include "dsp/YTransferCurve.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 256;
constexpr size_t kSamples = 188 * kBlock;  // whole blocks, about one second

std::vector<float> Noise(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> v(kSamples);
    for (auto& x : v) x = d(rng);
    return v;
}

void Report(benchmark::State& state)
{
    state.counters["samples_per_s"] =
        benchmark::Counter(double(kSamples) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainCopyStereo(benchmark::State& state)
{
    const std::vector<float> l = Noise(1), r = Noise(2);
    std::vector<float> outL(kSamples), outR(kSamples);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kSamples; at += kBlock)
        {
            std::memcpy(outL.data() + at, l.data() + at, kBlock * sizeof(float));
            std::memcpy(outR.data() + at, r.data() + at, kBlock * sizeof(float));
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_PlainCopyStereo);

void BM_DynamicsStereo(benchmark::State& state)
{
    YDynamicsCore core;
    core.SetDefaults();
    core.SideChain().EqEnabled = true;
    core.ChannelLink = state.range(0) / 100.0;
    core.SetRoom(0, 0.05, 0.0);
    core.PrepareChannels(2, kRate);
    YLevelDetector s;
    s.SetDefaults();
    s.SampleRate = kRate;
    s.Attack = 0.005;
    s.Release = 0.08;
    s.RMSLength = 0.01;
    s.CurveDomain = 1;
    const YTransferSegment segment{0.1, 4.0, 0.0, 96.0, true};
    YTransferCurve::Build(&segment, 1, nullptr, s.TransferCurve, 0.0, true);
    core.Update(s);
    core.PrepareAllChannels();
    const std::vector<float> l = Noise(1), r = Noise(2);
    std::vector<float> outL(kSamples), outR(kSamples);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kSamples; at += kBlock)
        {
            const float* in[2] = {l.data() + at, r.data() + at};
            float* out[2] = {outL.data() + at, outR.data() + at};
            core.ProcessGain(in, out, nullptr, kBlock, 2, false);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_DynamicsStereo)->Arg(100)->Arg(50);
}  // namespace
