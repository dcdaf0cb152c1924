// The narrow interface between a host adapter and its instance, beyond the audio road of
// YAudioPluginInterface. An instance class offers it by deriving from it as well; the adapters
// find it with a cross cast, so the instance classes need no knowledge of the hosts.
//
// Host automation is not part of it: every adapter hands each point, with its sample offset, to
// the framework's one route (YAudioPluginBase::QueueHostAutomation on the host's audio thread;
// the instance's gate applies it inside its locks).
//
// Thread marks: "host main" is the host's main (controller) thread, "host audio" its audio
// thread. Nothing here is called on the host audio thread, so nothing here needs to be free of
// waits; each call says which lock it may wait for.
#pragma once

#include <atomic>
#include <cstdint>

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

protected:
    ~YHostInstanceServices() = default;
};
