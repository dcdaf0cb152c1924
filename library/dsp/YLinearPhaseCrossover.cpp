#include "dsp/YLinearPhaseCrossover.h"

#include "core/YException.h"
#include "dsp/YCrossoverDesign.h"
#include "platform/ipp/IppSignal.h"
#include "simd/YSimdMixKernels.h"

#include <cmath>
#include <memory>

namespace
{
constexpr float kSmallestPower = 1.1754944e-38f;

void CheckKernelLength(int32_t length)
{
    if (length < 4 || (length & (length - 1)) != 0)
        throw YException(YString("Invalid crossover kernel length."), YException::kInvalidArgument);
}

// Lengthens a kernel of L / 2 + 1 taps centred at L / 4 to L taps centred at L / 2.
void CentreInFullLength(YFIRFilter& f, int32_t length)
{
    const int32_t quarter = length / 4, taps = f.GetLength();
    f.SetLength(length);
    float* h = f.GetKernel();
    // Every designed tap moves, the outermost included, so the kernel stays symmetric.
    ippsMove_32f(h, h + quarter, taps < length - quarter ? taps : length - quarter);
    ippsZero_32f(h, quarter);
    f.PrepareSpectrum();
}
}  // namespace

YLinearPhaseCrossover::YLinearPhaseCrossover() = default;
YLinearPhaseCrossover::~YLinearPhaseCrossover() = default;

void YLinearPhaseCrossover::Design(int32_t n, const double* f, double sampleRate, int32_t length, bool hybrid)
{
    if (n < 2)
        return;
    CheckKernelLength(length);
    bandCount = n;
    filters.Resize(n);
    for (int32_t i = 0; i <= n - 2; ++i)
        filters[i].DesignLowPass(f[i], sampleRate, length / 2, hybrid ? f[i] : -1.0, true);
    // The top band: the exact spectral inverse of the last low-pass.
    filters[n - 1].CopyFrom(filters[n - 2]);
    filters[n - 1].InvertToHighPass();
    // Inner bands, top down, so that filter i - 1 is still the plain low-pass it multiplies by.
    for (int32_t i = n - 2; i >= 1; --i)
    {
        YFIRFilter& band = filters[i];
        band.SetLength(length);
        band.PrepareSpectrum();
        band.MultiplyByComplement(filters[i - 1]);
    }
    CentreInFullLength(filters[n - 1], length);
    CentreInFullLength(filters[0], length);
}

void YLinearPhaseCrossover::DesignFromAnalog(int32_t n, YCrossoverDesign& analog, int32_t length)
{
    if (n < 2)
        return;
    CheckKernelLength(length);
    if (analog.GetBandCount() != n)
        throw YException(YString("The analog crossover has a different band count."), YException::kInvalidArgument);
    bandCount = n;
    filters.Resize(n);
    // One zeroed filter memory serves every band's response; kept for the next design, so that
    // designing again for the same band count allocates nothing.
    if (!responseState) responseState = std::make_unique<YCrossoverState>();
    YCrossoverState& state = *responseState;
    state.SetBandCount(n);
    fft.SetSize(length);
    const int32_t half = length / 2;
    for (int32_t b = 0; b < n; ++b)
    {
        YFIRFilter& filter = filters[b];
        filter.SetLength(length);
        float* h = filter.GetKernel();
        ippsZero_32f(h, length);
        h[0] = 1.0f;
        state.Reset();
        analog.ProcessBandResponse(state, b, h, h, length);
        fft.Forward(h);
        // Zero phase: every bin keeps its magnitude. DC and Nyquist are real already; their
        // magnitudes too, since an inverted band would otherwise keep a negative Nyquist term
        // between positive neighbours.
        h[0] = std::fabs(h[0]);
        h[1] = std::fabs(h[1]);
        for (int32_t k = 2; k + 1 < length; k += 2)
        {
            const float power = h[k] * h[k] + h[k + 1] * h[k + 1];
            h[k] = power < kSmallestPower ? 0.0f : std::sqrt(power);
            h[k + 1] = 0.0f;
        }
        fft.Inverse(h);  // divides by the length: no further scale
        // The zero-phase response is centred at tap 0 (and wraps); swapping the halves centres
        // it at L / 2.
        YSimdKernelTable::VecSwap(h, h + half, half);
        filter.SetEffectiveLength(length - 1);
        filter.PrepareSpectrum();
    }
}

void YLinearPhaseCrossover::PrepareState(YFIRConvolverState& state, int32_t maxFrames) const
{
    state.Resize(bandCount, true);
    for (int32_t b = 0; b < bandCount; ++b)
        state[b].Prepare(filters[b].GetFFTSize(), maxFrames);
}

int32_t YLinearPhaseCrossover::GetLatency() const
{
    if (bandCount < 1 || filters.GetCount() < 1)
        return 0;
    return (filters[0].GetLength() + filters[0].GetFFTSize()) / 2;
}
