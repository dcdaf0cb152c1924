// The laws the channel block helpers share (YChannelHelpers*.cpp): the thresholds,
// the decibel factor, the balance matrix and the width factors. Inline so that the sample loops
// keep them in registers.
#pragma once

#include <cmath>
#include <cstdint>

namespace YChannelLaw
{
// Differences below this count as none (a held value, unity, a centred balance).
constexpr double kUnchanged = 1e-10;
constexpr double kHalfPi = 1.5707963267948966;
// exp(dB x this) = 10^(dB / 20).
constexpr double kDecibelsToNepers = 0.11512925464970228;

// Balance b (-1..1) of one sample pair: b >= 0 moves (b x L) into R, b < 0 moves (-b x R) into L.
inline void Balance(double b, double l, double r, double& outL, double& outR)
{
    if (b >= 0.0)
        outL = (1.0 - b) * l, outR = r + b * l;
    else
        outL = l - b * r, outR = (1.0 + b) * r;
}

// g(1 + w) and g(1 - w) of the width law, g = 0.5 or, for equal power, 0.5 / sqrt((1 + w^2) / 2).
inline void WidthFactors(double w, bool equalPower, double& same, double& other)
{
    const double g = equalPower ? 0.5 / std::sqrt((1.0 + w * w) / 2.0) : 0.5;
    same = g * (1.0 + w);
    other = g * (1.0 - w);
}

// The level of the modulated width in decibels: it keeps a centred signal near its loudness as
// the image narrows (w < 0) or widens (w > 0).
inline double ModulatedWidthDecibels(double w) { return w >= 0.0 ? 0.55 * w * w - 4.85 * w : -2.3 * w; }

// The dry/wet mix of n samples from offset on, for the first channels, with one mix value per
// sample in mix (0 dry .. 1 wet): wet = wet x w + dry x v, where w, v = mix, 1 - mix or, for
// equal power, sin and cos of mix x pi / 2. mix is overwritten with w and dryWeights with v.
void MixByValues(float** dry, float** wet, int32_t channels, int32_t offset, int32_t n, float* mix, float* dryWeights,
                 bool equalPower);
// The same with one mix value for the block; a mix of 1 leaves the wet buffers untouched.
void MixConstant(float** dry, float** wet, int32_t channels, int32_t count, double mix, bool equalPower);
}  // namespace YChannelLaw
