// Throughput of the unison module (the spectral variant the registry creates) with 4, 16 and 50
// voices at its defaults otherwise (2048-sample frames, a hop of 512): stereo, 48 kHz, a sung
// "ah" in 256-sample blocks through the instance's gate, in seconds of audio processed per
// second, next to a plain copy of the same stereo buffers in the same run.
#include "BenchHost.h"

#include "modules/unison/YSpectralUnison.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr double kRate = bench::kVoiceRate;
constexpr int32_t kBlock = 256;

// The voice cut to whole blocks.
std::vector<float> Input()
{
    std::vector<float> v = bench::Voice();
    v.resize(v.size() / kBlock * kBlock);
    return v;
}

void BM_PlainCopyStereo(benchmark::State& state)
{
    const std::vector<float> in = Input();
    std::vector<float> outL(in.size()), outR(in.size());
    for (auto _ : state)
    {
        for (size_t at = 0; at < in.size(); at += kBlock)
        {
            std::memcpy(outL.data() + at, in.data() + at, kBlock * sizeof(float));
            std::memcpy(outR.data() + at, in.data() + at, kBlock * sizeof(float));
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    bench::ReportAudioRate(state, in.size(), kRate);
}
BENCHMARK(BM_PlainCopyStereo);

void BM_Unison(benchmark::State& state)
{
    YAudioPluginDescriptor d;
    d.m_Name = YString("Sirelo");
    std::unique_ptr<YAudioPlugin> made = YSpectralUnison::CreateEx(d);
    auto& m = static_cast<YSpectralUnison&>(*made);
    m.SetSleepOnSilence(false);
    m.Initialize();
    m.SetSampleRate(kRate);
    m.SetChannelCount(2);
    m.Setup();
    m.m_Voices.Value().Set(double(state.range(0)));
    m.m_Voices.ResetTarget();
    const std::vector<float> in = Input();
    std::vector<float> outL(in.size()), outR(in.size());
    float* ip[2] = {};
    float* op[2] = {};
    for (auto _ : state)
    {
        for (size_t at = 0; at < in.size(); at += kBlock)
        {
            ip[0] = ip[1] = const_cast<float*>(in.data() + at);
            op[0] = outL.data() + at;
            op[1] = outR.data() + at;
            m.ProcessAudio_Gate(ip, op, kBlock, nullptr);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    bench::ReportAudioRate(state, in.size(), kRate);
}
BENCHMARK(BM_Unison)->Arg(4)->Arg(16)->Arg(50)->ArgName("voices")->Unit(benchmark::kMillisecond);
}  // namespace
