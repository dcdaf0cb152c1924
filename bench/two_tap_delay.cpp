// The two-tap delay "Delay", stereo at 48 kHz in 512-sample blocks: one tap at its defaults
// (100 ms, "Classic"), two taps with Shuffle, each in seconds of audio per second
// ("audio_s_per_s") next to a plain copy of the same audio in the same run.
#include "BenchHost.h"

#include "modules/delay/YDelay.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 512;
constexpr size_t kSecond = 94 * kBlock;  // about one second at 48 kHz

std::vector<float> Noise(size_t n, unsigned seed, float amplitude)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    std::vector<float> v(n);
    for (auto& x : v) x = d(rng);
    return v;
}

void Report(benchmark::State& state)
{
    state.counters["audio_s_per_s"] =
        benchmark::Counter(double(kSecond) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
}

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
    Report(state);
}
BENCHMARK(BM_PlainCopyStereo);

YDelay& Attach(bench::Host& host)
{
    YAudioPluginDescriptor d;
    d.m_Name = YString("Sirelo");
    auto made = std::make_unique<YDelay>(d);
    YDelay& delay = *made;
    delay.SetSleepOnSilence(false);
    host.AttachPlugin(std::move(made), YString("Bench"));
    host.SetSampleRate(kRate);
    host.SetChannelCounts(2, 2);
    host.UpdateSetup(false);
    return delay;
}

void Set(YParameterDouble& p, double v)
{
    p.Value().Set(v);
    p.ResetTarget();
    p.ResetRamp();
    p.NotifyChanged();
}

void RunHost(benchmark::State& state, bench::Host& host)
{
    const std::vector<float> l = Noise(kSecond, 1, 0.5f), r = Noise(kSecond, 2, 0.5f);
    std::vector<float> outL(kSecond), outR(kSecond);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kSecond; at += kBlock)
        {
            float* in[2] = {const_cast<float*>(l.data()) + at, const_cast<float*>(r.data()) + at};
            float* out[2] = {outL.data() + at, outR.data() + at};
            host.ProcessAudio(in, out, kBlock);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}

// range(0): the algorithm (0 Tape, 1 Modern); tap 1 alone at its defaults, panned a little so
// that the stereo matrix mixes both lines.
void BM_DelayOneTap(benchmark::State& state)
{
    bench::Host host;
    YDelay& delay = Attach(host);
    delay.m_Taps[0].m_Algorithm.Value().Set(int32_t(state.range(0)));
    Set(delay.m_Taps[0].m_Panorama, 0.3);
    RunHost(state, host);
}
BENCHMARK(BM_DelayOneTap)->Arg(0)->Arg(1);

// range(0): the tap order (0 "Parallel", 1 "Serial"); both taps on, each with its pair of shuffle
// lines, different times and modes.
void BM_DelayTwoTapsWithShuffle(benchmark::State& state)
{
    bench::Host host;
    YDelay& delay = Attach(host);
    delay.m_DelayMode.Value().Set(int32_t(state.range(0)));
    delay.m_Taps[1].m_TapSwitch.SetNormalized(1.0);
    delay.m_Taps[1].m_TapSwitch.NotifyChanged();
    Set(delay.m_Taps[0].m_Shuffle, 1.0);
    Set(delay.m_Taps[1].m_Shuffle, -0.5);
    Set(delay.m_Taps[1].m_Delay, 0.37);
    Set(delay.m_Taps[1].m_Panorama, -0.6);
    delay.m_Taps[1].m_Mode.Value().Set(2);  // "PingPong"
    RunHost(state, host);
}
BENCHMARK(BM_DelayTwoTapsWithShuffle)->Arg(0)->Arg(1);
}  // namespace
