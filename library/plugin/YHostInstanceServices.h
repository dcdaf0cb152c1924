// The narrow interface between a host adapter and its instance, beyond the audio road of
// YAudioPluginInterface. An instance class offers it by deriving from it as well; the adapters
// find it with a cross cast, so the instance classes need no knowledge of the hosts.
//
// Host automation is not part of it: every adapter hands each point, with its sample offset, to
// the framework's one route (YAudioPluginBase::QueueHostAutomation on the host's audio thread;
// the instance's gate applies it inside its locks).
//
// Everything else an adapter asks of its instance goes through here too (bypass, program
// changes, MIDI from the host, latency, tail and names), so that each call's thread is stated
// once. The calls that forward to the instance have default answers over GetServedInstance.
//
// Thread marks: "host main" is the host's main (controller) thread, "host audio" its audio
// thread, inside its process call. A host audio call never waits for a lock another thread holds
// and allocates nothing unless it says so; the others say which lock they may wait for.
#pragma once

#include <atomic>
#include <cstdint>

class YAudioPlugin;
class YHostParameterTable;
struct YStoreContext;
template <int N>
class YStringT;

class YHostInstanceServices
{
public:
    // Any thread. The table itself is read under its lock or a try of it.
    virtual YHostParameterTable& GetHostParameterTable() = 0;
    // Host main. Stores the instance's settings into the context's node, or restores them from
    // it; the caller holds the instance's locks for a restore (and waits for them).
    virtual void StoreState(const YStoreContext& context) = 0;
    // Host main, inside the restore's locks: set-up, pending events, values to the host.
    virtual void OnSettingsRestored() {}
    // Any thread, lock-free. Above 0 while a restore runs or the instance sends values to the
    // host: host automation of ordinary parameters is dropped meanwhile (a save does not raise it).
    virtual std::atomic<int32_t>& GetHostAutomationMute() = 0;
    // Host main. Pitch names for a host's note list: (-1, -1) asks whether there are any.
    virtual bool GetPitchName(int32_t /*channel*/, int32_t /*pitch*/, YStringT<60>& /*name*/) { return false; }
    // Host main. The host changed the track's name or colour.
    virtual void OnHostTrackInfoChanged() {}

    // ---- host audio ----------------------------------------------------------------------------
    // The host's bypass switch (also host main, for a value set on the controller): written to the
    // value the audio road polls at its next block; its change event only tries the event lock.
    virtual void SetBypassFromHost(bool bypass);
    // A program of the host's program list, chosen at the block's sample offset. Goes to the MIDI
    // layer like a MIDI program change; with an editor open, the instance's worker queues its
    // program hook for the editor's thread (nothing is allocated on the audio thread).
    virtual void ProgramChangeFromHost(int32_t offset, int32_t program, double musicalPosition);
    // A MIDI message (four bytes) from the host's event list or controller parameters, at a sample
    // offset of the block: queued in the instance's fixed MIDI queue, played by the gate.
    virtual void ScheduleMIDIFromHost(int32_t offset, const uint8_t* message);

    // ---- host main -----------------------------------------------------------------------------
    // Any thread, lock-free: whether the instance is bypassed.
    virtual bool IsBypassedForHost();
    // The latency and the tail (-1: none) the host reads, in host samples.
    virtual int32_t GetLatencyForHost();
    virtual int32_t GetTailForHost();
    // The title of a host table row as the host lists it (the row's parameter name).
    virtual YStringT<60> GetRowTitleForHost(int32_t row);
    // A bus's name for the host's bus list.
    virtual YStringT<60> GetBusNameForHost(bool input, int32_t bus);

protected:
    ~YHostInstanceServices() = default;
    // The instance these services speak for: the default answers above go to it.
    virtual YAudioPlugin& GetServedInstance() = 0;
};
