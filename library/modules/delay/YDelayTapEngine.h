// The delay's processing record: per tap the delay lines of every channel (main and shuffle), the
// two offset lines, the Freeze and Silence state and the feedback-path states; for both taps the
// band-pass designs with their flags and states, and the feedback saturator.
//
// Rings: Reset reserves every line for the longest length the parameters can reach (main and
// shuffle lines: the longest Shuffle share of twice the longest delay; offset lines: both offsets
// at their ends), so that no length change, Shuffle change, Algorithm change or Modern
// end-of-crossfade allocates on the audio thread.
//
// Threads: construction and Reset on the set-up thread (the owner's reset, under its locks);
// SetTapLineLengths, SetOffsetLineLengths and the tap loop on the host audio thread, which
// allocate nothing.
#pragma once

#include "dsp/YAlignedArrayT.h"
#include "dsp/YFractionalDelayLine.h"
#include "dsp/YWaveshaper.h"
#include "modules/delay/YDelay.h"
#include "simd/YBiquadDesign.h"

#include <cstdint>
#include <vector>

class YDelay::TapEngine
{
public:
    // Shuffle at or above this magnitude runs the shuffle lines.
    static constexpr double kShuffleThreshold = 1e-5;
    // The Modern crossfade, in seconds.
    static constexpr double kFadeSeconds = 0.05;

    // One tap's lines and per-tap state. Index with the tap (0 or 1).
    struct Tap
    {
        bool m_TapOn = false;       // the tap's switch as the last parameter application saw it
        bool m_ShuffleOn = false;   // the shuffle lines run (this block)
        YDelayLineArray m_MainLines;     // one per channel
        YDelayLineArray m_ShuffleLines;  // one per channel
        YFractionalDelayLine m_LeftOffsetLine;   // stereo only; in use with a length of 1 or more
        YFractionalDelayLine m_RightOffsetLine;
        // Feedback-path band-pass states of the main and the shuffle lines, one per channel.
        std::vector<YBiquadState> m_HighPassState;
        std::vector<YBiquadState> m_LowPassState;
        std::vector<YBiquadState> m_ShuffleHighPassState;
        std::vector<YBiquadState> m_ShuffleLowPassState;
        bool m_FreezeFading = false;     // the Freeze crossfade is in force
        bool m_SilencePrevious = false;  // the Silence switch as the previous block saw it
        float m_FreezeLevel = 0.0f;      // 0..1, stepped by the Freeze forms of the loop
        float m_FreezeStep = 0.0f;       // +-100 / fs per sample
        // Saturator states of the shuffle and the main lines, one per channel.
        std::vector<YShaperChannelState> m_ShuffleSaturatorState;
        std::vector<YShaperChannelState> m_SaturatorState;
    };

    TapEngine();
    TapEngine(const TapEngine&) = delete;
    TapEngine& operator=(const TapEngine&) = delete;
    ~TapEngine();

    // Set-up thread: lines and states for the module's channels and rate, every line emptied and
    // reserved for the longest length, Freeze fading and Silence memory cleared (FreezeLevel and
    // FreezeStep keep their values), the saturator's tanh curve.
    void Reset(const YDelay& module);

    // ---- host audio thread ------------------------------------------------------------------------
    // The tap's main (and while Shuffle runs, shuffle) lines of every channel set to the tap
    // length (Shuffle splits twice the length between the pair), through the crossfading
    // operations for Modern (any algorithm value but 0) or the gliding ones for Tape; every
    // length at least 1. Sets the tap's ShuffleOn.
    void SetTapLineLengths(const YDelay& module, int32_t algorithm, int32_t tap, int32_t length);
    // Both taps: the switch copied into TapOn, the lines of a tap that is off emptied, and with
    // exactly 2 channels the offset lines set from "LeftOffset" and "RightOffset".
    void SetOffsetLineLengths(const YDelay& module);

    // The main-line share of a Shuffle pair for a Shuffle value s (-2..2).
    static double ShuffleSplit(double s);
    // The pair's main and shuffle lengths for a tap length and Shuffle value (each at least 1).
    static void ShuffleLengths(int32_t length, double shuffle, int32_t& mainLength, int32_t& shuffleLength);
    // The offset lines' lengths in samples for offsets in seconds at a rate.
    static void OffsetLengths(double left, double right, double sampleRate, int32_t& leftLength,
                              int32_t& rightLength);
    // The channels the taps process: the module's channels in use, as far as the lines reach.
    int32_t ChannelsOf(const YDelay& module) const;

    Tap m_Taps[kTapCount];
    YBiquadDesign m_HighPass;  // designed at "MinFrequency"
    YBiquadDesign m_LowPass;   // designed at "MaxFrequency"
    bool m_HighPassOn = false;
    bool m_LowPassOn = false;
    bool m_FeedbackFilter = false;  // false: the sections filter the input before the taps
    std::vector<YBiquadState> m_InputHighPassState;
    std::vector<YBiquadState> m_InputLowPassState;
    YWaveshaper m_Saturator;
    // Set-up buffers the block process takes its scratch from: a channel pointer per channel and,
    // for the input filter, a block of the largest block length per channel.
    std::vector<float*> m_TapInputs;
    std::vector<float*> m_PieceInputs;
    std::vector<float*> m_PieceOutputs;
    YAlignedArrayT<float> m_FilterScratch;
    int32_t m_FilterScratchLength = 0;
};
