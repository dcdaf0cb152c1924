// The dynamics module's mapping of its parameters onto the dynamics core, and its block process,
// latency, silence and reset.
#include "modules/YDynamics.h"

#include "dsp/YTransferCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
// The detector's threshold when no processor or custom shape sets one.
constexpr double kDefaultDetectorThreshold = 0.3;
// A threshold within this of 0 dB gives a processor no knee.
constexpr double kUnityThresholdTolerance = 1e-10;
// The side-chain low-pass resonance: cube of the parameter x this + kResonanceFloor.
constexpr double kResonanceScale = 10.0;
constexpr double kResonanceFloor = 0.1;
// A drawn point whose squared Y exceeds this starts the custom shape's threshold.
constexpr double kAudibleShapeLevel = 1e-10;
// Maximize acts from this amount up; the shape's end is taken as at least kMakeUpFloor.
constexpr double kMaximizeActive = 1e-8;
constexpr double kMakeUpFloor = 1e-5;
constexpr double kFullyLinked = 1e-10;

double DecibelsToGain(double db) { return std::pow(10.0, db / 20.0); }
}  // namespace

void YDynamics::ResetShape()
{
    YLock guard(GetBlockLock(), true, kExclusive);
    m_Shape.ResetToLine(0.0, 1.0);
}

void YDynamics::ApplyParameterChanges()
{
    UpdateEngine(GetProcessingSampleRate() > 0.0 ? GetProcessingSampleRate() : GetSampleRate());
    if (m_InputBusesAvailable >= 2)
        SetBusCounts(m_Core.SideChain().Enabled && m_UseSecondary.Get() ? 2 : 1, GetOutputBusCount());
    RequestEditorRefresh();
}

void YDynamics::BuildTransferShape()
{
    YTransferSegment segments[kProcessorCount];
    int32_t count = 0;
    const bool expander[kProcessorCount] = {Expander1, Expander2};
    for (int32_t i = 0; i < kProcessorCount; ++i)
    {
        const Processor& p = m_Processor[i];
        if (!p.group.Get()) continue;
        YTransferSegment& s = segments[count++];
        const double level = p.threshold.GetTarget();
        s.Threshold = level * level;
        s.Ratio = HandedRatio(p.ratio.GetTarget());
        s.Curve = std::fabs(s.Threshold - 1.0) < kUnityThresholdTolerance ? 0.0 : p.knee.GetTarget();
        s.Range = p.range.GetTarget();
        s.Above = !expander[i];
    }
    YTransferGate gate;
    if (m_Gate.Get())
    {
        const double threshold = m_GateThreshold.GetTarget(), bottom = m_GateBottom.GetTarget();
        gate.Threshold = threshold * threshold;
        gate.Curve = m_GateKnee.GetTarget();
        gate.Width = m_GateSize.GetTarget();
        gate.Floor = bottom * bottom;
    }
    m_Settings.TransferCurve.ClearPoints();
    const double lowest = YTransferCurve::Build(segments, count, m_Gate.Get() ? &gate : nullptr, m_Settings.TransferCurve,
                                                0.0, DoNotLimitAbove0dB);
    if (lowest <= 1.0) m_Settings.Threshold = lowest;
}

void YDynamics::UseCustomShape()
{
    m_Settings.TransferCurve.Assign(m_Shape);
    bool thresholdSet = false;
    for (int32_t i = 0; i < m_Settings.TransferCurve.GetPointCount(); ++i)
    {
        YEnvelopePoint& point = m_Settings.TransferCurve.GetPoint(i);
        point.m_X *= point.m_X;
        point.m_Y *= point.m_Y;
        if (!thresholdSet && point.m_Y > kAudibleShapeLevel)
        {
            m_Settings.Threshold = point.m_X;
            thresholdSet = true;
        }
    }
    m_Settings.TransferCurve.Update();
}

void YDynamics::ShowBuiltShape(double maximize)
{
    m_Shape.Assign(m_Settings.TransferCurve);
    for (int32_t i = 0; i < m_Shape.GetPointCount(); ++i)
    {
        YEnvelopePoint& point = m_Shape.GetPoint(i);
        point.m_X = std::sqrt(std::max(point.m_X, 0.0));
        point.m_Y = std::sqrt(std::max(point.m_Y, 0.0));
    }
    m_Shape.Update();
    if (maximize > kMaximizeActive)
    {
        // The shape's end as its own GetValue reads it, through the kept evaluator.
        m_ShownCurve.Build(m_Shape, false, true);
        const double end = m_ShownCurve.ValueFromStart(1.0);
        m_Shape.ScaleY(maximize / std::max(end, kMakeUpFloor) + (1.0 - maximize), false);
        m_Shape.Update();
    }
    if (m_Shape.GetChangeCounter() < -1) m_Shape.SetChangeCounter(0);
    m_Shape.BumpChangeCounter();
}

void YDynamics::UpdateEngine(double rate)
{
    YLevelDetector& s = m_Settings;
    // 1. The record's defaults.
    m_Shape.SetOwnerLock(GetBlockLock());
    s.SetDefaults();
    s.SampleRate = rate;
    s.InputGain = s.OutputGain = 1.0;
    s.AutoMakeUp = 0.0;
    s.Invert = false;
    s.CurveDomain = 1;
    s.SecondCurve = false;
    s.TransferCurve.ClearPoints();
    s.SecondTransferCurve.ClearPoints();
    // 2. Gains: a temporary boost drives the processors harder and comes back off the output,
    // less what processor 1 already absorbs.
    s.Mix = m_DryWet.GetTarget();
    double temp = m_TempGain.GetTarget();
    s.InputGain = DecibelsToGain(m_InputGain.GetTarget() + temp);
    if (m_Processor[0].group.Get() && temp > 0.0) temp /= std::max(1.0, m_Processor[0].ratio.GetTarget());
    s.OutputGain = DecibelsToGain(m_OutputGain.GetTarget() - temp);
    // 3. Detector timings.
    s.Attack = m_Attack.GetTarget();
    s.Release = m_Release.GetTarget();
    s.Threshold = kDefaultDetectorThreshold;
    s.RMSLength = m_RMSLength.GetTarget();
    s.PeakHold = m_PeakHold.GetTarget();
    s.AttackMode = m_AttackMode;
    s.ReleaseMode = m_ReleaseMode;
    s.TrueHold = TrueHold;
    s.SecondCurve = true;

    const bool anyStage = m_Gate.Get() || m_Processor[0].group.Get() || m_Processor[1].group.Get() || EnabledCustomShape;
    if (!anyStage)
    {
        // 4. Bypassed: a constant gain; the graph shows the straight line.
        m_Core.Neutral = true;
        for (int32_t c = 0; c < m_Core.GetChannelCount(); ++c) m_Core.Channel(c).ResetWithBands(m_Core.SideChain());
        m_Shape.ResetToLine(0.0, 1.0);
    }
    else
    {
        m_Core.Neutral = false;
        if (EnabledCustomShape)
            UseCustomShape();  // 5: Maximize and Invert do not act on a drawn shape
        else
        {
            // 6, 7.
            BuildTransferShape();
            s.AutoMakeUp = m_Maximize.GetTarget();
            s.Invert = m_Invert.Get();
            ShowBuiltShape(s.AutoMakeUp);
        }
        s.SecondTransferCurve.Assign(s.TransferCurve);
        // 8. Curve domain and side chain.
        s.CurveDomain = std::clamp(int32_t(m_ShapeMode.Value().Get()), 0, 2);
        YSideChainFilter& filter = m_Core.SideChain();
        filter.Enabled = m_SideChain.Get();
        if (filter.Enabled)
        {
            filter.MinFrequency = m_SideChainHighPass.GetTarget();
            filter.MaxFrequency = m_SideChainLowPass.GetTarget();
            const double r = m_Resonance.GetTarget();
            filter.Resonance = r * r * r * kResonanceScale + kResonanceFloor;
        }
        const bool secondary = filter.Enabled && m_InputBusesAvailable >= 2;
        m_Core.SideChainSecondary = secondary && m_UseSecondary.Get();
        filter.Gain = secondary ? DecibelsToGain(m_SideChainGain.GetTarget()) : 1.0;
    }
    // 9. Channel link; crossing "fully linked" re-seeds the channel states.
    m_Core.ChannelLink = m_LinkChannels.GetTarget();
    const bool linked = std::fabs(m_Core.ChannelLink - 1.0) < kFullyLinked;
    if (linked != m_WasLinked)
    {
        m_Core.OnLinkChanged();
        m_WasLinked = linked;
    }
    // 10. Release mode, automatic speed, look-ahead.
    s.ReleaseTimeMode = std::clamp(int32_t(m_ReleaseTimeMode.Value().Get()), 0, YLevelDetectorModes::kReleaseTimeCount - 1);
    s.AutoReleaseSpeed = m_AutoSpeed.GetTarget();
    m_Core.LookAheadDelay = int32_t(std::lround(m_LookAhead.GetTarget() * rate));
    // 11.
    m_Core.Update(s);
    m_Core.PrepareAllChannels();
}

void YDynamics::ReserveShapes()
{
    const int32_t built = YTransferCurve::MaxPoints(kProcessorCount);
    const int32_t most = std::max({kMaxShapePoints, built, m_Shape.GetPointCount()});
    m_Shape.ReservePoints(most);
    m_Settings.TransferCurve.ReservePoints(most);
    m_Settings.SecondTransferCurve.ReservePoints(most);
    m_Core.ReserveCurves(most);
    m_ShownCurve.Reserve(built);
}

void YDynamics::ResetProcessing()
{
    ResetBasic();
    const double rate = GetProcessingSampleRate() > 0.0 ? GetProcessingSampleRate() : GetSampleRate();
    // Room for the parameters' maxima: automating them later allocates nothing.
    m_Core.SetRoom(int32_t(std::lround(kMaxLookAheadSeconds * rate)), kMaxRMSSeconds, kMaxPeakHoldSeconds);
    ReserveShapes();
    m_Core.PrepareChannels(std::max(GetChannelCountInUse(), 1), rate);
    UpdateEngine(rate);
}

int32_t YDynamics::GetLatency() { return m_Core.Neutral ? 0 : std::max(m_Core.LookAheadDelay, 0); }

void YDynamics::ProcessBasicPlugin(float** inputs, float** outputs, int32_t count)
{
    const int32_t channels = std::min(GetChannelCountInUse(), m_Core.GetChannelCount());
    if (!inputs || !outputs || channels <= 0 || count <= 0) return;
    const float* const* side = nullptr;
    if (GetInputBusCount() >= 2 && inputs[GetChannelStride()] && inputs[GetChannelStride()] != inputs[0])
        side = inputs + GetChannelStride();
    m_Core.ProcessGain(inputs, outputs, side, count, channels, false);
    ForwardSignals(count, channels);
}

void YDynamics::ForwardSignals(int32_t count, int32_t channels)
{
    YAudioPlugin* outer = GetOuter();
    if (!outer || channels > kMaxForwardedChannels) return;
    // Linked channels share one detector: every channel hands on that one's traces.
    const int32_t states = std::clamp(m_Core.DetectorChannels, 1, m_Core.GetChannelCount());
    float* levels[kMaxForwardedChannels];
    float* gains[kMaxForwardedChannels];
    for (int32_t c = 0; c < channels; ++c)
    {
        YDynamicsChannel& state = m_Core.Channel(c % states);
        // The traces hold the block's last chunk; a longer block is not handed on.
        if (int32_t(state.LevelTrace.size()) != count || int32_t(state.GainTrace.size()) != count) return;
        levels[c] = state.LevelTrace.data();
        gains[c] = state.GainTrace.data();
    }
    outer->ReportLevelDetector(this, levels, count, channels);
    outer->ReportGainReduction(this, gains, count, channels);
}

void YDynamics::ProcessSilence(int32_t n)
{
    m_Core.ProcessSilence(n, std::min(GetChannelCountInUse(), m_Core.GetChannelCount()));
}

bool YDynamics::IsSettled()
{
    return m_Core.Neutral || m_Core.IsIdle(std::min(GetChannelCountInUse(), m_Core.GetChannelCount()));
}
