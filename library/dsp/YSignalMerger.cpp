#include "dsp/YSignalMerger.h"

#include "dsp/YQuadratureNetwork.h"
#include "platform/ipp/Ipp.h"
#include "simd/YSimdArithmeticKernels.h"
#include "simd/YSimdFilterKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kNear = 1e-10;
constexpr int32_t kNetworkRow = 0;
constexpr double kConvolutionSeconds = 0.0045351473922902496;  // 200 / 44100: the window at depth 1

// One sample of the amount law.
inline float MixSample(float destination, float source, double c)
{
    if (std::fabs(c) < kNear)
        return destination;
    if (std::fabs(c - 1.0) < kNear)
        return destination + source;
    if (std::fabs(c - 2.0) < kNear)
        return source;
    const float keep = float(std::min(2.0 - std::fabs(c), 1.0));
    const float take = float(std::clamp(c, -1.0, 1.0));
    return destination * keep + source * take;
}

void MixChannel(const float* source, float* destination, int32_t n, double c, bool ramped, double step)
{
    if (n <= 0)
        return;
    if (ramped)
    {
        for (int32_t i = 0; i < n; ++i, c += step)
            destination[i] = MixSample(destination[i], source[i], c);
        return;
    }
    if (std::fabs(c) < kNear)
        return;
    if (std::fabs(c - 1.0) < kNear)
    {
        ippsAdd_32f_I(source, destination, n);
        return;
    }
    if (std::fabs(c - 2.0) < kNear)
    {
        ippsCopy_32f(source, destination, n);
        return;
    }
    const double keep = std::min(2.0 - std::fabs(c), 1.0);
    if (std::fabs(keep - 1.0) >= kNear)
        ippsMulC_32f_I(float(keep), destination, n);
    YSimdKernelTable::VecAddScaled(destination, source, n, float(std::clamp(c, -1.0, 1.0)));
}

// One chain of the quadrature network (sections first, first + 2, ...) from source to out.
void RunChain(YFilterCascade8& network, YBiquadState* memory, int32_t first, const float* source, float* out,
              int32_t n)
{
    const float* from = source;
    for (int32_t k = first; k < YFilterCascade8::kSections; k += 2)
    {
        YSimdKernelTable::VecBiquadFilter(&network.sections[k], &memory[k], from, out, n);
        from = out;
    }
}
}  // namespace

struct YSignalMerger::Channel
{
    YInterpolatingDelay delay;            // modes 1, 2, 7
    YCascadeStateT<8> carrierMemory;      // mode 4
    YCascadeStateT<8> inputMemory;
    YDelayBuffer magnitudes;              // mode 6: |input|
    YDelayBuffer carrierRing;             // mode 6: carrier
    float previousInput = 0.0f;           // mode 7
    float previousCarrier = 0.0f;
    double offset = 0.0;
    double counter = 0.0;
};

YSignalMerger::YSignalMerger() = default;
YSignalMerger::~YSignalMerger() = default;

int32_t YSignalMerger::ConvolutionLength(double depth) const
{
    return int32_t(m_Rate * depth * kConvolutionSeconds) + 1;
}

void YSignalMerger::Setup(int32_t channels, double rate, int32_t mode, int32_t maxDelay, bool highQuality)
{
    channels = std::max(channels, 0);
    const bool resize = !m_Sized || channels != m_Channels || rate != m_Rate || maxDelay != m_MaxDelay ||
                        highQuality != m_Quality;
    m_Channels = channels;
    m_Rate = rate;
    m_MaxDelay = maxDelay;
    m_Quality = highQuality;
    m_Mode = mode;
    if (resize)
    {
        m_Sized = true;
        YQuadratureNetwork::Design(m_Network, kNetworkRow);
        m_State = std::make_unique<Channel[]>(size_t(channels));
        const int32_t longest = std::max(ConvolutionLength(kMaxConvolutionDepth), 1);
        for (int32_t c = 0; c < channels; ++c)
        {
            Channel& ch = m_State[size_t(c)];
            ch.delay.Setup(std::max(2 * maxDelay, 1), highQuality);
            // The rings keep the storage of their longest window, so processing never grows them.
            ch.magnitudes.SetLength(longest);
            ch.carrierRing.SetLength(longest);
        }
    }
    ResetModeState();
}

void YSignalMerger::ResetModeState()
{
    for (int32_t c = 0; c < m_Channels; ++c)
    {
        Channel& ch = m_State[size_t(c)];
        switch (m_Mode)
        {
        case kFrequencyShift:
            ch.carrierMemory.Clear();
            ch.inputMemory.Clear();
            break;
        case kConvolution:
            ch.magnitudes.Clear();
            ch.carrierRing.Clear();
            break;
        case kSync:
            ch.previousInput = ch.previousCarrier = 0.0f;
            ch.offset = ch.counter = 0.0;
            ch.delay.Clear();
            break;
        case kFrequencyModulation:
        case kFrequencyModulationAbs:
            ch.delay.Clear();
            break;
        default:
            break;
        }
    }
}

void YSignalMerger::MixInto(const float* const* sources, float* const* destinations, int32_t frames, int32_t offset,
                            double amount, bool ramped, double step) const
{
    for (int32_t c = 0; c < m_Channels; ++c)
        MixChannel(sources[c], destinations[c] + offset, frames, amount, ramped, step);
}

void YSignalMerger::Process(const float* const* inputs, float* const* carriers, int32_t frames, double amount,
                            double amountStep, bool amountRamped, double depth, double depthStep, bool depthRamped)
{
    if (frames <= 0)
        return;
    if (m_Mode == kMix)
    {
        MixInto(inputs, carriers, frames, 0, amount, amountRamped, amountStep);
        return;
    }
    float work[kPiece];
    for (int32_t at = 0; at < frames; at += kPiece)
    {
        const int32_t n = std::min(kPiece, frames - at);
        for (int32_t c = 0; c < m_Channels; ++c)
        {
            Combine(m_State[size_t(c)], inputs[c] + at, carriers[c] + at, work, n, depth, depthStep, depthRamped);
            MixChannel(work, carriers[c] + at, n, amount, amountRamped, amountStep);
        }
        if (amountRamped)
            amount += amountStep * n;
        if (depthRamped)
            depth += depthStep * n;
    }
}

void YSignalMerger::Combine(Channel& ch, const float* input, const float* carrier, float* work, int32_t n,
                            double depth, double depthStep, bool depthRamped)
{
    switch (m_Mode)
    {
    case kFrequencyModulation:
    case kFrequencyModulationAbs:
    {
        float m[kPiece];
        YSimdKernelTable::VecClamp(m, input, n, -1.0f, 1.0f);
        const double D = m_MaxDelay;
        double U = depth * D;
        const double stepU = depthRamped ? depthStep * D : 0.0;
        const bool magnitude = m_Mode == kFrequencyModulationAbs;
        for (int32_t i = 0; i < n; ++i, U += stepU)
        {
            ch.delay.Write(carrier[i]);
            const double x = magnitude ? -2.0 * U * std::fabs(m[i]) : U * m[i] - U;
            work[i] = ch.delay.Read(x);
        }
        break;
    }
    case kRingModulation:
        ippsMul_32f(input, carrier, work, n);
        break;
    case kFrequencyShift:
        FrequencyShift(ch, input, carrier, work, n);
        break;
    case kMaximization:
        for (int32_t i = 0; i < n; ++i)
            work[i] = std::max(carrier[i], input[i]);
        break;
    case kConvolution:
        Convolve(ch, input, carrier, work, n, depth);
        break;
    case kSync:
        Sync(ch, input, carrier, work, n);
        break;
    default:
        ippsCopy_32f(input, work, n);
        break;
    }
}

void YSignalMerger::FrequencyShift(Channel& ch, const float* input, const float* carrier, float* work, int32_t n)
{
    float carrierE[kPiece], carrierO[kPiece], inputE[kPiece], inputO[kPiece];
    RunChain(m_Network, ch.carrierMemory.sections, 0, carrier, carrierE, n);
    RunChain(m_Network, ch.carrierMemory.sections, 1, carrier, carrierO, n);
    RunChain(m_Network, ch.inputMemory.sections, 0, input, inputE, n);
    RunChain(m_Network, ch.inputMemory.sections, 1, input, inputO, n);
    // With e lagging o by 90 degrees: sin a cos b + cos a sin b = sin(a + b).
    ippsMul_32f(inputE, carrierO, work, n);
    for (int32_t i = 0; i < n; ++i)
        work[i] += inputO[i] * carrierE[i];
}

void YSignalMerger::Convolve(Channel& ch, const float* input, const float* carrier, float* work, int32_t n,
                             double depth)
{
    // The window never outgrows the storage sized at set-up.
    const int32_t longest = std::max(ConvolutionLength(kMaxConvolutionDepth), 1);
    const int32_t N = std::min(ConvolutionLength(depth), longest);
    ch.magnitudes.SetLength(N);
    ch.carrierRing.SetLength(N);
    const int32_t length = ch.magnitudes.GetLength();
    const float divisor = N - 1 < 0 ? 0.0f : float(int32_t(std::sqrt(double(N))));
    float unused;
    for (int32_t i = 0; i < n; ++i)
    {
        const float magnitude = std::fabs(input[i]);
        ch.magnitudes.Process(&magnitude, &unused, 1);
        ch.carrierRing.Process(&carrier[i], &unused, 1);
        if (divisor == 0.0f)
        {
            work[i] = 0.0f;
            continue;
        }
        // Both rings hold the same positions in the same places, so the pairs line up.
        const float* a = ch.magnitudes.GetSamples();
        const float* b = ch.carrierRing.GetSamples();
        float sum = 0.0f;
        for (int32_t k = 0; k < length; ++k)
            sum += a[k] * b[k];
        work[i] = sum / divisor;
    }
}

void YSignalMerger::Sync(Channel& ch, const float* input, const float* carrier, float* work, int32_t n)
{
    const double limit = -2.0 * m_MaxDelay;
    for (int32_t i = 0; i < n; ++i)
    {
        const float m = input[i], c = carrier[i];
        if (ch.previousInput < 0.0f && m >= 0.0f)
            ch.counter = 0.0;
        const double s = ch.counter;
        ch.counter -= 1.0;
        if (ch.previousCarrier < 0.0f && c >= 0.0f)
        {
            ch.offset = std::max(s, limit);
            ch.counter = s;
        }
        ch.delay.Write(m);
        work[i] = ch.delay.ReadCubic(ch.offset);
        ch.previousInput = m;
        ch.previousCarrier = c;
    }
}
