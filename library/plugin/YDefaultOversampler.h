// The instance's oversampler: the DSP area's oversampler and one channel state per bus and
// channel, behind the face the audio road uses.
#pragma once

#include "plugin/YPluginOversampler.h"

#include <memory>
#include <vector>

class YOversampler;
class YOversamplerChannel;

class YDefaultOversampler : public YPluginOversampler
{
public:
    YDefaultOversampler();
    ~YDefaultOversampler() override;

    void Configure(double sampleRate, int32_t factor, bool highQuality) override;
    void PrepareChannels(int32_t channelCount, int32_t maximumFrames) override;
    int32_t GetLatency() const override;
    int32_t GetTailLength() const override;
    void Upsample(int32_t channel, const float* input, int32_t frames) override;
    void UpsampleSilence(int32_t channel, int32_t frames) override;
    void Downsample(int32_t channel, float* output, int32_t frames) override;
    float* GetHighRateInput(int32_t channel) override;
    float* GetHighRateOutput(int32_t channel) override;

private:
    std::unique_ptr<YOversampler> m_Oversampler;
    std::vector<std::unique_ptr<YOversamplerChannel>> m_Channels;
};
