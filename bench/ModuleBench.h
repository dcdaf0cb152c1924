// What the module benchmarks share: one second of whole 256-sample blocks of stereo noise per
// bus at 48 kHz, a module set up as a slot sets it up, parameter values set as an automation
// write sets them, the run through the instance's gate, and the plain copy every figure is
// compared with. Throughput is reported as seconds of audio processed per second.
#pragma once

#include "parameters/YParameterDouble.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YPluginGlobalOptions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace module_bench
{
constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 256;
constexpr size_t kSamples = 188 * kBlock;  // about one second of whole blocks
constexpr int32_t kChannels = 2;

inline std::vector<float> Noise(unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> d(0.0f, 0.2f);
    std::vector<float> v(kSamples);
    for (auto& x : v) x = d(rng);
    return v;
}

inline void Report(benchmark::State& state)
{
    state.counters["audio_s_per_s"] =
        benchmark::Counter(double(kSamples) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
}

inline YAudioPluginDescriptor Descriptor()
{
    YAudioPluginDescriptor d;
    d.m_Name = YString::FromCString("Sirelo");
    return d;
}

inline void Set(YParameterDouble& p, double v)
{
    p.Value().Set(v);
    p.SetTarget(v);
    p.SetPrevious(v);
    p.NotifyChanged();
}

// Stereo at 48 kHz with `buses` input buses; sinc turns the instance's "Sinc" option on.
inline void SetUp(YAudioPlugin& m, int32_t buses, bool sinc = false)
{
    m.SetSleepOnSilence(false);
    m.Initialize();
    m.GetOptions().m_Sinc = sinc ? 1 : 0;
    m.SetSampleRate(kRate);
    m.SetChannelCount(kChannels);
    m.SetBusCounts(buses, 1);
    m.Setup();
}

// Whole signals through the gate in blocks; channel c of bus b carries Noise(2 b + c + 1).
inline void Run(benchmark::State& state, YAudioPlugin& m, int32_t buses)
{
    std::vector<std::vector<float>> sources;
    for (int32_t k = 0; k < kChannels * buses; ++k) sources.push_back(Noise(unsigned(k + 1)));
    std::vector<float> outL(kSamples), outR(kSamples);
    const int32_t stride = std::max(m.GetChannelStride(), kChannels);
    std::vector<float*> in(size_t(stride * buses), nullptr), out(size_t(stride), nullptr);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kSamples; at += kBlock)
        {
            for (int32_t b = 0; b < buses; ++b)
                for (int32_t c = 0; c < kChannels; ++c)
                    in[size_t(b * stride + c)] = sources[size_t(kChannels * b + c)].data() + at;
            out[0] = outL.data() + at;
            out[1] = outR.data() + at;
            m.ProcessAudio_Gate(in.data(), out.data(), kBlock, nullptr);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}

// The reference: a copy of the same stereo buffers, block by block.
inline void PlainCopyStereo(benchmark::State& state)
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
        benchmark::ClobberMemory();
    }
    Report(state);
}
}  // namespace module_bench
