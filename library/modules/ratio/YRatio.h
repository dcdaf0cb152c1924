// The "Ratio" module: mixes its main input and its side chain in a set ratio through one of
// eight crossfade laws (YRatioLaws.h); before the mix it sets the volume, stereo position and
// gain of the main input only. The product's delay and reverb paths use two of them as their
// dry/wet mixers. "RatioMB" (YRatioMB) runs one per band.
//
// Threads: registration and set-up on the host's main thread; ProcessBasicPlugin on the host's
// audio thread under the instance's gate, allocating nothing (the per-sample weights of a ratio
// ramp live in fixed chunks on the stack). No lock of its own; the only state kept between
// blocks is each parameter's previous block value, where the next ramp starts.
#pragma once

#include "modules/YModuleParameters.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "plugin/YAudioPlugin.h"

#include <cstdint>
#include <memory>

class YRatio : public YAudioPlugin
{
public:
    explicit YRatio(const YAudioPluginDescriptor& descriptor);
    ~YRatio() override;

    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);

    // Host main thread, before Initialize: offer per-sample modulation of Ratio, Gain, Volume
    // and Panorama; blocks then run the modulated entry.
    void SetParameterModulation(bool on) { m_ParameterModulation = on; }

    void RegisterParameters() override;
    // Host main thread (the pending update before a block): the editor shows the chosen law.
    void ApplyParameterChanges() override { RequestEditorRefresh(); }
    int32_t GetTailLength() override { return 0; }
    // Host main thread (set-up): no glide into the first block.
    void ResetProcessing() override;
    // Host audio thread. Inputs: the main channels (bus 0), then the side chain (bus 1).
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    // Host audio thread: the same with per-sample modulated parameters.
    void ProcessModulatedBlock(float** inputs, float** outputs, int32_t count);

    // The law that the last mix used.
    int32_t GetActiveLaw() const { return m_ActiveLaw; }

    // ---- parameters, in registration order ----------------------------------------------------
    YParameterPercent m_Ratio;
    YParameterDoubleRamped m_Gain;
    YParameterVolumeRamped m_Volume;
    YParameterPanorama m_Panorama;
    YParameterMenu m_Mode;

private:
    // The side chain's channels, or null when none is connected (its first channel is the main
    // input's first).
    float** SideChain(float** inputs) const;
    // outputs = outputs x main weight + side x side weight, by the law, from the ratio c (the
    // previous block's) to b across the block.
    void Mix(float** side, float** outputs, int32_t count, double from, double to);
    int32_t TakeLaw();

    int32_t m_ActiveLaw;
    bool m_ParameterModulation = false;
};
