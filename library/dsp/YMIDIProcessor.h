// The concrete MIDI processor that every plug-in instance carries: raw channel messages are
// decoded into the base's operations (with 14-bit controller pairs and bank select) and time-
// stamped in beats from the transport values the owner keeps current; and the outgoing MIDI
// path through which an instance emits messages.
#pragma once

#include "dsp/YMIDIProcessorBase.h"

#include <cstdint>

// The outgoing MIDI path. The base sends nothing; the plug-in instance passes the message to
// its host with the offset made absolute.
class YMIDIOutput
{
public:
    YMIDIOutput() = default;
    virtual ~YMIDIOutput() = default;

    // bytes: four message bytes.
    virtual void SendMIDIEvent(int32_t sampleOffset, const uint8_t* bytes);
    // The name the instance's audio road uses for the same operation.
    void GenerateMIDIEvent(int32_t sampleOffset, const uint8_t* bytes) { SendMIDIEvent(sampleOffset, bytes); }

    // A note-on or note-off of velocity 0..1 (scaled to 0..127, ties to even).
    void SendNote(int32_t sampleOffset, int32_t channel, int32_t note, double velocity, bool on);
};

class YMIDIProcessor : public YMIDIProcessorBase, public YMIDIOutput
{
public:
    YMIDIProcessor() = default;
    ~YMIDIProcessor() override = default;

    // Decodes one channel message (status byte and its data bytes, at least three readable
    // bytes) at a sample offset of the current block. False for system messages and data bytes,
    // for program changes, and when the controller operation reports it unhandled.
    bool ProcessMIDIEvent(int32_t sampleOffset, const uint8_t* bytes);

    // Transport values, written by the owner before each block.
    double m_Tempo = 120.0;
    double m_Position = 0.0;
    double m_BarPosition = 0.0;
    int64_t m_SamplePosition = -1;
    int32_t m_Numerator = 4;
    int32_t m_Denominator = 4;
    double m_CycleStart = -1.0;
    double m_CycleEnd = -1.0;
    uint8_t m_TransportFlags = 0;
    double m_SampleRate = 48000.0;
};
