// The envelope kind of a modulator: one ADSR voice started and released by actions bound to three
// kinds of event: MIDI notes, the Trigger switch and an audio gate on the analysed level. The
// ADSR itself (its stages, shapes and tremolo) belongs to the modulator's stored settings; this
// class holds the voice and the event state and applies the actions.
//
// One int counts held notes for the counted actions and, with the audio gate, holds the gate
// state (0 closed, 1 open): the two never run together, as the trigger source picks one.
//
// Threads: Setup on the set-up thread with the instance's locks held (it prepares the voice's
// storage, which allocates). Everything else on the host audio thread inside the instance's block
// lock (notes arrive under the same lock, before the block): no allocation, and the only lock is
// the ADSR's, which set-up points at the block lock the run already holds and which the run only
// tries.
#pragma once

#include "dsp/generator/YADSRVoice.h"

#include <cstdint>

class YADSR;
struct YMIDINoteEvent;

class YModulatorEnvelope
{
public:
    // What an event does to the voice.
    enum Action : int32_t
    {
        kStartFirst = 0,   // start with the first held note (counted)
        kStart = 1,
        kRestart = 2,      // from the reset voice
        kStartLegato = 3,  // start only when a second note overlaps
        kReleaseLast = 4,  // release with the last note (counted)
        kRelease = 5,
    };
    // Which notes reach the envelope: channel 0 any, else 1..16; an inclusive note window.
    struct NoteFilter
    {
        int32_t m_Channel = 0;
        int32_t m_NoteMin = 0;
        int32_t m_NoteMax = 127;
    };

    explicit YModulatorEnvelope(YADSR& adsr);
    YModulatorEnvelope(const YModulatorEnvelope&) = delete;
    YModulatorEnvelope& operator=(const YModulatorEnvelope&) = delete;

    // Voice reset as for a restart, counter and gate 0, output 0, and the Trigger switch's
    // current value taken as its previous one, so an already pressed trigger does not fire.
    void Setup(bool triggerValue);

    // ---- host audio thread ------------------------------------------------------------------------
    // Applies action x at sample offset o (an action outside the list does nothing).
    void Apply(int32_t action, double offset);
    // A note for the MIDI trigger source, with the actions bound to note-on and note-off.
    void ProcessNote(const YMIDINoteEvent& event, const NoteFilter& filter, int32_t actionOn, int32_t actionOff);
    // The audio gate over a block's detected levels: opens at the first level above on while
    // closed, closes at the first level below off while open (at most one change per block), and
    // applies the bound action. True when the gate changed.
    bool RunGate(const float* levels, int32_t count, double on, double off, int32_t actionOn, int32_t actionOff);
    // The same in steps, for a block whose levels come in pieces: Begin, Scan per piece (a
    // change found stops the scan for the block), End applies it.
    void BeginGate();
    void ScanGate(const float* levels, int32_t count, double on, double off);
    bool EndGate(int32_t actionOn, int32_t actionOff);
    // The Trigger switch: a rising edge applies actionOn, a falling one actionOff.
    void RunTrigger(bool value, int32_t actionOn, int32_t actionOff);
    // Advances the voice by n samples (after the ADSR followed the host tempo, bpm below 0: none)
    // and returns its level in 0..1, kept as the output.
    double Advance(int32_t n, double bpm);
    // Rebuilds the ADSR when its settings changed, without waiting: while another thread holds its
    // lock the change stays pending for the next block.
    void RefreshADSR();

    int32_t GetCounter() const { return m_Counter; }
    double GetOutput() const { return m_Output; }
    const YADSRVoice& GetVoice() const { return m_Voice; }

private:
    void ResetVoice();

    YADSR& m_ADSR;
    YADSRVoice m_Voice;
    int32_t m_Counter = 0;  // held notes, or the gate state
    bool m_PreviousTrigger = false;
    double m_Output = 0.0;
    bool m_GateWasOpen = false, m_GateOpen = false;  // at the block's start, and after the scan
};
