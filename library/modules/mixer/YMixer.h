// The "Mixer" module: combines the routing buffers that its slot selects ("MaskIn"), one input
// after another. Every input has mute, solo, volume (a square-law level), gain and panorama;
// every input after the first also chooses how it joins the mix of the inputs before it:
// summed ("Mix"), or merged through a signal merger (YSignalMerger) by one of seven modes with
// its own "DryWet" and "Depth". Soloing any input silences every input whose solo is off; a
// muted input stays silent even when soloed.
//
// One panel of parameters is registered per routing buffer of the engine (six in the product),
// so the slot's selection may grow without new parameters, and a merger exists for every one of
// them from the reset on: an input the engine opens later (without a reset) merges at once.
//
// Threads: registration and ResetProcessing on the host main thread under the instance's locks
// (mergers and the scratch for the longest piece are sized there); ProcessBasicPlugin on the
// host audio thread under the instance's gate, allocating nothing (a change of merge mode only
// resets the merger's state). No parameter asks for a parameter pass: all are read per block.
#pragma once

#include "dsp/YAlignedArrayT.h"
#include "modules/YModuleParameters.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"
#include "parameters/YValueDryWet.h"
#include "plugin/YAudioPlugin.h"

#include <cstdint>
#include <memory>
#include <vector>

class YSignalMerger;

class YMixer : public YAudioPlugin
{
public:
    // Inputs registered when the module runs outside an engine.
    static constexpr int32_t kDefaultInputCount = 6;
    static constexpr double kVolumeMax = 2.0;
    static constexpr double kGainRange = 48.0;
    static constexpr int32_t kModeCount = 8;
    static const char* const kModeNames[kModeCount];

    // The settings of one input (numbered from 1 in ids and names).
    struct Input
    {
        YParameterGroup panel;
        YParameterSwitch mute;
        YParameterSwitch solo;
        YParameterVolumeSquareLaw volume{0.0, 1.0};       // the block process's
        YParameterVolumeRamped modulatedVolume{0.0, 1.0};  // the modulated entry's
        YParameterDoubleRamped gain;
        YParameterPanorama panorama;
        YParameterDryWet dryWet;
        YParameterPercent depth;
        YParameterMenu mode;
    };

    explicit YMixer(const YAudioPluginDescriptor& descriptor);
    ~YMixer() override;

    // The module factory of the engine's registry (an inner instance only).
    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);

    // Host main thread, before Initialize: offer per-sample modulation of every input's volume,
    // gain and panorama; the inputs then have no merge modes (they are summed).
    void SetParameterModulation(bool on) { m_ParameterModulation = on; }

    void RegisterParameters() override;
    // Host audio thread. Input N's channels start at (N - 1) x the channel stride.
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    // Host main thread under the instance's locks: one merger per registered input, set to
    // "Mix", and the scratch for the longest piece.
    void ResetProcessing() override;
    int32_t GetTailLength() override { return 0; }

    int32_t GetInputCount() const { return int32_t(m_Inputs.size()); }
    Input& GetInput(int32_t number) { return *m_Inputs[size_t(number - 1)]; }
    int32_t GetMergerCount() const { return int32_t(m_Mergers.size()); }
    // The merger of input `number` (2 and up).
    const YSignalMerger& GetMerger(int32_t number) const { return *m_Mergers[size_t(number - 1)]; }

private:
    void RegisterInput(int32_t number);
    // The inputs the engine passes this block, at most the registered ones.
    int32_t ActiveInputCount() const;
    bool IsHeard(const Input& input, bool soloing) const;
    // The channel pointers of one piece from sample `at`: the scratch, the input and the mix.
    struct Piece
    {
        float** scratch;
        float** source;
        float** output;
    };
    Piece TakePiece(float** source, float** outputs, int32_t at, int32_t channels);
    // Input `number` (2 and up) joins the mix in outputs, in pieces of the scratch's length.
    void JoinInput(int32_t number, float** source, float** outputs, int32_t count);
    void MergeInput(int32_t number, float** source, float** outputs, int32_t count);

    std::vector<std::unique_ptr<Input>> m_Inputs;
    std::vector<std::unique_ptr<YSignalMerger>> m_Mergers;
    YAlignedArrayT<float> m_Scratch;
    std::vector<float*> m_ScratchChannels;
    int32_t m_ScratchLength = 0;
    bool m_ParameterModulation = false;
};
