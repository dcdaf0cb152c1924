// Throughput of the multiband container: three unity bands at 48 kHz stereo in blocks of 256,
// with the 24 dB/oct analog crossover and with the linear-phase one, next to a plain copy of the
// same stereo blocks in the same run (samples per second of each channel).
#include "engine/YAudioPluginMB.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 256;
constexpr int32_t kSamples = 188 * kBlock;  // about one second, whole blocks

YAudioPluginDescriptor Descriptor()
{
    YAudioPluginDescriptor d;
    d.m_Name = YString("Bench");
    return d;
}

class Unity : public YAudioPlugin
{
public:
    using YAudioPlugin::YAudioPlugin;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override
    {
        for (int32_t c = 0; c < 2; ++c)
            if (outputs[c]) std::memcpy(outputs[c], inputs[c], size_t(count) * sizeof(float));
    }
};

class ThreeBands : public YAudioPluginMB
{
public:
    ThreeBands() : YAudioPluginMB(Descriptor())
    {
        for (int b = 0; b < 3; ++b) AddBandProcessor(std::make_unique<Unity>(Descriptor()));
    }
};

std::vector<float> Noise()
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> v(static_cast<size_t>(kSamples), 0.0f);
    for (auto& x : v) x = d(rng);
    return v;
}

void Report(benchmark::State& state)
{
    state.counters["samples_per_s"] = benchmark::Counter(double(kSamples) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainCopy(benchmark::State& state)
{
    const std::vector<float> left = Noise(), right = Noise();
    std::vector<float> outL(left.size()), outR(right.size());
    for (auto _ : state)
    {
        for (int32_t at = 0; at < kSamples; at += kBlock)
        {
            std::memcpy(outL.data() + at, left.data() + at, kBlock * sizeof(float));
            std::memcpy(outR.data() + at, right.data() + at, kBlock * sizeof(float));
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_PlainCopy);

// range(0): the crossover type (0 Analog at 24 dB/oct, 2 Linear-phase).
void BM_ThreeBands(benchmark::State& state)
{
    ThreeBands mb;
    mb.Initialize();
    mb.SetSampleRate(kRate);
    mb.SetChannelCount(2);
    mb.CrossoverTypeParameter.Value().Set(int32_t(state.range(0)));
    mb.CrossoverAnalogModeParameter.Value().Set(YAudioPluginMB::kDefaultSlope);
    mb.Setup();
    const std::vector<float> left = Noise(), right = Noise();
    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    for (auto _ : state)
    {
        for (int32_t at = 0; at < kSamples; at += kBlock)
        {
            std::memcpy(inL.data(), left.data() + at, kBlock * sizeof(float));
            std::memcpy(inR.data(), right.data() + at, kBlock * sizeof(float));
            mb.ProcessAudio_Gate(in, out, kBlock, nullptr);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_ThreeBands)->Arg(0)->Arg(2);
}  // namespace
