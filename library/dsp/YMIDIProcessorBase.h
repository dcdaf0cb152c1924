// The MIDI interface of every plug-in instance and of every MIDI-driven sub-object: decoded
// messages arrive through virtual operations, the base counts sounding notes per channel and
// note, holds note-offs back while the sustain or sostenuto pedal is down and releases them
// later, turns the standard controllers into calls of its own operations, and forwards every
// message to a list of child processors (not owned).
#pragma once

#include "core/YString.h"

#include <cstdint>
#include <vector>

class YLockable;
class YMIDIEventFilter;

// A note, note-off or pressure message. The caller fills the first six fields; the processor
// writes the counts after the message and the held flag.
struct YMIDINoteEvent
{
    enum Kind : uint8_t
    {
        kNoteOff = 0,
        kNoteOn = 1,
        kPressure = 2,
    };
    static constexpr uint8_t kChannelPressureNote = 255;

    int32_t m_SampleOffset = 0;
    double m_Time = 0.0;  // beats
    uint8_t m_Channel = 0;
    uint8_t m_Note = 0;
    uint8_t m_Kind = kNoteOff;
    double m_Velocity = 0.0;  // 0..1; the release velocity of a note-off, the pressure of kind 2
    int32_t m_NoteCount = 0;
    int32_t m_ChannelCount = 0;
    uint8_t m_Held = 0;
};

class YMIDIProcessorBase
{
public:
    static constexpr int32_t kChannelCount = 16;
    static constexpr int32_t kNoteCount = 128;
    // Totals: [0..127] deferred per note, [128..255] sounding per note, [256..271] channel
    // totals, [272] their sum.
    static constexpr int32_t kTotalCount = 273;
    static constexpr int32_t kSoundingTotals = 128;
    static constexpr int32_t kChannelTotals = 256;
    static constexpr int32_t kAllChannelsTotal = 272;

    YMIDIProcessorBase();
    virtual ~YMIDIProcessorBase();
    YMIDIProcessorBase(const YMIDIProcessorBase&) = delete;
    YMIDIProcessorBase& operator=(const YMIDIProcessorBase&) = delete;

    // ---- the fifteen operations, in their table order ---------------------------------------
    virtual void Reset();
    // Subclasses react to notes here; the base only takes the lock.
    virtual void ProcessNote(YMIDINoteEvent& event);
    // How the processor's own note-offs (pedal releases, all notes off) reach ProcessNote.
    virtual void DeliverNote(YMIDINoteEvent& event);
    virtual void ProcessNotePerform(YMIDINoteEvent& event, bool perform);
    virtual void ProcessAllNotesOff(int32_t sampleOffset, double time);
    virtual void ProcessSustainPedal(int32_t sampleOffset, double time, int32_t channel, bool pressed, double value);
    virtual void ProcessSostenutoPedal(int32_t sampleOffset, double time, int32_t channel, bool pressed,
                                       double value);
    virtual void ResetAll();
    virtual void ProcessMonoMode(int32_t sampleOffset, double time, int32_t channel);
    virtual void ProcessAftertouch(YMIDINoteEvent& event);
    virtual void ProcessProgramChange(int32_t sampleOffset, double time, int32_t channel, uint8_t program);
    virtual void ProcessVolume(int32_t sampleOffset, double time, int32_t channel, double value);
    virtual void ProcessPan(int32_t sampleOffset, double time, int32_t channel, double value);
    virtual void ProcessPitchBend(int32_t sampleOffset, double time, int32_t channel, double value);
    virtual bool ProcessMIDIController(int32_t sampleOffset, double time, int32_t channel, int8_t controller,
                                       double value);

    // The controller forwarding of a processor with children, which ProcessMIDIController runs
    // before its own handling: under the lock, every enabled child whose channel mask holds the
    // channel and whose filter (if any) accepts the message gets it through its own
    // ProcessMIDIController. Returns whether any child handled it. Thread: as ProcessMIDIController
    // (the host audio thread, or whichever thread decodes MIDI).
    bool ForwardController(int32_t sampleOffset, double time, int32_t channel, int8_t controller, double value);

    // ---- children (set-up time; not owned) ---------------------------------------------------
    void AddChild(YMIDIProcessorBase* child);
    // Removes the first entry of child; false when it is not in the list.
    bool RemoveChild(YMIDIProcessorBase* child);
    int32_t GetChildCount() const { return int32_t(m_Children.size()); }
    YMIDIProcessorBase* GetChild(int32_t index) const { return m_Children[size_t(index)]; }

    // ---- settings ----------------------------------------------------------------------------
    // The lock every operation takes (null: none). It must be recursive.
    void SetLock(YLockable* lock) { m_Lock = lock; }
    YLockable* GetLock() const { return m_Lock; }
    // Where the enabled switch lives; an owner may point it at one of its own switches.
    void SetEnabledPointer(const bool* enabled) { m_EnabledPointer = enabled ? enabled : &m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool IsEnabled() const { return *m_EnabledPointer; }
    void SetChannelMask(uint32_t mask) { m_ChannelMask = mask; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    void SetNoteRange(uint8_t minimum, uint8_t maximum)
    {
        m_MinimumNote = minimum;
        m_MaximumNote = maximum;
    }
    void SetSustainEnabled(bool enabled) { m_SustainEnabled = enabled; }
    void SetSostenutoEnabled(bool enabled) { m_SostenutoEnabled = enabled; }
    void SetPedalThreshold(double threshold) { m_PedalThreshold = threshold; }
    // The filter a dispatching parent asks before it hands this processor an event (null: none;
    // not owned).
    void SetEventFilter(YMIDIEventFilter* filter) { m_EventFilter = filter; }
    YMIDIEventFilter* GetEventFilter() const { return m_EventFilter; }
    void SetName(const YString& name) { m_Name = name; }
    const YString& GetName() const { return m_Name; }

    // ---- state, read without the lock --------------------------------------------------------
    double GetLastVolume() const { return m_LastVolume; }
    double GetLastPan() const { return m_LastPan; }
    double GetLastPitchBend() const { return m_LastPitchBend; }
    bool IsSustainDown() const { return m_SustainDown; }
    bool IsSostenutoDown() const { return m_SostenutoDown; }
    // 0 for a channel whose counters are not in use.
    int32_t GetSoundingCount(int32_t channel, int32_t note) const;
    int32_t GetDeferredCount(int32_t channel, int32_t note) const;
    int32_t GetCapturedCount(int32_t channel, int32_t note) const;
    bool HasNoteArrays(int32_t channel) const { return m_Counters[size_t(channel)].m_Sized; }
    int32_t GetTotal(int32_t index) const { return m_Totals[size_t(index)]; }
    int32_t GetBank(int32_t channel) const { return m_Bank[size_t(channel)]; }

protected:
    friend class YMIDIEventFilter;
    void ProcessNotePerformCore(YMIDINoteEvent& event, bool perform);
    void ProcessSustain(int32_t sampleOffset, double time, int32_t channel, bool pressed);
    void ProcessSostenuto(int32_t sampleOffset, double time, int32_t channel, bool pressed);
    void RecomputeNoteTotals(int32_t note);
    void EnsureNoteArrays(int32_t channel);

    // Whether a child takes messages of this channel (and, for notes, of this note).
    bool AcceptsChannel(int32_t channel) const;
    bool AcceptsNote(int32_t note) const { return note >= m_MinimumNote && note <= m_MaximumNote; }

    // The coarse half of a 14-bit controller pair, and the bank per channel (the decoder keeps them).
    int8_t m_CoarseController = -1;
    uint8_t m_CoarseValue = 0;
    int32_t m_Bank[kChannelCount] = {};

private:
    // The counters of one channel. Their storage lives in the processor, so a channel's first
    // note allocates nothing on the audio thread; m_Sized says whether the channel's arrays are
    // in use (empty arrays and zero counts differ for the totals and the pedal walks).
    struct ChannelCounters
    {
        bool m_Sized = false;
        int32_t m_Deferred[kNoteCount];
        int32_t m_Captured[kNoteCount];
        int32_t m_Sounding[kNoteCount];
    };

    // A note-off for (channel, note) after one release step, with the counts after it.
    void ReleaseOne(int32_t sampleOffset, double time, int32_t channel, int32_t note);
    void ClearCounters();

    bool m_Enabled = true;
    const bool* m_EnabledPointer = &m_Enabled;
    YString m_Name;
    double m_LastVolume = 0.5;
    double m_LastPan = 0.0;
    double m_LastPitchBend = 0.0;
    std::vector<YMIDIProcessorBase*> m_Children;
    uint32_t m_ChannelMask = 0xFFFFFFFFu;
    uint8_t m_MinimumNote = 0;
    uint8_t m_MaximumNote = 127;
    bool m_SustainEnabled = true;
    bool m_SostenutoEnabled = true;
    double m_PedalThreshold = 0.5;
    bool m_SustainDown = false;
    bool m_SostenutoDown = false;
    ChannelCounters m_Counters[kChannelCount];
    int32_t m_Totals[kTotalCount] = {};
    YLockable* m_Lock = nullptr;
    YMIDIEventFilter* m_EventFilter = nullptr;
};
