#include "dsp/convolution/YConvolutionCrossfader.h"

#include "core/YScratchPool.h"
#include "platform/ipp/IppSignal.h"
#include "simd/YSimdArithmeticKernels.h"
#include "simd/YSimdMixKernels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

// ---- YConvolutionSet ---------------------------------------------------------------------

YConvolutionSet::~YConvolutionSet() { Clear(); }

void YConvolutionSet::SetChannelCount(int32_t n, int32_t tierCount, YWorkerPool* pool)
{
    const size_t count = size_t(std::max(n, 0));
    while (states.size() > count)
        states.pop_back();
    while (states.size() < count)
        states.push_back(std::make_unique<YConvolution::State>());
    while (engines.size() > count)
        engines.pop_back();
    while (engines.size() < count)
        engines.push_back(std::make_unique<YConvolution>(tierCount, pool));
}

void YConvolutionSet::Clear()
{
    states.clear();
    engines.clear();
}

// ---- YConvolutionCrossfader --------------------------------------------------------------

YConvolutionCrossfader::YConvolutionCrossfader(YWorkerPool* pool) : m_Pool(pool)
{
    if (m_Pool && m_Pool->GetThreadCount() == 0)
        m_Pool->SetThreadCount(-1);
}

YConvolutionCrossfader::~YConvolutionCrossfader()
{
    StopRebuild();
    m_SetA.Clear();
    m_SetB.Clear();
}

void YConvolutionCrossfader::StopRebuild()
{
    if (m_Pool && GetState() != kIdle)
    {
        m_Pool->CancelTask(this, INT_MAX);
        WaitUntilIdle(false);
    }
}

void YConvolutionCrossfader::Reset(int32_t channels, double sampleRate, bool rebuildNow)
{
    StopRebuild();
    m_Channels = std::max(channels, 0);
    m_SampleRate = sampleRate;
    m_Temporaries.assign(size_t(m_Channels), nullptr);
    m_RebuildPending.store(false);
    m_NextReady.store(false);
    m_FadeGain = 0.0f;
    m_FadeStep = 0.0f;
    m_FadeRemaining = 0;
    m_RebuildRequested.store(false);
    m_Fading = false;
    if (rebuildNow)
    {
        PrepareSet(*m_Next);
        std::swap(m_Current, m_Next);
    }
}

void YConvolutionCrossfader::Run(YWorkerPool*, YWorkerThread*)
{
    PrepareSet(*m_Next);
    m_NextReady.store(true);
}

void YConvolutionCrossfader::PrepareSet(YConvolutionSet& set)
{
    set.SetChannelCount(m_Channels, YConvolution::kNetworkTiers, m_Pool);
    BuildKernels(set);
    set.SetChannelCount(m_Channels, YConvolution::kNetworkTiers, m_Pool);
    for (int32_t i = 0; i < m_Channels; ++i)
        set.GetEngine(i).InitializeState(set.GetState(i));
}

void YConvolutionCrossfader::ProcessSet(YConvolutionSet& set, const float* const* ins, float* const* outs,
                                        int32_t count, int32_t channelCount)
{
    const int32_t n = std::min(channelCount, set.GetChannelCount());
    for (int32_t i = 0; i < n; ++i)
        set.GetEngine(i).ProcessChannel(set.GetState(i), ins[i], outs[i], count);
}

void YConvolutionCrossfader::StartFade()
{
    // At least one sample, so that a rate below 20 Hz still switches instead of dividing by 0.
    m_FadeRemaining = std::max(int32_t(m_SampleRate * kFadeSeconds), 1);
    m_FadeGain = 1.0f;
    m_FadeStep = float(1.0 / m_FadeRemaining);
    m_Fading = true;
    m_RebuildPending.store(false);
    m_NextReady.store(false);
}

void YConvolutionCrossfader::Process(const float* const* ins, float* const* outs, int32_t count)
{
    if (m_NextReady.load())
        StartFade();
    if (m_RebuildRequested.load() && !m_Fading && !m_RebuildPending.load() && m_Pool)
    {
        m_RebuildRequested.store(false);
        m_RebuildPending.store(true);
        m_Pool->AddTask(this, kRebuildQueue, true);
    }
    ProcessSet(*m_Current, ins, outs, count, m_Channels);
    if (!m_Fading || count <= 0)
        return;

    const int32_t floats = count * m_Channels;
    if (count <= kStackFadeSamples && m_Channels <= kStackFadeChannels)
    {
        alignas(32) float stack[kStackFadeSamples * kStackFadeChannels];
        Crossfade(ins, outs, count, stack);
    }
    else
    {
        YScratchHolder scratch(floats * int32_t(sizeof(float)));
        Crossfade(ins, outs, count, scratch.Get<float>());
    }
}

void YConvolutionCrossfader::Crossfade(const float* const* ins, float* const* outs, int32_t count,
                                       float* temporaries)
{
    const int32_t m = std::min(count, int32_t(std::ceil(m_FadeGain / m_FadeStep)));
    float** temps = m_Temporaries.data();
    for (int32_t c = 0; c < m_Channels; ++c)
    {
        temps[c] = temporaries + size_t(c) * size_t(count);
        float* out = outs[c];
        if (std::fabs(m_FadeStep) >= 1e-10f)
            YSimdKernelTable::VecMultiplyRamp(out, out, m, m_FadeGain, -double(m_FadeStep));
        else if (std::fabs(m_FadeGain - 1.0f) >= 1e-10f)
            ippsMulC_32f_I(m_FadeGain, out, m);
    }
    // The new set runs for the whole block, so its states are warm when it takes over.
    ProcessSet(*m_Next, ins, temps, count, m_Channels);
    for (int32_t c = 0; c < m_Channels; ++c)
    {
        float* out = outs[c];
        if (std::fabs(m_FadeStep) >= 1e-10f)
            YSimdKernelTable::VecAddMultipliedRamp(out, temps[c], m, 1.0 - m_FadeGain, m_FadeStep);
        else if (std::fabs(1.0f - m_FadeGain) >= 1e-10f)
            YSimdKernelTable::VecAddScaled(out, temps[c], m, 1.0f - m_FadeGain);
        if (m < count)
            ippsCopy_32f(temps[c] + m, out + m, count - m);
    }
    m_FadeGain -= m_FadeStep * float(m);
    m_FadeRemaining -= m;
    if (m_FadeRemaining <= 0)
    {
        std::swap(m_Current, m_Next);
        m_Fading = false;
    }
}
