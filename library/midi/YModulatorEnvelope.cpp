#include "midi/YModulatorEnvelope.h"

#include "dsp/YMIDIProcessorBase.h"
#include "dsp/generator/YADSR.h"

#include <algorithm>

namespace
{
bool IsCounted(int32_t action)
{
    return action == YModulatorEnvelope::kStartFirst || action == YModulatorEnvelope::kReleaseLast;
}
}  // namespace

YModulatorEnvelope::YModulatorEnvelope(YADSR& adsr) : m_ADSR(adsr) {}

void YModulatorEnvelope::Setup(bool triggerValue)
{
    m_ADSR.PrepareVoice(m_Voice);
    ResetVoice();
    m_Counter = 0;
    m_Output = 0.0;
    m_PreviousTrigger = triggerValue;
}

void YModulatorEnvelope::ResetVoice() { m_Voice.MakeIdle(); }

void YModulatorEnvelope::RefreshADSR()
{
    if (!m_ADSR.UpdatePending) return;
    m_ADSR.UpdatePending = false;
    m_ADSR.TryUpdate();
}

void YModulatorEnvelope::Apply(int32_t action, double offset)
{
    switch (action)
    {
    case kRestart: ResetVoice(); [[fallthrough]];
    case kStartFirst:
    case kStart:
    case kStartLegato: m_ADSR.StartVoice(m_Voice, offset, nullptr); break;
    case kReleaseLast:
    case kRelease: m_ADSR.ReleaseVoice(m_Voice, offset, true, nullptr); break;
    default: break;
    }
}

void YModulatorEnvelope::ProcessNote(const YMIDINoteEvent& event, const NoteFilter& filter, int32_t actionOn,
                                     int32_t actionOff)
{
    if (filter.m_Channel != 0 && filter.m_Channel != event.m_Channel + 1) return;
    if (event.m_Note < filter.m_NoteMin || event.m_Note > filter.m_NoteMax) return;
    const int32_t held = event.m_NoteCount;
    int32_t action = 0;
    if (event.m_Kind == YMIDINoteEvent::kNoteOn)
    {
        action = actionOn;
        if (IsCounted(action))
        {
            if (held > 1) return;
            if (m_Counter++ != 0) return;
        }
        else if (action == kStartLegato)
        {
            if (held < 2) return;
        }
        else
            m_Counter = 0;
    }
    else if (event.m_Kind == YMIDINoteEvent::kNoteOff)
    {
        action = actionOff;
        if (IsCounted(action))
        {
            if (held > 0) return;
            m_Counter = std::max(m_Counter, 1) - 1;
            if (m_Counter != 0) return;
        }
        else
            m_Counter = 0;  // a legato off-action starts the envelope
    }
    else
        return;
    Apply(action, event.m_SampleOffset);
}

bool YModulatorEnvelope::RunGate(const float* levels, int32_t count, double on, double off, int32_t actionOn,
                                 int32_t actionOff)
{
    BeginGate();
    ScanGate(levels, count, on, off);
    return EndGate(actionOn, actionOff);
}

void YModulatorEnvelope::BeginGate()
{
    m_GateWasOpen = m_Counter != 0;
    m_GateOpen = m_GateWasOpen;
}

void YModulatorEnvelope::ScanGate(const float* levels, int32_t count, double on, double off)
{
    for (int32_t i = 0; i < count && m_GateOpen == m_GateWasOpen; ++i)
        m_GateOpen = m_GateWasOpen ? !(levels[i] < off) : levels[i] > on;
}

bool YModulatorEnvelope::EndGate(int32_t actionOn, int32_t actionOff)
{
    m_Counter = m_GateOpen ? 1 : 0;
    if (m_GateOpen == m_GateWasOpen) return false;
    Apply(m_GateOpen ? actionOn : actionOff, 0.0);
    return true;
}

void YModulatorEnvelope::RunTrigger(bool value, int32_t actionOn, int32_t actionOff)
{
    if (value == m_PreviousTrigger) return;
    m_PreviousTrigger = value;
    Apply(value ? actionOn : actionOff, 0.0);
}

double YModulatorEnvelope::Advance(int32_t n, double bpm)
{
    m_ADSR.NotifyChanged(m_Voice, bpm);
    RefreshADSR();
    m_Output = std::clamp(m_ADSR.ProcessSample(m_Voice, double(n)), 0.0, 1.0);
    return m_Output;
}
