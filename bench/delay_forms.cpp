// The delay's tap-loop forms, stereo at 48 kHz: the lightest (constant, Default, Tape, nothing in
// the feedback path) and the heaviest (ramped, PingPong, both offset lines, Shuffle, both
// sections, saturation, Modern, plus its Freeze form), each run directly, and the dispatch
// overhead: the same light form through the variant number and the table in every 64-sample
// block against calling it through a pointer fetched once. In seconds of audio per second
// ("audio_s_per_s") next to a plain copy of the same audio in the same run.
#include "BenchHost.h"

#include "modules/delay/YDelay.h"
#include "modules/delay/YDelayFeedback.h"
#include "modules/delay/YDelayTapEngine.h"
#include "modules/delay/YDelayTapForm.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr size_t kSecond = 94 * 512;  // about one second, whole 512-sample blocks

std::vector<float> Noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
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
    const std::vector<float> l = Noise(kSecond, 1), r = Noise(kSecond, 2);
    std::vector<float> outL(kSecond), outR(kSecond);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kSecond; at += 512)
        {
            std::memcpy(outL.data() + at, l.data() + at, 512 * sizeof(float));
            std::memcpy(outR.data() + at, r.data() + at, 512 * sizeof(float));
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_PlainCopyStereo);

void Hold(YParameterDouble& p, double v)
{
    p.Value().Set(v);
    p.SetTarget(v);
    p.SetPrevious(v);
}

// A stereo delay set up for form v: 0.25 s tap, offsets and Shuffle where the form has them,
// both feedback sections designed, the Freeze level part-way.
struct Bench
{
    explicit Bench(const YDelayTapForm& f)
    {
        YAudioPluginDescriptor d;
        d.m_Name = YString("Sirelo");
        auto made = std::make_unique<YDelay>(d);
        delay = made.get();
        delay->SetSleepOnSilence(false);
        host.AttachPlugin(std::move(made), YString("Bench"));
        host.SetSampleRate(kRate);
        host.SetChannelCounts(2, 2);
        host.UpdateSetup(false);
        YDelay::TapParameters& p = delay->m_Taps[0];
        p.m_TapSwitch.Set(true);
        Hold(p.m_LeftOffset, f.LeftOffset ? 0.004 : 0.0);
        Hold(p.m_RightOffset, f.RightOffset ? 0.007 : 0.0);
        Hold(p.m_Shuffle, f.TapMode == YDelayTapForm::Mode::kPingPong ? 0.5 : 0.0);
        YDelay::TapEngine& e = delay->GetEngine();
        e.SetOffsetLineLengths(*delay);
        e.SetTapLineLengths(*delay, int32_t(f.LineAlgorithm), 0, 12000);
        YDelayFeedback::DesignSections(e.m_HighPass, e.m_LowPass, 150.0, 6000.0, 0.5, kRate, true);
        e.m_Taps[0].m_FreezeLevel = 0.5f;
        e.m_Taps[0].m_FreezeStep = 0.0f;
        ramps.Panorama = 0.2;
        ramps.GainSquared = 0.5;
        ramps.FeedbackSquared = 0.5;
        ramps.SaturationValue = 0.4;
        if (f.Ramped) ramps.PanoramaStep = ramps.GainSquaredStep = ramps.FeedbackSquaredStep = 1e-9;
    }

    bench::Host host;
    YDelay* delay = nullptr;
    YDelay::TapRamps ramps;
};

// range(0): the variant number; blocks of 512 samples, the form called directly.
void BM_TapForm(benchmark::State& state)
{
    const int32_t v = int32_t(state.range(0));
    Bench b(YDelayTapForm::Of(v));
    const std::vector<float> l = Noise(kSecond, 1), r = Noise(kSecond, 2);
    std::vector<float> outL(kSecond), outR(kSecond);
    const YDelay::TapLoop loop = YDelay::GetTapLoop(v);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kSecond; at += 512)
        {
            const float* in[2] = {l.data() + at, r.data() + at};
            float* out[2] = {outL.data() + at, outR.data() + at};
            loop(*b.delay, b.ramps, b.delay->GetEngine(), 0, const_cast<float* const*>(in), out, 0, 512);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
// Lightest; heaviest Normal; heaviest Freeze.
BENCHMARK(BM_TapForm)->Arg(0)->Arg(1147)->Arg(1151);

// range(0): 0 the pointer fetched once, 1 the variant worked out from the switches and looked up
// in every 64-sample block (the dispatch's share).
void BM_TapDispatch(benchmark::State& state)
{
    YDelayTapForm form;
    Bench b(form);
    const bool dispatch = state.range(0) != 0;
    const std::vector<float> l = Noise(kSecond, 1), r = Noise(kSecond, 2);
    std::vector<float> outL(kSecond), outR(kSecond);
    const YDelay::TapLoop fixed = YDelay::GetTapLoop(0);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kSecond; at += 64)
        {
            const float* in[2] = {l.data() + at, r.data() + at};
            float* out[2] = {outL.data() + at, outR.data() + at};
            benchmark::DoNotOptimize(form);
            const YDelay::TapLoop loop = dispatch ? YDelay::GetTapLoop(form.Variant()) : fixed;
            loop(*b.delay, b.ramps, b.delay->GetEngine(), 0, const_cast<float* const*>(in), out, 0, 64);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_TapDispatch)->Arg(0)->Arg(1);
}  // namespace
