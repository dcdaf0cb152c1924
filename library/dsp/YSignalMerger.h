// Combines one input of the mixer with the signal accumulated from the inputs before it (the
// carrier), by the input's merge mode, and mixes the combination into the carrier by an amount.
//
// Modes ("P_SignalMergerMode"): 0 "Mix" (the input itself), 1 "Frequency modulation" (the
// carrier through a delay modulated by the input), 2 "Frequency modulation (abs)" (by the
// input's magnitude), 3 "Ring modulation" (product), 4 "Frequency shift" (single-sideband
// product: the sum frequencies only), 5 "Maximization" (per-sample maximum), 6 "Convolution"
// (windowed sum of |input| x carrier), 7 "Sync" (the input re-timed to the carrier's cycles).
//
// Amount law (MixInto): 0 leaves the carrier, 1 adds, 2 replaces, -1 subtracts; in between the
// carrier is scaled by min(2 - |c|, 1) and the source added times clamp(c, -1, 1).
//
// Threads: Setup on the thread that resets the mixer (it allocates only when the channel count,
// rate, maximum delay or quality changes: every mode's state is sized then, so a change of mode
// alone allocates nothing); Process and MixInto on the audio thread, never allocating.
#pragma once

#include "dsp/YDelayBuffer.h"
#include "dsp/YDspStorage.h"
#include "dsp/YInterpolatingDelay.h"

#include <cstdint>
#include <memory>

class YSignalMerger
{
public:
    enum Mode : int32_t
    {
        kMix = 0,
        kFrequencyModulation = 1,
        kFrequencyModulationAbs = 2,
        kRingModulation = 3,
        kFrequencyShift = 4,
        kMaximization = 5,
        kConvolution = 6,
        kSync = 7,
    };
    static constexpr int32_t kPiece = 1024;
    // The largest depth the convolution window is sized for (a window of 4.5 ms).
    static constexpr double kMaxConvolutionDepth = 1.0;

    YSignalMerger();
    ~YSignalMerger();
    YSignalMerger(const YSignalMerger&) = delete;
    YSignalMerger& operator=(const YSignalMerger&) = delete;

    // maxDelay D in samples (the mixer passes ceil(rate / 100), 10 ms).
    void Setup(int32_t channels, double rate, int32_t mode, int32_t maxDelay, bool highQuality);
    // Setup with the settings kept and another mode: the mode's state is cleared, nothing is
    // allocated (audio thread).
    void SetMode(int32_t mode) { Setup(m_Channels, m_Rate, mode, m_MaxDelay, m_Quality); }

    // Combines the inputs with the carriers and mixes the result into the carriers in place.
    // Amount and depth advance by their steps per sample when ramped.
    void Process(const float* const* inputs, float* const* carriers, int32_t frames, double amount, double amountStep,
                 bool amountRamped, double depth, double depthStep, bool depthRamped);

    // Source into destination (from `offset` on) by the amount law, per channel.
    void MixInto(const float* const* sources, float* const* destinations, int32_t frames, int32_t offset,
                 double amount, bool ramped, double step) const;

    int32_t GetMode() const { return m_Mode; }
    int32_t GetChannelCount() const { return m_Channels; }
    // The window length of the convolution mode for a depth.
    int32_t ConvolutionLength(double depth) const;

private:
    struct Channel;
    void ResetModeState();
    void Combine(Channel& ch, const float* input, const float* carrier, float* work, int32_t n, double depth,
                 double depthStep, bool depthRamped);
    void FrequencyShift(Channel& ch, const float* input, const float* carrier, float* work, int32_t n);
    void Convolve(Channel& ch, const float* input, const float* carrier, float* work, int32_t n, double depth);
    void Sync(Channel& ch, const float* input, const float* carrier, float* work, int32_t n);

    bool m_Quality = false;
    int32_t m_Channels = 0;
    double m_Rate = 0.0;
    int32_t m_MaxDelay = 0;
    int32_t m_Mode = kMix;
    bool m_Sized = false;
    YFilterCascade8 m_Network;
    std::unique_ptr<Channel[]> m_State;
};
