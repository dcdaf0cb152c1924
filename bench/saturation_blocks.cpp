// The waveshaper's block routines against its per-sample function over the same block (the
// plain reference), for every curve in its plain and knee variants and the anti-aliased form;
// the level band splitter at 48 kHz stereo next to a plain copy; and the signal merger's
// convolution mode, which costs N products per sample (N = 201 at depth 1 and 44.1 kHz).
#include "dsp/YSignalMerger.h"
#include "dsp/YWaveshaper.h"
#include "pitch/YSpectralBandSplitter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr int32_t kBlock = 512;

std::vector<float> Noise(size_t n, unsigned seed, float amplitude)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    std::vector<float> v(n);
    for (auto& x : v) x = d(rng);
    return v;
}

void Report(benchmark::State& state, double samples)
{
    state.counters["samples_per_s"] = benchmark::Counter(samples * double(state.iterations()), benchmark::Counter::kIsRate);
}

// range(0): curve type 0..6; range(1): 0 plain, 1 knee 0.3, 2 anti-aliased.
void Shaper(benchmark::State& state, bool perSample)
{
    YWaveshaper w;
    const int mode = int(state.range(1));
    w.SetCurve(int32_t(state.range(0)), mode == 1 ? 0.3 : 0.0, true, mode == 2);
    w.curve.Mix = 0.8f;
    w.curve.Even = 0.1f;
    const std::vector<float> in = Noise(kBlock, 3, 1.2f);
    std::vector<float> out(kBlock);
    YShaperChannelState s;
    const YShaperKernel kernel = w.GetBlockKernel();
    const YWaveshaper::SampleFunction sample = w.GetSampleFunction();
    for (auto _ : state)
    {
        if (perSample)
            for (int32_t i = 0; i < kBlock; ++i) out[size_t(i)] = sample(w.curve, s, in[size_t(i)]);
        else
            kernel(&w.curve, &s, in.data(), out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Report(state, kBlock);
}
void BM_ShaperPerSample(benchmark::State& state) { Shaper(state, true); }
void BM_ShaperBlock(benchmark::State& state) { Shaper(state, false); }
BENCHMARK(BM_ShaperPerSample)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1, 2}});
BENCHMARK(BM_ShaperBlock)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1, 2}});

constexpr size_t kSecond = 94 * kBlock;  // about one second at 48 kHz

void BM_PlainCopyStereo(benchmark::State& state)
{
    const std::vector<float> l = Noise(kSecond, 1, 0.5f), r = Noise(kSecond, 2, 0.5f);
    std::vector<float> outL(kSecond), outR(kSecond);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kSecond; at += kBlock)
        {
            std::memcpy(outL.data() + at, l.data() + at, kBlock * sizeof(float));
            std::memcpy(outR.data() + at, r.data() + at, kBlock * sizeof(float));
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    Report(state, double(kSecond));
}
BENCHMARK(BM_PlainCopyStereo);

// range(0): bands; 2048-point frames, overlap 0.75, 48 kHz stereo.
void BM_LevelSplitterStereo(benchmark::State& state)
{
    YSpectralSplitterSettings settings;
    settings.channels = 2;
    settings.maxChannels = 2;
    settings.fftSize = 2048;
    settings.overlap = 0.75;
    settings.sampleRate = 48000.0;
    settings.bandCount = int(state.range(0));
    for (int b = 1; b < settings.bandCount; ++b) settings.thresholds.push_back(-50.0 + 10.0 * b);
    settings.maxBlockSize = kBlock;
    YSpectralBandSplitter s;
    s.Configure(settings);
    const std::vector<float> l = Noise(kSecond, 1, 0.5f), r = Noise(kSecond, 2, 0.5f);
    std::vector<float> outL(kBlock), outR(kBlock);
    float* outputs[2] = {outL.data(), outR.data()};
    for (auto _ : state)
    {
        for (size_t at = 0; at < kSecond; at += kBlock)
        {
            const float* inputs[2] = {l.data() + at, r.data() + at};
            for (int b = 0; b < settings.bandCount; ++b) s.ProcessBand(b, inputs, outputs, kBlock);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    Report(state, double(kSecond));
}
BENCHMARK(BM_LevelSplitterStereo)->Arg(1)->Arg(3);

// range(0): depth in percent (N = int(441 depth / 100 x 0.45) + 1 products per sample).
void BM_MergerConvolution(benchmark::State& state)
{
    YSignalMerger m;
    m.Setup(1, 44100.0, YSignalMerger::kConvolution, 441, false);
    const std::vector<float> in = Noise(kBlock, 4, 0.5f), carrier = Noise(kBlock, 5, 0.5f);
    std::vector<float> c(kBlock);
    const float* inputs[1] = {in.data()};
    float* carriers[1] = {c.data()};
    const double depth = double(state.range(0)) / 100.0;
    for (auto _ : state)
    {
        std::memcpy(c.data(), carrier.data(), kBlock * sizeof(float));
        m.Process(inputs, carriers, kBlock, 1.0, 0.0, false, depth, 0.0, false);
        benchmark::DoNotOptimize(c.data());
        benchmark::ClobberMemory();
    }
    state.counters["products_per_sample"] = m.ConvolutionLength(depth);
    Report(state, kBlock);
}
BENCHMARK(BM_MergerConvolution)->Arg(10)->Arg(100);
}  // namespace
