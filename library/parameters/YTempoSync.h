// The tempo-synchronisation member that modulators, the vibrato, the delay and the feedback
// module embed so that a rate or a time follows the host's tempo: the "Synchronization" panel
// switch and up to five parameters (note length, note type, phase offset, count, modify), the
// sync length they give (periods per whole note), the period in samples for the current tempo
// and sample rate, the per-sample phase of a cycle locked to the transport, and the member's
// stored settings.
//
// Life: the owner constructs the member with its parameters, sets the options and the name,
// calls RegisterParameters from its own registration and UpdateLength whenever a sync parameter
// changed; the audio thread then asks GetPeriodSamples or Compute once per block.
#pragma once

#include "core/YString.h"
#include "parameters/YParameterDouble.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterPhase.h"
#include "parameters/YParameterSwitch.h"

#include <atomic>
#include <cstdint>

struct YStoreContext;

class YTempoSync
{
public:
    // Options (set by the owner before registration): which optional parameters exist.
    enum : uint8_t
    {
        kOptionPhase = 1u << 0,
        kOptionCount = 1u << 1,         // count, tagged as the modulators' count
        kOptionCountAlt = 1u << 2,      // count, tagged as the time-based modules' count
        kOptionModify = 1u << 3,
        kOptionLongLengths = 1u << 4,   // the length texts run 64 .. 1 / 256 instead of 128 .. 1 / 128
        kOptionAnyCount = kOptionCount | kOptionCountAlt,
    };
    // Note types of the type menu.
    enum : int32_t { kStraight = 0, kTriplets = 1, kDotted = 2, kTuplets = 3, kNoteTypes = 4 };
    static constexpr int32_t kLengths = 15;
    // The length index of one period per whole note; index i gives 2^(i - 7) periods.
    static constexpr int32_t kWholeNoteIndex = 7;
    // The length a registered member starts at: 1 / 4.
    static constexpr int32_t kRegisteredLengthIndex = 9;
    static constexpr int32_t kCountMin = 1, kCountMax = 64;
    static constexpr double kModifyMin = 0.5, kModifyMax = 1.5;
    static constexpr double kDefaultPhase = 0.25;

    // The transport of one block as Compute reads it: tempo in quarter notes per minute (0 or
    // below: the host reports none), musical position in quarter notes, whether it is valid.
    struct Transport
    {
        double m_Tempo = -1.0;
        double m_Position = 0.0;
        bool m_PositionValid = false;
    };

    // Switch off; length and type item 0; phase 0 (range 0..1); count 0 (range 0..1); modify 0
    // (range 0..1, squared curve); options phase and count. Nothing counts until registration.
    YTempoSync();
    YTempoSync(const YTempoSync&) = delete;
    YTempoSync& operator=(const YTempoSync&) = delete;
    ~YTempoSync();

    uint8_t GetOptions() const { return m_Options; }
    void SetOptions(uint8_t options) { m_Options = options; }
    // Appended to every parameter id, so that several members of one owner stay apart.
    const YString& GetName() const { return m_Name; }
    void SetName(const YString& name) { m_Name = name; }

    // Host main thread, while the owner registers its parameters: registers the switch, then
    // length, type and the present parameters (phase, modify, count) with their ranges and
    // defaults, ids "sync", "synclength__", "synctype", "syncphase", "syncmodify" and "synccount"
    // followed by the name.
    void RegisterParameters(YParameterOwner* owner);

    // The thread that changed a sync parameter (host main, editor), before the period is used:
    // recomputes the periods per whole note. Count and modify out of their ranges count as
    // their nearest end (a stored 0 never divides).
    void UpdateLength();
    // Periods per whole note; -1 before the first UpdateLength.
    double GetLengthInNotes() const { return m_LengthInNotes.load(std::memory_order_relaxed); }

    // Host audio thread, once per block; no lock, no allocation. The sync period in samples,
    // truncated (limited to the int32 range), or 0 when sync is off, the tempo is not above 0,
    // the sample rate is not above 0 or no length is computed.
    int32_t GetPeriodSamples(double tempo, double sampleRate) const;

    // Host audio thread, once per block; no lock, no allocation. Writes the phase increment per
    // sample (cycles) when sync is on, the tempo and the sample rate are above 0 and a length is
    // computed; then the absolute phase (position / 4 periods per whole note plus the phase
    // offset, not reduced to 0..1) when the position is valid and not negative. Whatever is not
    // reached keeps the caller's value, so a block without a tempo changes nothing.
    void Compute(const Transport& transport, double& phase, double& increment, double sampleRate) const;

    // The phase parameter's value when the phase option is set, else 0.
    double GetPhaseOffset() const;

    // Host main thread under the instance's lock: saves into or loads from the node the keys
    // "Enabled", "Length" (index - 7), "Type", "Phase", "Count" and "Modify" (the last three only
    // when present), each written only away from its default (sync off, index 7, type 0, phase
    // 0.25, count 1, modify 1). Loaded values are limited to their ranges (a value that is not a
    // number reads as the default); a load ends with UpdateLength.
    void Store(const YStoreContext& context);

    YParameterGroup& Switch() { return m_Switch; }
    YParameterMenu& Length() { return m_Length; }
    YParameterMenu& Type() { return m_Type; }
    YParameterPhase& Phase() { return m_Phase; }
    YParameterInt& Count() { return m_Count; }
    YParameterDouble& Modify() { return m_Modify; }
    bool IsEnabled() const { return m_Switch.Get(); }

private:
    bool HasCount() const { return (m_Options & kOptionAnyCount) != 0; }
    void StoreLength(const YStoreContext& context);

    std::atomic<double> m_LengthInNotes{-1.0};
    YParameterGroup m_Switch;
    YString m_Name;
    YParameterMenu m_Length;
    YParameterMenu m_Type;
    YParameterPhase m_Phase;
    YParameterInt m_Count;
    YParameterDouble m_Modify;
    uint8_t m_Options = kOptionPhase | kOptionCountAlt;
};
