#include "dsp/YDoublingVoices.h"

#include "platform/ipp/Ipp.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kMaxDelaySeconds = 0.2;
constexpr double kCrossfadePerSecond = 100.0;   // 10 ms crossfades
constexpr double kEdge = 0.001;                 // delays stay within 0.1 % .. 99.9 % of Dmax
constexpr double kTargetMove = 0.1;             // samples per sample towards changed targets
constexpr double kRestartPhase = 0.9;
constexpr double kNearest = 1e-10;
constexpr double kShortestRestart = 8.0;

// The start offset of a voice's setting when its width is negative, so that no voice falls
// below the setting.
double Spread(double setting, double width, int32_t i, int32_t n)
{
    return setting - (width < 0.0 ? (n - 1) * width : 0.0) + i * width;
}
}  // namespace

void YBrisvaneVoice::Release()
{
    delay.Release();
    split.Free();
    phase = previousPhase = 0.0;
    crossfade = 1.0f;
}

void YBrisvaneCore::Setup(double rate, int32_t voices)
{
    m_Rate = rate;
    m_VoiceCount = std::max(voices, 0);
    m_MaxDelay = std::max(int32_t(std::ceil(kMaxDelaySeconds * rate)), 1);
    m_Speed.assign(size_t(m_VoiceCount), 0.0);
    m_Delay.assign(size_t(m_VoiceCount), 0.0);
    m_Depth.assign(size_t(m_VoiceCount), 0.0);
    m_CrossfadeStep = float(kCrossfadePerSecond / rate);
    UpdateVoices();
    // The split's filter records are sized once here, so that switching it on later (on the
    // audio thread) allocates nothing.
    if (!m_SplitOn)
    {
        const double anywhere = 1000.0;
        m_Split.Design(2, &anywhere, rate, splitKind);
    }
}

void YBrisvaneCore::UpdateVoices()
{
    const int32_t n = m_VoiceCount;
    const double dmax = m_MaxDelay;
    const double R = (0.1 + 0.4 * range) * dmax;
    for (int32_t i = 0; i < n; ++i)
    {
        const double a = depthSetting * 0.9 + 0.1 - (depthWidth < 0.0 ? (n - 1) * depthWidth : 0.0) + i * depthWidth;
        const double b = Spread(delaySetting, delayWidth, i, n);
        const double k = Spread(detune, detuneWidth, i, n);
        const double delay = std::clamp(b * R, kEdge * dmax, (1.0 - kEdge) * dmax);
        const double depth = std::max(std::clamp(a * R + delay, kEdge * dmax, (1.0 - kEdge) * dmax) - delay, 1e-10);
        m_Delay[size_t(i)] = delay;
        m_Depth[size_t(i)] = depth;
        // The pitch deviation speed x depth runs from 0.1 % (k = 0) to 2 % (k = 1).
        m_Speed[size_t(i)] = (0.019 * k * k + 0.001) / depth;
    }
    m_SplitOn = splitFrequency > kSplitOff;
    if (m_SplitOn)
        m_Split.Design(2, &splitFrequency, m_Rate, splitKind);
}

void YBrisvaneCore::PrepareVoices(std::vector<YBrisvaneVoice>& voices)
{
    if (int32_t(voices.size()) != m_VoiceCount)
        voices = std::vector<YBrisvaneVoice>(size_t(m_VoiceCount));
    for (int32_t i = 0; i < m_VoiceCount; ++i)
    {
        YBrisvaneVoice& v = voices[size_t(i)];
        v.delay.Setup(m_MaxDelay, quality, true);
        v.split.SetBandCount(2);
        v.split.Reset();
        v.split.PrepareScratch(kPiece);
        v.phase = v.previousPhase = 0.0;
        v.delayNow = m_Delay[size_t(i)];
        v.depthNow = m_Depth[size_t(i)];
        v.previousOutput = 1.0f;
        v.crossfade = 1.0f;
    }
    m_VoicesQuality = quality;
}

double YBrisvaneCore::RestartPhase(const YBrisvaneVoice& v, bool left) const
{
    const double dmax = m_MaxDelay - 1;
    const double o = v.delayNow, u = v.depthNow;
    // From the sweep's start into the sweep: the left voice towards shorter delays, the right
    // voice towards longer ones. Whole delays read exactly with the cubic reader.
    double d = std::floor(std::min(left ? o + u : o, dmax));
    const double direction = left ? -1.0 : 1.0;
    const int32_t tries = v.delay.GetSize() / 8;
    for (int32_t k = 0; k < tries; ++k, d += direction)
    {
        if (d < kShortestRestart || d + 1.0 > dmax)
            return 0.0;
        // An upward crossing: the older sample below zero, the newer at or above.
        if (v.delay.ReadCubic(-(d + 1.0)) < 0.0f && v.delay.ReadCubic(-d) >= 0.0f)
        {
            const double p = (d - o) / u;
            const double phase = left ? 1.0 - p : p;
            return phase > 0.5 || phase < 0.0 ? 0.0 : phase;
        }
    }
    return 0.0;
}

void YBrisvaneCore::RunVoice(YBrisvaneVoice& v, int32_t index, bool left, const float* feed, float* out, int32_t n)
{
    const double dmax = m_MaxDelay - 1;
    const double targetDelay = m_Delay[size_t(index)], targetDepth = m_Depth[size_t(index)];
    const bool changed = std::fabs(targetDelay - v.delayNow) >= kNearest || std::fabs(targetDepth - v.depthNow) >= kNearest;
    const double speed = m_Speed[size_t(index)];
    double w = v.phase, c = v.previousPhase, o = v.delayNow, u = v.depthNow;
    float previous = v.previousOutput, x = v.crossfade;
    for (int32_t i = 0; i < n; ++i)
    {
        const double P = std::min((left ? 1.0 - w : w) * u + o, dmax);
        float y = v.delay.Read(-std::max(P, 1.0));
        if (x < 1.0f)
        {
            const double P2 = std::min((left ? 1.0 - c : c) * u + o, dmax);
            const float y2 = v.delay.Read(-std::max(P2, 1.0));
            y = y2 + (y - y2) * x;
            x = std::min(x + m_CrossfadeStep, 1.0f);
        }
        if (w > kRestartPhase && previous < 0.0f && y >= 0.0f)
        {
            v.delayNow = o;
            v.depthNow = u;
            c = w;
            w = RestartPhase(v, left);
            x = 0.0f;
        }
        else
        {
            w += speed;
            w -= std::floor(w);
        }
        out[i] += y;
        previous = y;
        v.delay.Write(feed[i]);
        if (changed)
        {
            o += std::clamp(targetDelay - o, -kTargetMove, kTargetMove);
            u += std::clamp(targetDepth - u, -kTargetMove, kTargetMove);
        }
    }
    v.phase = w;
    v.previousPhase = c;
    v.delayNow = o;
    v.depthNow = u;
    v.previousOutput = previous;
    v.crossfade = x;
}

void YBrisvaneCore::Process(std::vector<YBrisvaneVoice>& voices, const float* const* inputs, float* const* outputs,
                            int32_t frames)
{
    if (frames <= 0 || int32_t(voices.size()) < kChannels || m_VoiceCount < kChannels)
        return;
    if (quality != m_VoicesQuality)
        PrepareVoices(voices);
    float copies[kChannels][kPiece];
    float feed[kPiece];
    for (int32_t at = 0; at < frames; at += kPiece)
    {
        const int32_t n = std::min(kPiece, frames - at);
        const float* in[kChannels];
        for (int32_t ch = 0; ch < kChannels; ++ch)
        {
            in[ch] = inputs[ch] + at;
            if (inputs[ch] == outputs[ch])
            {
                ippsCopy_32f(in[ch], copies[ch], n);
                in[ch] = copies[ch];
            }
        }
        // Left voice first (sweeping towards shorter delays), then the right voice.
        for (int32_t ch = 0; ch < kChannels; ++ch)
        {
            YBrisvaneVoice& v = voices[size_t(ch)];
            float* out = outputs[ch] + at;
            if (m_SplitOn)
            {
                m_Split.ProcessBand(v.split, 0, in[ch], out, n);
                m_Split.ProcessBand(v.split, 1, in[ch], feed, n);
            }
            else
            {
                ippsZero_32f(out, n);
                ippsCopy_32f(in[ch], feed, n);
            }
            RunVoice(v, ch, ch == 0, feed, out, n);
        }
    }
}
