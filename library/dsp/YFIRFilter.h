// A long FIR filter run by FFT block convolution (overlap-add), for any block length, with a
// fixed latency of half the FFT size on top of the kernel's own delay; and its design
// operations (windowed-sinc low-pass, spectral inversion, windowing, complement products).
// The oversampler's linear-phase mode and the FIR crossovers both run through it.
//
// Design and PrepareSpectrum size buffers and make FFT plans and the work block. Their storage
// only grows and the plans of the last two sizes are kept, so designing again at the lengths of
// a previous design (new cutoffs, the audio-thread rebuild of a crossover) allocates nothing.
// Process runs on the audio thread and allocates nothing once its state was prepared for the
// largest block (YFIRBandState::Prepare).
#pragma once

#include "dsp/YDspStorage.h"
#include "dsp/YFFT.h"
#include "dsp/YSampleQueue.h"
#include "dsp/YSignalWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

// One channel's convolution memory for one filter.
class YFIRBandState
{
public:
    // Sizes the overlap and both queues for a filter of FFT size fftSize fed blocks of up to
    // maxFrames samples, so that processing never grows them. Set-up only.
    void Prepare(int32_t fftSize, int32_t maxFrames);
    // Back to the state of a new object (the next call starts the latency again); keeps storage.
    void Reset();
    void Free();

    YAlignedBuffer overlap;
    YSampleQueue input;
    YSampleQueue output;
    bool reset = true;
};

// A list of band states, one per band of a FIR crossover.
class YFIRConvolverState
{
public:
    // Appends new states up to n; with allowShrink, a smaller n truncates.
    void Resize(int32_t n, bool allowShrink);
    // Takes the states from max(n, 0) off the list and hands them back, their buffers freed
    // unless keep is set (dropping the result deletes them).
    std::vector<std::unique_ptr<YFIRBandState>> Truncate(int32_t n, bool keep);
    // Frees each state's buffers; deleteStates also drops them; freeStorage releases the list.
    void Clear(bool deleteStates, bool freeStorage);

    int32_t GetCount() const { return int32_t(states.size()); }
    YFIRBandState& operator[](int32_t i) { return *states[size_t(i)]; }

private:
    std::vector<std::unique_ptr<YFIRBandState>> states;
};

class YFIRFilter
{
public:
    YFIRFilter();
    ~YFIRFilter();
    YFIRFilter(const YFIRFilter&) = delete;
    YFIRFilter& operator=(const YFIRFilter&) = delete;

    // Kernel length: growing zeroes the new taps, shrinking keeps the first len taps (and the
    // storage).
    void SetLength(int32_t len);
    // Windowed-sinc low-pass of len | 1 taps centred at len / 2; a positive transition width
    // (Hz) limits the filled taps to about 180 fs / (4.57 pi w); window: Kaiser on those taps.
    // Ends with PrepareSpectrum.
    void DesignLowPass(double cutoff, double sampleRate, int32_t len, double transitionWidth, bool window);
    // The exact spectral inverse: unit impulse minus the filled taps. Ends with PrepareSpectrum.
    void InvertToHighPass();
    void ApplyWindow(int32_t windowType);
    // FFT size 2 len - 2 (a power of two, at least 2), the kernel spectrum, the FFT plan and the
    // work block.
    void PrepareSpectrum();
    // The own spectrum times that of (unit impulse - other kernel); both spectra of one size.
    void MultiplyByComplement(const YFIRFilter& other);
    // The number of taps around the centre that a design filled (odd, at most the length), for
    // kernels written directly through GetKernel.
    void SetEffectiveLength(int32_t e) { effectiveLength = e < 0 ? 0 : (e > kernel.GetCount() ? kernel.GetCount() : e); }
    // A copy of other's kernel, window choice and spectrum.
    void CopyFrom(const YFIRFilter& other);
    void Free();

    // Filters frames samples of one channel; source and destination may be the same.
    void Process(YFIRBandState& state, const float* source, float* destination, int32_t frames);

    int32_t GetLength() const { return kernel.GetCount(); }
    int32_t GetEffectiveLength() const { return effectiveLength; }
    int32_t GetFFTSize() const { return fftSize; }
    const float* GetKernel() const { return kernel.GetData(); }
    float* GetKernel() { return kernel.GetData(); }
    const float* GetSpectrum() const { return spectrum.GetData(); }

private:
    YAlignedBuffer kernel;
    int32_t effectiveLength = 0;
    YSignalWindow window;
    YAlignedBuffer spectrum;
    int32_t fftSize = 0;
    // Plans of the last two sizes: a design alternates between the half-length low-pass and the
    // full band kernel, so a redesign at the sizes of the previous one makes no new plan.
    YFFT m_Plans[2];
    int32_t m_Plan = 0;
    YAlignedBuffer work;  // one FFT block, made with the plan so the audio path never allocates

    // The plan for n points: the current one, the other one kept, or a new one in the older slot.
    YFFT& PlanFor(int32_t n);
};

// Multiplies two spectra in the FFT's permuted layout (DC and Nyquist real, then complex bins):
// a *= b over n floats.
void MultiplyPermSpectra(float* a, const float* b, int32_t n);
// Adds the product of two spectra in the permuted layout to an accumulator: acc += a * b over n
// floats (the partitioned convolution's multiply-accumulate).
void AddPermSpectraProduct(float* acc, const float* a, const float* b, int32_t n);
