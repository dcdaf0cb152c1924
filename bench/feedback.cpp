// Throughput of the feedback module closing a loop through the modular engine: stereo, 48 kHz,
// one "Feedback" slot that plays back bus 0 after 480 samples (10 ms) at its default level (half
// the amplitude), adds its input at full level and sends its output back into bus 0, so every
// block returns what the last ones sent. In seconds of audio per second, next to a plain copy of
// the same stereo buffers and the engine with no slot, in the same run. Host blocks of 256
// samples pass whole; blocks of 512 are cut by the engine into pieces of at most 480 (the
// module lowers the block limit to its delay).
#include "ModuleBench.h"

#include "engine/YQuintorPlugin.h"
#include "modules/YBuiltModules.h"
#include "modules/feedback/YFeedback.h"
#include "plugin/YAudioPluginDescriptor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace module_bench;
static_assert(kSamples % 512 == 0, "whole blocks of either size");

std::unique_ptr<YQuintorPlugin> MakeEngine(bool withFeedback)
{
    YRegisterBuiltModules();
    YAudioPluginDescriptor d;
    d.m_Name = YString("Sirelo");
    auto engine = std::make_unique<YQuintorPlugin>(d, 6);
    engine->SetSleepOnSilence(false);
    engine->Initialize();
    engine->SetSampleRate(kRate);
    engine->SetChannelCount(kChannels);
    engine->Setup();
    if (withFeedback)
    {
        const YModuleType* type = engine->GetRegistry().FindType(YString("Feedback"));
        YAudioPluginModular::Processor& slot = engine->CreateProcessor({0, 0}, *type);
        slot.GetRouting().FeedbackChannel = 0;
        slot.GetRouting().FeedbackGain = 1.0;
        auto& module = dynamic_cast<YFeedback&>(*slot.GetPlugin());
        module.m_InputVolume.Value().Set(1.0);
        module.m_InputVolume.ResetTarget();
        module.m_InputVolume.ResetRamp();
        module.m_Delay.Value().Set(0.01);
        module.m_Delay.ResetTarget();
        module.m_Delay.ResetRamp();
    }
    engine->RebuildChainLocked();
    return engine;
}

// Whole signals through the engine's gate in host blocks of state.range(0) samples.
void RunEngine(benchmark::State& state, bool withFeedback)
{
    const int32_t block = int32_t(state.range(0));
    const std::unique_ptr<YQuintorPlugin> engine = MakeEngine(withFeedback);
    const std::vector<float> l = Noise(1), r = Noise(2);
    std::vector<float> outL(kSamples), outR(kSamples);
    const int32_t stride = std::max(engine->GetChannelStride(), kChannels);
    const int32_t buses = std::max(engine->GetInputBusCount(), engine->GetOutputBusCount());
    std::vector<float> spare(size_t(block) * size_t(stride * buses));
    std::vector<float*> in(size_t(stride * buses)), out(size_t(stride * buses));
    for (size_t k = 0; k < in.size(); ++k) in[k] = out[k] = spare.data() + k * size_t(block);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kSamples; at += size_t(block))
        {
            in[0] = const_cast<float*>(l.data() + at);
            in[1] = const_cast<float*>(r.data() + at);
            out[0] = outL.data() + at;
            out[1] = outR.data() + at;
            engine->ProcessAudio_Gate(in.data(), out.data(), block, nullptr);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    Report(state);
    // The loop at work: noise with its own echoes at half the amplitude every 480 samples has
    // 1 / sqrt(1 - 0.25) = 1.155 times the level of the noise alone (1 without the loop).
    double in2 = 0.0, out2 = 0.0;
    for (size_t i = kSamples / 2; i < kSamples; ++i) in2 += double(l[i]) * l[i], out2 += double(outL[i]) * outL[i];
    state.counters["out_over_in_rms"] = std::sqrt(out2 / in2);
}

void BM_PlainCopyStereo(benchmark::State& state) { PlainCopyStereo(state); }
BENCHMARK(BM_PlainCopyStereo);

void BM_EmptyEngine(benchmark::State& state) { RunEngine(state, false); }
BENCHMARK(BM_EmptyEngine)->Arg(256)->Arg(512)->ArgName("block");

void BM_FeedbackLoop480(benchmark::State& state) { RunEngine(state, true); }
BENCHMARK(BM_FeedbackLoop480)->Arg(256)->Arg(512)->ArgName("block");
}  // namespace
