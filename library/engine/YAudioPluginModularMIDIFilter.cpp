// The MIDI filter of a processor slot: probability, note-on hold-back, note-offs turned into
// note-ons, and note 60 played by the sustain pedal or a chosen controller. Runs on the audio
// thread inside the dispatcher's MIDI lock and allocates nothing.
#include "engine/YAudioPluginModular.h"

#include "core/YRandom48.h"
#include "core/YRounding.h"
#include "dsp/YMIDIProcessorBase.h"
#include "plugin/YPluginClock.h"

#include <algorithm>
#include <cmath>

namespace
{
// Probabilities at or above this pass every note without a draw.
constexpr double kCertain = 0.9999999999;
// A note-off velocity below this counts as none (a note-on of velocity 0, say).
constexpr double kNoVelocity = 1e-5;
constexpr uint8_t kPedalNote = 60;
}  // namespace

void YAudioPluginModular::Processor::ApplyMIDIInput()
{
    YAudioPlugin* hosted = GetPlugin();
    if (!hosted) return;
    const Routing& r = m_Routing;
    if (!r.EnableMIDIInput)
    {
        hosted->SetEnabled(false);
        return;
    }
    // A stored channel outside 1 to 16 (other than 0, every channel) selects no channel.
    uint32_t mask = 0;
    if (r.MIDIChannel == 0)
        mask = 0xFFFFFFFFu;
    else if (r.MIDIChannel >= 1 && r.MIDIChannel <= 16)
        mask = 1u << (r.MIDIChannel - 1);
    hosted->SetChannelMask(mask);
    hosted->SetNoteRange(uint8_t(std::clamp(r.NoteMin, 0, 127)), uint8_t(std::clamp(r.NoteMax, 0, 127)));
    hosted->SetEnabled(true);
}

void YAudioPluginModular::Processor::PlayPedalNote(int32_t sampleOffset, double time, int32_t channel, bool on)
{
    YAudioPlugin* hosted = GetPlugin();
    if (!hosted) return;
    YMIDINoteEvent note;
    note.m_SampleOffset = sampleOffset;
    note.m_Time = time;
    note.m_Channel = uint8_t(channel & 0x0F);
    note.m_Note = kPedalNote;
    note.m_Kind = on ? YMIDINoteEvent::kNoteOn : YMIDINoteEvent::kNoteOff;
    note.m_Velocity = 1.0;
    PerformNote(*hosted, note);
}

bool YAudioPluginModular::Processor::FilterNote(const YMIDINoteEvent& event)
{
    const Routing& r = m_Routing;
    YAudioPluginModular& owner = *m_ModularOwner;
    if (r.TProbability < kCertain)
    {
        const uint32_t v = YRandom48::Next();
        const double u = v == 0xFFFFFFFFu ? 0.0 : double(v) / 4294967295.0;
        if (u > r.TProbability) return false;
    }
    const int32_t note = event.m_Note & 127;
    if (event.m_Kind == YMIDINoteEvent::kNoteOn)
    {
        owner.m_NoteOnVelocity[note] = float(event.m_Velocity);
        owner.m_NoteOnTime[note] = YPluginClock::Milliseconds();
        return r.TNoteOn != 0;
    }
    if (!r.TNoteOff) return true;

    YAudioPlugin* hosted = GetPlugin();
    if (!hosted) return false;
    YMIDINoteEvent on = event;
    on.m_Kind = YMIDINoteEvent::kNoteOn;
    if (r.TVOOverride || event.m_Velocity < kNoVelocity)
    {
        switch (r.TVOBy)
        {
        case kVelocityConstant:
            on.m_Velocity = 1.0;
            break;
        case kVelocityLength:
        {
            const double held = double(int64_t(YPluginClock::Milliseconds() - owner.m_NoteOnTime[note]));
            double t = r.TVOIncPerSec * 0.001 * held;
            if (t < 0.0) t += 1.0;
            on.m_Velocity = std::clamp(t, 0.0, 1.0);
            break;
        }
        default:
            on.m_Velocity = owner.m_NoteOnVelocity[note];
            break;
        }
    }
    PerformNote(*hosted, on);
    // The module ends the note itself, one second later, through its own MIDI input.
    const uint8_t velocity = uint8_t(std::clamp(YRoundHalfEven(on.m_Velocity * 127.0), 0.0, 127.0));
    const uint8_t off[4] = {uint8_t(0x80 | (event.m_Channel & 0x0F)), uint8_t(note), velocity, 1};
    hosted->ScheduleMIDIEvent(int32_t(std::lround(hosted->GetSampleRate())), off);
    return false;
}

bool YAudioPluginModular::Processor::FilterController(int32_t sampleOffset, double time, int32_t channel,
                                                      int32_t controller, double value)
{
    Routing& r = m_Routing;
    if (controller != r.TCC) return true;
    const uint8_t down = value >= 0.5 ? 1 : 0;
    if (down == r.PedalState[1]) return true;
    r.PedalState[1] = down;
    if (r.TCCOn) PlayPedalNote(sampleOffset, time, channel, down != 0);
    if (r.TCCOff) PlayPedalNote(sampleOffset, time, channel, down == 0);
    return true;
}

bool YAudioPluginModular::Processor::FilterSustain(int32_t sampleOffset, double time, int32_t channel, bool down)
{
    Routing& r = m_Routing;
    const uint8_t state = down ? 1 : 0;
    if (state == r.PedalState[0]) return true;
    r.PedalState[0] = state;
    if (r.TSustainOn) PlayPedalNote(sampleOffset, time, channel, down);
    if (r.TSustainOff) PlayPedalNote(sampleOffset, time, channel, !down);
    return true;
}
