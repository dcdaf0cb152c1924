// Cost of an instance's modulators: a stereo gain instance with 16 parameters driven through its
// gate with 256-sample blocks at 48 kHz of a sung voice, with 0, 4 or 16 modulators of mixed
// kinds (shape, follower, envelope on the audio gate, randomizer with a value per target, pitch),
// each switched on with two targets. The run with 0 modulators is the instance without them:
// the ratio of its blocks per second to the others' is the modulators' cost. The runs with four
// modulators of one kind show what each kind costs (kind 5 is the mix).
#include "BenchHost.h"

#include "midi/YInstanceMIDI.h"
#include "midi/YLFO.h"
#include "parameters/YParameterDouble.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YPluginGlobalOptions.h"
#include "plugin/YTransportInfo.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 256;
constexpr int32_t kParameters = 16;

YAudioPluginDescriptor GainDescriptor()
{
    YAudioPluginDescriptor d;
    d.m_Name = YString("Modulated gain");
    return d;
}

class ModulatedGain : public YAudioPlugin
{
public:
    // kind: a YLFOMode for every modulator, or kMixed for the kinds in turn.
    static constexpr int32_t kMixed = 5;
    ModulatedGain(int32_t modulators, int32_t kind) : YAudioPlugin(GainDescriptor()), midi(Attach())
    {
        SetHostInterface(&host);
        SetBusCounts(1, 1);
        SetSleepOnSilence(false);
        SetSampleRate(kRate);
        midi.GetModulators().Setup(modulators);
        GetProcessingOptions()->m_ModulationBlockSize = kBlock;
        const YLFOMode kinds[] = {YLFOMode::Shape, YLFOMode::Follower, YLFOMode::Envelope, YLFOMode::Randomizer,
                                  YLFOMode::Pitch};
        for (int32_t i = 0; i < modulators; ++i)
        {
            YLFO& lfo = midi.GetModulators().Get(i);
            for (int32_t t = 0; t < 2; ++t) lfo.AddTarget()->SetTargetIndex((2 * i + t) % kParameters);
            lfo.m_Enabled.SetNormalized(1.0);
            lfo.m_Enabled.NotifyChanged();
            lfo.m_Random.m_EachTargetDifferent = true;
            lfo.SetMode(kind == kMixed ? kinds[i % 5] : YLFOMode(kind));
        }
        midi.GetModulators().UpdateModulatorsActive();
        Setup();
    }
    ~ModulatedGain() override { SetHostInterface(nullptr); }

    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override
    {
        const float g = float(params[0]->GetNormalized());
        for (int32_t k = 0; k < GetProcessingChannelCount(); ++k)
            for (int32_t i = 0; i < count; ++i) outputs[k][i] = inputs[k][i] * g;
    }

    bench::Host host;
    std::vector<std::unique_ptr<YParameterPercent>> params;
    YInstanceMIDI& midi;

private:
    YInstanceMIDI& Attach()
    {
        for (int32_t i = 0; i < kParameters; ++i)
        {
            params.push_back(std::make_unique<YParameterPercent>());
            const YString id = YString::FromCString(("P" + std::to_string(i)).c_str());
            params.back()->Register(this, id, id, YString());
        }
        return YInstanceMIDI::Attach(*this, 0, false);
    }
};

void BM_Modulators(benchmark::State& state)
{
    ModulatedGain instance(int32_t(state.range(0)), int32_t(state.range(1)));
    const std::vector<float> voice = bench::Voice();
    std::vector<float> out0(kBlock), out1(kBlock);
    YTransportInfo transport;
    transport.m_Tempo = 120.0;
    size_t at = 0;
    int64_t blocks = 0;
    for (auto _ : state)
    {
        if (at + kBlock > voice.size()) at = 0;
        float* in[2] = {const_cast<float*>(voice.data() + at), const_cast<float*>(voice.data() + at)};
        float* out[2] = {out0.data(), out1.data()};
        transport.m_MusicalPosition = double(blocks * kBlock) / kRate * 2.0;
        instance.ProcessAudio_Gate(in, out, kBlock, &transport);
        benchmark::DoNotOptimize(out0.data());
        at += kBlock;
        ++blocks;
    }
    state.counters["blocks_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] =
        benchmark::Counter(double(kBlock) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Modulators)
    ->ArgNames({"modulators", "kind"})
    ->Args({0, ModulatedGain::kMixed})
    ->Args({4, ModulatedGain::kMixed})
    ->Args({16, ModulatedGain::kMixed})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({4, 2})
    ->Args({4, 3})
    ->Args({4, 4});
}  // namespace
