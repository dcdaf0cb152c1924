// The tap delay "DelayTap": delays every channel by one common length in whole samples, after a
// volume, an input gain and (on stereo material) a panorama with a selectable law. No feedback,
// no dry path: the output is the delayed, gained and panned input. The length is the sum of a
// time, a musical length synchronised to the host tempo and a number of samples (optionally
// converted to the running rate), minus a time and a number of samples, limited to
// kLongestSeconds. A change of length glides ("Tape") or crossfades over 50 ms ("Modern").
//
// The rings are sized when the module resets, for kLongestSeconds at the running rate, so that
// no length the parameters can reach allocates on the audio thread.
#pragma once

#include "dsp/YFractionalDelayLine.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterPhase.h"
#include "parameters/YParameterSwitch.h"
#include "plugin/YAudioPlugin.h"

#include <cstdint>
#include <memory>

class YDelayTap : public YAudioPlugin
{
public:
    // The longest total delay: the top of the "Delay" range. Longer sums are limited to it.
    static constexpr double kLongestSeconds = 10.0;
    // The crossfade of the "Modern" algorithm.
    static constexpr double kFadeSeconds = 0.05;
    // Item counts of the menus.
    static constexpr int32_t kSyncItemCount = 40;
    static constexpr int32_t kConvertItemCount = 5;
    enum Algorithm : int32_t { kTape = 0, kModern = 1 };
    enum Convert : int32_t
    {
        kConvertOff = 0,
        kFrom44100 = 1,
        kFrom48000 = 2,
        kFrom48000PowerDown = 3,
        kFrom48000PowerUp = 4,
    };

    // The per-channel lines of one processing context.
    class LineState
    {
    public:
        // Set-up thread: one line per channel, each emptied, with the 50 ms crossfade and room for
        // `longest` samples; surplus lines release their rings.
        void Prepare(int32_t channels, double sampleRate, int32_t longest);
        // Audio thread: every channel delayed by `length` samples, gliding or crossfading.
        void Process(float** channels, int32_t channelCount, int32_t count, int32_t length, bool modern);
        YDelayLineArray& GetLines() { return m_Lines; }

    private:
        YDelayLineArray m_Lines;
    };

    explicit YDelayTap(const YAudioPluginDescriptor& descriptor);
    ~YDelayTap() override;

    // The module factory of the engine's registry.
    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);

    void RegisterParameters() override;
    // Host audio thread.
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    // Set-up, under the instance's locks: the lines for the channels and rate.
    void ResetProcessing() override;

    // The total length in samples for the parameters, the rate and the host tempo (a tempo that
    // is not positive and finite leaves the musical part out): 0 .. GetLongestLength(). Any thread.
    int32_t GetDelaySamples(double sampleRate, double tempo) const;
    // kLongestSeconds at the rate, in samples.
    static int32_t GetLongestLength(double sampleRate);
    // The note length of a "Sync" item in whole notes (0 for "Off" or an unknown item).
    static double GetSyncNotes(int32_t item);

    int32_t GetFirstOwnParameter() const { return m_FirstOwnParameter; }
    LineState& GetLineState() { return m_State; }

    // ---- parameters, in registration order ----------------------------------------------------
    YParameterGroup m_BasicPanel;
    YParameterVolumeRamped m_Volume;
    YParameterDoubleRamped m_Gain;
    YParameterPan m_Panorama;
    YParameterDoubleRamped m_PanoramaLaw;
    YParameterMenu m_Algorithm;
    YParameterGroup m_MusicalDelayPanel;
    YParameterTime m_Delay;
    YParameterTime m_DelaySub;
    YParameterMenu m_DelaySync;
    YParameterInt m_SyncMul;
    YParameterGroup m_ScientificDelayPanel;
    YParameterInt m_DelaySamples;
    YParameterInt m_DelaySamplesSub;
    YParameterMenu m_DelaySamplesConvert;

private:
    LineState m_State;
    int32_t m_FirstOwnParameter = 0;
};

// The 40 items of a musical-length menu ("Off", then "1/128 T" .. "32 D").
const char* const* YDelaySyncItems();
