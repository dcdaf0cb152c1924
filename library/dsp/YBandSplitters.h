// Two band splitters of the multiband container that need no filter memory:
// - YLevelSplitter splits by a level (dB) that the caller supplies per sample (a level curve):
//   every band is a gain that depends on where the level lies among n - 1 thresholds.
// - YPanoramaSplitter splits a channel pair by position: Panorama takes a share of the left
//   channel and a share of the right one, Mid/Side a share of mid and side.
// Both keep their settings in fixed arrays for up to kMaxBands bands, so Setup and processing
// never allocate and may run on the audio thread.
#pragma once

#include <cstdint>

class YLevelSplitter
{
public:
    static constexpr int32_t kMaxBands = 6;
    // Every band leaves full gain this many dB (times 1 / slope) before a threshold, so that the
    // two bands that meet at a threshold both lie 6 dB down there and sum to about unity.
    static constexpr double kEdge = 6.0;

    // n bands (1 .. kMaxBands, clamped), n - 1 rising thresholds in dB, slope in dB of gain per
    // dB of level (at least 1e-6).
    void Setup(int32_t bandCount, const double* thresholds, double slope);

    // The gain in dB of band b at level L:
    // sum over k < b of min((L - lower[k]) slope, 0) + sum over k = b .. n-2 of min((upper[k] - L) slope, 0).
    double GainDecibels(int32_t band, double level) const;
    // destination = source x 10^(G(curve[i]) / 20) per sample (may be in place).
    void ProcessRamped(int32_t band, const float* source, float* destination, int32_t frames, const float* levelCurve) const;

    int32_t GetBandCount() const { return bandCount; }
    double GetLower(int32_t point) const { return lower[point]; }
    double GetUpper(int32_t point) const { return upper[point]; }
    double GetSlope() const { return slope; }

private:
    int32_t bandCount = 1;
    double lower[kMaxBands - 1] = {};
    double upper[kMaxBands - 1] = {};
    double slope = 1.0;
};

class YPanoramaSplitter
{
public:
    static constexpr int32_t kMaxBands = 6;

    // Weights for n bands from the n - 1 positions p (0 .. 1): A = [1, 1 - p0, ...], B = [p0, ...,
    // 1], each scaled to sum to 1 (Panorama) or 0.5 (Mid/Side). With the band count of the last
    // set-up, the weights in force become the start of a ramp over the next block of each band.
    void Setup(int32_t bandCount, const double* positions, bool midSide);
    // Forgets the band count of the last set-up and every ramp (the next Setup ramps nothing);
    // the weights stay in force.
    void Reset();

    // Band b of a channel pair; outputs may be the inputs.
    // Mid/Side: x' = (x + y) a + (x - y) c, y' = (x + y) a - (x - y) c; Panorama: x' = x a, y' = y c.
    void Process(int32_t band, const float* x, const float* y, float* xOut, float* yOut, int32_t frames);

    int32_t GetBandCount() const { return bandCount; }
    bool IsMidSide() const { return midSide; }
    double GetA(int32_t band) const { return a[band]; }
    double GetB(int32_t band) const { return b[band]; }
    bool IsRamping(int32_t band) const { return changed[band]; }

private:
    int32_t bandCount = 0;
    // The band count the next Setup compares with to decide whether to ramp.
    int32_t rampBandCount = 0;
    bool midSide = false;
    double a[kMaxBands] = {};
    double b[kMaxBands] = {};
    double previousA[kMaxBands] = {};
    double previousB[kMaxBands] = {};
    bool changed[kMaxBands] = {};
};
