// The note (re)trigger settings of a modulator: which incoming notes restart it and at which
// phase. The owner's instance hands every note it receives to this processor (as one of its MIDI
// children), already counted per channel; ProcessNote applies the filters and calls Trigger.
//
// Threads: ProcessNote runs on the host audio thread under the processor's lock; Store on the host
// main thread while the owner does not process.
#pragma once

#include "dsp/YMIDIProcessorBase.h"

#include <cstdint>

struct YStoreContext;

class YMIDITrigger : public YMIDIProcessorBase
{
public:
    // Where a single-shot run ends when it does not end at the full cycle: 1 - 2^-13.
    static constexpr double kSingleShotEndBeforeCycle = 0.9998779296875;
    // Velocities within this distance of a bound still pass.
    static constexpr double kVelocityTolerance = 1e-10;

    YMIDITrigger();

    // Host audio thread: the base's part, then the restart decision; Trigger when every filter
    // passes.
    void ProcessNote(YMIDINoteEvent& event) override;
    // Whether a note event passes the settings (no side effects).
    bool Accepts(const YMIDINoteEvent& event) const;
    // The owner's restart.
    virtual void Trigger() = 0;

    // Saves into or loads from the context's node; values at their defaults are not written and
    // missing attributes load as the defaults.
    void Store(const YStoreContext& context);

    // The phase at which a single-shot run ends.
    double GetSingleShotEnd() const { return SingleShotReset ? 1.0 : kSingleShotEndBeforeCycle; }

    bool Enabled = false;
    bool NoteOn = true;
    bool NoteOnOnlyFirst = false;
    bool NoteOff = false;
    bool NoteOffOnlyLast = false;
    double MinVelocity = 0.0;
    double MaxVelocity = 1.0;
    int32_t Channel = 0;  // 0: any; 1..16: that channel only
    int32_t MinNote = 0;
    int32_t MaxNote = 127;
    double Phase = 0.0;
    bool SingleShot = false;
    bool SingleShotReset = true;
};
