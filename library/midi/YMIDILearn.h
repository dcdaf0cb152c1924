// The MIDI-learn part of a plug-in instance: its list of controller assignments, the switches and
// options that govern them, the channel they follow, the main controller table, the mapping of an
// input onto a target parameter and the stored form.
//
// The instance owns one of these and calls its event operations from its own MIDI handlers, after
// the base handling, under the instance's block lock (the MIDI lock, re-entrant along one event).
// The list is made at set-up; the event operations allocate nothing.
//
// What a learnt value owes the host and the undo history is not done on the audio thread: the
// events leave it in a fixed slot per target (the newest value, the value before the first change
// not delivered yet), and DeliverReports, on the host's main or editor thread, reports it as a
// complete edit and records the undo step.
#pragma once

#include "core/YString.h"
#include "parameters/YParameterLinkHost.h"
#include "plugin/YRefusalCount.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class YAudioPlugin;
class YHostParameterTable;
class YMIDIController;
class YMIDINoteController;
class YParameterBase;
class YParameterSwitch;
class YParameterTargetValue;
struct YMIDINoteEvent;
struct YStoreContext;

class YMIDILearn : public YParameterLinkHost
{
public:
    static constexpr int32_t kMainControllerCount = 16;
    // Assignments beyond this many work but are not published to the host.
    static constexpr int32_t kPublishedCount = 32;

    explicit YMIDILearn(YAudioPlugin& owner);
    ~YMIDILearn();
    YMIDILearn(const YMIDILearn&) = delete;
    YMIDILearn& operator=(const YMIDILearn&) = delete;

    // ---- set-up (editor or set-up thread) ------------------------------------------------------
    // Makes count assignments and count note controllers (positions 0..count-1), replacing any
    // earlier lists.
    void CreateControllers(int32_t count);
    // Gives every row of the owner's parameter list a report slot (SizeReportSlots) and looks
    // every target index up again from its name; call after the table was (re)built.
    void ResolveParameterTargets();

    // Publishes the parameters of the first kPublishedCount assignments ("MIDI controllers":
    // Enabled, Value, MaxValue, Range, Invert, then Controller) and note controllers ("MIDI note
    // controllers": Enabled, Value, MaxValue, then Shift) as host rows that hosts show but do not
    // automate, each with at least its version tag. Later ones keep working without rows. Inside
    // the host table's rebuild (editor or set-up thread).
    void RegisterControllerParameters(YHostParameterTable& table);
    static constexpr int32_t kRangeVersionTag = 73;
    static constexpr int32_t kControllerVersionTag = 121100;
    static constexpr int32_t kShiftVersionTag = 110000;

    int32_t GetControllerCount() const { return int32_t(m_Controllers.size()); }
    YMIDIController& GetController(int32_t i) { return *m_Controllers[size_t(i)]; }
    int32_t GetNoteControllerCount() const { return int32_t(m_NoteControllers.size()); }
    YMIDINoteController& GetNoteController(int32_t i) { return *m_NoteControllers[size_t(i)]; }

    // The source index an assignment's menu stands for: items from "Main 1" on are replaced by
    // the main controller table's entry (once: an entry of 135 or more matches nothing).
    int32_t GetControllerIndex(const YMIDIController& controller) const;
    // Whether an assignment on channel setting c hears a controller, pressure or bend on ch.
    bool AcceptsChannel(int32_t c, int32_t ch) const;

    // ---- events (audio thread, under the MIDI lock) -------------------------------------------
    // After the instance's own note handling: remembers the channel of a note-on, drives the
    // assignments on note properties, then the note controllers.
    void ProcessNote(const YMIDINoteEvent& event);
    void ProcessMIDIController(int32_t channel, int32_t number, double value);
    // Polyphonic aftertouch and channel pressure.
    void ProcessAftertouch(const YMIDINoteEvent& event);
    // bend: -1..1.
    void ProcessPitchBend(int32_t channel, double bend);

    // Maps input x (0..1) through an assignment and hands the value to its target. channel and
    // number form the echo of a trigger press.
    void ApplyController(YMIDIController& controller, double x, int32_t channel, int32_t number);
    // A note controller's value for its target row: scheduled, then reported.
    void ApplyNoteValue(int32_t row, double v) { ApplyValue(row, v, true); }
    // The instance's current pitch bend (-1..1).
    double GetPitchBend() const;

    // ---- reports (host main or editor thread, never the audio thread) -------------------------
    // Hands every target value the events left since the last call to the host, once per target
    // with its newest value, as a complete edit (YAudioPluginInterface::SendParameterChange) on
    // the target's host row (nothing for a hidden row; the owner's parameter index when no table
    // holds it), and records the target's value before those changes as an undo step of the
    // outermost instance (on its host row; none without one). Rows added to the owner's list
    // since the slots were made get theirs first (when the owner's block lock is free at once).
    // Waits for the table locks; may allocate. Also logs reports the events could not leave.
    void DeliverReports();
    // Reports the events could not leave because the row had no slot yet (any thread).
    int64_t GetRefusedReports() const { return m_RefusedReports.Get(); }

    // ---- stored form (GUI thread) ------------------------------------------------------------
    // Before any part of a tree is loaded: every assignment reset, unless the tree is a preset
    // and presets may not change the assignments.
    void ResetBeforeLoad(const YStoreContext& context);
    void ResetBeforeLoad(bool presetTree);
    // The MIDI-learn keys of the instance's settings node, both directions.
    void StoreControllers(const YStoreContext& context);

    // The settings every assignment record begins with, both directions: Enabled, the target's
    // name and the value range (Value, MaxValue); loading looks the target row up again. False
    // when the record has no target: nothing more is stored, and a load leaves the reset to the
    // caller.
    bool StoreTargetSettings(const YStoreContext& context, YParameterSwitch& enabled, YString& targetName,
                             int32_t& targetIndex, YParameterTargetValue& value, YParameterTargetValue& maxValue);

    // The row of the owner's parameter with this id, or -1 (also for an empty name).
    int32_t FindParameterIndex(const YString& name) const;

    // ---- YParameterLinkHost: the owner's parameter table as the linked values see it ---------
    int32_t GetParameterCount() const override;
    YParameterBase* GetParameter(int32_t row) override;
    int32_t FindParameter(const YString& name, YString* update) override;
    int32_t GetMultiParameterCount() const override { return 0; }
    YMultiParameter* GetMultiParameter(int32_t) override { return nullptr; }
    // Where the linked values read their instance.
    YParameterLinkHost* const* GetHostAddress() const { return &m_Self; }

    YAudioPlugin& GetOwner() { return m_Owner; }

    bool m_ControllersEnabled = false;
    bool m_SingleChannel = true;
    bool m_DoNotLoadFromPresets = false;
    bool m_NoteControllersEnabled = false;
    // +1 per note-on, -1 per note-off while note controllers are on; never clamped.
    int32_t m_HeldNotes = 0;
    // The note of the last note-on a key or frequency note controller looked at.
    int8_t m_LastNote = 0;
    // Channel of the last note-on; -1 until one arrived.
    int32_t m_RememberedChannel = -1;
    int32_t m_MainControllers[kMainControllerCount] = {1, 2, 11, 135, 135, 135, 135, 135,
                                                       135, 135, 135, 135, 135, 135, 135, 135};

private:
    // Where an assignment's value goes on the controller road: the nearest instance, from the
    // owner outward, whose host table holds the target, and the target's row there.
    struct ControllerRoad
    {
        YAudioPlugin* m_Instance = nullptr;  // null: no table holds the target, or one is rebuilt
        int32_t m_Row = -1;
    };

    // One target's report between the audio thread and DeliverReports. The events write the
    // newest value and, when no report is pending, the value before it, then raise the pending
    // flag; only DeliverReports lowers it, after reading the value before (which stays put while
    // the flag is up) and before reading the newest value, so no value is lost: one left as the
    // flag falls is delivered next time.
    struct ReportSlot
    {
        double m_LastLeft = 0.0;                // events only: the last value left (NaN: none)
        double m_LastDelivered = 0.0;           // DeliverReports only: the last value sent (NaN: none)
        std::atomic<double> m_Value{0.0};
        std::atomic<double> m_Before{0.0};
        std::atomic<bool> m_Pending{false};
    };

    // Hands v to an assignment's target: directly (value, then the processing target when the
    // value changed) or scheduled (a controller value of the target's host row, so the change is
    // smoothed, then the value), then leaves the report. A scheduled value without a road moves
    // the processing target at once. Audio thread, under the MIDI lock: never waits for a lock
    // another thread holds, allocates nothing (SetParameterByController on the audio thread only
    // tries the block lock and hands a busy one's edit to a fixed ring the next block drains).
    void ApplyValue(int32_t row, double v, bool scheduled);
    // The table locks are only tried on the audio thread (a busy one gives no road) and waited for
    // with wait; the lookup allocates nothing.
    ControllerRoad FindControllerRoad(const YParameterBase& target, bool wait = false);
    // Audio thread, under the MIDI lock: leaves v (the target's value was before) in the row's
    // slot once per change; a row without a slot counts a refusal.
    void LeaveReport(int32_t row, double v, double before);
    // DeliverReports' steps for one target: the host's edit, then the undo step.
    void DeliverReport(int32_t row, double v, double before);
    void RecordUndo(const YParameterBase& target, double before);
    // Host main or editor thread: at least count slots. The first ones are simply published; later
    // ones replace the slots under the owner's block lock, only tried (busy: nothing changes).
    void SizeReportSlots(int32_t count);
    void ApplyToMatching(int32_t source, int32_t channel, double value);

    YAudioPlugin& m_Owner;
    YParameterLinkHost* m_Self = this;
    std::vector<std::unique_ptr<YMIDIController>> m_Controllers;
    std::vector<std::unique_ptr<YMIDINoteController>> m_NoteControllers;
    // One report slot per row of the owner's parameter list, grown only by SizeReportSlots.
    std::unique_ptr<ReportSlot[]> m_ReportSlots;
    std::atomic<int32_t> m_ReportSlotCount{0};
    // Raised after a slot's flag: DeliverReports looks at the slots only when it was.
    std::atomic<bool> m_ReportsPending{false};
    YRefusalCount m_RefusedReports;
};
