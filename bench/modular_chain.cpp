// The modular engine's block road, stereo at 48 kHz: a chain of eight unity modules on bus 0 at
// 128-sample blocks against a plain copy of the same block; the cost of one slot that is off, on,
// or a pass-through stand-in (15 slots against none, the difference divided by 15); and the
// product with its built-in chain against its pitch corrector alone at 256-sample blocks (and the
// product with its stand-ins' instances run), all in the same run. The product's figures wander
// on a loaded machine: compare them with --benchmark_enable_random_interleaving=true.
#include "BenchHost.h"

#include "CustomPlugin.h"
#include "engine/YModuleRegistry.h"
#include "engine/YPassThroughModule.h"
#include "engine/YQuintorPlugin.h"
#include "modules/YVelmora.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "runtime/YModule.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr int32_t kBlock = 128;

class Unity : public YAudioPlugin
{
public:
    explicit Unity(const YAudioPluginDescriptor& d) : YAudioPlugin(d) {}
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override
    {
        for (int32_t c = 0; c < GetChannelCountInUse(); ++c)
            if (inputs[c] != outputs[c]) std::memcpy(outputs[c], inputs[c], size_t(count) * sizeof(float));
    }
};

std::unique_ptr<YAudioPlugin> MakeUnity(const YAudioPluginDescriptor& d) { return std::make_unique<Unity>(d); }

const char* const kNoParameters[] = {nullptr};
std::unique_ptr<YAudioPlugin> MakeStandIn(const YAudioPluginDescriptor& d)
{
    return std::make_unique<YPassThroughModule>(d, "Stand-in", kNoParameters);
}

class Engine : public YQuintorPlugin
{
public:
    explicit Engine(const YAudioPluginDescriptor& d) : YQuintorPlugin(d, 6)
    {
        Registry().AddType(YString("Unity"), YString(), YString(), YString("Bench"), &MakeUnity, 1, 1, false);
        Registry().AddType(YString("Stand-in"), YString(), YString(), YString("Bench"), &MakeStandIn, 1, 1, false);
    }
};

struct Block
{
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPointers, outPointers;
    explicit Block(int32_t channels)
    {
        in.assign(size_t(channels), std::vector<float>(kBlock, 0.25f));
        out.assign(size_t(channels), std::vector<float>(kBlock, 0.0f));
        for (int32_t c = 0; c < channels; ++c)
        {
            in[size_t(c)][0] = 0.5f;
            inPointers.push_back(in[size_t(c)].data());
            outPointers.push_back(out[size_t(c)].data());
        }
    }
};

// An engine set up for stereo at 48 kHz, its slots made by `fill`, then blocks through its gate.
template <class Fill>
void RunEngine(benchmark::State& state, Fill fill)
{
    YAudioPluginDescriptor d;
    d.m_Name = YString("Bench");
    Engine engine(d);
    engine.Initialize();
    engine.SetSampleRate(48000.0);
    engine.SetChannelCount(2);
    engine.Setup();
    fill(engine);
    engine.RebuildChainLocked();
    Block b(engine.GetInputBusCount() * engine.GetChannelStride());
    for (auto _ : state)
    {
        engine.ProcessAudio_Gate(b.inPointers.data(), b.outPointers.data(), kBlock, nullptr);
        benchmark::DoNotOptimize(b.out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_ChainOfEightUnityModules(benchmark::State& state)
{
    RunEngine(state, [](Engine& engine) {
        for (int32_t column = 0; column < 8; ++column)
            engine.CreateProcessor({0, column}, *engine.GetRegistry().FindType(YString("Unity")));
    });
}
BENCHMARK(BM_ChainOfEightUnityModules);

void BM_PlainCopy(benchmark::State& state)
{
    Block b(2);
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c) std::memcpy(b.outPointers[size_t(c)], b.inPointers[size_t(c)], kBlock * sizeof(float));
        benchmark::DoNotOptimize(b.out[0].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PlainCopy);

// ---- the cost of one slot ------------------------------------------------------------------------

enum SlotKind
{
    kOff,
    kOn,
    kPassThrough
};

// One unity module that stays on (so that the chain is never empty) and `count` further slots on
// bus 0: unity modules switched off or on, or the registry's pass-through stand-in.
void BM_Slots(benchmark::State& state)
{
    const auto kind = SlotKind(state.range(0));
    const int32_t count = int32_t(state.range(1));
    RunEngine(state, [&](Engine& engine) {
        const YModuleType& unity = *engine.GetRegistry().FindType(YString("Unity"));
        const YModuleType& standIn = *engine.GetRegistry().FindType(YString("Stand-in"));
        engine.CreateProcessor({0, 0}, unity);
        for (int32_t column = 1; column <= count; ++column)
        {
            YAudioPluginModular::Processor& slot = engine.CreateProcessor({0, column}, kind == kPassThrough ? standIn : unity);
            if (kind == kOff) slot.GetEnabled().Set(false);
        }
    });
}
BENCHMARK(BM_Slots)->ArgsProduct({{kOff, kOn, kPassThrough}, {0, 15}})->ArgNames({"kind", "slots"});

// ---- the product against its corrector -------------------------------------------------------------

constexpr double kRate = bench::kVoiceRate;
constexpr int32_t kVoiceBlock = 256;
using bench::Host;
using bench::Voice;

// The voice through an instance as a host drives it, in seconds of audio per second; `prepare`
// sees the instance once it is set up.
void RunVoice(benchmark::State& state, std::unique_ptr<YAudioPlugin> instance, int32_t channels,
              void (*prepare)(YAudioPlugin&) = nullptr)
{
    const std::vector<float> input = Voice();
    Host host;
    instance->SetSleepOnSilence(false);
    YAudioPlugin& attached = *instance;
    host.AttachPlugin(std::move(instance), YString::FromCString("Bench"));
    host.SetSampleRate(kRate);
    host.SetChannelCounts(channels, channels);
    host.UpdateSetup(false);
    if (prepare) prepare(attached);
    const size_t count = size_t(channels);
    std::vector<std::vector<float>> in(count, std::vector<float>(kVoiceBlock)), out(count, std::vector<float>(kVoiceBlock));
    std::vector<float*> ip(count), op(count);
    for (auto _ : state)
    {
        for (size_t at = 0; at + kVoiceBlock <= input.size(); at += kVoiceBlock)
        {
            for (size_t k = 0; k < count; ++k)
            {
                std::memcpy(in[k].data(), input.data() + at, kVoiceBlock * sizeof(float));
                ip[k] = in[k].data();
                op[k] = out[k].data();
            }
            host.ProcessAudio(ip.data(), op.data(), kVoiceBlock);
        }
        benchmark::DoNotOptimize(out[0].data());
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(double(input.size() / kVoiceBlock * kVoiceBlock) / kRate *
                                                             double(state.iterations()),
                                                         benchmark::Counter::kIsRate);
}

YAudioPluginDescriptor ProductDescriptor()
{
    YModule::GetByName(YString("Sirelo"));
    YAudioPluginDescriptor d;
    d.m_Name = YString("Sirelo");
    d.m_Module = YModule::Find(YString("Sirelo"));
    return d;
}

void BM_Corrector(benchmark::State& state) { RunVoice(state, YVelmora::Create(ProductDescriptor()), int32_t(state.range(0))); }
BENCHMARK(BM_Corrector)->Arg(1)->Arg(2)->ArgName("channels")->Unit(benchmark::kMillisecond);

void BM_Product(benchmark::State& state) { RunVoice(state, CreatePluginInstance(ProductDescriptor()), int32_t(state.range(0))); }
BENCHMARK(BM_Product)->Arg(1)->Arg(2)->ArgName("channels")->Unit(benchmark::kMillisecond);

// The product with the instances of its stand-ins run rather than their buses copied: what the
// copies save.
void RunStandIns(YAudioPlugin& instance)
{
    auto& product = static_cast<CustomPlugin&>(instance);
    product.SetCopyThroughStandIns(false);
    product.RebuildChainLocked(YAudioPluginModular::RebuildMode::kSetup);
}
void BM_ProductStandInsRun(benchmark::State& state)
{
    RunVoice(state, CreatePluginInstance(ProductDescriptor()), int32_t(state.range(0)), &RunStandIns);
}
BENCHMARK(BM_ProductStandInsRun)->Arg(1)->Arg(2)->ArgName("channels")->Unit(benchmark::kMillisecond);
}  // namespace
