#include "pitch/YPitchCorrection.h"

#include "core/YCriticalSection.h"
#include "core/YRounding.h"
#include "platform/ipp/Ipp.h"
#include "simd/YSimdArithmeticKernels.h"
#include "simd/YSimdStereoKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Parameter changes smaller than this are no change.
constexpr double kChangeEpsilon = 1e-10;
}  // namespace

// ---- Corrector ------------------------------------------------------------------------------

YPitchCorrection::Corrector::Corrector()
{
    // The overlap-add defaults (overlap 0.875, Hann with attenuation 170, no synthesis window);
    // the module's reset sets the corrector's own overlap and frame size.
    analysis.keepBelowPitch = true;
    analysis.killBelowPitch = false;
}

YPitchCorrection::Corrector::~Corrector() = default;

void YPitchCorrection::Corrector::ModifySpectrum(int n, float* spectrum)
{
    const YPitchCorrection& o = *owner;
    keepAmount = o.keepFormants;
    const double s = o.formantShift;
    formantScale = (std::fabs(keepAmount) >= kChangeEpsilon || std::fabs(s) >= kChangeEpsilon)
        ? std::exp2(-s / 12.0) : 1.0;
    if (o.variantFlag)
    {
        ippsZero_32f(spectrum, n);
        return;
    }
    // The analysed spectrum becomes the dry part of the output. The first float (DC) is left as
    // it is.
    if (n > 1)
        ippsMulC_32f_I(float(o.dryGain), spectrum + 1, n - 1);
}

void YPitchCorrection::Corrector::ShiftSpectrum(float* spectrum)
{
    YPitchCorrection& o = *owner;
    if (analysis.detectEnabled && analysis.pitch > 0.0)
    {
        const double note = 69.0 + 12.0 * std::log2(analysis.pitch / o.baseFrequency);
        o.quantizer.Process(note, double(GetOverlapCount()));
        o.frameRatio = o.quantizer.outputNote >= 0.0
            ? std::exp2((o.quantizer.outputNote - o.quantizer.inputNote) / 12.0) : 1.0;
        o.displayInputNote = o.quantizer.inputNote;
        o.displayOutputNote = o.quantizer.outputNote;
        o.displayTargetNote = o.quantizer.targetNote;
    }
    YSpectrumBuffer& state = *o.m_PhaseStates[size_t(channelIndex)];
    const double gain = o.wetGain;
    const double r = pitchFactor * o.frameRatio;
    if (std::fabs(keepAmount) >= kChangeEpsilon || std::fabs(formantScale - 1.0) >= kChangeEpsilon)
        analysis.ShiftFrameWithFormants(r, gain, keepAmount, formantScale, state, spectrum, true);
    else
        analysis.ShiftFrame(r, gain, keepAmount, formantScale, state, spectrum, true);
}

// ---- YPitchCorrection -------------------------------------------------------------------------

YPitchCorrection::YPitchCorrection() = default;
YPitchCorrection::~YPitchCorrection() = default;

int YPitchCorrection::FrameSizeForRate(double sampleRate)
{
    const double raw = YRoundHalfEven(sampleRate * 0.021333333333333333);
    const int d = raw < 1.0 ? 1 : raw > double(1 << 30) ? (1 << 30) : int(raw);
    int u = d;
    if (d >= 3)
    {
        u = 1;
        while (u < d)
            u <<= 1;
    }
    const int N = std::abs(u - d) < std::abs(u / 2 - d) ? u : u / 2;
    return std::min(N, kMaxFrameSize);
}

void YPitchCorrection::ResizeCorrectors(int count, bool shrink)
{
    count = std::max(count, 0);
    while (int(m_Correctors.size()) < count)
        m_Correctors.push_back(std::make_unique<Corrector>());
    if (shrink && int(m_Correctors.size()) > count)
    {
        m_Correctors.resize(size_t(count));
        m_Correctors.shrink_to_fit();
    }
}

void YPitchCorrection::TruncatePhaseStates(int count, bool keep)
{
    count = std::max(count, 0);
    if (int(m_PhaseStates.size()) <= count)
        return;
    if (keep)
        // The caller keeps the objects alive elsewhere: give up ownership without destroying.
        for (size_t i = size_t(count); i < m_PhaseStates.size(); ++i)
            (void)m_PhaseStates[i].release();
    m_PhaseStates.resize(size_t(count));
    m_PhaseStates.shrink_to_fit();
}

void YPitchCorrection::Reset(int channels, double sampleRate, YLockable* blockLock)
{
    channels = std::max(channels, 0);
    {
        // Every array a running block reads changes here, so all of it happens under the block
        // lock (the lock is recursive: an owner that already holds it may call this).
        YLock lock(blockLock, true, 1);
        ResizeCorrectors(channels, true);
        if (int(m_PhaseStates.size()) > channels)
            TruncatePhaseStates(channels, false);
        while (int(m_PhaseStates.size()) < channels)
            m_PhaseStates.push_back(std::make_unique<YSpectrumBuffer>());

        const int N = FrameSizeForRate(sampleRate);
        for (int i = 0; i < channels; ++i)
        {
            Corrector& c = *m_Correctors[size_t(i)];
            c.owner = this;
            c.channelIndex = i;
            if (!c.synthesisWindow)
            {
                c.synthesisWindow = true;
                c.Prepare();
            }
            c.analysis.detectEnabled = i == 0;
            c.UpdateOverlap(N, 0.75);
            c.SetSampleRate(sampleRate);
            c.Prepare();
        }
    }
    frameRatio = 1.0;
    quantizer.rateScale = sampleRate;
    quantizer.UpdateRates();
    SetupCorrectors(blockLock);
}

void YPitchCorrection::SetupCorrectors(YLockable* blockLock)
{
    YLock lock(blockLock, true, 1);
    const int N = m_Correctors.empty() ? 0 : m_Correctors[0]->GetFrameSize();
    for (size_t i = 0; i < m_Correctors.size(); ++i)
    {
        Corrector& c = *m_Correctors[i];
        c.analysis.SetupWithSpectra(c.GetOverlapRatio(), c.analysis.sampleRate, c.GetFrameSize());
        if (i < m_PhaseStates.size())
            m_PhaseStates[i]->SetSize(N);
    }
}

void YPitchCorrection::ApplyChannelFactors(double detuneCents, double widthCents)
{
    m_Width = widthCents;
    const int C = int(m_Correctors.size());
    if (C == 0)
        return;
    const double step = C >= 2 ? std::exp2(widthCents / (1200.0 * (C - 1))) : 1.0;
    double factor = std::exp2((detuneCents - widthCents * double(C / 2) / C) / 1200.0);
    for (int k = 0; k < C; ++k)
    {
        m_Correctors[size_t(k)]->pitchFactor = factor;
        factor *= step;
    }
}

void YPitchCorrection::SetMix(double x)
{
    dryGain = std::min(2.0 - x, 1.0);
    wetGain = std::min(x, 1.0);
}

void YPitchCorrection::SetSpeedAndDepth(double speed, double depth)
{
    if (std::fabs(speed - quantizer.speed) >= kChangeEpsilon || std::fabs(depth - quantizer.depth) >= kChangeEpsilon)
    {
        quantizer.speed = speed;
        quantizer.depth = depth;
        quantizer.UpdateRates();
    }
}

void YPitchCorrection::SetDetector(double minFrequency, double maxFrequency, double stabilization, double threshold,
    int mode)
{
    for (auto& corrector : m_Correctors)
    {
        YSpectralFrame& a = corrector->analysis;
        a.minFrequency = minFrequency;
        a.maxFrequency = maxFrequency;
        a.UpdateSearchRange();
        if (std::fabs(stabilization - a.stabilizationTime) >= kChangeEpsilon)
        {
            a.stabilizationTime = stabilization;
            a.UpdateFrameRate();
        }
        a.threshold = threshold;
        a.mode = mode;
    }
}

int YPitchCorrection::GetLatency() const
{
    return m_Correctors.empty() ? 0 : m_Correctors[0]->GetFrameSize();
}

void YPitchCorrection::Process(const float* const* inputs, float* const* outputs, int channels, int n)
{
    // Pieces keep the work arrays on the stack; the correctors stream, so the cut is inaudible.
    for (int at = 0; at < n; at += kPieceLength)
    {
        const int m = std::min(kPieceLength, n - at);
        const float* in[2] = {};
        float* out[2] = {};
        const bool midSide = channels == 2 && std::fabs(m_Width) < kChangeEpsilon && m_Correctors.size() >= 2;
        if (midSide)
        {
            for (int k = 0; k < 2; ++k)
            {
                in[k] = inputs && inputs[k] ? inputs[k] + at : nullptr;
                out[k] = outputs[k] ? outputs[k] + at : nullptr;
            }
            alignas(32) float left[kPieceLength];
            alignas(32) float right[kPieceLength];
            alignas(32) float mid[kPieceLength];
            alignas(32) float side[kPieceLength];
            // Copies first: the outputs may be the inputs.
            if (in[0]) std::memcpy(left, in[0], size_t(m) * sizeof(float)); else std::fill_n(left, m, 0.0f);
            if (in[1]) std::memcpy(right, in[1], size_t(m) * sizeof(float)); else std::fill_n(right, m, 0.0f);
            YSimdKernelTable::VecLRToMidSide(mid, side, left, right, m);
            // The mid's corrector analyses the pitch; the side follows its ratio.
            alignas(32) float midOut[kPieceLength];
            alignas(32) float sideOut[kPieceLength];
            m_Correctors[0]->Process(mid, midOut, m);
            m_Correctors[1]->Process(side, sideOut, m);
            YSimdKernelTable::VecMidSideToLR(left, right, midOut, sideOut, m);
            if (variantFlag)
            {
                // left/right hold the result now; the undelayed input is mid ± side.
                YSimdKernelTable::VecAddScaled(left, mid, m, float(dryGain));
                YSimdKernelTable::VecAddScaled(left, side, m, float(dryGain));
                YSimdKernelTable::VecAddScaled(right, mid, m, float(dryGain));
                YSimdKernelTable::VecAddScaled(right, side, m, float(-dryGain));
            }
            if (out[0]) std::memcpy(out[0], left, size_t(m) * sizeof(float));
            if (out[1]) std::memcpy(out[1], right, size_t(m) * sizeof(float));
            continue;
        }
        for (int k = 0; k < channels; ++k)
        {
            float* o = outputs[k] ? outputs[k] + at : nullptr;
            if (!o)
                continue;
            if (k >= int(m_Correctors.size()))
            {
                // No corrector before the first reset: silence rather than an unaligned signal.
                std::fill_n(o, m, 0.0f);
                continue;
            }
            alignas(32) float source[kPieceLength];
            const float* i = inputs && inputs[k] ? inputs[k] + at : nullptr;
            if (i) std::memcpy(source, i, size_t(m) * sizeof(float)); else std::fill_n(source, m, 0.0f);
            m_Correctors[size_t(k)]->Process(source, o, m);
            if (variantFlag)
                YSimdKernelTable::VecAddScaled(o, source, m, float(dryGain));
        }
    }
}
