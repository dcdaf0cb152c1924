#include "modules/unison/YUnisonFrameProcessor.h"

#include "simd/YSimdStereoKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
// The rate the exponent's frame sizes are given for.
constexpr double kUnisonReferenceRate = 48000.0;
// The largest frame any rate may ask for (2^14 at sixteen times the reference rate).
constexpr double kUnisonLargestFrame = 262144.0;

bool UsableRate(double rate) { return rate > 0.0 && std::isfinite(rate); }
}  // namespace

int32_t YUnisonFrameProcessor::FrameSizeFor(int32_t exponent, double sampleRate)
{
    const double t = std::ldexp(1.0, std::clamp(exponent, kMinExponent, kMaxExponent));
    const double rate = UsableRate(sampleRate) ? sampleRate : kUnisonReferenceRate;
    const int64_t c = std::llround(std::min(t * rate / kUnisonReferenceRate, kUnisonLargestFrame));
    int64_t d = c;
    if (c >= 3)
    {
        d = 1;
        while (d < c) d *= 2;
    }
    // The nearer of d and d / 2; a tie goes to d / 2.
    const int64_t n = std::llabs(d - c) < std::llabs(d / 2 - c) ? d : d / 2;
    return int32_t(std::max<int64_t>(n, kMinFrameSize));
}

double YUnisonFrameProcessor::OverlapFor(double sampleRate, double resolutionSeconds, int32_t frameSize)
{
    if (frameSize <= 0) return kMinOverlap;
    double overlap = 1.0 - sampleRate * resolutionSeconds / double(frameSize);
    // A rate or resolution that is no number asks for the shortest hop.
    if (!std::isfinite(overlap)) overlap = kMaxOverlap;
    return std::clamp(overlap, kMinOverlap, kMaxOverlap);
}

double YUnisonFrameProcessor::FrameRateFor(double sampleRate, double overlap, int32_t frameSize)
{
    const double period = (1.0 - overlap) * double(frameSize);
    if (!(period > 0.0) || !UsableRate(sampleRate)) return 1.0;
    return std::max(std::round(sampleRate / period), 1.0);
}

YUnisonFrameProcessor::YUnisonFrameProcessor(Owner& owner) : m_Owner(owner) {}

YUnisonFrameProcessor::~YUnisonFrameProcessor() = default;

void YUnisonFrameProcessor::Configure(int32_t channels, int32_t stride, int32_t inputs, int32_t outputs,
                                      int32_t exponent, double resolutionSeconds, double sampleRate)
{
    channels = std::max(channels, 0);
    inputs = std::max(inputs, 0);
    outputs = std::max(outputs, 0);
    m_BusStride = std::max(stride, channels);
    SetLayout(channels, m_BusStride, inputs, outputs);
    const int32_t n = FrameSizeFor(exponent, sampleRate);
    const double overlap = OverlapFor(sampleRate, resolutionSeconds, n);
    UpdateOverlap(n, overlap);
    // A restart also when neither N nor the overlap count changed: a set-up always begins a
    // fresh stream.
    Prepare();
    m_FrameRate = FrameRateFor(sampleRate, overlap, n);

    // The piece tables and the mid/side scratch (sizes that repeat allocate nothing).
    m_InputTable.SetCountKeepingStorage(std::max(inputs * GetChannelStride(), 1));
    m_OutputTable.SetCountKeepingStorage(std::max(outputs * GetChannelStride(), 1));
    m_MidSide.SetCountKeepingStorage(std::max(inputs, 1) * 2 * kMidSidePiece);
    m_Silence.SetCountKeepingStorage(kMidSidePiece);
    m_Silence.Zero();
}

void YUnisonFrameProcessor::ProcessSpectra(float* const* inputSpectra, float* const* outputSpectra, int n)
{
    m_Owner.ProcessSpectralFrame(inputSpectra, outputSpectra, n);
}

void YUnisonFrameProcessor::ProcessBlock(float** inputs, float** outputs, int32_t n, bool midSide)
{
    if (n <= 0 || outputs == nullptr) return;
    if (GetFrameSize() <= 0)
    {
        // Not configured yet: silence on the channels of the layout.
        for (int32_t i = 0; i < GetOutputCount(); ++i)
            for (int32_t c = 0; c < GetChannelCount(); ++c)
                if (float* out = outputs[i * m_BusStride + c]) std::fill_n(out, n, 0.0f);
        return;
    }
    for (int32_t at = 0; at < n; at += kMidSidePiece) ProcessPiece(inputs, outputs, at, std::min(kMidSidePiece, n - at), midSide);
}

void YUnisonFrameProcessor::ProcessPiece(float** inputs, float** outputs, int32_t at, int32_t n, bool midSide)
{
    const int32_t channels = GetChannelCount();
    const int32_t stride = GetChannelStride();
    const bool convert = midSide && channels >= 2;
    const float** in = m_InputTable.GetData();
    float** out = m_OutputTable.GetData();
    for (int32_t i = 0; i < GetInputCount(); ++i)
        for (int32_t c = 0; c < channels; ++c)
        {
            const float* source = inputs ? inputs[i * m_BusStride + c] : nullptr;
            in[i * stride + c] = source ? source + at : m_Silence.GetData();
        }
    for (int32_t i = 0; i < GetOutputCount(); ++i)
        for (int32_t c = 0; c < channels; ++c) out[i * stride + c] = outputs[i * m_BusStride + c] + at;

    if (convert)
        for (int32_t i = 0; i < GetInputCount(); ++i)
        {
            float* mid = m_MidSide.GetData() + i * 2 * kMidSidePiece;
            float* side = mid + kMidSidePiece;
            YSimdKernelTable::VecLRToMidSide(mid, side, in[i * stride], in[i * stride + 1], n);
            in[i * stride] = mid;
            in[i * stride + 1] = side;
        }
    Process(in, out, n);
    if (convert)
        for (int32_t i = 0; i < GetOutputCount(); ++i)
            YSimdKernelTable::VecMidSideToLR(out[i * stride], out[i * stride + 1], out[i * stride], out[i * stride + 1], n);
}
