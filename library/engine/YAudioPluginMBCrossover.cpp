// The multiband container's crossover: which object each crossover type builds, for the band
// count, the crossover points and the sample rate, and the latency it adds.
#include "engine/YAudioPluginMB.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "dsp/YCrossoverDesign.h"
#include "dsp/YFIRFilter.h"
#include "dsp/YLinearPhaseCrossover.h"
#include "engine/YMultibandConstants.h"
#include "pitch/YSpectralBandSplitter.h"

#include <algorithm>
#include <cmath>

namespace
{
// 2048 taps at 48 kHz for the Linear-phase and Hybrid kernels.
constexpr double kLinearPhaseSeconds = 0.042666666666666665;

// Rounds to the nearest integer, halves to even.
double Nearest(double x) { return std::nearbyint(x); }

// The power of two nearest to m: the smallest power of two P at least m, or P / 2 when that is at
// least as near.
int32_t NearestPowerOfTwo(double m)
{
    if (m < 3.0) return m < 1.0 ? 1 : int32_t(m);
    int64_t p = 1;
    while (double(p) < m) p <<= 1;
    return std::fabs(m - double(p)) < std::fabs(double(p) / 2.0 - m) ? int32_t(p) : int32_t(p / 2);
}

double CrossoverLevelThreshold(double position)
{
    return std::log(std::max(position * position, 0.0001)) * YMultiband::kNepersToDecibels;
}
}  // namespace

int32_t YAudioPluginMB::InputChannelSlots() const
{
    return std::max(GetInputBusCount(), 1) * std::max(GetChannelStride(), 1);
}

bool YAudioPluginMB::RoutesMIDI(int32_t band, int32_t index) const
{
    if (band < 0 || band >= kMaxBands || index < 0) return false;
    if (index >= 32) return m_BandMIDIMasks[band] >> 31 != 0;
    return ((m_BandMIDIMasks[band] >> index) & 1u) != 0;
}

void YAudioPluginMB::SetMIDIMasks()
{
    // Events for an index below this container's band-processor count reach that band alone;
    // a higher index reaches every band. Per container and unsigned: the count is this one's.
    const int32_t n = GetBandProcessorCount();
    const uint32_t high = n >= 32 ? 0u : (~0u << n);
    for (int32_t b = 0; b < kMaxBands; ++b)
        m_BandMIDIMasks[b] = b < m_ActiveBandCount ? (high | (1u << b)) : high;
}

void YAudioPluginMB::ReInitializeCrossover(bool reset)
{
    YLock block(GetBlockLock(), true, kExclusive);
    m_CrossoverUpdatePending = false;
    const int32_t type = std::min(CrossoverTypeParameter.Value().Get(), int32_t(kSerial));
    YCatchConvention("YAudioPluginMB::ReInitializeCrossover", [&] { BuildCrossover(type, reset); });
}

void YAudioPluginMB::OnCrossoverTypeChanged(const YEventValue&)
{
    ReInitializeCrossover(false);
    SetupAndUpdateLatency();
}

void YAudioPluginMB::OnLevelSlopeChanged(const YEventValue&)
{
    // The Level crossover follows its slope block by block anyway.
    if (m_ActiveCrossoverType != kLevel) m_CrossoverUpdatePending = true;
}

void YAudioPluginMB::OnCrossoverShapeChanged(const YEventValue&) { m_CrossoverUpdatePending = true; }

void YAudioPluginMB::OnSpectralResolutionChanged(const YEventValue&)
{
    m_CrossoverUpdatePending = true;
    OnLatencyChanged(true);
}

void YAudioPluginMB::BuildCrossover(int32_t type, bool reset)
{
    const int32_t n = m_ActiveBandCount;
    if (n <= 1)
    {
        for (uint32_t& mask : m_BandMIDIMasks) mask = ~0u;
        m_AnalogStates.clear();
        m_FIRStates.clear();
        m_SpectralSplitters.clear();
        m_CrossoverLatency = 0;
        m_ActiveCrossoverType = type;
        SetCrossoverDisplay(type);
        return;
    }
    SetMIDIMasks();
    double positions[kMaxBands - 1] = {};
    for (int32_t k = 0; k + 1 < n && k < GetBandLimitCount(); ++k) positions[k] = GetBandLimit(k).Value().Get();

    if (type <= kHybrid)
    {
        m_SpectralSplitters.clear();
        BuildFrequencyCrossover(type, positions, reset);
    }
    else
    {
        m_AnalogStates.clear();
        m_FIRStates.clear();
        if (type <= kParallel) m_SpectralSplitters.clear();
        if (type == kParallel || type == kSerial)
            m_CrossoverLatency = 0;
        else
        {
            for (int32_t k = 0; k + 1 < n; ++k) positions[k] = positions[k] / 3.0 - YMultiband::kPositionOffset;
            if (type == kLevel)
            {
                double thresholds[kMaxBands - 1];
                for (int32_t k = 0; k + 1 < n; ++k) thresholds[k] = CrossoverLevelThreshold(positions[k]);
                const double v = CrossoverLevelSlopeParameter.Value().Get();
                m_LevelSplitter.Setup(n, thresholds, 10.0 * v * v * v + 0.1);
                m_CrossoverLatency = 0;
            }
            else if (type == kPanorama || type == kMidSide)
            {
                m_CrossoverLatency = 0;
                if (reset) m_PanoramaSplitter.Reset();
                m_PanoramaSplitter.Setup(n, positions, type == kMidSide);
            }
            else
                BuildSpectralCrossover(type, positions);
        }
        m_ActiveCrossoverType = type;
    }
    SetCrossoverDisplay(type);
}

void YAudioPluginMB::BuildFrequencyCrossover(int32_t type, const double* positions, bool reset)
{
    const int32_t n = m_ActiveBandCount;
    const int32_t slope = std::clamp(CrossoverAnalogModeParameter.Value().Get(), 0, kSlopeCount - 1);
    const int32_t built = (type == kAnalogLP && slope < 2) ? kAnalog : type;
    double frequencies[kMaxBands - 1];
    for (int32_t k = 0; k + 1 < n; ++k) frequencies[k] = std::clamp(std::pow(10.0, positions[k]), 20.0, 20000.0);
    const double rate = GetProcessingSampleRate() > 0.0 ? GetProcessingSampleRate() : 44100.0;
    const int32_t channels = InputChannelSlots();
    if (built == kAnalog)
    {
        m_CrossoverLatency = 0;
        m_AnalogCrossover->Design(n, frequencies, rate, slope);
        while (int32_t(m_AnalogStates.size()) < channels) m_AnalogStates.push_back(std::make_unique<YCrossoverState>());
        m_AnalogStates.resize(size_t(channels));
        for (auto& state : m_AnalogStates)
        {
            state->SetBandCount(n);
            if (reset) state->Reset();
            state->PrepareScratch(m_PreparedFrames);
        }
        m_FIRStates.clear();
    }
    else
    {
        if (!m_FIRCrossover) m_FIRCrossover = std::make_unique<YLinearPhaseCrossover>();
        if (built == kAnalogLP)
        {
            m_AnalogCrossover->Design(n, frequencies, rate, slope);
            const int32_t length = NearestPowerOfTwo(Nearest((std::max(slope, 4) * 2048.0 - 6144.0) * rate / 48000.0));
            m_FIRCrossover->DesignFromAnalog(n, *m_AnalogCrossover, std::max(length, 4));
        }
        else
        {
            const int32_t length = NearestPowerOfTwo(Nearest(kLinearPhaseSeconds * rate));
            m_FIRCrossover->Design(n, frequencies, rate, std::max(length, 4), built == kHybrid);
        }
        m_CrossoverLatency = m_FIRCrossover->GetLatency();
        m_AnalogStates.clear();
        while (int32_t(m_FIRStates.size()) < channels) m_FIRStates.push_back(std::make_unique<YFIRConvolverState>());
        m_FIRStates.resize(size_t(channels));
        for (auto& state : m_FIRStates)
        {
            // A state already sized for these kernels keeps its storage (no allocation).
            m_FIRCrossover->PrepareState(*state, std::max(m_PreparedFrames, 1));
            if (reset)
                for (int32_t b = 0; b < state->GetCount(); ++b) (*state)[b].Reset();
        }
    }
    m_ActiveCrossoverType = built;
}

void YAudioPluginMB::BuildSpectralCrossover(int32_t type, const double* positions)
{
    const int32_t n = m_ActiveBandCount;
    const double rate = GetProcessingSampleRate() > 0.0 ? GetProcessingSampleRate() : 44100.0;
    const double r = CrossoverSpectralResolutionParameter.Value().Get();
    const double v = CrossoverLevelSlopeParameter.Value().Get();
    if (!m_SpectralSettings)
    {
        m_SpectralSettings = std::make_unique<YSpectralSplitterSettings>();
        m_SpectralSettings->thresholds.reserve(kMaxBands - 1);
    }
    YSpectralSplitterSettings& settings = *m_SpectralSettings;
    settings.mode = type - kSpectrum;
    settings.channels = std::max(GetProcessingChannelCount(), 1);
    settings.maxChannels = std::max(GetChannelStride(), settings.channels);
    settings.fftSize = NearestPowerOfTwo(Nearest(rate / 48000.0 * std::ldexp(1.0, int(Nearest(4.0 * r)) + 9)));
    settings.bandCount = n;
    settings.sampleRate = rate;
    settings.overlap = 0.6 + 0.3 * r;
    settings.thresholds.resize(size_t(n - 1));
    for (int32_t k = 0; k + 1 < n; ++k) settings.thresholds[size_t(k)] = CrossoverLevelThreshold(positions[k]);
    settings.slope = 10.0 * v * v * v + 0.1;
    settings.tilt = CrossoverToneParameter.Value().Get();
    const double t = CrossoverSmoothingParameter.Value().Get();
    settings.smoothing = int(Nearest(t * t * 0.25 * settings.fftSize));
    settings.transientTime = CrossoverTransientResolutionParameter.Value().Get();
    settings.release = CrossoverTransientReleaseParameter.Value().Get();
    settings.maxBlockSize = std::max(m_PreparedFrames, 1);
    const int32_t buses = std::max(GetInputBusCount(), 1);
    // Moved points only retune the splitters (no allocation); anything else configures them.
    bool retuned = int32_t(m_SpectralSplitters.size()) == buses;
    for (auto& splitter : m_SpectralSplitters) retuned = retuned && splitter->Retune(settings);
    if (!retuned)
    {
        while (int32_t(m_SpectralSplitters.size()) < buses) m_SpectralSplitters.push_back(std::make_unique<YSpectralBandSplitter>());
        for (auto& splitter : m_SpectralSplitters) splitter->Configure(settings);
    }
    m_CrossoverLatency = settings.fftSize;
}

void YAudioPluginMB::SetCrossoverDisplay(int32_t type)
{
    YParameterCrossover::Display display = YParameterCrossover::kFrequency;
    if (type == kLevel || type == kSpectrum)
        display = YParameterCrossover::kLevel;
    else if (type == kPanorama)
        display = YParameterCrossover::kPanorama;
    else if (type > kHybrid)
        display = YParameterCrossover::kPercent;
    for (auto& limit : m_BandLimits) limit->SetDisplay(display);
}

void YAudioPluginMB::PrepareCrossoverStates(int32_t, int32_t frames)
{
    for (auto& state : m_AnalogStates) state->PrepareScratch(frames);
}
