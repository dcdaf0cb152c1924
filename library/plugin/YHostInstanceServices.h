// What the host adapters need of an instance beyond YAudioPlugin's own operations: its host
// parameter table, its settings store, its host-automation entry and the counter that mutes host
// automation. An instance class offers them by deriving from this interface as well; the adapters
// find it with a cross cast, so the instance classes need no knowledge of the hosts.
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
    virtual YHostParameterTable& GetHostParameterTable() = 0;
    // Stores the instance's settings into the context's node, or restores them from it.
    virtual void StoreState(const YStoreContext& context) = 0;
    // After a restore of an initialised instance: set-up, pending events, values to the host.
    virtual void OnSettingsRestored() {}
    // Above 0 while a store or restore runs or the instance sends values to the host: host
    // automation of ordinary parameters is dropped meanwhile.
    virtual std::atomic<int32_t>& GetHostAutomationMute() = 0;
    // Host automation of one row at a sample offset of the coming block (normalized 0..1).
    virtual void SetParameterFromHost(int32_t row, double normalized, int32_t sampleOffset) = 0;
    // Pitch names for a host's note list: (-1, -1) asks whether there are any.
    virtual bool GetPitchName(int32_t /*channel*/, int32_t /*pitch*/, YStringT<60>& /*name*/) { return false; }
    // The host changed the track's name or colour.
    virtual void OnHostTrackInfoChanged() {}

protected:
    ~YHostInstanceServices() = default;
};
