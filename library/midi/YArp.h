// The arpeggiator of an instance: a step sequencer that listens to the notes played into the
// instance, keeps the set of held notes and, on a tempo-synchronised grid, emits generated notes
// through the instance's note path and MIDI output. What plays on each of up to 32 steps comes
// from the matrices of the selected bank (YArpBank).
//
// Threads: construction, parameter publication and stores run on the set-up or editor thread;
// ProcessNote and Process on the audio thread under the instance's block lock (Process may also
// run under the processing lock while the instance sleeps). Everything the audio thread needs is
// made at construction: the 64 banks' memory (a bank "appears" by being marked present) and the
// pending note-off list's room; Process allocates only when that room runs out, and if even that
// fails the note-off is delivered at the end of the block instead of being lost.
#pragma once

#include "core/YEvent.h"
#include "dsp/YMIDIProcessorBase.h"
#include "midi/YArpBank.h"
#include "midi/YMIDINoteEventArray.h"
#include "midi/YParameterTempoQuarticMinText.h"
#include "parameters/YParameterMenu.h"
#include "parameters/YParameterPhase.h"
#include "parameters/YParameterSwitch.h"

#include <cstdint>
#include <memory>

class YAudioPlugin;
class YHostParameterTable;
struct YStoreContext;

class YArp : public YEventListener, public YMIDIProcessorBase
{
public:
    static constexpr int32_t kBankCount = 64;
    static constexpr int32_t kRateCount = 10;
    static constexpr int32_t kParameterCount = 11;
    static constexpr int32_t kGeneratorCount = 6;
    static constexpr uint64_t kInitialRandomState = 235342;
    // Steps handled by one call at most; later ones wait for the next call.
    static constexpr int32_t kMaxStepsPerCall = 1000;
    // Room for pending note-offs made at construction: a full chord of 24 notes in five octaves
    // held over eight steps fits without growing.
    static constexpr int32_t kReservedNoteOffs = 1024;
    // Version tags the Channel and Bank parameters carry from construction.
    static constexpr int32_t kChannelTag = 140000;
    static constexpr int32_t kBankTag = 140300;
    // The Rate item a stored setting without "Rate" means (the parameter's own default is 2).
    static constexpr int32_t kStoredDefaultRate = 4;

    explicit YArp(YAudioPlugin& owner);
    ~YArp() override;
    YArp(const YArp&) = delete;
    YArp& operator=(const YArp&) = delete;

    // Publishes the eleven parameters to the instance's host table (inside its rebuild), in
    // their order, under the group "Arpeggiator", with the base version tag (a larger tag that a
    // parameter carries already stays).
    void RegisterParameters(YHostParameterTable& table, int32_t baseTag);
    // Run-time state back to the start: clock, held notes, velocities, steps, generators, the
    // pending note-offs and the random state. Banks and parameters are untouched. Not named
    // Reset: that name is the MIDI processor's own state reset, which this must not replace.
    void ResetSequencer();

    // ---- audio thread -------------------------------------------------------------------------
    // A note routed to the arpeggiator really started or ended (its note core calls it).
    void ProcessNote(YMIDINoteEvent& event) override;
    // One block (or block piece) of n samples about to be processed.
    void Process(int32_t n);
    // The arpeggiator's own note core and pedal, for the instance's note path.
    void ProcessNoteCore(YMIDINoteEvent& event, bool perform) { ProcessNotePerformCore(event, perform); }
    void ProcessSustainCore(int32_t sampleOffset, double time, int32_t channel, bool pressed)
    {
        ProcessSustain(sampleOffset, time, channel, pressed);
    }

    // ---- stored form (editor thread; loads under the instance's locks) ------------------------
    void Store(const YStoreContext& context, bool includeEnabled);

    // ---- banks (1-based numbers) ----------------------------------------------------------------
    bool HasBank(int32_t number) const;
    // The bank, or null when it is absent.
    YArpBank* GetBank(int32_t number);
    // Makes the bank present with the default matrices when absent; never allocates.
    YArpBank& EnsureBank(int32_t number);
    void DeleteBank(int32_t number);

    // ---- parameters -----------------------------------------------------------------------------
    YParameterSwitch& GetEnabledParameter() { return m_Enabled; }
    YParameterInt& GetStepsParameter() { return m_Steps; }
    YParameterMenu& GetRateParameter() { return m_Rate; }
    YParameterInt& GetOctavesParameter() { return m_Octaves; }
    YParameterPercent& GetNoteLengthParameter() { return m_NoteLength; }
    YParameterPercent& GetShuffleParameter() { return m_Shuffle; }
    YParameterInt& GetSequenceLengthParameter() { return m_SequenceLength; }
    YParameterIntMinText& GetChannelParameter() { return m_Channel; }
    YParameterInt& GetBankParameter() { return m_Bank; }
    YParameterTempoQuarticMinText& GetTempoParameter() { return m_Tempo; }
    YParameterSwitch& GetHoldParameter() { return m_Hold; }
    // In publication order.
    YParameter& GetParameter(int32_t i);

    bool IsOn() const { return m_Enabled.Get(); }
    // 0: "Off" (played notes pass only through the arpeggiator), 1..16: the generated notes'
    // MIDI channel, and played notes reach the instance as well.
    int32_t GetChannel() const { return m_Channel.Value().Get(); }

    // Steps per beat of a Rate item: 2^(i/2), times 1.5 for odd items.
    static double StepsPerBeat(int32_t rateItem);

    // ---- state, read by tests and the editor ----------------------------------------------------
    int32_t GetHeldCount(int32_t note) const { return m_Held[note]; }
    double GetNoteVelocity(int32_t note) const { return m_Velocity[note]; }
    int32_t GetStepIndex() const { return m_StepIndex; }
    double GetPosition() const { return m_Position; }
    double GetNextStepTime() const { return m_NextStepTime; }
    bool IsResetPending() const { return m_ResetPending; }
    int32_t GetPendingNoteOffCount() const { return m_Pending.GetCount(); }
    const YMIDINoteEvent& GetPendingNoteOff(int32_t i) const { return m_Pending[i]; }
    uint64_t GetRandomState() const { return m_Random; }
    // Posted for the GUI thread after a block in which a step time was reached.
    YEventOfValue& GetStepEvent() { return m_StepEvent; }

    // Stored switches that are not parameters.
    bool m_Monophonic = false;
    bool m_IgnoreVelocity = true;
    bool m_NoteLength8 = false;
    bool m_AutoReset = true;

private:
    void SetupParameters();
    void OnEnabledChanged(const YEventValue&);
    // One draw of the arpeggiator's own 48-bit generator: bits 16..47 of the new state.
    uint32_t Draw();
    // A generated note, delivered at once: the instance's attached processors and note core,
    // then its MIDI output.
    void Deliver(YMIDINoteEvent& event);
    // The notes of one step (a column of the bank) from the h held notes: step time t, next
    // step time nt (beats), note-ons at offset d of this call's n samples.
    void GenerateStep(const YArpBank& bank, int32_t column, const uint8_t* held, int32_t h, double t, double nt,
                      double lengthFactor, double spb, int32_t d, int32_t n);
    // A note-off beyond this call: pending, or at the block's last sample when no room can be had.
    void QueueNoteOff(YMIDINoteEvent& off, int32_t n);

    YAudioPlugin& m_Owner;
    YParameterSwitch m_Enabled;
    bool m_PreviousEnabled = false;
    YParameterInt m_Steps;
    YParameterMenu m_Rate;
    YParameterInt m_Octaves;
    YParameterPercent m_NoteLength;
    YParameterPercent m_Shuffle{0.0, 2.0};
    YParameterInt m_SequenceLength;
    YParameterIntMinText m_Channel{0, 16, YString("Off")};
    YParameterInt m_Bank;
    YParameterTempoQuarticMinText m_Tempo{10.0, 3200.0, YString("Off")};
    YParameterSwitch m_Hold;

    double m_Position = -10.0;
    double m_NextStepTime = -10.0;
    int32_t m_StepIndex = 0;
    int32_t m_Generators[kGeneratorCount] = {};
    bool m_ResetPending = false;
    YMIDINoteEventArray m_Pending;
    std::unique_ptr<YArpBank[]> m_Banks;
    bool m_BankPresent[kBankCount] = {};
    int32_t m_Held[kNoteCount] = {};
    double m_Velocity[kNoteCount];
    uint64_t m_Random = kInitialRandomState;
    YEventOfValue m_StepEvent;
};
