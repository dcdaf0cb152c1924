#include "dsp/YTransientDetector.h"

#include <algorithm>
#include <cmath>

namespace
{
// 1 / 44100: the rate the scaled change is measured against.
constexpr double kInverseReferenceRate = 2.2675736961451248e-05;
// Both running means are kept above this floor before their ratio is taken.
constexpr double kMeanFloor = 1e-8;

// Replaces the oldest entry of the window by x; returns the sum before the step through `before`.
double PushSample(YMovingAverage& average, float x, double& before)
{
    float& slot = average.samples.data[average.index];
    before = average.sum;
    average.sum = double(x) + (average.sum - double(slot));
    slot = x;
    if (++average.index >= average.samples.count) average.index = 0;
    return average.sum;
}
}  // namespace

double YTransientDetector::Cap(double w)
{
    const double q = w * w;
    return ((6571.60321045 * q + 1110.73858786) * q + 9.19609538838) * q + 0.010402976880000026 +
           ((-4340.17949486 * q - 139.423931897) * q - 0.354776623542) * w;
}

void YTransientDetector::Setup(double window, double rate)
{
    m_Window = window;
    m_Rate = rate;
    m_RateFactor = rate * kInverseReferenceRate;
    m_Power.SetLength(std::max(window, kMinPowerWindow) * rate);
    m_RMS.SetLength(window * rate);
    m_Cap = Cap(window);
    m_Power.Reset();
    m_RMS.Reset();
    m_LastRMS = 0.0;
}

template <bool Rising>
void YTransientDetector::Run(const float* src, float* dst, int32_t n, bool multiplyByInput)
{
    if (n <= 0 || m_Power.samples.count <= 0 || m_RMS.samples.count <= 0) return;
    const double k = m_RMS.factor;
    const double inverseCap = 1.0 / m_Cap;
    for (int32_t i = 0; i < n; ++i)
    {
        const float x = src[i];
        double unused = 0.0;
        const double power = PushSample(m_Power, x, unused);
        const double rms = std::sqrt(std::max(power * m_Power.factor, 0.0));
        m_LastRMS = rms;
        double s0 = 0.0;
        const double s1 = PushSample(m_RMS, float(rms), s0);
        const double u = std::max(s1 * k, kMeanFloor) / std::max(s0 * k, kMeanFloor);
        double v;
        if (Rising)
            v = u > 1.0 ? (u - 1.0) * m_RateFactor : 0.0;
        else
            v = (std::max(u, 1.0 / u) - 1.0) * m_RateFactor;
        const float out = float(std::min(v, m_Cap) * inverseCap);
        dst[i] = multiplyByInput ? x * out : out;
    }
}

void YTransientDetector::ProcessSymmetric(const float* src, float* dst, int32_t n, bool multiplyByInput)
{
    Run<false>(src, dst, n, multiplyByInput);
}

void YTransientDetector::ProcessRising(const float* src, float* dst, int32_t n, bool multiplyByInput)
{
    Run<true>(src, dst, n, multiplyByInput);
}
