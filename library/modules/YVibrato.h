// The vibrato module "Vibrato": every channel runs through a short delay line whose delay the LFO
// of the modulation base sweeps, bending the pitch up and down; an optional tremolo scales the
// level by the same shape, the channels can run at different LFO phases ("Width"), and "Simulate
// realistic shapes" integrates the LFO shape so that the pitch, not the delay, follows it.
//
// The delay behind the input is m - floor(m / 2) + (1 - v) D samples for the LFO value v and the
// depth D in samples: 3 + (1 - v) D with the cubic read, 20 + (1 - v) D with the 37-tap sinc read
// that the instance's "Sinc" option picks (then reported as latency). A depth change glides at
// 0.01 samples per sample, so the delay never jumps.
//
// Threads: parameters and Store on the host main thread; ResetProcessing on the set-up thread
// under the block lock (it sizes the delay lines); the process entries on the host audio thread,
// allocation-free.
#pragma once

#include "dsp/YOwnedArrayT.h"
#include "modules/YModulatedDelayLine.h"
#include "modules/YModulationPluginBase.h"
#include "parameters/YParameterPhase.h"
#include "parameters/YParameterSwitch.h"

#include <cstdint>
#include <memory>
#include <vector>

// The state of one run of the vibrato: the LFO, the channels' delay lines and the depth glide.
struct YVibratoVoice : YModulationEffectVoice
{
    // The depth glide in samples (current 0: not started since the last reset).
    struct Glide
    {
        double current = 0.0;
        double target = 0.0;
        double step = 0.0;
        double lastTarget = 0.0;
    };

    YOwnedArrayT<YModulatedDelayLine> lines;
    Glide glide;

    // Set-up: LFO at rest, one line per channel for a depth range of `span` samples (new lines
    // empty, dropped lines freed), glide at rest.
    void Reset(int32_t channels, double sampleRate, int32_t span, bool highQuality);
};

class YVibrato : public YModulationPluginBase
{
public:
    // The most a depth glide moves per sample.
    static constexpr double kGlideStep = 0.01;
    // The delay span outside the fixed-product mode (200 samples at 44100 Hz), and in it.
    static constexpr double kSpanShare = 0.0045351473922902496;
    static constexpr double kFixedProductSpanSeconds = 0.01;
    static constexpr int32_t kSincLatency = 20;
    // Option byte 0 bits the vibrato reads: the fixed-product mode (the base's registration sets
    // it on instances that are not plain chain modules; inner instances take it from their outer),
    // and the second product option (time depth on a square curve).
    static constexpr uint8_t kFixedProductOption = 0x80;
    static constexpr uint8_t kSecondProductOption = 0x20;

    explicit YVibrato(const YAudioPluginDescriptor& descriptor);
    ~YVibrato() override;

    // The module factory of the engine's registry.
    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);

    void RegisterParameters() override;
    void ResetProcessing() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    int32_t GetLatency() override { return IsHighQuality() ? kSincLatency : 0; }
    int32_t GetTailLength() override;

    // The per-voice entry: one run of the vibrato on a voice state of its own (made and reset
    // through InitVoiceState), with the tremolo always applied. Audio thread.
    void ProcessVoice(YVibratoVoice& voice, float** inputs, float** outputs, int32_t count);
    // Set-up: resets a voice state for the current rate and channels and sets its start phase.
    void InitVoiceState(YVibratoVoice& voice);

    YModulationEffectVoice& GetModuleVoiceState() override { return m_Voice; }
    YVibratoVoice& GetVoice() { return m_Voice; }
    void OnModeChanged() override { m_RealisticRebuild = true; }

    bool IsFixedProductMode() const { return m_FixedProduct; }
    bool IsHighQuality();
    int32_t GetSpan() const { return m_Span; }
    // The depth in samples this block's parameters ask for (at least 1).
    double GetDepthSamples();
    YSignalGenerator& GetRealisticGenerator() { return m_Realistic; }
    int32_t GetRealisticRebuildCount() const { return m_RealisticRebuilds; }

    // ---- parameters ----------------------------------------------------------------------------
    YParameterTimePower m_DepthTime;
    YParameterPercent m_DepthPercent;
    YParameterPhase m_Width;
    YParameterPercent m_Tremolo;
    YParameterPhase m_TremoloPhase;
    YParameterSwitch m_TremoloInvert;
    YParameterSwitch m_ClassicMode;

private:
    struct BlockRamps;
    // The shared block run of both entries.
    void Run(YVibratoVoice& voice, float** inputs, float** outputs, int32_t count, bool alwaysTremolo);
    template <bool Gliding, bool Tremolo>
    void RunChannel(YVibratoVoice& voice, int32_t channel, const float* input, float* output, int32_t count,
                    double startPhase, const BlockRamps& ramps, float* lfo);
    // Picks the active generator; rebuilds the realistic table when asked.
    void SelectActiveGenerator();
    void RebuildRealisticTable();
    void OnClassicModeChanged(const YEventValue&) { OnModeChanged(); }

    YSignalGenerator m_Realistic;
    int32_t m_Span = 0;
    bool m_RealisticRebuild = true;
    bool m_FixedProduct = false;
    int32_t m_RealisticRebuilds = 0;
    double m_TremoloPrevious = 0.0;
    double m_TremoloPhasePrevious = 0.0;
    YVibratoVoice m_Voice;
};
