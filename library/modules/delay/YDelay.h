// The delay "Delay": two taps, each a feedback loop through one delay line per channel (a pair of
// lines while Shuffle runs), with its own time (free or synchronised to the host tempo),
// feedback, gain, panorama, left and right offset (predelay) lines, mode ("Default", "Classic",
// "PingPong"), algorithm ("Tape" glides, "Modern" crossfades), Shuffle, Freeze and Silence; a
// shared band-pass on the input or in the feedback paths, feedback saturation, a dry level and a
// serial or parallel tap order.
//
// Per block and tap the block process prepares the tap (line lengths, ramps, Freeze and Silence
// state) and runs one compiled form of the tap loop, ProcessTap<v>, chosen from nine switches
// (YDelayTapForm.h); the loop template lives in YDelayTapLoop.h, which only the form units and
// the dispatch include.
//
// Threads: construction, RegisterParameters and ResetProcessing on the set-up thread (the reset
// sizes every ring for the longest delay the parameters can reach, so nothing grows later);
// ApplyParameterChanges and ProcessBasicPlugin on the host audio thread, which allocate nothing.
#pragma once

#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterPhase.h"
#include "parameters/YParameterSwitch.h"
#include "parameters/YTempoSync.h"
#include "plugin/YAudioPlugin.h"

#include <cstdint>
#include <memory>

class YDelay : public YAudioPlugin
{
public:
    class TapEngine;  // YDelayTapEngine.h

    static constexpr int32_t kTapCount = 2;
    // The longest tap delay: the top of the "Delay" range. A synchronised length is limited to it.
    static constexpr double kLongestSeconds = 10.0;
    // The offsets' range, -kOffsetSeconds .. kOffsetSeconds.
    static constexpr double kOffsetSeconds = 0.1;
    // Tap order ("DelayMode") and band-pass place ("FilterMode").
    enum TapOrder : int32_t { kParallel = 0, kSerial = 1 };
    enum FilterPlace : int32_t { kInputFilter = 0, kFeedbackFilter = 1 };

    // One tap's parameters, in registration order (tap 2's ids carry the suffix "1").
    class TapParameters
    {
    public:
        TapParameters();
        YParameterTabs m_TapPanel;  // constructed, never registered
        YParameterGroup m_TapSwitch;  // "tap": the tap's on/off
        YParameterVolumeRamped m_Feedback;
        YParameterVolumeRamped m_Gain;
        YParameterPan m_Panorama;
        YParameterTime m_Delay;
        YParameterTime m_LeftOffset;
        YParameterTime m_RightOffset;
        YParameterMenu m_Mode;
        YParameterPercent m_Shuffle;
        YParameterSwitch m_Freeze;
        YParameterSwitch m_Silence;
        YParameterMenu m_Algorithm;
        YParameterSwitch m_SetDelayBySyncSwitch;  // "X": "Set delay by sync"
    };

    // A tap's values for one call of its loop: each a start value and a per-sample step.
    struct TapRamps
    {
        double Panorama = 0.0;
        double PanoramaStep = 0.0;
        double GainSquared = 0.0;
        double GainSquaredStep = 0.0;
        double SaturationValue = 0.0;
        double SaturationStep = 0.0;
        double FeedbackSquared = 0.0;
        double FeedbackSquaredStep = 0.0;
    };

    // One compiled form of the tap loop.
    using TapLoop = void (*)(YDelay& module, const TapRamps& ramps, TapEngine& engine, int32_t tap,
                             float* const* inputs, float* const* outputs, int32_t start, int32_t count);

    explicit YDelay(const YAudioPluginDescriptor& descriptor);
    ~YDelay() override;

    // The module factory of the engine's registry.
    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);

    // ---- parameters (YDelayParameters.cpp) -------------------------------------------------------
    void RegisterParameters() override;
    // Host audio thread: offset-line lengths, tap switches and band-pass designs.
    void ApplyParameterChanges() override;
    void Store(const YStoreContext& context) override;
    // The action of tap t's "Set delay by sync": copies the tap's line length into its "delay"
    // (a shuffled tap: half its pair of lines), limited to 0 .. kLongestSeconds. Runs on the thread
    // that runs the switch's queued GUI update (the editor's), under the processing lock.
    void SetDelayBySync(int32_t tap);
    // Before initialisation: whether the parameters get modulation blocks (then the modulated
    // process, not the parameter application, sets the offset lines and band-pass sections).
    void SetParameterModulation(bool on) { m_ParameterModulation = on; }

    // ---- processing (YDelay.cpp, YDelayProcess.cpp) -------------------------------------------------
    // Host audio thread: the block process. Inputs and outputs are different buffers.
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    // Set-up thread, under the instance's locks: the engine for the channels and rate.
    void ResetProcessing() override;
    // Samples after which silent input leaves silent output: both taps' lines, twice, plus 8.
    int32_t GetSleepTail() override;

    // The tap's delay in samples for the block: half the sync period when synchronised (and that
    // is at least 2 samples), else the "delay" time; 1 .. GetLongestLength(). Any thread.
    int32_t GetTapLength(int32_t tap, double sampleRate, double tempo) const;
    // kLongestSeconds at the rate, in samples (at least 1).
    static int32_t GetLongestLength(double sampleRate);

    // The form of the tap loop for a variant number v (YDelayTapForm.h; the eight shared Classic
    // variants answer their Default twin), null outside 0 .. 1151. Any thread.
    static TapLoop GetTapLoop(int32_t v);
    // Form v of the tap loop (defined in YDelayTapLoop.h, compiled in the form units). Host audio
    // thread: runs tap `tap` over samples start .. start + count - 1, adding its wet signal to the
    // outputs (inputs may be the outputs) and advancing its lines; allocates nothing.
    template <int32_t V>
    static void ProcessTap(YDelay& module, const TapRamps& ramps, TapEngine& engine, int32_t tap,
                           float* const* inputs, float* const* outputs, int32_t start, int32_t count);

    TapEngine& GetEngine() { return *m_Engine; }
    int32_t GetFirstOwnParameter() const { return m_FirstOwnParameter; }

    // ---- parameters, in construction order -------------------------------------------------------
    YParameterMenu m_DelayMode;
    YParameterMenu m_FilterMode;
    YParameterVolumeRamped m_Dry;
    YParameterFrequencyMinTextLog m_MinFrequency;
    YParameterFrequencyMaxTextLog m_MaxFrequency;
    YParameterPercent m_Resonance;
    YParameterPercent m_Saturation;
    TapParameters m_Taps[kTapCount];
    YTempoSync m_TapSync[kTapCount];

private:
    // One block of at most the scratch length prepared at reset (any length when it is 0 or less).
    void ProcessBlock(float** inputs, float** outputs, int32_t count);

    // Registration of one tap's parameters and of its synchronisation panel.
    void RegisterTap(int32_t tap);
    void RegisterTapSync(int32_t tap);
    // The GUI update of a "Set delay by sync" switch: runs the action while the switch is on.
    void OnSetDelayBySyncUpdate(const YEventValue& args);

    std::unique_ptr<TapEngine> m_Engine;
    int32_t m_FirstOwnParameter = 0;
    bool m_ParameterModulation = false;
};
