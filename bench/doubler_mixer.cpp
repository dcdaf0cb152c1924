// Throughput of the double tracker "Brisvane" and the "Mixer": stereo, 48 kHz, 256-sample blocks
// through the instance's gate, in seconds of audio processed per second, next to a plain copy of
// the same stereo buffers in the same run. The doubler runs at its defaults (with cubic and with
// sinc reads), with "Focus" at 200 Hz and with saturation; the mixer sums two inputs, and merges
// the second into the first by ring modulation and by frequency modulation.
#include "modules/brisvane/YBrisvane.h"
#include "modules/mixer/YMixer.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YPluginGlobalOptions.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 256;
constexpr size_t kSamples = 188 * kBlock;  // about one second of whole blocks
constexpr int32_t kChannels = 2;

std::vector<float> Noise(unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> d(0.0f, 0.2f);
    std::vector<float> v(kSamples);
    for (auto& x : v) x = d(rng);
    return v;
}

void Report(benchmark::State& state)
{
    state.counters["audio_s_per_s"] =
        benchmark::Counter(double(kSamples) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
}

YAudioPluginDescriptor Descriptor()
{
    YAudioPluginDescriptor d;
    d.m_Name = YString::FromCString("Sirelo");
    return d;
}

void Set(YParameterDouble& p, double v)
{
    p.Value().Set(v);
    p.SetTarget(v);
    p.SetPrevious(v);
    p.NotifyChanged();
}

void SetUp(YAudioPlugin& m, int32_t buses, bool sinc = false)
{
    m.SetSleepOnSilence(false);
    m.Initialize();
    m.GetOptions().m_Sinc = sinc ? 1 : 0;
    m.SetSampleRate(kRate);
    m.SetChannelCount(kChannels);
    m.SetBusCounts(buses, 1);
    m.Setup();
}

// Whole signals through the gate in blocks; bus b carries its own noise.
void Run(benchmark::State& state, YAudioPlugin& m, int32_t buses)
{
    std::vector<std::vector<float>> sources;
    for (int32_t k = 0; k < 2 * buses; ++k) sources.push_back(Noise(unsigned(k + 1)));
    std::vector<float> outL(kSamples), outR(kSamples);
    const int32_t stride = std::max(m.GetChannelStride(), kChannels);
    std::vector<float*> in(size_t(stride * buses), nullptr), out(size_t(stride), nullptr);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kSamples; at += kBlock)
        {
            for (int32_t b = 0; b < buses; ++b)
                for (int32_t c = 0; c < kChannels; ++c)
                    in[size_t(b * stride + c)] = sources[size_t(2 * b + c)].data() + at;
            out[0] = outL.data() + at;
            out[1] = outR.data() + at;
            m.ProcessAudio_Gate(in.data(), out.data(), kBlock, nullptr);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    Report(state);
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
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_PlainCopyStereo);

void BM_Doubler(benchmark::State& state)
{
    YBrisvane m(Descriptor());
    SetUp(m, 1);
    Run(state, m, 1);
}
BENCHMARK(BM_Doubler);

void BM_DoublerSinc(benchmark::State& state)
{
    YBrisvane m(Descriptor());
    SetUp(m, 1, true);
    Run(state, m, 1);
}
BENCHMARK(BM_DoublerSinc);

void BM_DoublerFocusSaturation(benchmark::State& state)
{
    YBrisvane m(Descriptor());
    SetUp(m, 1);
    Set(m.m_Focus, 200.0);
    Set(m.m_Saturation, 0.3);
    Run(state, m, 1);
}
BENCHMARK(BM_DoublerFocusSaturation);

void BM_MixerTwoInputs(benchmark::State& state)
{
    YMixer m(Descriptor());
    SetUp(m, 2);
    Set(m.GetInput(2).panorama, 0.3);
    Run(state, m, 2);
}
BENCHMARK(BM_MixerTwoInputs);

void BM_MixerRingModulation(benchmark::State& state)
{
    YMixer m(Descriptor());
    SetUp(m, 2);
    m.GetInput(2).mode.SetNormalized(3.0 / 7.0);
    Set(m.GetInput(2).dryWet, 1.5);
    Run(state, m, 2);
}
BENCHMARK(BM_MixerRingModulation);

void BM_MixerFrequencyModulation(benchmark::State& state)
{
    YMixer m(Descriptor());
    SetUp(m, 2);
    m.GetInput(2).mode.SetNormalized(1.0 / 7.0);
    Run(state, m, 2);
}
BENCHMARK(BM_MixerFrequencyModulation);
}  // namespace
