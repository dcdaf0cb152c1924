#include "modules/YModulationPluginBase.h"

#include "dsp/generator/YGeneratorShapes.h"
#include "io/YDataTreeNode.h"
#include "plugin/YAudioPluginDescriptor.h"
#include "io/YStoreContext.h"
#include "simd/YSimdWavetableKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
YString ModulationText(const char* text) { return YString::FromCString(text); }

YHashedKey ModulationKey(const char* name) { return YHashedKey::FromText(YString::FromCString(name)); }

constexpr double kOverrideMin = -1.1;
constexpr double kOverrideMax = 1.0;
constexpr double kLFORampThreshold = 1e-10;

// Lists the shape group's parameters in the instance's own parameter list.
class ShapeParameterList : public YParameterAutomationList
{
public:
    explicit ShapeParameterList(YAudioPlugin& plugin) : m_Plugin(plugin) {}
    void AddAutomationParameter(YParameter& parameter, const YString&) override { m_Plugin.AddParameter(parameter); }

private:
    YAudioPlugin& m_Plugin;
};
}  // namespace

// ---- smoother and voice ---------------------------------------------------------------------

void YShapeTransitionSmoother::Process(float* values, int32_t n)
{
    if (n < 1) return;
    if (restart)
    {
        restart = false;
        const float jump = 2.0f * previous - previous2 - values[0];
        step = float(-jump * inverseLength);
        correction = jump + step;
        remaining = length;
    }
    const int32_t m = std::min(remaining, n);
    for (int32_t i = 0; i < m; ++i)
    {
        values[i] += correction;
        correction += step;
    }
    remaining -= m;
    if (remaining <= 0)
    {
        remaining = 0;
        correction = 0.0f;
        step = 0.0f;
    }
    if (n >= 2)
    {
        previous2 = values[n - 2];
        previous = values[n - 1];
    }
    else
    {
        previous2 = previous;
        previous = values[0];
    }
}

void YModulationEffectVoice::ResetLFO(int32_t channels, double sampleRate)
{
    phase = 0.0;
    increment = 0.0;
    smoothers.assign(size_t(std::max(channels, 0)), YShapeTransitionSmoother{});
    for (YShapeTransitionSmoother& s : smoothers)
    {
        s.length = int32_t(sampleRate);
        s.inverseLength = sampleRate > 0.0 ? 1.0 / sampleRate : 0.0;
    }
}

void YModulationMIDITrigger::Trigger()
{
    if (m_Owner) m_Owner->ResetLFOPhase();
}

// ---- the base -------------------------------------------------------------------------------

YModulationPluginBase::YModulationPluginBase(const YAudioPluginDescriptor& descriptor)
    : YAudioPlugin(descriptor), m_Rate(20.0, 20000.0, 20.0)
{
    m_DrumProduct = descriptor.m_Name.FindNoCase(YString("YPallowin")) >= 0;
    m_LFOOverride.Value().SetDefault(0.0);
}

YModulationPluginBase::~YModulationPluginBase() = default;

void YModulationPluginBase::RegisterRate(double a, double b, double defaultValue)
{
    m_Rate.SetRangeAndDefault(std::min(a, b), std::max(a, b), defaultValue);
    m_Rate.Value().Set(defaultValue);
    m_Rate.Register(this, ModulationText("rate"), ModulationText("Rate"),
        ModulationText("<name>Rate</name> defines the speed of the low frequency oscillator. This is available only "
                       "when synchronization to host is disabled."));
}

void YModulationPluginBase::RegisterLFOOverride()
{
    if (OffersParameterModulation()) return;
    YValueDouble& v = m_LFOOverride.Value();
    v.SetRange(kOverrideMin, kOverrideMax);
    v.SetDefault(kOverrideMin);
    v.Set(kOverrideMin);
    m_LFOOverride.ResetTarget();
    m_LFOOverride.Register(this, ModulationText("LFOOverride"), ModulationText("LFO override"),
        ModulationText("<name>LFO override</name> lets you override the LFO and control the modulation value "
                       "directly. This feature may offer several creative possibilities. You can then either automate "
                       "it or even better, use the modulators (if the plugin provides any) to follow the input level, "
                       "pitch, randomize etc. Set this below -1 to disable this feature. Please note that since there "
                       "is only one parameter, by using it you will lose the possibility of having different values "
                       "for each channel, hence potential stereoizing capabilities will not be available."));
    m_OverridePrevious = kOverrideMin;
    m_OverrideRegistered = true;
}

void YModulationPluginBase::RegisterMIDITrigger()
{
    if (OffersParameterModulation()) m_MIDIResetAvailable = false;
    if (!UsesMIDIReset() || m_TriggerRegistered) return;
    m_Trigger.SetOwner(this);
    AddChild(&m_Trigger);
    m_TriggerRegistered = true;
}

void YModulationPluginBase::RegisterShape()
{
    m_ShapeParameters.Initialize(m_Generator, ModulationText("Shape"), YGeneratorAutomationOptions{});
    ShapeParameterList list(*this);
    m_ShapeParameters.RegisterAutomation(list);
}

void YModulationPluginBase::ApplyParameterChanges() { m_TempoSync.UpdateLength(); }

void YModulationPluginBase::Store(const YStoreContext& context)
{
    YAudioPlugin::Store(context);
    if (!context.m_Node) return;
    YDataTreeNode& node = *context.m_Node;
    const bool storing = context.IsStoring();
    if (UsesMIDIReset())
    {
        YDataTreeNode* reset = storing ? node.GetOrAddSubItem(ModulationText("MIDIReset"))
                                       : node.FindSubItem(ModulationText("MIDIReset"));
        if (reset) m_Trigger.Store(context.On(reset));
    }
    YDataTreeNode* shape = storing ? node.GetOrAddSubItem(ModulationText("shape"))
                                   : node.FindSubItem(ModulationText("shape"));
    if (shape)
    {
        m_Generator.Store(context.On(shape));
        if (!storing) HoldShapeSelector();
        return;
    }
    // Older settings: the shape selector alone, as an attribute.
    m_Generator.Reset(false);
    if (node.HasAttribute(ModulationKey("shape")))
    {
        const double selector = node.GetAttribute(ModulationKey("shape")).AsDouble();
        m_Generator.PendingSettings.value = selector;
        m_Generator.ActiveSettings.value = selector;
        HoldShapeSelector();
    }
    m_Generator.CommitSettings();
    m_Generator.Update();
}

void YModulationPluginBase::HoldShapeSelector()
{
    // A stored selector from elsewhere may lie anywhere: the shapes run 0..15.
    for (double* v : {&m_Generator.PendingSettings.value, &m_Generator.ActiveSettings.value})
        *v = std::isfinite(*v) ? std::clamp(*v, 0.0, YGeneratorShapes::kHighestShape) : YGeneratorShapes::kSineIndex;
}

int32_t YModulationPluginBase::ProcessSilence(int32_t n)
{
    YModulationEffectVoice& voice = GetModuleVoiceState();
    const double advanced = voice.phase + double(n) * voice.increment;
    if (IsSingleShot())
    {
        voice.phase = std::min(m_Trigger.GetSingleShotEnd(), advanced);
        if (m_OverrideActive) m_Generator.HighlightPosition = -1.0;
        return 0;
    }
    const double cycles = std::floor(advanced);
    voice.phase = advanced - cycles;
    if (m_OverrideActive) m_Generator.HighlightPosition = -1.0;
    return int32_t(cycles);
}

void YModulationPluginBase::ResetLFOPhase()
{
    if (!m_MIDIResetAvailable) return;
    // A stored phase from elsewhere may lie anywhere: a cycle's position is what counts.
    const double p = m_Trigger.Phase;
    GetModuleVoiceState().phase = !std::isfinite(p) ? 0.0 : (p >= 0.0 && p <= 1.0) ? p : p - std::floor(p);
}

void YModulationPluginBase::BindGeneratorLock(YSignalGenerator& generator)
{
    // The generator keeps its own lock: the audio thread already holds the instance's block lock
    // when it re-renders, and the editor's shape edits take the generator's.
    generator.SetLock(nullptr);
}

void YModulationPluginBase::ResetLFO()
{
    const double rate = GetProcessingSampleRate();
    m_InverseSampleRate = rate > 0.0 ? 1.0 / rate : 0.0;
    BindGeneratorLock(m_Generator);
    if (m_Generator.Changed.exchange(false)) m_Generator.Update();
}

void YModulationPluginBase::PrepareLFO(int32_t n, bool stepOverride)
{
    if (!OffersParameterModulation() && m_OverrideRegistered)
    {
        const double now = m_LFOOverride.GetTarget();
        if (!stepOverride && std::fabs(now - m_OverridePrevious) >= kLFORampThreshold && n > 0)
        {
            m_OverrideStart = m_OverridePrevious;
            m_OverrideSlope = (now - m_OverridePrevious) / double(n);
            m_OverridePrevious = now;
        }
        else
        {
            m_OverrideStart = now;
            m_OverrideSlope = 0.0;
            m_OverridePrevious = now;
        }
        m_OverrideActive = m_OverrideStart >= kOverrideOffBelow;
        if (m_OverrideActive) return;
    }
    else
        m_OverrideActive = false;
    if (m_Generator.Changed.exchange(false))
    {
        m_Generator.Update();
        m_GeneratorUpdated = true;
    }
    else
        m_GeneratorUpdated = false;
}

void YModulationPluginBase::UpdateLFOIncrement(YModulationEffectVoice& voice, int32_t n)
{
    double scratch = voice.phase;
    double* phase = &voice.phase;
    if (OffersParameterModulation())
        phase = &scratch;
    else
    {
        voice.increment = m_Rate.GetTarget() * m_InverseSampleRate;
        SyncModulatorPhase(voice.phase, voice.increment, n, &m_Rate);
        if (UsesMIDIReset() && m_Trigger.Enabled) phase = &scratch;
    }
    const YTransportInfo& host = GetTransport();
    YTempoSync::Transport transport;
    transport.m_Tempo = host.m_Tempo;
    transport.m_Position = host.m_MusicalPosition;
    transport.m_PositionValid = host.m_MusicalPosition >= 0.0;
    m_TempoSync.Compute(transport, *phase, voice.increment, GetProcessingSampleRate());
    if (phase == &voice.phase && m_TempoSync.IsEnabled()) voice.phase -= std::floor(voice.phase);
}

double YModulationPluginBase::AdvancePhase(double phase, double increment, int32_t n) const
{
    const double advanced = phase + double(n) * increment;
    if (IsSingleShot()) return std::min(m_Trigger.GetSingleShotEnd(), advanced);
    return advanced - std::floor(advanced);
}

void YModulationPluginBase::RenderTable(double startPhase, double increment, float* out, int32_t n,
                                        bool displayChannel)
{
    const float* table = m_ActiveGenerator->GetTable();
    double end;
    if (IsSingleShot())
    {
        // Positions in table points, held at the single-shot end.
        constexpr double kPoints = YSignalGenerator::kTableSize;
        const double limit = m_Trigger.GetSingleShotEnd() * kPoints;
        const double start = std::min(startPhase, m_Trigger.GetSingleShotEnd()) * kPoints;
        alignas(32) double values[256];
        double position = start;
        for (int32_t done = 0; done < n; done += 256)
        {
            const int32_t m = std::min(256, n - done);
            position = YSimdKernelTable::VecWavetableSweepDouble(&table, values, position, increment * kPoints, m, limit);
            for (int32_t i = 0; i < m; ++i) out[done + i] = float(values[i]);
        }
        end = position / kPoints;
    }
    else
        end = YSimdKernelTable::VecWavetableOscillator(&table, out, startPhase, increment, n);
    if (displayChannel)
    {
        m_ActiveGenerator->HighlightPosition = end;
        m_Generator.HighlightPosition = end;
    }
}

void YModulationPluginBase::RenderLFO(YModulationEffectVoice& voice, int32_t channel, double startPhase,
                                      double increment, float* out, int32_t n, int32_t first)
{
    if (n <= 0) return;
    if (m_OverrideActive)
    {
        if (std::fabs(m_OverrideSlope) < kLFORampThreshold)
            std::fill(out, out + n, float(m_OverrideStart));
        else
            for (int32_t k = 0; k < n; ++k) out[k] = float(m_OverrideStart + (first + k) * m_OverrideSlope);
        m_Generator.HighlightPosition = -1.0;
        return;
    }
    RenderTable(startPhase, increment, out, n, channel == 0);
    if (m_Generator.InterpolateShapeChanges && channel < int32_t(voice.smoothers.size()))
    {
        YShapeTransitionSmoother& smoother = voice.smoothers[size_t(channel)];
        if (m_GeneratorUpdated && first == 0) smoother.restart = true;
        smoother.Process(out, n);
    }
}
