// The modulator's per-block run: phase, tempo sync, phase-sync groups and MIDI reset, the shape
// value, the kind's value and the transfer into the targets through their range modes.
#include "midi/YFollowerCore.h"
#include "midi/YLFO.h"

#include "core/YCriticalSection.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kShapeTableSize = YSignalGenerator::kTableSize;

bool IsAnalysingMode(YLFOMode mode)
{
    return mode == YLFOMode::Follower || mode == YLFOMode::Envelope || mode == YLFOMode::Pitch;
}
}  // namespace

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

void YLFO::PrepareAnalysis()
{
    if (m_ModulatorOwner.GetInputKind() == 0 || !IsAnalysingMode(m_Mode)) return;
    if (!m_FollowerCore) m_FollowerCore = std::make_unique<YFollowerCore>();
    SetupCore(*m_FollowerCore);
    UpdateDetector();
    m_FollowerDirty = false;
}

void YLFO::SetupCore(YFollowerCore& core) const
{
    const double hold = std::max(m_Follower.m_Hold.Value().Get(), m_Envelope.m_DetectorHold.Value().Get());
    core.Setup(m_ModulatorOwner.GetSampleRate(), m_ModulatorOwner.GetAnalysedChannelCount(), hold,
               m_Follower.m_Delay.Value().Get());
}

void YLFO::SetMode(YLFOMode mode)
{
    // The core is made here, outside every lock; only handing it over waits for the block lock,
    // so that the run sees either no core or a finished one.
    if (IsAnalysingMode(mode) && m_ModulatorOwner.GetInputKind() != 0 && !m_FollowerCore)
    {
        auto core = std::make_unique<YFollowerCore>();
        SetupCore(*core);
        YLock lock(&GetBlockLock());
        m_FollowerCore = std::move(core);
        m_Mode = mode;
        UpdateDetector();
        return;
    }
    m_Mode = mode;
    m_FollowerDirty = true;  // the detector takes the new kind's settings at the next block
}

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
    const bool eachTargetDifferent = false;  // set by the randomizer's own run once it exists
    // 2, 3.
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
    double l = RunMode(s, src, a, channelCount);
    // 12.
    m_Phase += sampleCount * inc;
    // 13, 14.
    WriteTargets(l, eachTargetDifferent ? perTarget : nullptr);
}

double YLFO::RunMode(double s, float** src, int32_t a, int32_t channelCount)
{
    switch (m_Mode)
    {
    case YLFOMode::Shape: return s;
    // The kinds whose own computation is still to come run as the shape.
    case YLFOMode::Follower: return RunFollower(s, src, a, channelCount);
    case YLFOMode::Envelope:
    case YLFOMode::Randomizer:
    case YLFOMode::Pitch: return s;
    }
    return 0.0;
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
