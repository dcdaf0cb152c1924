// The FIR crossover: one long FIR filter per band, run by FFT block convolution (YFIRFilter).
// Three designs:
// - Linear-phase: windowed-sinc low-passes at the crossover points; band i is the low-pass at
//   point i times the spectral inverse of the low-pass at point i - 1, the top band the inverse
//   of the last low-pass. Two bands sum exactly to a delayed input; with more bands the sum
//   differs from it by the products of a low-pass and the next point's high-pass, which vanish
//   while neighbouring transition bands do not overlap.
// - Hybrid: the same, with each low-pass cut to about 180 fs / (4.57 pi f) taps, so that high
//   crossover points ring for a shorter time.
// - From an analog design: each band's magnitude response with zero phase (the analog
//   Linkwitz-Riley bands keep their magnitudes, which sum to 1, and lose their phase shift).
// Every band kernel has length L with its centre at L / 2 and an FFT size of 2 L, so the bands
// lag the input by (L + 2 L) / 2 samples, which GetLatency reports.
#pragma once

#include "dsp/YFFT.h"
#include "dsp/YFIRFilter.h"
#include "dsp/YOwnedArrayT.h"

#include <cstdint>
#include <memory>

class YCrossoverDesign;
class YCrossoverState;

using YFIRFilterArray = YOwnedArrayT<YFIRFilter>;
using YFIRConvolverStateArray = YOwnedArrayT<YFIRConvolverState>;

class YLinearPhaseCrossover
{
public:
    YLinearPhaseCrossover();
    ~YLinearPhaseCrossover();
    YLinearPhaseCrossover(const YLinearPhaseCrossover&) = delete;
    YLinearPhaseCrossover& operator=(const YLinearPhaseCrossover&) = delete;

    // Linear-phase (hybrid false) or Hybrid band kernels for n bands split at the n - 1
    // frequencies (Hz, rising). kernelLength L is a power of two of at least 4; fewer than two
    // bands design nothing.
    void Design(int32_t bandCount, const double* frequencies, double sampleRate, int32_t kernelLength,
                bool hybrid);
    // Band kernels with the magnitudes of the analog design's bands (which must have bandCount
    // bands), over kernelLength samples (a power of two of at least 4).
    void DesignFromAnalog(int32_t bandCount, YCrossoverDesign& analog, int32_t kernelLength);

    // Set-up for one channel: its list gets one band state per band, each sized for blocks of up
    // to maxFrames, so that running the bands never allocates.
    void PrepareState(YFIRConvolverState& state, int32_t maxFrames) const;

    int32_t GetBandCount() const { return bandCount; }
    YFIRFilter& GetFilter(int32_t band) { return filters[band]; }
    // Samples by which every band lags the input: (kernel length + FFT size) / 2 of band 0; 0
    // before a design.
    int32_t GetLatency() const;

private:
    int32_t bandCount = 0;
    YFIRFilterArray filters;
    YFFT fft;
    std::unique_ptr<YCrossoverState> responseState;
};
