// The band-pass module "BandPass": a switchable high-pass and a switchable low-pass filter in
// series, each with its cut-off, resonance and a slope from 6 to 120 dB per octave (Butterworth
// cascades of up to ten sections), then an output gain on the filtered signal and a linear
// dry/wet mix. Its settings are its parameters alone.
//
// Thread: the parameters are set up on the host main thread; ApplyParameterChanges, Reset and the
// block process run on the audio thread inside the instance's block gate. The block process
// allocates nothing.
#pragma once

#include "dsp/YDspStorage.h"
#include "modules/eq/YFilterStateArray.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"
#include "plugin/YAudioPlugin.h"

#include <cstdint>
#include <memory>

class YBandPass : public YAudioPlugin
{
public:
    static constexpr int32_t kTailLength = 16384;
    static constexpr int32_t kSlopeCount = 12;
    // A cut-off never exceeds this share of the sample rate.
    static constexpr double kMaxFrequencyShare = 0.499;
    static constexpr double kButterworthQ = 0.7071067811865476;

    using ChannelState = YCascadeStateT<10>;

    // The parameters of one of the two filters.
    struct FilterParameters
    {
        FilterParameters();
        YParameterGroup enable;
        YParameterLogFrequency frequency;
        YParameterDouble q;
        YParameterMenu slope;
    };

    explicit YBandPass(const YAudioPluginDescriptor& descriptor);
    ~YBandPass() override;

    // The module factory of the engine's registry.
    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);

    void RegisterParameters() override;
    // Copies the two switches and designs the cascade of each filter that is on.
    void ApplyParameterChanges() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    int32_t GetTailLength() override { return kTailLength; }
    // Sizes and clears the channel states, and designs for the (new) sample rate.
    void ResetProcessing() override;

    // Designs a cascade for one filter: log10 of the cut-off, rate, resonance and slope item
    // (0 off, 1 6 dB per octave, s >= 2 (s - 1) x 12 dB per octave). exactFirstQ gives the first
    // section of a Butterworth cascade the table's own quality when q lies within 0.001 of the
    // Butterworth value. Any thread; touches only the cascade.
    static void DesignCascade(YFilterCascade& cascade, bool highPass, double logFrequency, double sampleRate, double q,
                              int32_t slope, bool exactFirstQ);

    const YFilterCascade& GetCascade(bool highPass) const { return highPass ? m_HighPassCascade : m_LowPassCascade; }
    const YFilterStateArrayT<ChannelState>& GetStates(bool highPass) const
    {
        return highPass ? m_HighPassStates : m_LowPassStates;
    }

    // ---- parameters, in registration order ----------------------------------------------------
    YParameterPercent m_DryWet;
    YParameterDoubleRamped m_Gain;
    FilterParameters m_HighPass;
    FilterParameters m_LowPass;

private:
    // One filter over the block from source to destination, with its frequency and Q ramps.
    void RunFilter(FilterParameters& parameters, YFilterCascade& cascade, YFilterStateArrayT<ChannelState>& states,
                   bool highPass, float** source, float** destination, int32_t channels, int32_t count);

    bool m_HighPassActive = false;
    bool m_LowPassActive = false;
    YFilterCascade m_HighPassCascade;
    YFilterCascade m_LowPassCascade;
    YFilterStateArrayT<ChannelState> m_HighPassStates;
    YFilterStateArrayT<ChannelState> m_LowPassStates;
};
