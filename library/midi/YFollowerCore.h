// The analysis core of the modulator kinds that follow an audio signal (follower, envelope, pitch):
// the detector block (side-chain band-pass with one filter state per channel, the dynamics core's
// level detector with a mono state, a work buffer), the detector settings it was last given, a
// transient detector and the delay line of the detected level.
//
// The audio thread works through a block in chunks of kChunk samples, so that every buffer is made
// at set-up for a chunk and nothing grows while blocks run. The level detector's windows and the
// delay line get room at set-up for the settings then in force (the RMS window for its whole range);
// a longer hold or delay set later is limited to that room until the editor side (YLFO::ProcessUpdate)
// or the next set-up makes a core with room for it.
//
// Threads: made, set up and destroyed on the set-up or editor thread (YLFO::Setup, PrepareAnalysis,
// YLFO::SetMode); the Run and Apply operations on the audio thread, allocating nothing.
#pragma once

#include "dsp/YDelayBuffer.h"
#include "dsp/YLevelDetector.h"
#include "dsp/YTransientDetector.h"
#include "midi/YModulatorDetector.h"

#include <cstdint>
#include <vector>

class YFollowerCore
{
public:
    static constexpr int32_t kChunk = 512;
    // The longest RMS window a follower or envelope detector offers, in seconds.
    static constexpr double kMaxRMSSeconds = 1.0;

    // What the detector smooths with (seconds).
    struct DetectorSettings
    {
        double m_Attack = 0.01, m_Release = 0.1, m_RMSLength = 0.01, m_Hold = 0.0;
        int32_t m_ReleaseTimeMode = 0;
    };

    YFollowerCore();
    YFollowerCore(const YFollowerCore&) = delete;
    YFollowerCore& operator=(const YFollowerCore&) = delete;

    // Set-up thread: prepares the core for a rate and a channel count, with room for a hold and a
    // delay of these many seconds.
    void Setup(double rate, int32_t channelCount, double holdRoom, double delayRoom);
    // Whether set-up gave the core room for a hold and a delay of these many seconds at the rate
    // and channel count (the editor re-prepares when a longer value was set).
    bool Fits(double rate, int32_t channelCount, double hold, double delay) const;

    // ---- audio thread ---------------------------------------------------------------------------
    // Re-tunes the band-pass when a corner or the quality moved by 1e-10 or more.
    void SetBandPass(double minimum, double maximum, double q);
    bool IsBandPassActive() const;
    // The detector's smoothing and the delay of the detected level (seconds).
    void ApplyDetector(const DetectorSettings& settings, double delaySeconds);
    // Channel k's n samples (n <= kChunk) through its band-pass state into the core's own buffer.
    const float* FilterChannel(int32_t k, const float* source, int32_t n);
    // Smooths the n power values of the work buffer into levels in place, then delays them.
    void DetectAndDelay(int32_t n);

    int32_t GetChannelCount() const { return m_Detector.GetChannelCount(); }
    double GetSampleRate() const { return m_Rate; }
    float* Work() { return m_Detector.m_Work.data; }
    float* Scratch() { return m_Scratch.data(); }
    YTransientDetector& Transient() { return m_Transient; }
    // What the modulator's stored settings keep of the core (set-up or store thread): the level
    // detector record (its modes and options; the smoothing times follow the modulator's
    // parameters), the side-chain filter, and the dynamics core with its custom shapes.
    YLevelDetector& LevelDetector() { return m_Settings; }
    YSideChainFilter& SideChainFilter() { return m_Detector.m_SideChain; }
    YDynamicsCore& Dynamics() { return m_Detector.m_Core; }
    const YDelayBuffer& Delay() const { return m_Delay; }

private:
    YModulatorDetector m_Detector;
    YLevelDetector m_Settings;
    YTransientDetector m_Transient;
    YDelayBuffer m_Delay;
    std::vector<float> m_Filtered;  // one chunk per channel
    std::vector<float> m_Scratch;   // one chunk
    double m_Rate = 0.0;
    double m_BandMin = 20.0, m_BandMax = 20000.0, m_BandQ = 0.7071067811865476;
    int32_t m_HoldRoom = 0;
};
