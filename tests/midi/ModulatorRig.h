// An instance with n plain parameters and its MIDI layer, at 48 kHz, with modulators: the first
// is switched on and drives parameter 0 through a default link (ValueToMax, Value 0, MaxValue 1),
// so that the target reads 0.5 x + 0.5 of the modulator's value x.
#pragma once

#include "midi/YInstanceMIDI.h"
#include "midi/YLFO.h"
#include "parameters/YParameterDouble.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "plugin/YPluginGlobalOptions.h"
#include "plugin/YTransportInfo.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace modulator_rig
{
constexpr double kRate = 48000.0;

inline YAudioPluginDescriptor RigDescriptor()
{
    YAudioPluginDescriptor d;
    d.m_Name = YString("Modulated");
    return d;
}

class TargetInstance : public YAudioPlugin
{
public:
    explicit TargetInstance(int32_t parameters) : YAudioPlugin(RigDescriptor()), midi(Attach(parameters)) {}

    double Value(int32_t i) const { return params[size_t(i)]->GetNormalized(); }
    // Reader/writer block and processing locks, as inner instances have them.
    void UseReaderWriterLocks() { UseReadWriteLocks(); }

    std::vector<std::unique_ptr<YParameterPercent>> params;
    YInstanceMIDI& midi;

private:
    YInstanceMIDI& Attach(int32_t parameters)
    {
        for (int32_t i = 0; i < parameters; ++i)
        {
            params.push_back(std::make_unique<YParameterPercent>());
            const YString id = YString::FromCString(("P" + std::to_string(i)).c_str());
            params.back()->Register(this, id, id, YString());
        }
        return YInstanceMIDI::Attach(*this, 0, false);
    }
};

struct Rig
{
    // inputs: 0 no audio input, 1 a main input, 2 with a side-chain. oversampling: the menu index
    // (0 none, 1 twice).
    explicit Rig(int32_t modulators = 1, int32_t inputs = 1, int32_t parameters = 3, int32_t oversampling = 0)
        : instance(parameters)
    {
        instance.SetBusCounts(inputs, 1);
        instance.SetSleepOnSilence(false);
        instance.SetSampleRate(kRate);
        instance.SetOversamplingIndex(oversampling);
        instance.midi.GetModulators().Setup(modulators);
        instance.GetProcessingOptions()->m_ModulationBlockSize = 256;
        Target(Lfo(), 0);
        Enable(Lfo());
        in.assign(2, std::vector<float>(8192, 0.0f));
        out = side = in;
    }
    YLFO& Lfo(int32_t i = 0) { return instance.midi.GetModulators().Get(i); }
    void Enable(YLFO& lfo)
    {
        lfo.m_Enabled.SetNormalized(1.0);
        lfo.m_Enabled.NotifyChanged();
    }
    YMultiParameterTarget& Target(YLFO& lfo, int32_t row)
    {
        YMultiParameterTarget& t = *lfo.AddTarget();
        t.SetTargetIndex(row);
        instance.midi.GetModulators().UpdateModulatorsActive();
        return t;
    }
    void Block(int32_t n, const YTransportInfo& transport = {})
    {
        // Main input and side-chain (the instance reads a stereo group per input bus).
        float* ins[4] = {in[0].data(), in[1].data(), side[0].data(), side[1].data()};
        float* outs[2] = {out[0].data(), out[1].data()};
        instance.ProcessAudio_Gate(ins, outs, n, &transport);
    }
    // Blocks of n samples of a sine on both channels of the main input (or of the side-chain).
    void Sine(double amplitude, double frequency, int32_t blocks, int32_t n = 256, bool sideChain = false)
    {
        for (int32_t b = 0; b < blocks; ++b)
        {
            for (auto& channel : sideChain ? side : in)
                for (int32_t i = 0; i < n; ++i)
                    channel[size_t(i)] =
                        float(amplitude * std::sin(2.0 * M_PI * frequency * double(sample + i) / kRate));
            sample += n;
            Block(n);
        }
    }
    double Level(int32_t i = 0) const { return instance.Value(i); }

    TargetInstance instance;
    std::vector<std::vector<float>> in, out, side;
    int64_t sample = 0;
};
}  // namespace modulator_rig
