// The multiband container: construction, parameters, band layout, set-up, latency and the
// instance operations that reach the band processors.
#include "engine/YAudioPluginMB.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "core/YValueText.h"
#include "dsp/YCrossoverDesign.h"
#include "dsp/YDelayBuffer.h"
#include "dsp/YFIRFilter.h"
#include "dsp/YLinearPhaseCrossover.h"
#include "engine/YCrossoverNames.h"
#include "engine/YMultibandConstants.h"
#include "io/YStoreContext.h"
#include "pitch/YSpectralBandSplitter.h"

#include <algorithm>
#include <cmath>

namespace
{
using YMultiband::kLog10Of20;
using YMultiband::kLog10Of20000;
using YMultiband::kLog10Of440;
// The default crossover points (Hz) by number of active bands.
constexpr double kDefaultPoints[7][5] = {
    {}, {}, {1000}, {200, 2000}, {200, 1000, 5000}, {100, 500, 2000, 8000}, {100, 300, 1000, 3000, 8000},
};

YString Numbered(const char* word, int32_t n)
{
    YString text = YString::FromCString(word);
    text.Append(YString::FromInteger(n));
    return text;
}

// Writes a value, clamped to the range, into both the value and the processing target, with no
// change event.
void SetQuietly(YParameterDouble& parameter, double value)
{
    YValueDouble& v = parameter.Value();
    v.Set(std::clamp(value, v.GetMin(), v.GetMax()));
    parameter.SetTarget(v.Get());
    parameter.ResetRamp();
}

void RegisterContinuous(YParameterDouble& p, double min, double max, double value, const char* id, const char* name,
                        const char* help, const char* shortName)
{
    p.Value().SetRange(min, max);
    p.Value().SetDefault(value);
    p.Value().Set(value);
    p.Register(nullptr, YString::FromCString(id), YString::FromCString(name), YString::FromCString(help));
    if (shortName) p.SetShortName(YString::FromCString(shortName));
    p.SetOption(YParameterBase::kOptionAutomatable, true);
}

void ConnectShapeFlags(YParameterDouble& p) { p.SetOption(YParameterBase::kOptionAppliedAtOnce, true); }
}  // namespace

// ---- YParameterCrossover ------------------------------------------------------------------------

YString YParameterCrossover::NormalizedToText(double p) const
{
    switch (GetDisplay())
    {
    case kLevel:
        return FormatDecibels(p * p);
    case kPercent:
        return FormatPercent(p);
    case kPanorama:
        return FormatPanorama(2.0 * p - 1.0);
    default:
        return YParameterLogFrequency::NormalizedToText(p);
    }
}

double YParameterCrossover::TextToNormalized(const YString& text) const
{
    const double x = text.ToDouble();
    switch (GetDisplay())
    {
    case kLevel:
        return std::clamp(std::sqrt(std::pow(10.0, x / 20.0)), 0.0, 1.0);
    case kPercent:
        return std::clamp(x / 100.0, 0.0, 1.0);
    case kPanorama:
        return std::clamp((x + 1.0) / 2.0, 0.0, 1.0);
    default:
        return YParameterLogFrequency::TextToNormalized(text);
    }
}

// ---- YPerBandDelayArray -------------------------------------------------------------------------

YPerBandDelayArray::YPerBandDelayArray() = default;
YPerBandDelayArray::~YPerBandDelayArray() = default;

void YPerBandDelayArray::Size(int32_t bands, int32_t channels)
{
    bands = std::max(bands, 0);
    channels = std::max(channels, 0);
    if (bands == m_Bands && channels == m_Channels) return;
    std::vector<std::unique_ptr<YDelayBuffer>> lines(size_t(bands) * size_t(channels));
    for (int32_t b = 0; b < bands; ++b)
        for (int32_t c = 0; c < channels; ++c)
        {
            auto& line = lines[size_t(b * channels + c)];
            if (b < m_Bands && c < m_Channels)
                line = std::move(m_Lines[size_t(b * m_Channels + c)]);
            else
                line = std::make_unique<YDelayBuffer>();
        }
    m_Lines = std::move(lines);
    m_Bands = bands;
    m_Channels = channels;
}

void YPerBandDelayArray::Clear()
{
    m_Lines.clear();
    m_Lines.shrink_to_fit();
    m_Bands = m_Channels = 0;
}

YDelayBuffer& YPerBandDelayArray::Get(int32_t band, int32_t channel) { return *m_Lines[size_t(band * m_Channels + channel)]; }

const YDelayBuffer& YPerBandDelayArray::Get(int32_t band, int32_t channel) const
{
    return *m_Lines[size_t(band * m_Channels + channel)];
}

// ---- construction -------------------------------------------------------------------------------

YAudioPluginMB::YAudioPluginMB(const YAudioPluginDescriptor& descriptor)
    : YAudioPlugin(descriptor), m_AnalogCrossover(std::make_unique<YCrossoverDesign>())
{
    InputGainParameter.Value().SetRange(-24.0, 24.0);
    OutputGainParameter.Value().SetRange(-24.0, 24.0);
    TempGainParameter.Value().SetRange(-24.0, 24.0);
    CrossoverTypeParameter.Value().SetItems(YCrossoverNames::kTypes, YCrossoverNames::kTypeCount);
    CrossoverAnalogModeParameter.Value().SetItems(YCrossoverNames::kSlopes, YCrossoverNames::kSlopeCount);
}

YAudioPluginMB::~YAudioPluginMB()
{
    // A top-level container's worker asks for the latency, which reads the bands: it stops
    // before they go.
    StopDeferredWorker();
    // The inner instances go first: they may still reach the container through their outer
    // pointer while they stop.
    YCatchConvention("YAudioPluginMB::~YAudioPluginMB", [&] {
        m_MasterProcessor.reset();
        m_BandProcessors.clear();
    });
}

void YAudioPluginMB::AddBandProcessor(std::unique_ptr<YAudioPlugin> processor)
{
    if (GetBandProcessorCount() >= kMaxBands)
        throw YException(YString("More than six band processors are not allowed."), YException::kInvalidArgument);
    if (m_Registered)
        throw YException(YString("Band processors are added before the container is initialised."),
                         YException::kInvalidArgument);
    m_BandProcessors.push_back(std::move(processor));
}

void YAudioPluginMB::SetMasterProcessor(std::unique_ptr<YAudioPlugin> processor) { m_MasterProcessor = std::move(processor); }

// ---- parameters ---------------------------------------------------------------------------------

void YAudioPluginMB::RegisterParameters()
{
    YAudioPlugin::RegisterParameters();
    const bool fixed = (FeatureFlags & kFixedBands) != 0;
    if (FeatureFlags & kHasDryWet)
        RegisterContinuous(DryWetParameter, 0.0, 1.0, 1.0, "DryWet", (FeatureFlags & kSplitDryWet) ? "Wet" : "Dry/Wet",
                           "", nullptr);
    if (FeatureFlags & kSplitDryWet)
        RegisterContinuous(DryWet2Parameter, 0.0, 1.0, IsInner() ? 0.0 : 1.0, "DryWet2", "Dry", "", nullptr);
    if (FeatureFlags & kHasInputGain)
        RegisterContinuous(InputGainParameter, -24.0, 24.0, 0.0, "InputGain", "Input gain",
                           "<name>Input gain</name> defines the power modification applied to the incoming signal, "
                           "before it is split into bands.",
                           "Input");
    if (FeatureFlags & kHasOutputGain)
    {
        RegisterContinuous(OutputGainParameter, -24.0, 24.0, 0.0, "OutputGain", "Output gain",
                           "<name>Output gain</name> defines the power modification applied to the output signal, "
                           "right after it is summed from the bands.",
                           "Output");
        OutputGainParameter.SetTag(OutputGainTag);
    }
    if (FeatureFlags & kHasTempGain)
        RegisterContinuous(TempGainParameter, -24.0, 24.0, 0.0, "TempGain", "Temporary gain",
                           "<name>Temp gain</name> defines a temporary power modification applied to the input signal "
                           "and then reversed on the output. You can achieve the same effect by setting <reference>Input "
                           "gain</reference> to a value <value>G</value> and <reference>Output gain</reference> to value "
                           "<value>-G</value>.",
                           nullptr);
    CrossoverTypeParameter.Register(nullptr, YString("~"), YString("Crossover type"), YString(), kAnalog);
    CrossoverTypeParameter.SetTag(110000);
    CrossoverAnalogModeParameter.Register(nullptr, YString("~"), YString("Crossover analog mode"), YString(), kDefaultSlope);
    CrossoverAnalogModeParameter.SetTag(110000);
    for (YParameterMenu* menu : {&CrossoverTypeParameter, &CrossoverAnalogModeParameter})
    {
        menu->SetOption(YParameterBase::kOptionAutomatable, true);
        menu->m_GUIUpdateEvent.Connect(this, &YAudioPluginMB::OnCrossoverTypeChanged);
    }
    RegisterContinuous(CrossoverLevelSlopeParameter, 0.0, 1.0, 0.5, "CrossoverLevelSlope", "Level crossover slope", "",
                       "Level slope");
    CrossoverLevelSlopeParameter.SetTag(92000);
    CrossoverLevelSlopeParameter.m_ValueChangedEvent.Connect(this, &YAudioPluginMB::OnLevelSlopeChanged);
    RegisterContinuous(CrossoverLevelValueParameter, 0.0, 1.0, 0.0, "CrossoverLevelValue", "Level crossover value", "",
                       "Level");
    CrossoverLevelValueParameter.SetTag(92000);
    RegisterContinuous(CrossoverToneParameter, -12.0, 12.0, 0.0, "CSSlope", "Crossover tone", "", "Tone");
    RegisterContinuous(CrossoverSmoothingParameter, 0.0, 1.0, 0.0, "CSSmoothing", "Crossover smoothing", "", "Smoothing");
    RegisterContinuous(CrossoverTransientReleaseParameter, 0.0, 1.0, 0.05, "CSTransientRelease",
                       "Crossover transient release", "", "Transient release");
    RegisterContinuous(CrossoverTransientResolutionParameter, 0.0, 0.2, 0.05, "CSTransientResolution",
                       "Crossover transient resolution", "", "Transient resolution");
    RegisterContinuous(CrossoverSpectralResolutionParameter, 0.0, 1.0, 0.5, "CSSpectralResolution",
                       "Crossover spectral resolution", "", "Spectral resolution");
    for (YParameterDouble* p : {static_cast<YParameterDouble*>(&CrossoverToneParameter), static_cast<YParameterDouble*>(&CrossoverSmoothingParameter),
                                static_cast<YParameterDouble*>(&CrossoverTransientReleaseParameter),
                                static_cast<YParameterDouble*>(&CrossoverTransientResolutionParameter)})
    {
        p->SetTag(110000);
        ConnectShapeFlags(*p);
        p->m_ValueChangedEvent.Connect(this, &YAudioPluginMB::OnCrossoverShapeChanged);
    }
    CrossoverSpectralResolutionParameter.SetTag(110000);
    ConnectShapeFlags(CrossoverSpectralResolutionParameter);
    CrossoverSpectralResolutionParameter.m_ValueChangedEvent.Connect(this, &YAudioPluginMB::OnSpectralResolutionChanged);

    // One entry per band processor in each band list, one fewer crossover point.
    const int32_t n = GetBandProcessorCount();
    m_BandGains.clear();
    m_BandPans.clear();
    m_BandMutes.clear();
    m_BandBypasses.clear();
    m_BandLimits.clear();
    for (int32_t i = 0; i < n; ++i)
    {
        auto gain = std::make_unique<YParameterDoubleRamped>(-24.0, 24.0);
        RegisterContinuous(*gain, -24.0, 24.0, 0.0, "", "", "", nullptr);
        gain->Register(nullptr, Numbered("Gain", i), Numbered("Band gain ", i + 1), YString());
        gain->SetOption(YParameterBase::kOptionAutomatable, !fixed);
        auto pan = std::make_unique<YParameterDouble>();
        RegisterContinuous(*pan, -1.0, 1.0, 0.0, "", "", "", nullptr);
        pan->Register(nullptr, Numbered("Pan", i), Numbered("Band panorama ", i + 1), YString());
        pan->SetOption(YParameterBase::kOptionAutomatable, !fixed);
        auto mute = std::make_unique<YParameterSwitch>();
        mute->Register(nullptr, Numbered("Mute", i), Numbered("Band mute ", i + 1), YString(), false, 0, false);
        mute->SetOption(YParameterBase::kOptionAutomatable, false);
        auto bypass = std::make_unique<YParameterSwitch>();
        bypass->Register(nullptr, Numbered("Bypass", i), Numbered("Band bypass ", i + 1), YString(), false, 0, false);
        bypass->SetOption(YParameterBase::kOptionAutomatable, false);
        m_BandGains.push_back(std::move(gain));
        m_BandPans.push_back(std::move(pan));
        m_BandMutes.push_back(std::move(mute));
        m_BandBypasses.push_back(std::move(bypass));
    }
    for (int32_t i = 0; i + 1 < n; ++i)
    {
        auto limit = std::make_unique<YParameterCrossover>();
        limit->Value().SetRange(kLog10Of20, kLog10Of20000);
        limit->Value().SetDefault(kLog10Of440);
        limit->Value().Set(kLog10Of440);
        limit->Register(nullptr, Numbered("Limit", i), Numbered("Band limit ", i + 1), YString());
        limit->SetOption(YParameterBase::kOptionAutomatable, !fixed);
        limit->m_ValueChangedEvent.Connect(this, &YAudioPluginMB::OnCrossoverShapeChanged);
        m_BandLimits.push_back(std::move(limit));
    }

    if (!fixed)
    {
        m_ActiveBandCount = std::clamp(DefaultBandCount, 1, std::max(n, 1));
        ResetBands(m_ActiveBandCount, false);
    }
    else
    {
        m_ActiveBandCount = std::max(n, 1);
        // The points divide 20 Hz .. 20 kHz evenly on the logarithmic scale.
        for (int32_t c = 1; c < n; ++c) SetQuietly(*m_BandLimits[size_t(c - 1)], kLog10Of20 + 3.0 * c / n);
    }

    for (int32_t i = 0; i < n; ++i)
    {
        AttachInner(m_BandProcessors[size_t(i)].get(), true);
        YAudioPlugin& band = *m_BandProcessors[size_t(i)];
        // Linked bands: a change of a band's parameter reaches the others (LinkBandParameter).
        for (int32_t k = 0; k < band.GetParameterCount(); ++k)
            band.GetParameter(k)->m_ValueChangedEvent.Connect(this, &YAudioPluginMB::OnBandParameterChanged);
    }
    if (m_MasterProcessor) AttachInner(m_MasterProcessor.get(), true);
    if (n > 0 && m_BandProcessors[0]->GetInputBusCount() > GetInputBusCount())
        SetBusCounts(m_BandProcessors[0]->GetInputBusCount(), GetOutputBusCount());
    if (n > 0)
    {
        m_DefaultBandSettings.Clear();
        m_BandProcessors[0]->Store(YStoreContext{YStoreContext::kStore | YStoreContext::kCurrentKeys, &m_DefaultBandSettings});
    }
    m_Registered = true;
}

void YAudioPluginMB::ResetBands(int32_t n, bool reload)
{
    if (n > kMaxBands)
        throw YException(YString("More than six bands are not allowed."), YException::kInvalidArgument);
    n = std::clamp(n, 1, std::max(GetBandProcessorCount(), 1));
    if (n >= 2)
        for (int32_t i = 0; i + 1 < n && i < GetBandLimitCount(); ++i)
            SetQuietly(*m_BandLimits[size_t(i)], std::log10(kDefaultPoints[n][i]));
    for (int32_t i = 0; i < n && i < GetBandParameterCount(); ++i)
    {
        SetQuietly(*m_BandGains[size_t(i)], 0.0);
        SetQuietly(*m_BandPans[size_t(i)], 0.0);
        m_BandMutes[size_t(i)]->Set(false);
        m_BandBypasses[size_t(i)]->Set(false);
        if (reload && i < GetBandProcessorCount())
            m_BandProcessors[size_t(i)]->Store(YStoreContext{YStoreContext::kCurrentKeys, &m_DefaultBandSettings});
    }
    m_ActiveBandCount = n;
}

void YAudioPluginMB::OnBandParameterChanged(const YEventValue& args)
{
    if (LinkBands && args.m_Sender) LinkBandParameter(*static_cast<YParameter*>(args.m_Sender));
}

void YAudioPluginMB::LinkBandParameter(YParameter& changed)
{
    int32_t expected = 0;
    if (!m_LinkGuard.compare_exchange_strong(expected, 1)) return;
    struct Release
    {
        std::atomic<int32_t>& guard;
        ~Release() { guard = 0; }
    } release{m_LinkGuard};
    // Which band and which of its parameters changed.
    for (int32_t b = 0; b < m_ActiveBandCount && b < GetBandProcessorCount(); ++b)
    {
        YAudioPlugin& band = *m_BandProcessors[size_t(b)];
        for (int32_t k = 0; k < band.GetParameterCount(); ++k)
        {
            if (band.GetParameter(k) != &changed) continue;
            const double x = changed.GetNormalized();
            for (int32_t other = 0; other < m_ActiveBandCount && other < GetBandProcessorCount(); ++other)
            {
                YAudioPlugin& target = *m_BandProcessors[size_t(other)];
                if (other == b || k >= target.GetParameterCount()) continue;
                YParameter& p = *target.GetParameter(k);
                p.SetNormalized(x);
                p.NotifyChanged();
            }
            return;
        }
    }
}

void YAudioPluginMB::AddHostParameters(YParameterAutomationList& list)
{
    const YString none;
    if (FeatureFlags & kHasDryWet) DryWetParameter.AddToAutomationList(list, none);
    if (FeatureFlags & kSplitDryWet) DryWet2Parameter.AddToAutomationList(list, none);
    if (FeatureFlags & kHasInputGain) InputGainParameter.AddToAutomationList(list, none);
    if (FeatureFlags & kHasOutputGain) OutputGainParameter.AddToAutomationList(list, none);
    if (FeatureFlags & kHasTempGain) TempGainParameter.AddToAutomationList(list, none);
    for (YParameter* p : {static_cast<YParameter*>(&CrossoverTypeParameter), static_cast<YParameter*>(&CrossoverAnalogModeParameter),
                          static_cast<YParameter*>(&CrossoverLevelSlopeParameter), static_cast<YParameter*>(&CrossoverLevelValueParameter),
                          static_cast<YParameter*>(&CrossoverToneParameter), static_cast<YParameter*>(&CrossoverSmoothingParameter),
                          static_cast<YParameter*>(&CrossoverTransientReleaseParameter),
                          static_cast<YParameter*>(&CrossoverTransientResolutionParameter),
                          static_cast<YParameter*>(&CrossoverSpectralResolutionParameter)})
        p->AddToAutomationList(list, none);
    const bool fixed = (FeatureFlags & kFixedBands) != 0;
    const bool pansFirst = !IsInner();
    if (!fixed && GetBandParameterCount() > 0)
    {
        for (auto& gain : m_BandGains) gain->AddToAutomationList(list, none);
        for (auto& limit : m_BandLimits) limit->AddToAutomationList(list, none);
        if (pansFirst)
            for (auto& pan : m_BandPans) pan->AddToAutomationList(list, none);
        for (int32_t b = 0; b < GetBandParameterCount(); ++b)
        {
            m_BandMutes[size_t(b)]->AddToAutomationList(list, none);
            m_BandBypasses[size_t(b)]->AddToAutomationList(list, none);
        }
    }
    if (m_MasterProcessor)
        for (int32_t k = 0; k < m_MasterProcessor->GetParameterCount(); ++k)
            m_MasterProcessor->GetParameter(k)->AddToAutomationList(list, MasterPrefix);
    if (!fixed)
        for (int32_t b = 0; b < GetBandProcessorCount(); ++b)
        {
            YString prefix("Band ");
            prefix.Append(YString::FromInteger(b + 1));
            YAudioPlugin& band = *m_BandProcessors[size_t(b)];
            for (int32_t k = 0; k < band.GetParameterCount(); ++k) band.GetParameter(k)->AddToAutomationList(list, prefix);
        }
    if (!fixed && !pansFirst)
        for (auto& pan : m_BandPans) pan->AddToAutomationList(list, none);
}

bool YAudioPluginMB::IsBandRowAvailable(const YString& id) const
{
    if (id.GetLength() < 5 || id.CompareNoCase(0, YString("Band "), 0, 5) != 0) return true;
    int32_t i = 5;
    const bool negative = i < id.GetLength() && id[i] == u'-';
    if (negative) ++i;
    int64_t number = 0;
    for (; i < id.GetLength() && id[i] >= u'0' && id[i] <= u'9' && number < 1000000; ++i) number = number * 10 + (id[i] - u'0');
    return (negative ? -number : number) <= m_ActiveBandCount;
}

// ---- life cycle ---------------------------------------------------------------------------------

void YAudioPluginMB::Uninitialize()
{
    YAudioPlugin::Uninitialize();
    if (m_MasterProcessor) m_MasterProcessor->Uninitialize();
    for (auto& band : m_BandProcessors) band->Uninitialize();
}

void YAudioPluginMB::CollectInstances(std::vector<YAudioPlugin*>& list)
{
    list.push_back(this);
    if (m_MasterProcessor) list.push_back(m_MasterProcessor.get());
    for (auto& band : m_BandProcessors) list.push_back(band.get());
}

void YAudioPluginMB::UpdateSleepState()
{
    YAudioPlugin::UpdateSleepState();
    if (!(m_SleepAndCeilingFlags & kSleepEnabled)) return;
    auto visit = [this](YAudioPlugin& inner) {
        inner.UpdateSleepState();
        if (!inner.IsSleepEnabled()) m_SleepAndCeilingFlags &= uint8_t(~kSleepEnabled);
        return (m_SleepAndCeilingFlags & kSleepEnabled) != 0;
    };
    for (int32_t b = 0; b < m_ActiveBandCount && b < GetBandProcessorCount(); ++b)
        if (!visit(*m_BandProcessors[size_t(b)])) return;
    if (m_MasterProcessor && MasterEnabled) visit(*m_MasterProcessor);
}

int32_t YAudioPluginMB::UpdateMaxBlockSize()
{
    int32_t limit = YAudioPlugin::UpdateMaxBlockSize();
    YCatchConvention("YAudioPluginMB::UpdateMaxBlockSize", [&] {
        if (m_MasterProcessor) limit = std::min(limit, m_MasterProcessor->GetConfiguredMaxBlockSize());
        for (int32_t b = 0; b < m_ActiveBandCount && b < GetBandProcessorCount(); ++b)
            limit = std::min(limit, m_BandProcessors[size_t(b)]->GetConfiguredMaxBlockSize());
        limit = std::max(limit, 1);
        SetEffectiveMaxBlockSize(limit);
    });
    return GetEffectiveMaxBlockSize();
}

void YAudioPluginMB::Setup_Locked()
{
    YAudioPlugin::Setup_Locked();
    YCatchConvention("YAudioPluginMB::Setup_Locked", [&] {
        m_SplitSideChain = false;
        for (auto& band : m_BandProcessors) CopySetupTo(band.get(), true);
        if (m_MasterProcessor) CopySetupTo(m_MasterProcessor.get(), true);
        PrepareBuffers();
        ReInitializeCrossover(true);
        InitLatencyCompensation(true);
        for (YPerBandDelayArray* lines : {&m_BandAlignDelays, &m_BandDryDelays})
            for (int32_t b = 0; b < lines->GetBandCount(); ++b)
                for (int32_t c = 0; c < lines->GetChannelCount(); ++c) lines->Get(b, c).Clear();
        switch (m_ActiveCrossoverType)
        {
        case kAnalog:
            for (auto& state : m_AnalogStates) state->Reset();
            break;
        case kAnalogLP:
        case kLinearPhase:
        case kHybrid:
            for (auto& state : m_FIRStates)
                for (int32_t b = 0; b < state->GetCount(); ++b) (*state)[b].Reset();
            break;
        case kPanorama:
            m_PanoramaSplitter.Reset();
            break;
        case kSpectrum:
        case kTonalTransient:
            for (auto& splitter : m_SpectralSplitters) splitter->ResetAll();
            break;
        default:
            break;
        }
        for (Ramp* r : {&m_InputGainRamp, &m_OutputGainRamp, &m_TempGainRamp, &m_DryWetRamp, &m_DryWet2Ramp, &m_LevelValueRamp})
            r->known = false;
        for (int32_t b = 0; b < kMaxBands; ++b) m_BandGainRamps[b].known = m_BandPanRamps[b].known = false;
    });
}

double YAudioPluginMB::GetInputGainFactor() const
{
    return (FeatureFlags & kHasInputGain) ? std::pow(10.0, InputGainParameter.Value().Get() / 20.0) : 1.0;
}

double YAudioPluginMB::GetOutputGainFactor() const
{
    double f = OutputScale;
    if (FeatureFlags & kHasOutputGain) f *= std::pow(10.0, OutputGainParameter.Value().Get() / 20.0);
    return f;
}

// ---- latency ------------------------------------------------------------------------------------

int32_t YAudioPluginMB::BandLatency(int32_t band)
{
    if (m_BandBypasses.size() > size_t(band) && m_BandBypasses[size_t(band)]->Get()) return 0;
    return m_BandProcessors[size_t(band)]->GetHostLatency();
}

void YAudioPluginMB::InitLatencyCompensation(bool setUp)
{
    if (!(FeatureFlags2 & kCompensateBandLatency)) return;
    const int32_t n = std::min(m_ActiveBandCount, GetBandProcessorCount());
    if (n <= 0) return;
    const int32_t channels = InputChannelSlots();
    int32_t latency[kMaxBands] = {};
    bool same = !setUp;
    for (int32_t b = 0; b < n; ++b)
    {
        latency[b] = BandLatency(b);
        same = same && latency[b] == m_AlignedLatency[b];
    }
    if (same) return;
    int32_t hi = latency[0], lo = latency[0];
    for (int32_t b = 1; b < n; ++b) hi = std::max(hi, latency[b]), lo = std::min(lo, latency[b]);
    const bool align = n >= 2 && hi != lo;
    const bool dry = (FeatureFlags & kHasDryWet) && (hi != 0 || lo != 0);
    if (!setUp)
    {
        // On the audio thread only what the lines reserved at set-up hold: a line that would
        // need to grow (or appear) keeps the alignment as it was until the set-up that follows
        // the latency re-check.
        bool fits = (!align || m_BandAlignDelays.GetBandCount() >= n) && (!dry || m_BandDryDelays.GetBandCount() >= n);
        for (int32_t b = 0; b < n && fits; ++b)
        {
            if (align) fits = m_BandAlignDelays.Get(b, 0).GetReserved() >= hi - latency[b];
            if (fits && dry) fits = m_BandDryDelays.Get(b, 0).GetReserved() >= latency[b];
        }
        if (!fits)
        {
            // Re-checked a quarter second on, off this block: the report leads to the set-up
            // that sizes the lines.
            if (!m_LatencyRestartAsked) OnLatencyChanged(true);
            m_LatencyRestartAsked = true;
            return;
        }
    }
    else
    {
        m_LatencyRestartAsked = false;
        if (align)
            m_BandAlignDelays.Size(n, channels);
        else
            m_BandAlignDelays.Clear();
        if (dry)
            m_BandDryDelays.Size(n, channels);
        else
            m_BandDryDelays.Clear();
    }
    for (int32_t b = 0; b < n; ++b)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            if (b < m_BandAlignDelays.GetBandCount())
            {
                YDelayBuffer& line = m_BandAlignDelays.Get(b, c);
                if (setUp) line.Reserve(hi);
                line.SetLength(align ? hi - latency[b] : 0);
            }
            if (b < m_BandDryDelays.GetBandCount())
            {
                YDelayBuffer& line = m_BandDryDelays.Get(b, c);
                if (setUp) line.Reserve(hi);
                line.SetLength(dry ? latency[b] : 0);
            }
        }
        m_AlignedLatency[b] = latency[b];
    }
}

int32_t YAudioPluginMB::GetLatency()
{
    const int32_t n = std::min(m_ActiveBandCount, GetBandProcessorCount());
    int32_t bands = 0;
    for (int32_t b = 0; b < n; ++b)
    {
        const int32_t l = m_BandProcessors[size_t(b)]->GetLatency();
        bands = m_ActiveCrossoverType == kSerial ? bands + l : std::max(bands, l);
    }
    if (m_MasterProcessor && MasterEnabled) bands += m_MasterProcessor->GetHostLatency();
    return bands + m_CrossoverLatency;
}

int32_t YAudioPluginMB::GetSleepTail()
{
    const int32_t n = std::min(m_ActiveBandCount, GetBandProcessorCount());
    int32_t bands = 0;
    for (int32_t b = 0; b < n; ++b)
    {
        const int32_t t = m_BandProcessors[size_t(b)]->GetSleepTail();
        bands = m_ActiveCrossoverType == kSerial ? bands + t : std::max(bands, t);
    }
    if (m_MasterProcessor && MasterEnabled) bands += m_MasterProcessor->GetSleepTail();
    return bands + m_CrossoverLatency;
}

int32_t YAudioPluginMB::GetTailLength()
{
    const int32_t n = std::min(m_ActiveBandCount, GetBandProcessorCount());
    int64_t tail = 0;
    for (int32_t b = 0; b < n; ++b)
    {
        const int32_t t = m_BandProcessors[size_t(b)]->GetTailLength();
        if (t < 0) return -1;
        tail = m_ActiveCrossoverType == kSerial ? tail + t : std::max<int64_t>(tail, t);
    }
    if (m_MasterProcessor)
    {
        const int32_t t = m_MasterProcessor->GetTailLength();
        if (t < 0) return -1;
        tail += t;
    }
    if (n >= 2)
    {
        const int32_t type = m_ActiveCrossoverType;
        if (type == kAnalogLP || type == kLinearPhase || type == kHybrid || type == kSpectrum || type == kTonalTransient)
            tail += 2 * int64_t(m_CrossoverLatency);
        else if (type == kAnalog)
            tail += kAnalogTail;
    }
    return int32_t(std::min<int64_t>(tail, INT32_MAX));
}

void YAudioPluginMB::PreProcessBlock(float** inputs, float** outputs, int32_t count)
{
    YAudioPlugin::PreProcessBlock(inputs, outputs, count);
    InitLatencyCompensation(false);
    m_SplitSideChain = false;
    if (GetInputBusCount() > 1)
    {
        if (m_MasterProcessor && (MasterEnabled || !(FeatureFlags2 & kMasterSwitch)) &&
            m_MasterProcessor->GetInputBusCount() > 1)
            m_SplitSideChain = true;
        for (int32_t b = 0; b < m_ActiveBandCount && b < GetBandProcessorCount() && !m_SplitSideChain; ++b)
            if (m_BandProcessors[size_t(b)]->GetInputBusCount() >= 2) m_SplitSideChain = true;
    }
}
