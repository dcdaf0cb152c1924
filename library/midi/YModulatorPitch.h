// The pitch kind of a modulator: a frame-based pitch tracker follows the fundamental of the first
// analysed channel; the pitch is optionally snapped to notes and glided (the quantizer), shifted by
// octaves, semitones and cents, and mapped from a frequency window to the output, logarithmically
// for the pitch kind and linearly for the follower's pitch blend. While nothing is detected the
// last value holds.
//
// The tracker's frame size and overlap are fixed when it is made: MakeTracker builds one on the
// set-up or editor thread, outside every lock, and Adopt hands it over under the block lock (the
// previous one comes back to be freed outside the lock). Detect runs on whatever tracker it has;
// a frame size or overlap set later waits for the next preparation (NeedsTracker tells).
//
// Threads: MakeTracker, NeedsTracker and Setup on the set-up or editor thread; Adopt with the block
// lock held; Detect on the host audio thread inside the block lock, allocating nothing.
#pragma once

#include "pitch/YPitchQuantizer.h"

#include <cstdint>
#include <memory>

class YPitchTracker;

class YModulatorPitch
{
public:
    // Frequencies are base-10 logarithms of hertz.
    struct Settings
    {
        double m_Threshold = 0.1;  // minimum input level (the detector takes its square)
        double m_MinRecognized = 1.6989700043360187, m_MaxRecognized = 3.0;
        int32_t m_DetectionMode = 0;
        double m_Stabilization = 0.01;
        double m_Speed = 0.75;
        bool m_AutoTune = false;
        double m_AutoTuneSpeed = 0.5, m_AutoTuneDepth = 0.5;
        int32_t m_ShiftOctaves = 0, m_ShiftSemitones = 0;
        double m_ShiftCents = 0.0;
        double m_MinFrequency = 1.3010299956639813, m_MaxFrequency = 4.301029995663981;
    };
    // The window when its ends are not in order: 20 Hz to 20 kHz.
    static constexpr double kFallbackMin = 1.3010299956639813, kFallbackMax = 4.301029995663981;

    YModulatorPitch();
    ~YModulatorPitch();
    YModulatorPitch(const YModulatorPitch&) = delete;
    YModulatorPitch& operator=(const YModulatorPitch&) = delete;

    // The frame size for a rate: the power of two nearest to rate * 2^exponent / 48000 (a tie
    // goes to the smaller one); 0 (no frames) when that is below 3 samples.
    static int32_t FrameSize(double rate, int32_t exponent);
    // The frame overlap for a detection accuracy in 0..1.
    static double Overlap(double accuracy);
    // A tracker made and initialised for the rate, frame size and overlap (allocates).
    static std::unique_ptr<YPitchTracker> MakeTracker(double rate, int32_t frameSize, double overlap);

    // Whether the tracker is missing or was made for another rate, frame size or overlap.
    bool NeedsTracker(double rate, int32_t frameSize, double overlap) const;
    // Installs a tracker; returns the previous one.
    std::unique_ptr<YPitchTracker> Adopt(std::unique_ptr<YPitchTracker> tracker);
    // The quantizer's rate, its rates recomputed; the last value 0; the tracker's detector
    // initialised again and its frames cleared (set-up thread: it may allocate).
    void Setup(double rate);

    // Host audio thread: feeds n samples of x (may be null when n is 0) to the tracker and returns
    // the mapped pitch (0..1 when linear, -1..1 otherwise), or the last value while nothing is
    // detected.
    double Detect(const float* x, int32_t n, const Settings& settings, bool linear);

    const YPitchTracker* GetTracker() const { return m_Tracker.get(); }
    double GetLast() const { return m_Last; }

private:
    void ApplyDetectorSettings(const Settings& settings);
    double Quantize(double f, int32_t n, const Settings& settings);

    std::unique_ptr<YPitchTracker> m_Tracker;
    YPitchQuantizer m_Quantizer;
    double m_Rate = 0.0;
    double m_Last = 0.0;
};
