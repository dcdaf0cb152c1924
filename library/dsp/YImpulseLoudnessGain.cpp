#include "dsp/YImpulseLoudnessGain.h"

#include "dsp/YDspStorage.h"
#include "dsp/YFFT.h"
#include "dsp/YFIRFilter.h"
#include "platform/ipp/IppSignal.h"
#include "simd/YSimdFilterKernels.h"

#include <cmath>

namespace
{
// The K-weighting of the loudness measures: a +4 dB high shelf and a trimmed high-pass.
void DesignKWeighting(YBiquadDesign* sections, double rate)
{
    sections[0].SetFilter(YBiquadDesign::kHighShelf, 4.0, 1501.5, rate, 0.7072);
    sections[1].SetFilter(YBiquadDesign::kHighPass, 0.0, 38.05, rate, 0.5);
    sections[1].b0 *= 1.0049859725991726;
    sections[1].b1 *= 1.0049859725991726;
    sections[1].b2 *= 1.0049859725991726;
}

double TailEnergy(const float* x, int32_t size, int32_t window)
{
    if (window < 1)
        return 0.0;
    double e = 0.0;
    for (int32_t i = size - window; i < size; ++i)
        e += double(x[i]) * double(x[i]);
    return e;
}
}  // namespace

double ComputeImpulseLoudnessGain(double rate, const float* impulse, int32_t length)
{
    const int32_t l = length > 0 ? length : 0;
    const int32_t d = DspCapacityFor(int32_t(3.0 * rate) + l, 2);
    int32_t window = int32_t(rate) > l ? int32_t(rate) : l;
    if (window > d)
        window = d;
    YAlignedBuffer noise, weighted, kernel;
    noise.SetCount(d);
    weighted.SetCount(d);
    kernel.SetCount(d);

    // White noise from a 48-bit linear congruential generator, coloured pink.
    uint64_t s = 0;
    double b[6] = {};
    for (int32_t i = 0; i < d; ++i)
    {
        s = (s * 25214903917ull + 11ull) & ((uint64_t(1) << 48) - 1);
        const double w = double(uint32_t(s >> 16)) * 4.656612874161595e-10 - 1.0;
        b[0] = 0.99886 * b[0] + 0.0555179 * w;
        b[1] = 0.99332 * b[1] + 0.0750759 * w;
        b[2] = 0.969 * b[2] + 0.153852 * w;
        b[3] = 0.8665 * b[3] + 0.3104856 * w;
        b[4] = 0.55 * b[4] + 0.5329522 * w;
        b[5] = -0.7616 * b[5] - 0.016898 * w;
        noise[i] = float((b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + 0.652126 * w) * 0.1412537544622754);
    }

    YBiquadDesign sections[2];
    DesignKWeighting(sections, rate);
    YBiquadState states[2];
    YSimdKernelTable::VecBiquadCascade(sections, states, 2, noise.GetData(), weighted.GetData(), d, true);
    const double reference = TailEnergy(weighted.GetData(), d, window);

    const int32_t copied = l < d ? l : d;
    if (copied > 0)
        ippsCopy_32f(impulse, kernel.GetData(), copied);
    if (d > copied)
        ippsZero_32f(kernel.GetData() + copied, d - copied);

    // One circular convolution of the (periodic) noise with the impulse.
    YFFT fft;
    fft.SetSize(d);
    fft.Forward(noise.GetData());
    fft.Forward(kernel.GetData());
    MultiplyPermSpectra(noise.GetData(), kernel.GetData(), d);
    fft.Inverse(noise.GetData());  // divides by d: the result needs no further scale

    states[0] = YBiquadState{};
    states[1] = YBiquadState{};
    YSimdKernelTable::VecBiquadCascade(sections, states, 2, noise.GetData(), weighted.GetData(), d, true);
    const double energy = TailEnergy(weighted.GetData(), d, window);

    const float out = std::sqrt(float(energy));
    if (out > 1e-10f)
        return double(std::sqrt(float(reference)) / out);
    return 1.0;
}
