// Phase-vocoder pitch shift of one analysed frame: spectral peaks with the valleys that bound
// their regions, a smoothed spectral envelope, and the synthesis of the shifted spectrum with
// locked peak regions, phase advance by the shifted frequency and optional formant correction.
#pragma once

#include "pitch/YPitchDetector.h"

// The output phases of one channel between frames.
class YSpectrumBuffer
{
public:
    // N/2 phases, all zero; silent and useAlternate cleared. Allocates: set-up only.
    void SetSize(int N);

    YAlignedArrayT<double> phases;
    bool silent = false;
    bool useAlternate = false;
};

// Peaks of m[0 .. n) that stand above both neighbours on each side, in increasing order, and
// (when regions is given) the region boundaries: peak i owns regions[i] .. regions[i + 1] - 1.
// regions needs room for count + 1 entries.
int FindSpectralPeaks(const float* m, int n, int* peaks, int* regions, int maxPeaks);

// Smoothed spectral envelope: three backward-forward leaky passes with rate-dependent
// coefficients. Not normalised; users take ratios of two of its values.
void SmoothSpectrumExp(const float* source, float* v, int n, double sampleRate);

class YSpectralFrame : public YPitchDetector
{
public:
    // YPitchDetector::Initialize, then sizes the shift arrays to N/2 entries. Set-up only.
    void SetupWithSpectra(double overlapRatio, double sampleRate, int N);

    // Shifts the analysed frame by ratio into spectrum (added when accumulate is set). The plain
    // form ignores keepAmount and formantScale.
    void ShiftFrame(double ratio, double gain, double keepAmount, double formantScale,
        YSpectrumBuffer& phaseState, float* spectrum, bool accumulate);
    void ShiftFrameWithFormants(double ratio, double gain, double keepAmount, double formantScale,
        YSpectrumBuffer& phaseState, float* spectrum, bool accumulate);
    void SynthesizeFrame(YSpectrumBuffer& phaseState, float* spectrum, bool accumulate);

    void FreeSpectra();

    YAlignedArrayT<float> envelope;
    YAlignedArrayT<double> outputMagnitudes;
    YAlignedArrayT<double> cosines;
    YAlignedArrayT<double> sines;
    YAlignedArrayT<double> alternatePhases;
    int peakCount = 0;
    YAlignedArrayT<int> peaks;
    YAlignedArrayT<int> regions;
    bool detectEnabled = false;
    bool keepBelowPitch = true;
    bool killBelowPitch = false;

private:
    template <bool Formants>
    void Shift(double ratio, double gain, double keepAmount, double formantScale,
        YSpectrumBuffer& phaseState, float* spectrum, bool accumulate);

    // The peak regions of the current frame: worked out for every peak, then the chosen ones
    // moved to the front in peak order and placed together. Sized at set-up.
    int m_RegionCount = 0;
    YAlignedArrayT<int32_t> m_RegionFrom;
    YAlignedArrayT<int32_t> m_RegionTo;
    YAlignedArrayT<int32_t> m_RegionShift;
    YAlignedArrayT<double> m_RegionOffset;
};
