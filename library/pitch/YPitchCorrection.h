// The processing core of the pitch-correction module: one corrector per channel, a quantizer
// shared by all of them, and the block process with its mid/side path.
//
// Per frame the first channel's corrector detects the pitch, asks the quantizer for the corrected
// note and publishes the ratio (frameRatio); every corrector then shifts its own spectrum by that
// ratio times its channel's detune factor, on top of its analysed spectrum scaled by the dry
// gain, so that dry and wet stay aligned. The output is delayed by the correctors' frame size.
//
// Threads: Reset runs on the thread that sets the owner up and changes every size under the lock
// it is handed; Process runs on the audio thread, allocates nothing and takes no lock. The
// settings below are written by the owner once per block (or by the editor) and read without a
// lock.
#pragma once

#include "pitch/YPitchQuantizer.h"
#include "pitch/YPitchShifter.h"

#include <cstdint>
#include <memory>
#include <vector>

class YLockable;

class YPitchCorrection
{
public:
    // The per-channel pitch shifter.
    class Corrector : public YPitchShifterBase
    {
    public:
        Corrector();
        ~Corrector() override;

        void ModifySpectrum(int n, float* spectrum) override;
        void ShiftSpectrum(float* spectrum) override;

        YPitchCorrection* owner = nullptr;  // not owned
        double keepAmount = 0.0;             // KeepFormants of the current frame
        double formantScale = 1.0;           // 2^(-FormantShift / 12), or 1
        int channelIndex = 0;
        double pitchFactor = 1.0;            // the channel's detune factor
    };

    // Frames longer than this are never used, whatever the rate.
    static constexpr int kMaxFrameSize = 4096;
    // Work arrays of the block process live on the stack in pieces of this many samples.
    static constexpr int kPieceLength = 1024;

    YPitchCorrection();
    ~YPitchCorrection();
    YPitchCorrection(const YPitchCorrection&) = delete;
    YPitchCorrection& operator=(const YPitchCorrection&) = delete;

    // The frame size for a rate: the power of two nearest to 21.33 ms (a tie takes the smaller),
    // at most kMaxFrameSize. 1024 at 44.1 and 48 kHz.
    static int FrameSizeForRate(double sampleRate);

    // ---- set-up (not the audio thread) ------------------------------------------------------
    // Makes or destroys correctors until there are `count`; with shrink, fewer correctors also
    // free their slots.
    void ResizeCorrectors(int count, bool shrink);
    // Drops the phase states beyond `count` (destroying them unless keep).
    void TruncatePhaseStates(int count, bool keep);
    // Rebuilds everything for `channels` channels at `sampleRate`: corrector count, frame size,
    // buffers, phases and pitch start over; the quantizer keeps its target and glide. Sizes
    // change while `blockLock` is held (null: no lock).
    void Reset(int channels, double sampleRate, YLockable* blockLock);
    // The analysis set-up and the phase-state sizes of every channel, under the lock.
    void SetupCorrectors(YLockable* blockLock);

    // ---- per block (audio thread) ---------------------------------------------------------
    // The per-channel detune factors from Detune and Width (cents).
    void ApplyChannelFactors(double detuneCents, double widthCents);
    // x = DryWet in 0..2: 0 dry only, 1 both at full level, 2 wet only.
    void SetMix(double x);
    // Speed and depth of the quantizer (its rates follow a change of 1e-10 or more).
    void SetSpeedAndDepth(double speed, double depth);
    // The detector settings of every corrector: frequency range (Hz), stabilization (s),
    // threshold as a linear level, mode.
    void SetDetector(double minFrequency, double maxFrequency, double stabilization, double threshold, int mode);
    // One block: channel k of inputs into channel k of outputs (inputs may be the outputs, or
    // null entries for silence). Two channels without width run as mid and side.
    void Process(const float* const* inputs, float* const* outputs, int channels, int n);

    // The latency in samples: the first corrector's frame size, 0 without correctors.
    int GetLatency() const;
    int GetCorrectorCount() const { return int(m_Correctors.size()); }
    Corrector& GetCorrector(int i) { return *m_Correctors[size_t(i)]; }
    int GetPhaseStateCount() const { return int(m_PhaseStates.size()); }
    YSpectrumBuffer& GetPhaseState(int i) { return *m_PhaseStates[size_t(i)]; }
    double GetWidth() const { return m_Width; }

    // ---- settings the correctors read per frame ---------------------------------------------
    double baseFrequency = 440.0;  // Hz at note 69
    double keepFormants = 1.0;
    double formantShift = 0.0;     // semitones
    // The variant outputs only the shifted voice; its owner adds the undelayed input.
    bool variantFlag = false;
    double dryGain = 0.0;
    double wetGain = 1.0;

    // ---- state ------------------------------------------------------------------------------
    YPitchQuantizer quantizer;
    double frameRatio = 1.0;  // the ratio of the first channel's last frame
    double displayInputNote = 48.0;
    double displayOutputNote = 48.0;
    int displayTargetNote = 48;

private:

    std::vector<std::unique_ptr<Corrector>> m_Correctors;
    std::vector<std::unique_ptr<YSpectrumBuffer>> m_PhaseStates;
    double m_Width = 0.0;
};
