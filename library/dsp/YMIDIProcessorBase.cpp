#include "dsp/YMIDIProcessorBase.h"

#include "core/YCriticalSection.h"
#include "core/YException.h"
#include "dsp/YMIDIEventFilter.h"

#include <algorithm>
#include <cstring>

void YMIDIEventFilter::PerformNote(YMIDIProcessorBase& target, YMIDINoteEvent& event)
{
    target.ProcessNotePerformCore(event, true);
}

namespace
{
bool ValidChannel(int32_t channel) { return channel >= 0 && channel < YMIDIProcessorBase::kChannelCount; }
}  // namespace

YMIDIProcessorBase::YMIDIProcessorBase()
{
    ClearCounters();
    Reset();
}

YMIDIProcessorBase::~YMIDIProcessorBase() = default;

void YMIDIProcessorBase::ClearCounters()
{
    for (ChannelCounters& c : m_Counters) c.m_Sized = false;
    std::fill(std::begin(m_Totals), std::end(m_Totals), 0);
}

bool YMIDIProcessorBase::AcceptsChannel(int32_t channel) const
{
    return channel >= 0 && channel < 32 && (m_ChannelMask >> channel & 1u) != 0;
}

void YMIDIProcessorBase::AddChild(YMIDIProcessorBase* child)
{
    if (child) m_Children.push_back(child);
}

bool YMIDIProcessorBase::RemoveChild(YMIDIProcessorBase* child)
{
    auto it = std::find(m_Children.begin(), m_Children.end(), child);
    if (it == m_Children.end()) return false;
    m_Children.erase(it);
    return true;
}

int32_t YMIDIProcessorBase::GetSoundingCount(int32_t channel, int32_t note) const
{
    if (!ValidChannel(channel) || note < 0 || note >= kNoteCount || !m_Counters[channel].m_Sized) return 0;
    return m_Counters[channel].m_Sounding[note];
}

int32_t YMIDIProcessorBase::GetDeferredCount(int32_t channel, int32_t note) const
{
    if (!ValidChannel(channel) || note < 0 || note >= kNoteCount || !m_Counters[channel].m_Sized) return 0;
    return m_Counters[channel].m_Deferred[note];
}

int32_t YMIDIProcessorBase::GetCapturedCount(int32_t channel, int32_t note) const
{
    if (!ValidChannel(channel) || note < 0 || note >= kNoteCount || !m_Counters[channel].m_Sized) return 0;
    return m_Counters[channel].m_Captured[note];
}

// ---- the virtual operations ----------------------------------------------------------------

void YMIDIProcessorBase::Reset()
{
    YLock guard(m_Lock);
    for (YMIDIProcessorBase* child : m_Children)
        if (child->IsEnabled()) child->Reset();
    m_SustainDown = false;
    m_SostenutoDown = false;
    ClearCounters();
}

void YMIDIProcessorBase::ProcessNote(YMIDINoteEvent&) { YLock guard(m_Lock); }

void YMIDIProcessorBase::DeliverNote(YMIDINoteEvent& event)
{
    YLock guard(m_Lock);
    ProcessNote(event);
}

void YMIDIProcessorBase::ProcessNotePerform(YMIDINoteEvent& event, bool perform)
{
    YLock guard(m_Lock);
    for (YMIDIProcessorBase* child : m_Children)
        if (child->IsEnabled() && child->AcceptsChannel(event.m_Channel) && child->AcceptsNote(event.m_Note) &&
            (!child->m_EventFilter || child->m_EventFilter->FilterNote(event)))
            child->ProcessNotePerform(event, true);
    ProcessNotePerformCore(event, perform);
}

void YMIDIProcessorBase::ProcessAllNotesOff(int32_t sampleOffset, double time)
{
    YCatchConvention("YMIDIProcessorBase::ProcessAllNotesOff", [&] {
        YLock guard(m_Lock);
        for (YMIDIProcessorBase* child : m_Children) child->ProcessAllNotesOff(sampleOffset, time);
        for (int32_t channel = 0; channel < kChannelCount; ++channel)
        {
            ChannelCounters& c = m_Counters[channel];
            int32_t& total = m_Totals[kChannelTotals + channel];
            if (c.m_Sized)
            {
                for (int32_t note = 0; note < kNoteCount; ++note)
                {
                    c.m_Deferred[note] = 0;
                    c.m_Captured[note] = 0;
                    while (c.m_Sounding[note] > 0)
                    {
                        if (total <= 0)
                        {
                            // The counts are out of step: start again from nothing.
                            ResetAll();
                            return;
                        }
                        ReleaseOne(sampleOffset, time, channel, note);
                    }
                    RecomputeNoteTotals(note);
                }
            }
            total = 0;
        }
        Reset();
    });
}

void YMIDIProcessorBase::ProcessSustainPedal(int32_t sampleOffset, double time, int32_t channel, bool pressed,
                                             double value)
{
    YLock guard(m_Lock);
    for (YMIDIProcessorBase* child : m_Children)
        if (child->IsEnabled() && child->AcceptsChannel(channel) &&
            (!child->m_EventFilter || child->m_EventFilter->FilterSustain(sampleOffset, time, channel, pressed)))
            child->ProcessSustainPedal(sampleOffset, time, channel, pressed, value);
    ProcessSustain(sampleOffset, time, channel, pressed);
}

void YMIDIProcessorBase::ProcessSostenutoPedal(int32_t sampleOffset, double time, int32_t channel, bool pressed,
                                               double value)
{
    YLock guard(m_Lock);
    for (YMIDIProcessorBase* child : m_Children)
        if (child->IsEnabled() && child->AcceptsChannel(channel) &&
            (!child->m_EventFilter || child->m_EventFilter->FilterSostenuto(sampleOffset, time, channel, pressed)))
            child->ProcessSostenutoPedal(sampleOffset, time, channel, pressed, value);
    ProcessSostenuto(sampleOffset, time, channel, pressed);
}

void YMIDIProcessorBase::ResetAll()
{
    YLock guard(m_Lock);
    for (YMIDIProcessorBase* child : m_Children)
        if (child->IsEnabled()) child->ResetAll();
    Reset();
}

void YMIDIProcessorBase::ProcessMonoMode(int32_t sampleOffset, double time, int32_t channel)
{
    YLock guard(m_Lock);
    for (YMIDIProcessorBase* child : m_Children)
        if (child->IsEnabled() && child->AcceptsChannel(channel) &&
            (!child->m_EventFilter || child->m_EventFilter->FilterMonoMode(sampleOffset, time, channel)))
            child->ProcessMonoMode(sampleOffset, time, channel);
    ProcessAllNotesOff(sampleOffset, time);
}

void YMIDIProcessorBase::ProcessAftertouch(YMIDINoteEvent& event)
{
    YLock guard(m_Lock);
    for (YMIDIProcessorBase* child : m_Children)
        if (child->IsEnabled() && child->AcceptsChannel(event.m_Channel) &&
            (!child->m_EventFilter || child->m_EventFilter->FilterAftertouch(event)))
            child->ProcessAftertouch(event);
}

void YMIDIProcessorBase::ProcessProgramChange(int32_t sampleOffset, double time, int32_t channel, uint8_t program)
{
    YLock guard(m_Lock);
    for (YMIDIProcessorBase* child : m_Children)
        if (child->IsEnabled() && child->AcceptsChannel(channel) &&
            (!child->m_EventFilter || child->m_EventFilter->FilterProgramChange(sampleOffset, time, channel, program)))
            child->ProcessProgramChange(sampleOffset, time, channel, program);
}

void YMIDIProcessorBase::ProcessVolume(int32_t sampleOffset, double time, int32_t channel, double value)
{
    YLock guard(m_Lock);
    m_LastVolume = value;
    for (YMIDIProcessorBase* child : m_Children)
        if (child->IsEnabled() && child->AcceptsChannel(channel) &&
            (!child->m_EventFilter || child->m_EventFilter->FilterVolume(sampleOffset, time, channel, value)))
            child->ProcessVolume(sampleOffset, time, channel, value);
}

void YMIDIProcessorBase::ProcessPan(int32_t sampleOffset, double time, int32_t channel, double value)
{
    YLock guard(m_Lock);
    m_LastPan = value;
    for (YMIDIProcessorBase* child : m_Children)
        if (child->IsEnabled() && child->AcceptsChannel(channel) &&
            (!child->m_EventFilter || child->m_EventFilter->FilterPan(sampleOffset, time, channel, value)))
            child->ProcessPan(sampleOffset, time, channel, value);
}

void YMIDIProcessorBase::ProcessPitchBend(int32_t sampleOffset, double time, int32_t channel, double value)
{
    YLock guard(m_Lock);
    m_LastPitchBend = value;
    for (YMIDIProcessorBase* child : m_Children)
        if (child->IsEnabled() && child->AcceptsChannel(channel) &&
            (!child->m_EventFilter || child->m_EventFilter->FilterPitchBend(sampleOffset, time, channel, value)))
            child->ProcessPitchBend(sampleOffset, time, channel, value);
}

bool YMIDIProcessorBase::ProcessMIDIController(int32_t sampleOffset, double time, int32_t channel, int8_t controller,
                                               double value)
{
    bool result = false;
    YCatchConvention("YMIDIProcessorBase::ProcessMIDIController", [&] {
        YLock guard(m_Lock);
        result = ForwardController(sampleOffset, time, channel, controller, value);
        switch (controller)
        {
        case 7:
            ProcessVolume(sampleOffset, time, channel, value);
            result = true;
            break;
        case 10:
            ProcessPan(sampleOffset, time, channel, std::clamp(2.0 * value - 1.0, -1.0, 1.0));
            result = true;
            break;
        case 64:
            ProcessSustainPedal(sampleOffset, time, channel, value >= m_PedalThreshold, value);
            result = true;
            break;
        case 66:
            ProcessSostenutoPedal(sampleOffset, time, channel, value >= m_PedalThreshold, value);
            result = true;
            break;
        case 123:
            ProcessAllNotesOff(sampleOffset, time);
            result = true;
            break;
        case 126:
            ProcessMonoMode(sampleOffset, time, channel);
            result = true;
            break;
        default:
            break;
        }
    }, [&](const YException&) { result = false; });
    return result;
}

bool YMIDIProcessorBase::ForwardController(int32_t sampleOffset, double time, int32_t channel, int8_t controller,
                                           double value)
{
    YLock guard(m_Lock);
    bool handled = false;
    for (YMIDIProcessorBase* child : m_Children)
        if (child->IsEnabled() && child->AcceptsChannel(channel) &&
            (!child->m_EventFilter ||
             child->m_EventFilter->FilterController(sampleOffset, time, channel, controller, value)))
            handled = child->ProcessMIDIController(sampleOffset, time, channel, controller, value) || handled;
    return handled;
}

// ---- counters ------------------------------------------------------------------------------

void YMIDIProcessorBase::EnsureNoteArrays(int32_t channel)
{
    ChannelCounters& c = m_Counters[channel];
    if (c.m_Sized) return;
    std::memset(c.m_Deferred, 0, sizeof c.m_Deferred);
    std::memset(c.m_Captured, 0, sizeof c.m_Captured);
    std::memset(c.m_Sounding, 0, sizeof c.m_Sounding);
    c.m_Sized = true;
}

void YMIDIProcessorBase::RecomputeNoteTotals(int32_t note)
{
    YLock guard(m_Lock);
    int32_t deferred = 0, sounding = 0, all = 0;
    for (int32_t channel = 0; channel < kChannelCount; ++channel)
    {
        const ChannelCounters& c = m_Counters[channel];
        if (!c.m_Sized) continue;
        deferred += c.m_Deferred[note];
        sounding += c.m_Sounding[note];
        all += m_Totals[kChannelTotals + channel];
    }
    m_Totals[note] = deferred;
    m_Totals[kSoundingTotals + note] = sounding;
    m_Totals[kAllChannelsTotal] = all;
}

void YMIDIProcessorBase::ReleaseOne(int32_t sampleOffset, double time, int32_t channel, int32_t note)
{
    int32_t& sounding = m_Counters[channel].m_Sounding[note];
    int32_t& total = m_Totals[kChannelTotals + channel];
    sounding = std::max(sounding - 1, 0);
    total = std::max(total - 1, 0);
    RecomputeNoteTotals(note);
    YMIDINoteEvent off;
    off.m_SampleOffset = sampleOffset;
    off.m_Time = time;
    off.m_Channel = uint8_t(channel);
    off.m_Note = uint8_t(note);
    off.m_Kind = YMIDINoteEvent::kNoteOff;
    off.m_Velocity = 0.0;
    off.m_NoteCount = sounding;
    off.m_ChannelCount = total;
    DeliverNote(off);
}

void YMIDIProcessorBase::ProcessNotePerformCore(YMIDINoteEvent& event, bool perform)
{
    YCatchConvention("YMIDIProcessorBase::ProcessNotePerformCore", [&] {
        YLock guard(m_Lock);
        const int32_t channel = event.m_Channel;
        const int32_t note = event.m_Note;
        if (!ValidChannel(channel) || note >= kNoteCount) return;
        EnsureNoteArrays(channel);
        ChannelCounters& c = m_Counters[channel];
        int32_t& n = c.m_Sounding[note];
        int32_t& d = c.m_Deferred[note];
        const int32_t captured = c.m_Captured[note];
        int32_t& t = m_Totals[kChannelTotals + channel];
        if (event.m_Kind != YMIDINoteEvent::kNoteOff)
        {
            ++n;
            ++t;
            event.m_Held = m_SustainDown ? 1 : 0;
        }
        else if (m_SustainDown)
        {
            ++d;
            event.m_Held = 1;
        }
        else if (captured >= n)
        {
            // Held by the sostenuto pedal, or a note-off for a note that does not sound.
            event.m_Held = 1;
        }
        else
        {
            event.m_Held = 0;
            if (n > 0)
            {
                --n;
                --t;
            }
        }
        n = std::max(n, 0);
        t = std::max(t, 0);
        event.m_NoteCount = n;
        event.m_ChannelCount = t;
        if (t < n)
        {
            ResetAll();
            return;
        }
        RecomputeNoteTotals(note);
        if (perform) ProcessNote(event);
    });
}

void YMIDIProcessorBase::ProcessSustain(int32_t sampleOffset, double time, int32_t, bool pressed)
{
    YCatchConvention("YMIDIProcessorBase::ProcessSustain", [&] {
        YLock guard(m_Lock);
        m_SustainDown = m_SustainEnabled && pressed;
        if (m_SustainDown) return;
        // The pedal acts on every channel.
        for (int32_t channel = 0; channel < kChannelCount; ++channel)
        {
            ChannelCounters& c = m_Counters[channel];
            if (!c.m_Sized) continue;
            for (int32_t note = 0; note < kNoteCount; ++note)
            {
                if (c.m_Deferred[note] <= 0) continue;
                int32_t k = c.m_Deferred[note] - c.m_Captured[note];
                c.m_Deferred[note] = 0;
                for (; k > 0; --k) ReleaseOne(sampleOffset, time, channel, note);
            }
        }
    });
}

void YMIDIProcessorBase::ProcessSostenuto(int32_t sampleOffset, double time, int32_t channel, bool pressed)
{
    YCatchConvention("YMIDIProcessorBase::ProcessSostenuto", [&] {
        YLock guard(m_Lock);
        m_SostenutoDown = m_SostenutoEnabled && pressed;
        if (m_SostenutoDown)
        {
            // Capturing concerns the pedal's channel only.
            if (ValidChannel(channel) && m_Counters[channel].m_Sized)
            {
                ChannelCounters& c = m_Counters[channel];
                std::memcpy(c.m_Captured, c.m_Sounding, sizeof c.m_Captured);
            }
            return;
        }
        for (int32_t ch = 0; ch < kChannelCount; ++ch)
        {
            ChannelCounters& c = m_Counters[ch];
            if (!c.m_Sized) continue;
            for (int32_t note = 0; note < kNoteCount; ++note)
            {
                const int32_t captured = c.m_Captured[note];
                if (captured <= 0) continue;
                c.m_Captured[note] = 0;
                for (int32_t j = c.m_Deferred[note]; j < captured; ++j) ReleaseOne(sampleOffset, time, ch, note);
            }
        }
    });
}
