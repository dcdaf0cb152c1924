// The MIDI handling that the layers above the instance core add to an instance (MIDI-learn
// assignments, note controllers, the arpeggiator). The instance owns at most one hook and calls
// it from its MIDI operations, under its MIDI lock (the block lock, re-entrant along one event),
// and from its block preparation and reset. The instance core knows nothing of what the hook
// holds; the hook reaches the instance's own base handling through the instance's public
// operations (the MIDI processor's base versions and ProcessSustainState).
#pragma once

#include <cstdint>

struct YMIDINoteEvent;

class YInstanceMIDIHook
{
public:
    virtual ~YInstanceMIDIHook() = default;

    // ---- routing: the hook decides what reaches the instance's own handling -------------------
    // A played note (decoded note-on or note-off). The hook runs the instance's base handling
    // (its attached processors and its note core) where the note should reach the instance.
    virtual void ProcessNotePerform(YMIDINoteEvent& event, bool perform) = 0;
    // The sustain pedal, routed likewise.
    virtual void ProcessSustainPedal(int32_t sampleOffset, double time, int32_t channel, bool pressed,
                                     double value) = 0;

    // ---- after the instance's base handling ----------------------------------------------------
    // A note really started or ended in the instance's note core.
    virtual void ProcessNote(YMIDINoteEvent& event) = 0;
    virtual void ProcessAftertouch(const YMIDINoteEvent& event) = 0;
    // bend: -1..1.
    virtual void ProcessPitchBend(int32_t channel, double bend) = 0;
    virtual void ProcessMIDIController(int32_t channel, int32_t number, double value) = 0;

    // ---- the block ------------------------------------------------------------------------------
    // Before each block piece, after the modulation sources; also while the instance sleeps on
    // silence, with the block's length. count is in processing samples.
    virtual void ProcessBlock(int32_t count) = 0;
    // The instance's basic reset (set-up, reset, uninitialise).
    virtual void Reset() = 0;

    // ---- what the audio thread leaves for the host's main or editor thread -----------------------
    // Host main or editor thread, never the audio thread (the instance's DeliverHostReports): hands
    // on what the hook's audio-thread work left for the host (values to report, undo to record).
    virtual void DeliverReports() {}

    // ---- modulation sources (the instance's modulators) ------------------------------------------
    // Host audio thread, before the pieces of a block: whether a source moves (pieces then stay
    // within the modulation piece length).
    virtual bool UpdateModulationSources(int32_t /*count*/) { return false; }
    // Host audio thread, before each block piece: the sources' run on the piece's inputs (null
    // without audio input).
    virtual void ProcessModulationSources(float** /*inputs*/, int32_t /*count*/) {}
    // The instance's locked set-up, after its rates and channels are known: the sources prepare
    // their analysis for them and give their targets a first value.
    virtual void SetupModulationSources() {}
    // Editor thread, periodically while the editor is open: the sources' editor side (their
    // displays, and what a changed setting needs re-made off the audio thread).
    virtual void UpdateModulationSourcesEditor() {}
};
