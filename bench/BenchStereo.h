// What the stereo module benchmarks share: one second of noise per channel, the plain copy of it
// that each program measures beside its modules, a module behind a host at 48 kHz fed in
// 512-sample blocks, and the "audio_s_per_s" counter (seconds of audio per second).
#pragma once

#include "BenchHost.h"

#include "plugin/YAudioPluginDescriptor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace bench
{
constexpr double kStereoRate = 48000.0;
constexpr int32_t kStereoBlock = 512;
constexpr size_t kStereoSecond = 94 * kStereoBlock;  // about one second at 48 kHz

inline std::vector<float> Noise(size_t n, unsigned seed, float amplitude)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    std::vector<float> v(n);
    for (auto& x : v) x = d(rng);
    return v;
}

inline void ReportStereoSecond(benchmark::State& state)
{
    state.counters["audio_s_per_s"] = benchmark::Counter(double(kStereoSecond) / kStereoRate * double(state.iterations()),
                                                         benchmark::Counter::kIsRate);
}

// The reference: the same second copied block by block.
inline void PlainCopyStereo(benchmark::State& state)
{
    const std::vector<float> l = Noise(kStereoSecond, 1, 0.5f), r = Noise(kStereoSecond, 2, 0.5f);
    std::vector<float> outL(kStereoSecond), outR(kStereoSecond);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kStereoSecond; at += kStereoBlock)
        {
            std::memcpy(outL.data() + at, l.data() + at, kStereoBlock * sizeof(float));
            std::memcpy(outR.data() + at, r.data() + at, kStereoBlock * sizeof(float));
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    ReportStereoSecond(state);
}

// A module attached to the host, set up at 48 kHz stereo, awake on silence.
template <class Module>
Module& AttachStereo(Host& host)
{
    YAudioPluginDescriptor d;
    d.m_Name = YString("Sirelo");
    auto made = std::make_unique<Module>(d);
    Module& module = *made;
    module.SetSleepOnSilence(false);
    host.AttachPlugin(std::move(made), YString("Bench"));
    host.SetSampleRate(kStereoRate);
    host.SetChannelCounts(2, 2);
    host.UpdateSetup(false);
    return module;
}

// The second of noise through the host's audio road, block by block.
inline void RunStereoHost(benchmark::State& state, Host& host)
{
    const std::vector<float> l = Noise(kStereoSecond, 1, 0.5f), r = Noise(kStereoSecond, 2, 0.5f);
    std::vector<float> outL(kStereoSecond), outR(kStereoSecond);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kStereoSecond; at += kStereoBlock)
        {
            float* in[2] = {const_cast<float*>(l.data()) + at, const_cast<float*>(r.data()) + at};
            float* out[2] = {outL.data() + at, outR.data() + at};
            host.ProcessAudio(in, out, kStereoBlock);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    ReportStereoSecond(state);
}
}  // namespace bench
