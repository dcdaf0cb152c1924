// The modulator's per-block run: phase, tempo sync, phase-sync groups and MIDI reset, the shape
// value, the kind's value and the transfer into the targets through their range modes; and the
// set-up and editor side that prepare what the run analyses with.
#include "midi/YFollowerCore.h"
#include "midi/YLFO.h"
#include "midi/YModulatorGraph.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "pitch/YBlockFFT.h"
#include "plugin/YPluginObject.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
constexpr int32_t kShapeTableSize = YSignalGenerator::kTableSize;
// 10^(dB/20) = exp(dB * kGateDecibelToLog).
constexpr double kGateDecibelToLog = 0.11512925464970228;

// Handing parts over excludes the run, which holds the block lock shared on instances with
// reader/writer locks.
constexpr int32_t kHandOver = YPluginObject::kExclusive;

bool IsAnalysingMode(YLFOMode mode)
{
    return mode == YLFOMode::Follower || mode == YLFOMode::Envelope || mode == YLFOMode::Pitch;
}
}  // namespace

// Indexed by YLFOMode.
const YLFO::KindRun YLFO::kKindRuns[] = {&YLFO::RunShape, &YLFO::RunFollowerKind, &YLFO::RunEnvelope,
                                         &YLFO::RunRandomizer, &YLFO::RunPitch};

double YLFO::ReadShape(double pos) const
{
    const float* table = m_Generator.GetTable();
    const double x = pos * kShapeTableSize;
    const double whole = std::trunc(x);
    const int32_t i = int32_t(int64_t(whole) % kShapeTableSize);
    const float f = float(x - whole);
    // Single precision, as the table is read by the editor's highlight too.
    return double(table[i] + f * (table[i + 1] - table[i]));
}

YFollowerCore* YLFO::GetFollowerCore() const { return m_FollowerCore.get(); }

// ---- analysis: made on the set-up or editor thread --------------------------------------------------

bool YLFO::NeedsFollowerCore(YLFOMode mode) const
{
    return m_ModulatorOwner.GetInputKind() != 0 && IsAnalysingMode(mode);
}

bool YLFO::NeedsPitchTracker(YLFOMode mode) const
{
    // The follower blends the pitch in when asked to: its tracker is ready for that too.
    return m_ModulatorOwner.GetInputKind() != 0 && (mode == YLFOMode::Pitch || mode == YLFOMode::Follower);
}

int32_t YLFO::PitchFrameSize() const
{
    return YModulatorPitch::FrameSize(m_ModulatorOwner.GetSampleRate(), m_Pitch.m_FFTSize.Value().Get());
}

double YLFO::HoldRoom() const
{
    // One core serves the follower's and the envelope's detector: room for the longer hold.
    return std::max(m_Follower.m_Hold.Value().Get(), m_Envelope.m_DetectorHold.Value().Get());
}

bool YLFO::CoreOutgrown(YLFOMode mode) const
{
    return NeedsFollowerCore(mode) &&
           (!m_FollowerCore || !m_FollowerCore->Fits(m_ModulatorOwner.GetSampleRate(), m_ModulatorOwner.GetAnalysedChannelCount(),
                                                     HoldRoom(), m_Follower.m_Delay.Value().Get()));
}

bool YLFO::TrackerOutgrown(YLFOMode mode) const
{
    const double rate = m_ModulatorOwner.GetSampleRate();
    // A rate too low for a frame analyses nothing and makes no tracker.
    return NeedsPitchTracker(mode) && rate >= 1.0 && PitchFrameSize() >= 1 &&
           m_PitchKind.NeedsTracker(rate, PitchFrameSize(), PitchOverlap());
}

double YLFO::PitchOverlap() const { return YModulatorPitch::Overlap(m_Pitch.m_DetectionAccuracy.Value().Get()); }

void YLFO::MakeAnalysis(YLFOMode mode, std::unique_ptr<YFollowerCore>& core,
                        std::unique_ptr<YPitchTracker>& tracker) const
{
    if (CoreOutgrown(mode))
    {
        core = std::make_unique<YFollowerCore>();
        SetupCore(*core);
    }
    if (TrackerOutgrown(mode))
        tracker = YModulatorPitch::MakeTracker(m_ModulatorOwner.GetSampleRate(), PitchFrameSize(), PitchOverlap());
}

void YLFO::InstallAnalysis(std::unique_ptr<YFollowerCore>& core, std::unique_ptr<YPitchTracker>& tracker)
{
    if (core)
    {
        std::swap(m_FollowerCore, core);
        UpdateDetector();
        m_FollowerDirty = false;
    }
    if (tracker) tracker = m_PitchKind.Adopt(std::move(tracker));
}

void YLFO::PrepareAnalysis()
{
    if (!NeedsFollowerCore(m_Mode) && !NeedsPitchTracker(m_Mode)) return;
    // The caller holds the instance's locks: an existing core is set up again in place.
    if (m_FollowerCore && NeedsFollowerCore(m_Mode)) SetupCore(*m_FollowerCore);
    std::unique_ptr<YFollowerCore> core;
    std::unique_ptr<YPitchTracker> tracker;
    MakeAnalysis(m_Mode, core, tracker);
    InstallAnalysis(core, tracker);
    UpdateDetector();
    m_FollowerDirty = false;
}

void YLFO::SetupCore(YFollowerCore& core) const
{
    core.Setup(m_ModulatorOwner.GetSampleRate(), m_ModulatorOwner.GetAnalysedChannelCount(), HoldRoom(),
               m_Follower.m_Delay.Value().Get());
}

void YLFO::SetMode(YLFOMode mode)
{
    // Made here, outside every lock; only handing them over waits for the block lock, so that the
    // run sees either the old parts or finished new ones.
    std::unique_ptr<YFollowerCore> core;
    std::unique_ptr<YPitchTracker> tracker;
    MakeAnalysis(mode, core, tracker);
    {
        YLock lock(&GetBlockLock(), true, kHandOver);
        InstallAnalysis(core, tracker);
        m_Mode = mode;
        m_FollowerDirty = true;  // the detector takes the new kind's settings at the next block
    }
    // The replaced parts go here, after the lock.
}

bool YLFO::AnalysisOutgrown() const { return CoreOutgrown(m_Mode) || TrackerOutgrown(m_Mode); }

// ---- set-up and editor side ---------------------------------------------------------------------------

void YLFO::Setup()
{
    YLockable& blockLock = GetBlockLock();
    const double rate = m_ModulatorOwner.GetSampleRate();
    const bool audio = m_ModulatorOwner.GetInputKind() != 0;
    // 1, 2.
    m_Generator.SetLock(&blockLock);
    m_Phase = 1.0;
    m_FollowerLevel = 0.0;
    // 3.
    if (audio)
    {
        PrepareAnalysis();
        for (YModulatorGraph* graph : {m_FollowerGraph, m_EnvelopeGraph})
            if (graph) graph->Prepare(m_ModulatorOwner.GetGraphLock(), rate);
    }
    // 4 to 6. The ADSR and its tremolo shape lock the block lock the run holds.
    YADSR& adsr = m_Envelope.m_ADSR;
    adsr.SampleRate = rate;
    adsr.SetLock(&blockLock);
    adsr.Update();
    adsr.UpdatePending = false;
    m_EnvelopeKind.Setup(m_Envelope.m_Trigger.Get());
    UpdateDetector();
    m_FollowerDirty = false;
    m_EnvelopeDirty = false;
    // 7.
    m_RandomKind.Setup();
    // 8.
    if (audio) m_PitchKind.Setup(rate);
}

void YLFO::AttachGraphs(YModulatorGraph* follower, YModulatorGraph* envelope)
{
    YLock lock(&GetBlockLock(), true, kHandOver);
    m_FollowerGraph = follower;
    m_EnvelopeGraph = envelope;
}

void YLFO::ProcessUpdate()
{
    YCatchConvention("YAudioPlugin::YLFO::ProcessUpdate", [&] {
        for (YModulatorGraph* graph : {m_FollowerGraph, m_EnvelopeGraph})
            if (graph) graph->UpdateActiveState();
        {
            // The shape view redraws on the GUI thread; at most one call waits.
            YGlobalLock global;
            m_Generator.RaiseSettingsChanged();
        }
        if (!AnalysisOutgrown()) return;
        std::unique_ptr<YFollowerCore> core;
        std::unique_ptr<YPitchTracker> tracker;
        MakeAnalysis(m_Mode, core, tracker);
        YLock lock(&GetBlockLock(), true, kHandOver);
        InstallAnalysis(core, tracker);
    });
}

// ---- the run -----------------------------------------------------------------------------------------

int32_t YLFO::ChooseAnalysedChannels(float** channels, int32_t sampleCount, int32_t channelCount, float** local,
                                     float**& src)
{
    src = channels;
    int32_t a = sampleCount;
    if (m_SideChain.Get() && m_ModulatorOwner.GetInputKind() == 2 && channels)
        src = channels + m_ModulatorOwner.GetSideChainChannelOffset();
    if (m_FeedbackChannel >= 1)
        if (YModulatorFeedbackChannel* entry = m_ModulatorOwner.GetFeedbackChannel(m_FeedbackChannel - 1))
        {
            a = std::max(entry->m_Pending, 0);
            if (a >= 1 && channelCount >= 1)
            {
                const int32_t n = std::min(channelCount, entry->m_ChannelCount);
                for (int32_t k = 0; k < channelCount; ++k) local[k] = k < n ? entry->m_Channels[k] : nullptr;
                src = local;
            }
            entry->m_Pending = 0;
            entry->m_Consumed = 0;
        }
    return a;
}

void YLFO::Process(float** channels, int32_t sampleCount, int32_t channelCount)
{
    // 1.
    float* local[kMaxAnalysedChannels];
    channelCount = std::clamp(channelCount, 0, kMaxAnalysedChannels);
    double perTarget[kPerTargetValues];
    const bool eachTargetDifferent = m_Mode == YLFOMode::Randomizer && m_Random.m_EachTargetDifferent;
    // 2, 3. The processing rate: pieces count processing samples.
    const double rate = m_ModulatorOwner.GetSampleRate();
    double inc = rate > 0.0 ? m_Frequency.Value().Get() / rate : 0.0;
    m_TempoSync.UpdateLength();
    // 4. A stored group outside the table joins none.
    if (m_PhaseSyncGroup >= 1 && m_PhaseSyncGroup <= YModulatorOwner::kPhaseSyncGroups && !m_TempoSync.IsEnabled())
        m_ModulatorOwner.JoinPhaseGroup(m_PhaseSyncGroup - 1, m_Phase, inc, sampleCount);
    // 5. With the note trigger on, the host position never overwrites the phase: only the rate is
    // taken.
    const YTempoSync::Transport transport = m_ModulatorOwner.GetModulatorTransport();
    if (YMIDITrigger::Enabled)
    {
        double phase = m_Phase;
        m_TempoSync.Compute(transport, phase, inc, rate);
        const bool reset = m_MIDIReset.Get();
        if (reset && !m_PreviousMIDIReset) m_Phase = Phase;
        m_PreviousMIDIReset = reset;
    }
    else
        m_TempoSync.Compute(transport, m_Phase, inc, rate);
    // 6.
    m_PhaseIncrement = inc;
    if (m_Generator.Changed.exchange(false)) m_Generator.Update();
    // 7.
    const double pos = YMIDITrigger::Enabled && SingleShot ? std::max(0.0, std::min(GetSingleShotEnd(), m_Phase))
                                                            : m_Phase - std::floor(m_Phase);
    // 8.
    const double s = ReadShape(pos);
    m_Generator.HighlightPosition = pos;
    // 9, 10.
    float** src = channels;
    int32_t a = 0;
    if (m_ModulatorOwner.GetInputKind() == 0)
    {
        if (m_Mode == YLFOMode::Follower || m_Mode == YLFOMode::Pitch) m_Mode = YLFOMode::Shape;
    }
    else if (IsAnalysingMode(m_Mode) && sampleCount >= 1)
        a = ChooseAnalysedChannels(channels, sampleCount, channelCount, local, src);
    // 11.
    const double l = RunMode({s, src, a, sampleCount, channelCount, eachTargetDifferent ? perTarget : nullptr, &transport});
    // 12.
    m_Phase += sampleCount * inc;
    // 13, 14.
    WriteTargets(l, eachTargetDifferent ? perTarget : nullptr);
}

double YLFO::RunMode(const Block& block)
{
    const int32_t mode = int32_t(m_Mode);
    if (mode < 0 || mode >= int32_t(std::size(kKindRuns))) return 0.0;
    return (this->*kKindRuns[mode])(block);
}

double YLFO::ProjectAndBlend(double v, double s, bool project, const YModulatorWindow& window, double modulation) const
{
    double t;
    if (project)
    {
        const double pos = v * window.m_IntervalSize.Value().Get() + window.m_Phase.Value().Get();
        // The window may reach past the cycle: it wraps, as the shape repeats.
        t = ReadShape(pos - std::floor(pos));
    }
    else
        t = std::clamp(2.0 * v - 1.0, -1.0, 1.0);
    return t + (s - t) * modulation;
}

double YLFO::RunFollowerKind(const Block& block) { return RunFollower(block.s, block.src, block.a, block.channelCount); }

void YLFO::FeedFollowerGraph(double l, float** src, int32_t a)
{
    YModulatorGraph& graph = *m_FollowerGraph;
    graph.FeedConstant(YModulatorGraph::kLevelFeed, std::sqrt(std::max(m_FollowerLevel, 0.0)), a);
    graph.FeedConstant(YModulatorGraph::kOutputFeed, l * 0.5 + 0.5, a);
    graph.FeedAudio(src, a);
}

void YLFO::ScanEnvelopeLevels(float* levels, int32_t n)
{
    const YLFOEnvelopeParameters& e = m_Envelope;
    m_EnvelopeKind.ScanGate(levels, n, std::exp(e.m_ThresholdOn.Value().Get() * kGateDecibelToLog),
                            std::exp(e.m_ThresholdOff.Value().Get() * kGateDecibelToLog));
    if (!m_EnvelopeGraph || !m_EnvelopeGraph->ForwardsValues(YModulatorGraph::kLevelFeed)) return;
    for (int32_t i = 0; i < n; ++i) levels[i] = std::sqrt(std::max(levels[i], 0.0f));
    m_EnvelopeGraph->AddValues(YModulatorGraph::kLevelFeed, levels, n);
}

double YLFO::RunEnvelope(const Block& block)
{
    YLFOEnvelopeParameters& e = m_Envelope;
    YADSR& adsr = e.m_ADSR;
    // 1. The ADSR is rebuilt without waiting (a busy lock leaves it for the next block).
    if (m_EnvelopeDirty)
    {
        m_EnvelopeDirty = false;
        adsr.UpdatePending = true;
        UpdateDetector();
    }
    m_EnvelopeKind.RefreshADSR();
    // 2. The audio gate: at most one change per block, acted on at its end.
    if (block.n >= 1)
    {
        if (m_ModulatorOwner.GetInputKind() != 0 && e.m_TriggerSource != 0)
        {
            m_EnvelopeKind.BeginGate();
            if (block.src)
                RunDetector(block.src, block.a, block.channelCount, false, e.m_Bandpass.m_Min.Value().Get(),
                            e.m_Bandpass.m_Max.Value().Get(), e.m_Bandpass.m_Q.Value().Get(), false,
                            &YLFO::ScanEnvelopeLevels);
            m_EnvelopeKind.EndGate(e.m_ActionOn, e.m_ActionOff);
        }
        else if (m_EnvelopeGraph)
            m_EnvelopeGraph->FeedConstant(YModulatorGraph::kLevelFeed, 0.0, block.n);
    }
    // 3.
    m_EnvelopeKind.RunTrigger(e.m_Trigger.Get(), e.m_ActionOn, e.m_ActionOff);
    // 4, 5.
    const double level = m_EnvelopeKind.Advance(block.n, block.transport->m_Tempo);
    // 6.
    const double l = ProjectAndBlend(level, block.s, e.m_Project, e.m_Window, e.m_LFOModulation.Value().Get());
    // 7.
    if (block.n >= 1 && m_EnvelopeGraph)
    {
        m_EnvelopeGraph->FeedConstant(YModulatorGraph::kOutputFeed, l * 0.5 + 0.5, block.n);
        // The analysed samples only: a feedback channel may hold fewer than the block.
        m_EnvelopeGraph->FeedAudio(block.src, block.a);
    }
    return l;
}

double YLFO::RunRandomizer(const Block& block)
{
    YLFORandomParameters& r = m_Random;
    const YModulatorRandomizer::Clock clock{m_Phase, block.transport->m_Position, block.transport->m_PositionValid,
                                            block.n, m_ModulatorOwner.GetSampleRate()};
    // Every distinct value is made (not only the list's count): the run reads no list outside its
    // lock.
    const int32_t count = block.perTarget ? YModulatorRandomizer::kValues : 1;
    double raw[YModulatorRandomizer::kValues];
    m_RandomKind.Run(GetRandomizerSettings(), clock, raw, count);
    const double modulation = r.m_LFOModulation.Value().Get();
    for (int32_t k = 0; k < count; ++k) raw[k] = ProjectAndBlend(raw[k], block.s, r.m_Project, r.m_Window, modulation);
    if (block.perTarget) std::copy(raw, raw + count, block.perTarget);
    return raw[0];
}

double YLFO::RunPitch(const Block& block)
{
    const float* first = block.src && block.channelCount >= 1 ? block.src[0] : nullptr;
    const double t = DetectPitch(first, first ? block.a : 0, false);
    return t + (block.s - t) * m_Pitch.m_LFOModulation.Value().Get();
}

double YLFO::DetectPitch(const float* x, int32_t n, bool linear)
{
    return m_PitchKind.Detect(x, n, GetPitchSettings(), linear);
}

YModulatorPitch::Settings YLFO::GetPitchSettings() const
{
    const YLFOPitchParameters& p = m_Pitch;
    YModulatorPitch::Settings settings;
    settings.m_Threshold = p.m_Threshold.Value().Get();
    settings.m_MinRecognized = p.m_MinRecognized.Value().Get();
    settings.m_MaxRecognized = p.m_MaxRecognized.Value().Get();
    settings.m_DetectionMode = p.m_DetectionMode.Value().Get();
    settings.m_Stabilization = p.m_Stabilization.Value().Get();
    settings.m_Speed = p.m_Speed.Value().Get();
    settings.m_AutoTune = p.m_AutoTuneEnable;
    settings.m_AutoTuneSpeed = p.m_AutoTuneSpeed.Value().Get();
    settings.m_AutoTuneDepth = p.m_AutoTuneDepth.Value().Get();
    settings.m_ShiftOctaves = p.m_Shift.m_First.Value().Get();
    settings.m_ShiftSemitones = p.m_Shift.m_Second.Value().Get();
    settings.m_ShiftCents = p.m_Shift.m_Third.Value().Get();
    settings.m_MinFrequency = p.m_MinFrequency.Value().Get();
    settings.m_MaxFrequency = p.m_MaxFrequency.Value().Get();
    return settings;
}

YModulatorRandomizer::Settings YLFO::GetRandomizerSettings() const
{
    const YLFORandomParameters& r = m_Random;
    return {r.m_Mode, r.m_Speed.Value().Get(), r.m_Smoothness.Value().Get(), r.m_SyncToLFO, r.m_TrueRandom};
}

YModulatorEnvelope::NoteFilter YLFO::GetEnvelopeNoteFilter() const
{
    return {m_Envelope.m_MIDIChannel, m_Envelope.m_MIDINoteMin, m_Envelope.m_MIDINoteMax};
}

void YLFO::ProcessNote(YMIDINoteEvent& event)
{
    if (!m_Enabled.Get()) return;
    YMIDITrigger::ProcessNote(event);
    if (m_Mode == YLFOMode::Randomizer)
    {
        if (m_Random.m_Mode == YModulatorRandomizer::kOnNote && event.m_Kind == YMIDINoteEvent::kNoteOn)
            m_RandomKind.NoteOn();
        return;
    }
    if (m_Mode == YLFOMode::Envelope && m_Envelope.m_TriggerSource == 0)
        m_EnvelopeKind.ProcessNote(event, GetEnvelopeNoteFilter(), m_Envelope.m_ActionOn, m_Envelope.m_ActionOff);
}

void YLFO::WriteTargets(double l, const double* perTarget)
{
    YLock lock(m_TargetLock);
    const int32_t count = m_Targets.GetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        YMultiParameterTarget& link = *m_Targets[i];
        if (!link.IsEnabled()) continue;
        const double x = perTarget ? perTarget[i % kPerTargetValues] : l;
        // The shape maps 0..1 onto 0..1; the range modes read the same 0..1 form of x.
        const double y = link.ApplyShape(0.5 * x + 0.5);
        const YParameterLink& range = i > 0 && link.UsesFirstRange() ? *m_Targets[0] : link;
        link.Deliver(link.MapRange(y, range));
    }
}
