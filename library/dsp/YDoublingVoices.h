// The signal engine of the stereo doubler: each channel sounds like a second take by being read
// back from a delay whose length sweeps slowly, the left voice towards shorter delays (a little
// sharp), the right voice towards longer delays (a little flat). A sweep restarts at an upward
// zero crossing with a 10 ms crossfade, so the voices never click. Optionally only the band
// above a split frequency is doubled and the rest passes dry.
//
// Threads: Setup and PrepareVoices are set-up (they may allocate); UpdateVoices and Process run
// on the audio thread after a Setup and never allocate, also when the quality changes (the
// voices' rings are sized for the longer interpolator from the start).
#pragma once

#include "dsp/YCrossoverDesign.h"
#include "dsp/YInterpolatingDelay.h"

#include <cstdint>
#include <memory>
#include <vector>

struct YBrisvaneVoice
{
    YInterpolatingDelay delay;
    YCrossoverState split;      // the split filter's memories
    double phase = 0.0;         // w, 0..1
    double previousPhase = 0.0; // c, read while crossfading
    double delayNow = 0.0;      // o, samples
    double depthNow = 0.0;      // u, samples
    float previousOutput = 1.0f;
    float crossfade = 1.0f;     // 1 = done
    // Frees the voice's buffers and zeroes its counters; harmless twice.
    void Release();
};

class YBrisvaneCore
{
public:
    static constexpr int32_t kChannels = 2;
    static constexpr int32_t kPiece = 1024;
    static constexpr double kSplitOff = 20.00001;  // split frequencies at or below turn the split off

    // Settings the module copies in before UpdateVoices.
    double splitFrequency = 0.0;   // Hz
    double range = 0.5;            // 0..1: sweep range R = (0.1 + 0.4 range) Dmax
    double depthSetting = 0.5;     // 0..1
    double depthWidth = 0.0;
    double delaySetting = 0.5;     // 0..1
    double delayWidth = 0.0;
    double detune = 0.0;
    double detuneWidth = 0.0;
    int32_t splitKind = 2;         // the crossover's slope index
    bool quality = false;          // 39-point sinc reads instead of 4-point cubic

    // Stores the rate and the voice count, Dmax = ceil(0.2 rate), then UpdateVoices; sizes the
    // split's design whether it is on or not.
    void Setup(double rate, int32_t voices);
    // The per-voice targets from the settings, and the split.
    void UpdateVoices();
    // Sizes the voices and resets them to the targets.
    void PrepareVoices(std::vector<YBrisvaneVoice>& voices);
    // Exactly two channels; input and output may be the same buffers.
    void Process(std::vector<YBrisvaneVoice>& voices, const float* const* inputs, float* const* outputs,
                 int32_t frames);

    int32_t GetMaxDelay() const { return m_MaxDelay; }
    bool IsSplitOn() const { return m_SplitOn; }
    double GetSpeed(int32_t voice) const { return m_Speed[size_t(voice)]; }
    double GetDelay(int32_t voice) const { return m_Delay[size_t(voice)]; }
    double GetDepth(int32_t voice) const { return m_Depth[size_t(voice)]; }

private:
    void RunVoice(YBrisvaneVoice& v, int32_t index, bool left, const float* feed, float* out, int32_t n);
    double RestartPhase(const YBrisvaneVoice& v, bool left) const;

    double m_Rate = 44100.0;
    int32_t m_VoiceCount = 0;
    std::vector<double> m_Speed, m_Delay, m_Depth;
    float m_CrossfadeStep = 0.0f;
    int32_t m_MaxDelay = 1;
    bool m_SplitOn = false;
    YCrossoverDesign m_Split;
    bool m_VoicesQuality = false;  // the quality the voices were prepared with
};
