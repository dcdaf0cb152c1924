// Frame-by-frame fundamental-frequency detector for a monophonic signal. A frame processor hands
// it the raw block (period estimate) and the spectrum (phase-vocoder bin frequencies) of every
// frame; DetectPitch then picks the fundamental by one of three modes and decides, through the
// level threshold, the frequency range, stabilization and slew limit, whether it is taken.
#pragma once

#include "dsp/YAlignedArrayT.h"
#include "dsp/YFFT.h"
#include "pitch/YFrameOverlap.h"

class YPitchDetector
{
public:
    enum Mode
    {
        kRobust = 0,
        kSpectrum = 1,
        kLoudestFrequency = 2,
    };

    YPitchDetector() = default;
    YPitchDetector(const YPitchDetector&) = delete;
    YPitchDetector& operator=(const YPitchDetector&) = delete;
    ~YPitchDetector() { FreeBuffers(); }

    // Sizes the arrays and the period estimate's transform for frames of N samples at the given
    // overlap and rate, clears the phase history and the pitch. The only call that changes N and
    // the overlap. Allocates: set-up only.
    void Initialize(double overlapRatio, double sampleRate, int N);
    void UpdateFrameRate();
    void UpdateSmoothing();
    void UpdateSearchRange();

    // Phases, phase-vocoder frequencies of bins start .. min(end, N/2) - 1, magnitudes and level
    // of one spectrum in the permuted layout.
    void ComputeBinFrequencies(const float* spectrum, int start, int end);
    // Autocorrelation period estimate of a time-domain block; writes periodBin, returns the lag
    // in samples or -1. A block of the frame size set up by Initialize allocates nothing; any
    // other length re-plans the transform first and belongs to set-up.
    int EstimatePeriod(int n, const float* block);
    // Runs the mode and the acceptance rules for the current frame.
    void DetectPitch();
    void FreeBuffers();

    int RefineFromPeriod(int lo, int hi);
    int DetectHarmonic();
    void AcceptPitch(int bin);

    int GetFrameSize() const { return m_Overlap.frameSize; }
    const YFrameOverlap& GetOverlap() const { return m_Overlap; }

    double sampleRate = 0.0;
    int firstBin = 0;
    int lastBin = 0;
    double expectedAdvance = 0.0;
    double binWidth = 0.0;
    double binsPerHertz = 0.0;
    int periodBin = -1;
    bool periodValid = false;
    YAlignedArrayT<float> magnitudes;
    YAlignedArrayT<float> phases;
    YAlignedArrayT<float> workSpectrum;
    YAlignedArrayT<double> binFrequencies;
    YAlignedArrayT<double> previousPhases;
    float level = 0.0f;
    double candidateFrequency = 0.0;
    double stabilizationTime = 0.0;
    int stabilizationFrames = 0;
    int stabilizationCounter = 0;
    double smoothing = 1.0;
    double smoothingLimit = 0.0;
    bool smoothingActive = false;
    int mode = kRobust;
    double threshold = -1.0;
    double minFrequency = 20.0;
    double maxFrequency = 1000.0;
    int pitchBin = -1;
    double pitch = -1.0;
    int harmonicCount = 0;
    int foldCount = 0;

private:
    int HopSize() const { return m_Overlap.HopSize(); }
    int ClimbPeak(int i, int lo, int hi) const;
    void PrepareAutocorrelation(int n);

    YFrameOverlap m_Overlap;
    YFFT m_FFT;  // the period estimate's transform, at its own size

    // Autocorrelation block of the period estimate and the list of harmonic-derived frequencies,
    // both sized at set-up so that the audio path never allocates.
    YAlignedArrayT<float> m_Autocorrelation;
    YAlignedArrayT<double> m_HarmonicList;
};
