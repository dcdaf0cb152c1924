#include "plugin/YDefaultOversampler.h"

#include "dsp/YOversampler.h"

#include <algorithm>

YDefaultOversampler::YDefaultOversampler() : m_Oversampler(std::make_unique<YOversampler>()) {}

YDefaultOversampler::~YDefaultOversampler() = default;

// "HQ oversampling" selects the linear-phase filters.
void YDefaultOversampler::Configure(double sampleRate, int32_t factor, bool highQuality)
{
    m_Oversampler->Configure(sampleRate, factor, highQuality);
}

void YDefaultOversampler::PrepareChannels(int32_t channelCount, int32_t maximumFrames)
{
    m_Oversampler->SetMaxFrames(maximumFrames);
    m_Channels.resize(size_t(std::max(channelCount, 0)));
    for (auto& channel : m_Channels)
    {
        if (!channel) channel = std::make_unique<YOversamplerChannel>();
        m_Oversampler->ResetChannel(*channel);
    }
}

int32_t YDefaultOversampler::GetLatency() const { return m_Oversampler->GetLatency(); }

int32_t YDefaultOversampler::GetTailLength() const { return m_Oversampler->GetTailLength(); }

void YDefaultOversampler::Upsample(int32_t channel, const float* input, int32_t frames)
{
    m_Oversampler->Upsample(*m_Channels[size_t(channel)], input, frames);
}

void YDefaultOversampler::UpsampleSilence(int32_t channel, int32_t frames)
{
    m_Oversampler->UpsampleSilence(*m_Channels[size_t(channel)], frames);
}

void YDefaultOversampler::Downsample(int32_t channel, float* output, int32_t frames)
{
    m_Oversampler->Downsample(*m_Channels[size_t(channel)], output, frames, false);
}

float* YDefaultOversampler::GetHighRateInput(int32_t channel) { return m_Channels[size_t(channel)]->GetHighInput(); }

float* YDefaultOversampler::GetHighRateOutput(int32_t channel) { return m_Channels[size_t(channel)]->GetHighOutput(); }
