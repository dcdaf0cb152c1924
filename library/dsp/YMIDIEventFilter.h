// A filter that the MIDI dispatch asks before it hands an event to a child processor: one check
// per event kind, each true when the event shall be delivered the normal way and false when it
// shall not. A filter may act on the event itself (play a note of its own, queue a message);
// every check passes by default, so a filter implements only the kinds it cares about.
//
// The dispatch asks a child's filter only after the child's own tests (enabled, channel mask and,
// for notes, note range) have passed. Checks run on the dispatching thread, inside the
// dispatcher's MIDI lock.
#pragma once

#include <cstdint>

class YMIDIProcessorBase;
struct YMIDINoteEvent;

class YMIDIEventFilter
{
public:
    virtual bool FilterNote(const YMIDINoteEvent& /*event*/) { return true; }
    virtual bool FilterController(int32_t /*sampleOffset*/, double /*time*/, int32_t /*channel*/,
                                  int32_t /*controller*/, double /*value*/)
    {
        return true;
    }
    virtual bool FilterSustain(int32_t /*sampleOffset*/, double /*time*/, int32_t /*channel*/, bool /*down*/)
    {
        return true;
    }
    virtual bool FilterSostenuto(int32_t /*sampleOffset*/, double /*time*/, int32_t /*channel*/, bool /*down*/)
    {
        return true;
    }
    virtual bool FilterAftertouch(const YMIDINoteEvent& /*event*/) { return true; }
    virtual bool FilterPitchBend(int32_t /*sampleOffset*/, double /*time*/, int32_t /*channel*/, double /*value*/)
    {
        return true;
    }
    virtual bool FilterProgramChange(int32_t /*sampleOffset*/, double /*time*/, int32_t /*channel*/,
                                     uint8_t /*program*/)
    {
        return true;
    }
    virtual bool FilterVolume(int32_t /*sampleOffset*/, double /*time*/, int32_t /*channel*/, double /*value*/)
    {
        return true;
    }
    virtual bool FilterPan(int32_t /*sampleOffset*/, double /*time*/, int32_t /*channel*/, double /*value*/)
    {
        return true;
    }
    virtual bool FilterMonoMode(int32_t /*sampleOffset*/, double /*time*/, int32_t /*channel*/) { return true; }

protected:
    YMIDIEventFilter() = default;
    ~YMIDIEventFilter() = default;
    YMIDIEventFilter(const YMIDIEventFilter&) = default;
    YMIDIEventFilter& operator=(const YMIDIEventFilter&) = default;

    // Hands a note the filter plays itself straight to the target's note handling (its counters,
    // then its note handler), as the dispatch hands a delivered note.
    static void PerformNote(YMIDIProcessorBase& target, YMIDINoteEvent& event);
};
