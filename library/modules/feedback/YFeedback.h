// The feedback module "Feedback": plays back, delayed, the audio that the engine's slots sent
// into one of its sixteen feedback buses. Placed in a chain whose later slots send back into
// the same bus, it closes a loop through the chain. The returned signal passes "Volume" (a
// square-law level), an optional clip to -1..1, and then the module's own input is added at
// "InputVolume".
//
// The delay is "Delay" in seconds, or with "Synchronization" on half the synchronised period
// times "SyncMul" at the host tempo; either is limited to kLongestSeconds. The rings are sized
// at reset for that longest delay, so that no change of "Delay", sync or tempo allocates on the
// audio thread. Short delays lower the block limit (at most the delay, at most 1024), so the
// whole engine then runs in short blocks.
//
// Threads: registration and ResetProcessing run on the host main thread under the instance's
// locks; ApplyParameterChanges and ProcessBasicPlugin on the host audio thread (no lock, no
// allocation). The feedback records are shared with the engine's other slots, which run one
// after another on the same thread.
#pragma once

#include "dsp/network/YRingDelay.h"
#include "modules/YModuleParameters.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterSwitch.h"
#include "parameters/YTempoSync.h"
#include "plugin/YAudioPlugin.h"

#include <cstdint>
#include <memory>
#include <vector>

// Seconds on a quartic curve, shown as "10 ms (480 samples)" once a sample rate is known.
class YValueTimeSamples : public YValueTime
{
public:
    using YValueTime::YValueTime;
    // The rate the sample count is shown for (null or not above 0: the time alone).
    void SetSampleRate(const double* rate) { m_SampleRate = rate; }
    YString FormatValue() const override;
    YString NormalizedToText(double x) const override;

private:
    YString WithSamples(YString text, double seconds) const;
    const double* m_SampleRate = nullptr;
};

class YParameterTimeSamples : public YParameterDouble
{
public:
    YParameterTimeSamples(double min, double max);
    YValueTimeSamples& TimeSamples() { return static_cast<YValueTimeSamples&>(*m_Value); }
};

// An integer shown one-based: the text is the value plus one, a typed number minus one.
class YParameterIntOneBased : public YParameterInt
{
public:
    YString GetValueText() const override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
};

class YFeedback : public YAudioPlugin
{
public:
    // The top of the "Delay" range and the longest delay of any kind (the rings are sized for it).
    static constexpr double kLongestSeconds = 10.0;
    // The block limit a delay of at least this many samples leaves.
    static constexpr int32_t kLongestBlock = 1024;
    static constexpr int32_t kBusCount = 16;
    static constexpr int32_t kSyncMulMax = 64;

    explicit YFeedback(const YAudioPluginDescriptor& descriptor);
    ~YFeedback() override;

    // The module factory of the engine's registry (an inner instance only).
    static std::unique_ptr<YAudioPlugin> Create(const YAudioPluginDescriptor& descriptor);

    void RegisterParameters() override;
    // Host audio thread: the delay from "Delay" (unless sync is on) and the block limit.
    void ApplyParameterChanges() override;
    // Host audio thread.
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t count) override;
    // Host main thread under the instance's locks: one empty ring per channel with room for the
    // longest delay at the running rate.
    void ResetProcessing() override;
    int32_t GetTailLength() override { return m_DelayLength; }
    int32_t GetSleepTail() override { return m_DelayLength; }

    // The delay in samples for the parameters, the rate and the host tempo (not above 0: none):
    // 1 .. GetLongestLength(rate). Any thread.
    int32_t ComputeDelayLength(double sampleRate, double tempo) const;
    // kLongestSeconds at the rate, in samples (at least 1).
    static int32_t GetLongestLength(double sampleRate);
    int32_t GetDelayLength() const { return m_DelayLength; }
    int32_t GetFirstOwnParameter() const { return m_FirstOwnParameter; }
    const YRingDelay& GetRing(int32_t channel) const { return m_Rings[size_t(channel)]; }
    int32_t GetRingCount() const { return int32_t(m_Rings.size()); }

    // ---- parameters, in registration order ----------------------------------------------------
    YParameterIntOneBased m_Channel;
    YParameterTimeSamples m_Delay;
    YParameterVolumeSquareLaw m_Volume;
    YParameterVolumeSquareLaw m_InputVolume;
    YParameterSwitch m_Clip;
    YTempoSync m_TempoSync;
    YParameterInt m_SyncMul;

private:
    // Stores the length and lowers (or raises) the block limit to min(length, kLongestBlock).
    void SetDelayLength(int32_t length);
    // Takes the pending audio of the chosen bus into the rings and empties the bus; true when
    // audio was taken.
    bool TakeFeedback();
    void ClipOutputs(float** outputs, int32_t channels, int32_t count);

    std::vector<YRingDelay> m_Rings;
    int32_t m_DelayLength = 1024;
    int32_t m_LongestLength = 1;
    double m_TextSampleRate = 0.0;
    int32_t m_FirstOwnParameter = 0;
};
