#include "midi/YMIDITrigger.h"

#include "io/YStoreContext.h"
#include "parameters/YStoreAttributes.h"

#include <cmath>

YMIDITrigger::YMIDITrigger() { SetName(YString("MIDI reset - (Re)Trigger")); }

bool YMIDITrigger::Accepts(const YMIDINoteEvent& event) const
{
    if (!Enabled) return false;
    if (event.m_Kind != YMIDINoteEvent::kNoteOff)
    {
        if (!NoteOn) return false;
        // "First": the channel had no sounding note before this one.
        if (NoteOnOnlyFirst && event.m_ChannelCount > 1) return false;
    }
    else
    {
        if (!NoteOff) return false;
        // "Last": this note-off released the channel's last sounding note (a note-off held by a
        // pedal keeps its count).
        if (NoteOffOnlyLast && event.m_ChannelCount > 0) return false;
    }
    const int32_t note = int8_t(event.m_Note);
    if (note < MinNote || note > MaxNote) return false;
    if (Channel >= 1 && Channel != int32_t(event.m_Channel) + 1) return false;
    return event.m_Velocity >= MinVelocity - kVelocityTolerance && event.m_Velocity <= MaxVelocity + kVelocityTolerance;
}

void YMIDITrigger::ProcessNote(YMIDINoteEvent& event)
{
    YMIDIProcessorBase::ProcessNote(event);
    if (Accepts(event)) Trigger();
}

void YMIDITrigger::Store(const YStoreContext& context)
{
    using namespace YStoreAttributes;
    Bool(context, "Enabled", Enabled, false, Enabled);
    Bool(context, "NoteOn", NoteOn, true, !NoteOn);
    Bool(context, "NoteOnOnlyFirst", NoteOnOnlyFirst, false, NoteOnOnlyFirst);
    Bool(context, "NoteOff", NoteOff, false, NoteOff);
    Bool(context, "NoteOffOnlyLast", NoteOffOnlyLast, false, NoteOffOnlyLast);
    Double(context, "MinVelocity", MinVelocity, 0.0);
    Double(context, "MaxVelocity", MaxVelocity, 1.0);
    Int(context, "Channel", Channel, 0, Channel != 0);
    Int(context, "MinNote", MinNote, 0, MinNote != 0);
    Int(context, "MaxNote", MaxNote, 127, MaxNote != 127);
    Double(context, "Phase", Phase, 0.0);
    // The restart phase becomes the modulator's phase: one that is no number would read the shape
    // table at no position.
    if (!context.IsStoring() && !std::isfinite(Phase)) Phase = 0.0;
    Bool(context, "SingleShot", SingleShot, false, SingleShot);
    Bool(context, "SingleShotReset", SingleShotReset, true, !SingleShotReset);
}
