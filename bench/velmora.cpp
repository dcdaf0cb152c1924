// Throughput of the pitch-correction module at 48 kHz, mono and stereo, 256-sample host blocks
// through the instance's audio road, in seconds of audio processed per second, next to a plain
// copy of the same buffers measured in the same run.
#include "modules/YVelmora.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YAudioPluginInterface.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// One second of a sung "ah" 30 cents above A3, so that the module corrects all the time.
std::vector<float> Voice()
{
    std::vector<float> v(static_cast<size_t>(kRate));
    const double f = 220.0 * std::exp2(0.3 / 12.0);
    const double formants[3][3] = {{800.0, 80.0, 1.0}, {1150.0, 90.0, 0.5}, {2900.0, 120.0, 0.25}};
    for (size_t i = 0; i < v.size(); ++i)
    {
        double s = 0.0;
        for (int h = 1; h * f < 5000.0; ++h)
        {
            double w = 0.03;
            for (const auto& F : formants) w += F[2] / (1.0 + std::pow((h * f - F[0]) / F[1], 2.0));
            s += w / std::sqrt(double(h)) * std::sin(2.0 * std::numbers::pi * f * h * double(i) / kRate + 0.7 * h * h);
        }
        v[i] = float(0.1 * s);
    }
    return v;
}

class Host : public YAudioPluginInterface
{
public:
    void BeginEdit(int32_t) override {}
    void PerformEdit(int32_t, double) override {}
    void EndEdit(int32_t) override {}
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
};

void Report(benchmark::State& state, size_t samples)
{
    state.counters["audio_s_per_s"] =
        benchmark::Counter(double(samples) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainCopy(benchmark::State& state)
{
    const int channels = int(state.range(0));
    const std::vector<float> input = Voice();
    std::vector<std::vector<float>> output(static_cast<size_t>(channels), std::vector<float>(input.size()));
    for (auto _ : state)
    {
        for (size_t at = 0; at < input.size(); at += kBlock)
            for (auto& out : output)
                std::memcpy(out.data() + at, input.data() + at, std::min<size_t>(kBlock, input.size() - at) * sizeof(float));
        benchmark::DoNotOptimize(output[0].data());
        benchmark::ClobberMemory();
    }
    Report(state, input.size());
}

void BM_Velmora(benchmark::State& state)
{
    const int channels = int(state.range(0));
    const std::vector<float> input = Voice();
    Host host;
    YAudioPluginDescriptor descriptor;
    descriptor.m_Name = YString::FromCString("Sirelo");
    auto made = YVelmora::Create(descriptor);
    made->SetSleepOnSilence(false);
    host.AttachPlugin(std::move(made), YString::FromCString("Bench"));
    host.SetSampleRate(kRate);
    host.SetChannelCounts(channels, channels);
    host.UpdateSetup(false);
    const size_t count = static_cast<size_t>(channels);
    std::vector<std::vector<float>> in(count, std::vector<float>(kBlock)), out(count, std::vector<float>(kBlock));
    std::vector<float*> ip(count), op(count);
    for (auto _ : state)
    {
        for (size_t at = 0; at + kBlock <= input.size(); at += kBlock)
        {
            for (int k = 0; k < channels; ++k)
            {
                std::memcpy(in[size_t(k)].data(), input.data() + at, kBlock * sizeof(float));
                ip[size_t(k)] = in[size_t(k)].data();
                op[size_t(k)] = out[size_t(k)].data();
            }
            host.ProcessAudio(ip.data(), op.data(), kBlock);
        }
        benchmark::DoNotOptimize(out[0].data());
    }
    Report(state, input.size() / kBlock * kBlock);
}

}  // namespace

BENCHMARK(BM_PlainCopy)->Arg(1)->Arg(2)->ArgName("channels")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Velmora)->Arg(1)->Arg(2)->ArgName("channels")->Unit(benchmark::kMillisecond);
