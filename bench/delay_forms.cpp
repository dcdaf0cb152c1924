// The delay's tap-loop forms, stereo at 48 kHz: the lightest (constant, Default, Tape, nothing in
// the feedback path) and the heaviest (ramped, PingPong, both offset lines, Shuffle, both
// sections, saturation, Modern, plus its Freeze form), each run directly, and the dispatch
// overhead: the same light form through the variant number and the table in every 64-sample
// block against calling it through a pointer fetched once. In seconds of audio per second
// ("audio_s_per_s") next to a plain copy of the same audio in the same run.
#include "ModuleBench.h"

#include "modules/delay/YDelay.h"
#include "modules/delay/YDelayFeedback.h"
#include "modules/delay/YDelayTapEngine.h"
#include "modules/delay/YDelayTapForm.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace module_bench;

BENCHMARK(PlainCopyStereo);

// A stereo delay set up for form v: 0.25 s tap, offsets and Shuffle where the form has them,
// both feedback sections designed, the Freeze level part-way.
struct Bench
{
    explicit Bench(const YDelayTapForm& f) : delay(Descriptor())
    {
        SetUp(delay, 1);
        YDelay::TapParameters& p = delay.m_Taps[0];
        p.m_TapSwitch.Set(true);
        Set(p.m_LeftOffset, f.LeftOffset ? 0.004 : 0.0);
        Set(p.m_RightOffset, f.RightOffset ? 0.007 : 0.0);
        Set(p.m_Shuffle, f.TapMode == YDelayTapForm::Mode::kPingPong ? 0.5 : 0.0);
        YDelay::TapEngine& e = delay.GetEngine();
        e.SetOffsetLineLengths(delay);
        e.SetTapLineLengths(delay, int32_t(f.LineAlgorithm), 0, 12000);
        YDelayFeedback::DesignSections(e.m_HighPass, e.m_LowPass, 150.0, 6000.0, 0.5, kRate, true);
        e.m_Taps[0].m_FreezeLevel = 0.5f;
        e.m_Taps[0].m_FreezeStep = 0.0f;
        ramps.Panorama = 0.2;
        ramps.GainSquared = 0.5;
        ramps.FeedbackSquared = 0.5;
        ramps.SaturationValue = 0.4;
        if (f.Ramped) ramps.PanoramaStep = ramps.GainSquaredStep = ramps.FeedbackSquaredStep = 1e-9;
    }

    YDelay delay;
    YDelay::TapRamps ramps;
};

// range(0): the variant number; blocks of 512 samples, the form called directly.
void BM_TapForm(benchmark::State& state)
{
    const int32_t v = int32_t(state.range(0));
    Bench b(YDelayTapForm::Of(v));
    const std::vector<float> l = Noise(1), r = Noise(2);
    std::vector<float> outL(kSamples), outR(kSamples);
    const YDelay::TapLoop loop = YDelay::GetTapLoop(v);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kSamples; at += 512)
        {
            const float* in[2] = {l.data() + at, r.data() + at};
            float* out[2] = {outL.data() + at, outR.data() + at};
            loop(b.delay, b.ramps, b.delay.GetEngine(), 0, const_cast<float* const*>(in), out, 0, 512);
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
    const std::vector<float> l = Noise(1), r = Noise(2);
    std::vector<float> outL(kSamples), outR(kSamples);
    const YDelay::TapLoop fixed = YDelay::GetTapLoop(0);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kSamples; at += 64)
        {
            const float* in[2] = {l.data() + at, r.data() + at};
            float* out[2] = {outL.data() + at, outR.data() + at};
            benchmark::DoNotOptimize(form);
            const YDelay::TapLoop loop = dispatch ? YDelay::GetTapLoop(form.Variant()) : fixed;
            loop(b.delay, b.ramps, b.delay.GetEngine(), 0, const_cast<float* const*>(in), out, 0, 64);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_TapDispatch)->Arg(0)->Arg(1);
}  // namespace
